/*
 * Builds the SQL text of a ReportQuery from its parts: the row statement, the order clause that
 * ends in the key, and a totals statement. The totals statement reuses the same from and where, so
 * the footer sums exactly the rows the grid pages through.
 */
#include "reports/report_query.h"

#include "db/money.h"

QString ReportQuery::statement(const QString &orderBy) const
{
    QString s = QStringLiteral("select ") + select + QStringLiteral(" from ") + from;
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    if (!orderBy.isEmpty())
        s += QStringLiteral(" order by ") + orderBy;
    return s;
}

QString ReportQuery::orderBy(const QString &field, bool descending) const
{
    QStringList terms;
    if (!field.isEmpty())
        terms << QLatin1Char('"') + field + QLatin1Char('"') + (descending ? QStringLiteral(" desc") : QStringLiteral(" asc"));
    else if (!order.isEmpty())
        terms << order;
    if (!key.isEmpty())
        terms << key;
    return terms.join(QStringLiteral(", "));
}

QString ReportQuery::totalsStatement(const Dialect &dialect, const QStringList &fields) const
{
    QStringList sums;
    for (const QString &f : fields)
        sums << ReportSql::exactSum(dialect, f);
    QString s = QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from ") + from;
    if (!where.isEmpty())
        s += QStringLiteral(" where ") + where;
    return s;
}

void ReportQuery::addCondition(const QString &condition, const QVariantList &bound)
{
    where = where.isEmpty() ? condition : where + QStringLiteral(" and ") + condition;
    values += bound;
}

QString ReportSql::exactSum(const Dialect &dialect, const QString &column)
{
    if (dialect.engine() == Dialect::Engine::Postgres)
        return QStringLiteral("sum(%1)").arg(column);
    // For example, 0.1 and 0.2 become the integers 1000 and 2000, which sum to 3000; one division
    // then gives exactly 0.3.
    return QStringLiteral("(sum(cast(round(%1 * 10000) as integer)) / 10000.0)").arg(column);
}

QString ReportSql::amountText(const QVariant &value)
{
    // A SQL sum over no rows is null, so an empty result totals "0".
    if (value.isNull() || !value.isValid())
        return QStringLiteral("0");
    return Money::fromVariant(value).toString();
}
