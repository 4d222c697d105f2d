/*
 * Edits the item classes of m_proclass, with a grid on the left, a form on the right and a toolbar
 * above both. As in the other catalogue windows, getJP fills m_jp from m_name.
 */
#include "catalogue/item_class_window.h"

#include "catalogue/pinyin_initials.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

ItemClassWindow::ItemClassWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_proclass"), QStringLiteral("项目类别"), parent)
{
    classes_ = addCursor(QStringLiteral("m_proclass"));
    classes_->derive(QStringLiteral("m_name"), QStringLiteral("m_jp"), [](const QString &t) { return QVariant(getJP(t)); });
    createLayout();
}

void ItemClassWindow::createLayout()
{
    QTableView *list = grid(classes_, {{QStringLiteral("m_id"), QStringLiteral("编码")},
                                       {QStringLiteral("m_name"), QStringLiteral("类别名称")}});
    list->setObjectName(QStringLiteral("classGrid"));
    list->horizontalHeader()->setStretchLastSection(true);

    auto *group = new QGroupBox(QStringLiteral("信息编辑区："), this);
    auto *form = new QFormLayout(group);
    lineField(form, classes_, QStringLiteral("编码："), QStringLiteral("m_id"));
    // Only the name editor gets a minimum width, 200 pixels.
    lineField(form, classes_, QStringLiteral("名称："), QStringLiteral("m_name"))->setMinimumWidth(200);
    lineField(form, classes_, QStringLiteral("简拼："), QStringLiteral("m_jp"));

    // The trailing stretch keeps the edit group at the top of the right column, so it does not
    // grow to the height of the grid.
    auto *right = new QVBoxLayout;
    right->addWidget(group);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->addWidget(list, 1);
    // A stretch of 1 on each side splits spare width evenly between the grid and the form.
    body->addLayout(right, 1);

    auto *top = new QVBoxLayout(this);
    top->addWidget(navigationBar(classes_, {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Add, Nav::Save,
                                            Nav::Del, Nav::Close}));
    top->addLayout(body, 1);
    resize(640, 400);
}
