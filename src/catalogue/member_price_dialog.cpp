/*
 * Shows the member prices of the item window's current item in a two-column grid and lets the
 * operator change them. load fills the rows from MemberPrices::ofItem whenever the item cursor
 * moves or saves. For each item code and class, load shows a price held in held_ instead of the
 * stored one. onItemChanged puts each typed price into held_, and save passes every held edit of
 * every item to MemberPrices::save and then reloads. loading_ is set while load fills the grid, so
 * that its own inserts are not taken as edits.
 */
#include "catalogue/member_price_dialog.h"

#include "app/messages.h"
#include "records/record_cursor.h"
#include "catalogue/member_prices.h"
#include "db/db_error.h"

#include <QAction>
#include <QHeaderView>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

MemberPriceDialog::MemberPriceDialog(Database &db, RecordCursor *items, QWidget *parent)
    : QDialog(parent), db_(db), items_(items)
{
    setObjectName(QStringLiteral("Tf_hyj"));
    setWindowTitle(QStringLiteral("设置查看会员价"));
    setModal(false);
    // Closing in any way destroys the window and what it held.
    connect(this, &QDialog::finished, this, &QObject::deleteLater);

    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    QAction *saveAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("保存"));
    saveAction->setObjectName(QStringLiteral("TBItem1"));
    connect(saveAction, &QAction::triggered, this, &MemberPriceDialog::save);
    bar->addSeparator();
    QAction *closeAction = bar->addAction(style()->standardIcon(QStyle::SP_DialogCloseButton), QStringLiteral("关闭"));
    closeAction->setObjectName(QStringLiteral("TB_close"));
    connect(closeAction, &QAction::triggered, this, &QDialog::close);

    model_ = new QStandardItemModel(0, 2, this);
    model_->setHorizontalHeaderLabels({QStringLiteral("级别名称"), QStringLiteral("会员价（元）")});
    connect(model_, &QStandardItemModel::itemChanged, this, &MemberPriceDialog::onItemChanged);

    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("priceGrid"));
    view_->setModel(model_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->verticalHeader()->setDefaultSectionSize(22);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(0, 160);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addWidget(view_, 1);
    resize(340, 300);

    // The rows follow the item window's current item, and are read again
    // after the item was saved (its prices were rebuilt).
    connect(items_, &RecordCursor::currentRowChanged, this, &MemberPriceDialog::load);
    connect(items_, &RecordCursor::saved, this, &MemberPriceDialog::load);
    load();
}

void MemberPriceDialog::load()
{
    // Set before the rows are cleared and appended, because each appended item emits itemChanged
    // and onItemChanged must ignore those.
    loading_ = true;
    model_->removeRows(0, model_->rowCount());
    code_.clear();
    // With no current row (a negative index), code_ stays empty and so does the grid.
    const int row = items_->currentRow();
    if (row >= 0) {
        code_ = items_->model()->record(row).value(QStringLiteral("m_code")).toString();
        try {
            const QList<MemberPrice> prices = MemberPrices::ofItem(db_, code_);
            for (const MemberPrice &p : prices) {
                auto *cls = new QStandardItem(p.memberClass);
                cls->setEditable(false);
                const auto key = std::make_pair(code_, p.memberClass);
                // A held edit wins over the stored price: type 88 for one class, move to another
                // item and back, and 88 shows again; the same happens after the item's prices are
                // rebuilt. A stored null price shows as an empty cell.
                const QString shown = held_.contains(key) ? held_.value(key).price
                                                          : (p.price ? p.price->toString() : QString());
                auto *price = new QStandardItem(shown);
                price->setData(QVariant::fromValue(int(Qt::AlignRight | Qt::AlignVCenter)), Qt::TextAlignmentRole);
                model_->appendRow({cls, price});
            }
        } catch (const DbError &e) {
            // loading_ is cleared on this path too; rows appended before the error stay in the
            // grid.
            loading_ = false;
            Messages::error(this, e.message());
            return;
        }
    }
    loading_ = false;
}

void MemberPriceDialog::onItemChanged(QStandardItem *item)
{
    if (loading_ || item->column() != 1)
        return;
    // Held until "保存", also while the item window moves to other items or
    // rebuilds this item's prices.
    const QString cls = model_->item(item->row(), 0)->text();
    // The key uses code_, the item shown now, so the edit stays with that item after the window
    // moves on; a second edit of the same class replaces the first.
    held_.insert(std::make_pair(code_, cls), {code_, cls, item->text()});
}

void MemberPriceDialog::save()
{
    // A price still being typed counts as entered.
    const QModelIndex current = view_->currentIndex();
    // Clearing the current index and setting it again ends an open editor, whose text then reaches
    // the model and onItemChanged before held_ is read.
    if (current.isValid()) {
        view_->setCurrentIndex(QModelIndex());
        view_->setCurrentIndex(current);
    }
    // An empty grid returns here without touching held_, so edits held for other items stay held.
    if (model_->rowCount() == 0)
        return;

    try {
        // held_.values() also carries edits for items other than the one shown; all of them go in
        // this one call.
        MemberPrices::save(db_, held_.values());
    } catch (const DbError &e) {
        Messages::error(this, e.message());
        return;
    }
    // The edits are dropped only after a successful write; load then shows the stored prices.
    held_.clear();
    load();
    Messages::info(this, QStringLiteral("保存完成"));
}
