#pragma once

#include "db/money.h"

#include <QDate>
#include <QString>

struct PricedItem;

// Which open document a line of m_memproxf_zcb belongs to (column m_djlx): a
// consumption bill or a return. A member may have one of each open at once;
// they never mix.
enum class BillKind { Bill, Return };

// The text stored in m_djlx for a kind: "消费" or "退货".
QString billKindText(BillKind kind);

// One line of an open bill or return (a row of m_memproxf_zcb).
struct BillLine {
    qint64 id = 0;        // staging key; 0 before the line is stored
    QString memberId;     // m_memid (set by BillLines when stored)
    QString itemCode;     // m_proid
    QString itemName;     // m_proname
    QString specs;         // m_gg
    QString model;        // m_xh
    int count = 1;        // m_count
    Money price;          // m_dj
    Money amount;         // m_je
    Money listPrice;      // m_yj
    QDate date;           // m_xfrq
    QString operatorName; // m_czy
    bool voucherPayable = false; // m_ordjxf

    // amount = whole quantity x price.
    static Money amountOf(int count, Money price) { return price * count; }

    // The line an item lookup gives: the item's columns, quantity 1, the member
    // price, amount = price, the day and the operator.
    static BillLine fromItem(const PricedItem &item, const QString &operatorName, const QDate &day);
    // The line when the typed initials found nothing: empty item columns,
    // quantity 1, price and amount 0.
    static BillLine noItem(const QString &operatorName, const QDate &day);

    // Quantity or price typed: the amount follows. An amount typed over is set
    // with `amount` directly and stays until the next change of either.
    void setCount(int n) { count = n; amount = amountOf(count, price); }
    void setPrice(Money p) { price = p; amount = amountOf(count, price); }
};
