/*
 * Lists the items whose m_ordjxf flag is set, in one grid with buttons for moving and closing but
 * none for editing.
 */
#include "catalogue/voucher_item_window.h"

#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

VoucherItemWindow::VoucherItemWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_prodj"), QStringLiteral("代金项目"), parent)
{
    items_ = addCursor(QStringLiteral("m_promsg"));
    // Limits the cursor to items whose m_ordjxf flag is true; that flag is changed in the item
    // window.
    items_->setMasterFilter(QStringLiteral("m_ordjxf"), true);
    createLayout();
}

void VoucherItemWindow::createLayout()
{
    // Read only: no field is bound and the grid cannot be typed into.
    QTableView *list = grid(items_, {{QStringLiteral("m_class"), QStringLiteral("类别")},
                                     {QStringLiteral("m_code"), QStringLiteral("编码")},
                                     {QStringLiteral("m_name"), QStringLiteral("名称")},
                                     {QStringLiteral("m_dw"), QStringLiteral("单位")},
                                     {QStringLiteral("m_xh"), QStringLiteral("型号")},
                                     {QStringLiteral("m_dj"), QStringLiteral("单价")},
                                     {QStringLiteral("m_jp"), QStringLiteral("简拼")}});
    list->setObjectName(QStringLiteral("voucherItemGrid"));
    // The last column, the initials, takes the spare width.
    list->horizontalHeader()->setStretchLastSection(true);

    auto *top = new QVBoxLayout(this);
    // Only moving and closing are offered, and with no field bound the window stays read only.
    top->addWidget(navigationBar(items_, {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Close}));
    top->addWidget(list, 1);
    resize(760, 420);
}
