/*
 * Implements the two row readers behind ReportRowsFactory: ListRows walks a list held in memory,
 * and QueryRows runs a prepared forward-only statement in its constructor and then pulls rows on
 * each fetch. The factories capture their arguments by value and build a new reader on every call,
 * so each rendering reads from the first row.
 */
#include "reports/report_rows.h"

#include "reports/report_error.h"

#include "db/database.h"

#include <QSqlError>
#include <QSqlRecord>

int ReportRows::fieldIndex(const QString &name) const
{
    // fields() is called once, and the first case-insensitive match wins, so of two fields named
    // "Total" and "total" the earlier is returned.
    const QStringList names = fields();
    for (int i = 0; i < names.size(); ++i) {
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

ListRows::ListRows(QStringList fields, QList<QVariantList> rows)
    : fields_(std::move(fields)), rows_(std::move(rows))
{
}

bool ListRows::fetch(int n, QList<QVariantList> &rows)
{
    rows.clear();
    // next_ keeps the position between calls: 5 rows fetched with n = 2 give 2, 2 and 1 rows, then
    // an empty list and false.
    while (next_ < rows_.size() && rows.size() < n)
        rows.append(rows_.at(next_++));
    return !rows.isEmpty();
}

QueryRows::QueryRows(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                     qint64 sizeHint)
    : query_(db), sizeHint_(sizeHint)
{
    // Both settings are made before prepare and exec, while the query is not yet active.
    query_.setForwardOnly(true);
    query_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    if (!query_.prepare(statement))
        throw ReportError(QStringLiteral("报表数据读取失败：") + query_.lastError().text().trimmed());
    for (const QVariant &value : values)
        query_.addBindValue(value);
    if (!query_.exec())
        throw ReportError(QStringLiteral("报表数据读取失败：") + query_.lastError().text().trimmed());
    const QSqlRecord record = query_.record();
    for (int i = 0; i < record.count(); ++i)
        fields_.append(record.fieldName(i));
}

bool QueryRows::fetch(int n, QList<QVariantList> &rows)
{
    rows.clear();
    const int columns = fields_.size();
    while (!done_ && rows.size() < n) {
        // next() returns false both at the end and on a driver error; done_ is set first so no
        // later call reads again, and only a valid lastError turns the stop into a throw.
        if (!query_.next()) {
            done_ = true;
            if (query_.lastError().isValid())
                throw ReportError(QStringLiteral("报表数据读取失败：") + query_.lastError().text().trimmed());
            break;
        }
        QVariantList row;
        row.reserve(columns);
        for (int i = 0; i < columns; ++i)
            row.append(query_.value(i));
        rows.append(std::move(row));
    }
    return !rows.isEmpty();
}

ReportRowsFactory listRowsFactory(QStringList fields, QList<QVariantList> rows)
{
    // The lists live in the closure, and each call copies them into a new reader with its own
    // position.
    return [fields = std::move(fields), rows = std::move(rows)]() -> std::unique_ptr<ReportRows> {
        return std::make_unique<ListRows>(fields, rows);
    };
}

ReportRowsFactory queryRowsFactory(const QSqlDatabase &db, QString statement, QVariantList values,
                                   qint64 sizeHint)
{
    return [db, statement = std::move(statement), values = std::move(values),
            sizeHint]() -> std::unique_ptr<ReportRows> {
        return std::make_unique<QueryRows>(db, statement, values, sizeHint);
    };
}

ReportRowsFactory queryRowsFactory(const Database &db, QString statement, QVariantList values, qint64 sizeHint)
{
    // The values are converted once, when the factory is built, and every reader binds the
    // converted list.
    for (QVariant &v : values)
        v = db.dialect().bindValue(v);
    return queryRowsFactory(db.sql(), std::move(statement), std::move(values), sizeHint);
}
