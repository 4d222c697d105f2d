#pragma once

#include "catalogue/member_prices.h"

#include <QDialog>
#include <QMap>
#include <utility>

class Database;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class RecordCursor;

// "设置查看会员价": the member prices of the item that the item window shows,
// following it as it moves. Changed prices are held, by item code and member
// class, until "保存" writes them all in one transaction; closing the window
// drops what was not saved. Saving the item rebuilds its prices: the held
// edits still apply to the rebuilt rows.
class MemberPriceDialog : public QDialog {
    Q_OBJECT
public:
    MemberPriceDialog(Database &db, RecordCursor *items, QWidget *parent);

    QTableView *view() const { return view_; }
    // Number of changed prices not yet written.
    int heldChanges() const { return held_.size(); }

    // "保存": writes the held changes and shows "保存完成"; with no row
    // shown it writes nothing and shows nothing. When a price is refused or
    // an edit finds no row any more, nothing is written, the message says
    // why and the edits stay held.
    void save();

private:
    void load();
    void onItemChanged(QStandardItem *item);

    Database &db_;
    RecordCursor *items_;
    QStandardItemModel *model_;
    QTableView *view_;
    QString code_; // the item whose prices are shown
    QMap<std::pair<QString, QString>, MemberPriceEdit> held_; // by (item code, class), as typed
    bool loading_ = false;
};
