/*
 * Shows the free items of m_promf in a grid above an edit group, with one toolbar. The m_jp column
 * is filled from m_name through getJP, so the initials field follows the name.
 */
#include "catalogue/free_item_window.h"

#include "catalogue/pinyin_initials.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

FreeItemWindow::FreeItemWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_promf"), QStringLiteral("免费项目"), parent)
{
    freeItems_ = addCursor(QStringLiteral("m_promf"));
    // The cursor fills m_jp from m_name through getJP; the lambda only wraps that result in a
    // QVariant.
    freeItems_->derive(QStringLiteral("m_name"), QStringLiteral("m_jp"), [](const QString &t) { return QVariant(getJP(t)); });
    createLayout();
}

void FreeItemWindow::createLayout()
{
    QTableView *list = grid(freeItems_, {{QStringLiteral("m_procode"), QStringLiteral("项目代码")},
                                         {QStringLiteral("m_name"), QStringLiteral("项目名称")},
                                         {QStringLiteral("m_count"), QStringLiteral("数量")},
                                         {QStringLiteral("m_dw"), QStringLiteral("单位")},
                                         {QStringLiteral("m_gg"), QStringLiteral("规格")}});
    list->setObjectName(QStringLiteral("freeItemGrid"));
    // The last grid column, m_gg, takes any spare width.
    list->horizontalHeader()->setStretchLastSection(true);

    auto *group = new QGroupBox(QStringLiteral("编辑区："), this);
    // fieldColumns splits the group into two form columns: m_procode, m_name and m_count on the
    // left, and m_dw, m_gg and m_jp on the right.
    const auto [left, right] = fieldColumns(new QVBoxLayout(group));
    lineField(left, freeItems_, QStringLiteral("项目代码："), QStringLiteral("m_procode"));
    lineField(left, freeItems_, QStringLiteral("项目名称："), QStringLiteral("m_name"));
    lineField(left, freeItems_, QStringLiteral("数    量："), QStringLiteral("m_count"));
    lineField(right, freeItems_, QStringLiteral("单    位："), QStringLiteral("m_dw"));
    lineField(right, freeItems_, QStringLiteral("规    格："), QStringLiteral("m_gg"));
    lineField(right, freeItems_, QStringLiteral("简    拼："), QStringLiteral("m_jp"));

    auto *top = new QVBoxLayout(this);
    // The toolbar shows exactly these eight actions, in this order from First to Close.
    top->addWidget(navigationBar(freeItems_, {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Add, Nav::Save,
                                              Nav::Del, Nav::Close}));
    top->addWidget(list, 1);
    top->addWidget(group);
    resize(680, 480);
}
