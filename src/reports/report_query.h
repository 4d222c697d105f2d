#pragma once

#include "db/dialect.h"

#include <QList>
#include <QString>
#include <QVariantList>

// One column of a report grid: its caption, the field of the rows it shows,
// an optional number or date format (as in report templates) and whether the
// footer shows its total over the whole result.
struct QueryColumn {
    QString caption;
    QString field;
    QString format;
    bool total = false;
    int width = 10; // characters, for the generic list template
};

// A SELECT of a report, as data: what it selects, from where, under which
// condition with which bound values, and the unique key that makes its order
// stable. A report page builds one from its filters; the grid pages through
// it, the footer totals it with the same condition, and printing or export
// read every row of it.
struct ReportQuery {
    QString select = QStringLiteral("*"); // the select list
    QString from;                         // a table, a view or a join
    QString where;                        // condition with ? placeholders; empty: every row
    QVariantList values;                  // bound in order
    QString key;                          // unique column(s) for a stable order; empty: none
    QString order;                        // the order before the key when no column is sorted
                                          // (a ledger's date: its index gives the first page at once)

    // "select <select> from <from> [where <where>] [order by <orderBy>]".
    QString statement(const QString &orderBy = {}) const;
    // The order by `field` (a column of the result, never operator text) then
    // the key; empty field: the default order, then the key.
    QString orderBy(const QString &field, bool descending) const;
    // "select <totals> from <from> [where <where>]" for the given fields, each
    // summed exactly (see ReportSql::exactSum), in field order.
    QString totalsStatement(const Dialect &dialect, const QStringList &fields) const;

    // Adds a condition joined with "and".
    void addCondition(const QString &condition, const QVariantList &bound = {});
};

namespace ReportSql {

// The sum of a money or amount column exact to 0.0001, with no binary tails:
// PostgreSQL sums numeric exactly; on SQLite each value is taken in
// ten-thousandths as an integer, summed as integers and divided once.
QString exactSum(const Dialect &dialect, const QString &column);

// A value read from a totals or grid query as an exact amount text in general
// form (12.5, 0.3, 203940135.21); null gives "0".
QString amountText(const QVariant &value);

} // namespace ReportSql
