/*
 * Shows the member-class table through one record cursor on two tabs: an edit page of labelled
 * fields bound to the cursor, and a list page that is a grid over the same cursor. The navigation
 * bar above the tabs moves the cursor, and both pages show its current row. The cursor has to
 * exist before createLayout runs, because every field, the grid and the bar are built from
 * classes_.
 */
#include "members/member_class_window.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

MemberClassWindow::MemberClassWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_memclass"), QStringLiteral("会员类别"), parent)
{
    // addCursor must run before createLayout: every field, the grid and the navigation bar take
    // classes_, which is not set until this line.
    classes_ = addCursor(QStringLiteral("m_memclass"));
    createLayout();
}

void MemberClassWindow::createLayout()
{
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));

    // Edit page: two columns of labelled fields.
    auto *editPage = new QWidget(pages);
    auto *editBox = new QVBoxLayout(editPage);
    // The left column takes the number, name, validity and count fields, and the right column
    // takes the six fee fields.
    const auto [left, right] = fieldColumns(editBox, 24);
    // The two month-count fields are built with field() and their own QLineEdit rather than
    // lineField, so that this unit text can follow the box.
    const QString months = QStringLiteral("(单位：月)");
    lineField(left, classes_, QStringLiteral("编号："), QStringLiteral("m_id"));
    lineField(left, classes_, QStringLiteral("名称："), QStringLiteral("m_name"));
    field(left, classes_, QStringLiteral("有效期："), new QLineEdit(this), QStringLiteral("m_yxq"), months);
    lineField(left, classes_, QStringLiteral("赠送代金："), QStringLiteral("m_dj"));
    field(left, classes_, QStringLiteral("代金有效期："), new QLineEdit(this), QStringLiteral("m_djyxq"), months);
    lineField(left, classes_, QStringLiteral("有效消费次数："), QStringLiteral("m_count"));
    lineField(right, classes_, QStringLiteral("会费标准："), QStringLiteral("m_hfbz"));
    lineField(right, classes_, QStringLiteral("办卡手续费："), QStringLiteral("m_bksxf"));
    lineField(right, classes_, QStringLiteral("资格转让手续费："), QStringLiteral("m_zgzrsxf"));
    lineField(right, classes_, QStringLiteral("升级手续费："), QStringLiteral("m_sjsxf"));
    lineField(right, classes_, QStringLiteral("补办手续费："), QStringLiteral("m_bbsxf"));
    lineField(right, classes_, QStringLiteral("退会手续费："), QStringLiteral("m_thsxf"));
    // The stretch keeps both columns at the top of the page when the window is taller than the
    // fields.
    editBox->addStretch();
    // Each pair given to grid below is a column name and its header title. Keep that list and the
    // fields above in step when a column is added.
    pages->addTab(editPage, QStringLiteral("编辑区"));

    // List page: every row, the columns in the order of the edit page.
    QTableView *list = grid(classes_, {{QStringLiteral("m_id"), QStringLiteral("编号")},
                                       {QStringLiteral("m_name"), QStringLiteral("名称")},
                                       {QStringLiteral("m_yxq"), QStringLiteral("有效期")},
                                       {QStringLiteral("m_dj"), QStringLiteral("赠送代金")},
                                       {QStringLiteral("m_djyxq"), QStringLiteral("代金有效期")},
                                       {QStringLiteral("m_count"), QStringLiteral("有效消费次数")},
                                       {QStringLiteral("m_hfbz"), QStringLiteral("会费标准")},
                                       {QStringLiteral("m_bksxf"), QStringLiteral("办卡手续费")},
                                       {QStringLiteral("m_zgzrsxf"), QStringLiteral("资格转让手续费")},
                                       {QStringLiteral("m_sjsxf"), QStringLiteral("升级手续费")},
                                       {QStringLiteral("m_bbsxf"), QStringLiteral("补办手续费")},
                                       {QStringLiteral("m_thsxf"), QStringLiteral("退会手续费")}});
    list->setObjectName(QStringLiteral("classGrid"));
    // The list page is the grid itself, with no wrapping widget.
    pages->addTab(list, QStringLiteral("列表区"));

    // The bar keeps its own height, and the tabs, with stretch factor 1, take all the spare room.
    auto *top = new QVBoxLayout(this);
    top->addWidget(navigationBar(classes_));
    top->addWidget(pages, 1);
    resize(760, 420);
}
