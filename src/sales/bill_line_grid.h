#pragma once

#include "sales/bill_line.h"
#include "sales/item_lookup.h"
#include "sales/line_grid_model.h"

#include <QDate>
#include <functional>
#include <optional>

class Database;

// The grid of an open bill or return (m_memproxf_zcb): the columns 项目编码,
// 项目名称, 规格, 型号, 数量, 单价, 金额, 原价, 操作员, every cell typed over.
// Initials typed into 项目编码 look the item up at the member's class price
// (a line of quantity 1 whose amount is the price; nothing found: empty item
// columns, quantity 1, amount 0); a typed 数量 or 单价 recomputes 金额 as whole
// quantity x price. The lines are those of one member and kind (BillLines).
class BillLineGrid : public LineGrid<BillLine> {
public:
    // Chooses among several items sharing the typed initials: the index of the
    // one taken, or nullopt when the operator cancelled (the line stays as it
    // was). Without a chooser the first item is taken.
    using Chooser = std::function<std::optional<int>(const QList<PricedItem> &)>;

    static QString notIntegerText() { return QStringLiteral("数量必须是整数"); }
    static QString notNumberText() { return QStringLiteral("请输入数字"); }

    BillLineGrid(Database &db, QObject *parent = nullptr);

    // Shows the open lines of the member of class `classId` for `kind`;
    // lines added get the operator and `day`.
    void showMember(const QString &memberId, const QString &classId, BillKind kind, const QString &operatorName,
                    const QDate &day);
    // No member on display: no lines.
    void showNone();
    bool hasMember() const { return !memberId_.isEmpty(); }
    const QString &memberId() const { return memberId_; }

    void setChooser(Chooser chooser) { chooser_ = std::move(chooser); }

    // Without a chooser: called after the first of several items sharing the
    // initials was taken into the line at `row`, so that the window may offer
    // the others (and put the chosen one in with takeItem).
    using SharedInitials = std::function<void(int row, const QList<PricedItem> &)>;
    void setOnSharedInitials(SharedInitials notify) { onShared_ = std::move(notify); }

    // Puts `item` into the line at `row` as an item lookup does. False when refused.
    bool takeItem(int row, const PricedItem &item);

private:
    QString lookUp(BillLine &line, const QVariant &typed);

    Database &db_;
    QString memberId_;
    QString classId_;
    QString operatorName_;
    QDate day_;
    Chooser chooser_;
    SharedInitials onShared_;
    int editedRow_ = -1;
    QList<PricedItem> shared_;
};
