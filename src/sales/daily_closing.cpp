/*
 * Reads settled bills from the v_qtrj view, either row by row or as four sums computed by the
 * database, both optionally limited to one day by the same filter.
 */
#include "sales/daily_closing.h"

#include "db/database.h"
#include "db/sql.h"

namespace {

// With a day, binds that day and the next as a half-open range, so a bill at 23:59 is in and one
// at the next midnight is out; with none, adds no filter and binds nothing.
QString dayFilter(const std::optional<QDate> &day, QVariantList *values)
{
    if (!day)
        return QString();
    *values << *day << day->addDays(1);
    return QStringLiteral(" where m_jsrq >= ? and m_jsrq < ?");
}

} // namespace

QString DailyClosing::statement(const std::optional<QDate> &day, QVariantList *values)
{
    // The column order here is the index order that rows() reads back.
    return QStringLiteral("select m_jsrq, \"姓名\", \"应收金额\", \"实收金额\", \"卡结算\", \"代金结算\", "
                          "\"找零金额\", \"优惠金额\" from v_qtrj")
           + dayFilter(day, values) + QStringLiteral(" order by m_jsrq");
}

QList<DailyClosingRow> DailyClosing::rows(Database &db, const std::optional<QDate> &day)
{
    QVariantList values;
    const QString text = statement(day, &values);
    QSqlQuery q = Sql::exec(db, text, values);
    QList<DailyClosingRow> out;
    while (q.next())
        out << DailyClosingRow{q.value(0).toDateTime(),          q.value(1).toString(),
                               Money::fromVariant(q.value(2)),   Money::fromVariant(q.value(3)),
                               Money::fromVariant(q.value(4)),   Money::fromVariant(q.value(5)),
                               Money::fromVariant(q.value(6)),   Money::fromVariant(q.value(7))};
    return out;
}

DailyClosingTotals DailyClosing::totals(Database &db, const std::optional<QDate> &day)
{
    QVariantList values;
    const QString where = dayFilter(day, &values);
    const Dialect &d = db.dialect();
    // coalesce turns the sum over a day without bills into 0 instead of NULL.
    auto sum = [&d](const char *column) {
        return QStringLiteral("coalesce(%1, 0)").arg(d.moneySum(QStringLiteral("\"%1\"").arg(QString::fromUtf8(column))));
    };
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select %1, %2, %3, %4 from v_qtrj")
                                    .arg(sum("应收金额"), sum("实收金额"), sum("卡结算"), sum("代金结算"))
                                + where,
                            values);
    DailyClosingTotals t;
    // With no result row the totals stay default-constructed.
    if (q.next())
        t = {Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)), Money::fromVariant(q.value(2)),
             Money::fromVariant(q.value(3))};
    return t;
}
