/*
 * Builds bill lines: the m_djlx text for a kind, a line filled from a looked-up item whose amount
 * is amountOf(1, price), and a line that keeps only the day and operator, with every other field
 * at its default.
 */
#include "sales/bill_line.h"

#include "sales/item_lookup.h"

QString billKindText(BillKind kind)
{
    return kind == BillKind::Return ? QStringLiteral("退货") : QStringLiteral("消费");
}

BillLine BillLine::fromItem(const PricedItem &item, const QString &operatorName, const QDate &day)
{
    BillLine l;
    l.itemCode = item.code;
    l.itemName = item.name;
    l.specs = item.specs;
    l.model = item.model;
    l.count = 1;
    l.price = item.price;
    l.amount = amountOf(1, item.price);
    l.listPrice = item.listPrice;
    l.date = day;
    l.operatorName = operatorName;
    l.voucherPayable = item.voucherPayable;
    return l;
}

BillLine BillLine::noItem(const QString &operatorName, const QDate &day)
{
    BillLine l;
    l.date = day;
    l.operatorName = operatorName;
    return l;
}
