/*
 * Reads a table's rows for a record cursor in id order through keyset conditions. The constructor
 * reads the table's columns once, builds the list select without blob columns and finds where id
 * sits in a list row. A filter set by setFilter is added by where to every list query and to the
 * first and last id queries. after, before, from, lastPage and listRow all go through rows, which
 * adds the filter, the id condition, the order and the limit, and returns rows ascending. fullRow
 * reads every column of one row instead.
 */
#include "records/row_source.h"

#include "db/database.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QSqlField>
#include <QSqlQuery>

#include <algorithm>

RowSource::RowSource(Database &db, const QString &table) : db_(db), table_(table)
{
    // The table name passes through the dialect before its columns are looked up; the queries
    // themselves use table_ as given.
    columns_ = db.tableRecord(db.dialect().tableName(table));
    QStringList names;
    for (int i = 0; i < columns_.count(); ++i) {
        const QSqlField f = columns_.field(i);
        // Columns of byte-array type are left out of list rows; fullRow still returns them.
        if (f.metaType().id() == QMetaType::QByteArray)
            continue;
        // idColumn_ counts only the list columns kept so far, not every table column; it stays -1
        // when the table has no id column.
        if (f.name().compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            idColumn_ = listColumns_.count();
        listColumns_.append(f);
        names << f.name();
    }
    // (A table the database does not know yet lists nothing; reading it then
    // reports the database's own error.)
    listSelect_ = QStringLiteral("select ") + (names.isEmpty() ? QStringLiteral("*") : names.join(QStringLiteral(", ")))
                  + QStringLiteral(" from ") + table_;
}

bool RowSource::isWholeNumberColumn(const QString &field) const
{
    const int i = columns_.indexOf(field);
    if (i < 0)
        return false;
    switch (columns_.field(i).metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

void RowSource::setFilter(const QString &field, const QVariant &value)
{
    filterField_ = field;
    filterValue_ = value;
}

QString RowSource::where(const QString &condition, QVariantList &values) const
{
    QStringList parts;
    if (!filterField_.isEmpty()) {
        if (filterValue_.isNull()) {
            parts << filterField_ + QStringLiteral(" is null");
        } else {
            parts << filterField_ + QStringLiteral(" = ?");
            // The filter value goes first because its placeholder comes before the condition's. A
            // filter member_id = 5 with condition "id > ?" and {100} gives " where member_id = ?
            // and id > ?" bound to {5, 100}.
            values.prepend(filterValue_);
        }
    }
    if (!condition.isEmpty())
        parts << condition;
    return parts.isEmpty() ? QString() : QStringLiteral(" where ") + parts.join(QStringLiteral(" and "));
}

QList<RowSource::Row> RowSource::rows(const QString &condition, const QVariantList &conditionValues,
                                      const QString &order, int limit) const
{
    QVariantList values = conditionValues;
    // The limit placeholder comes after every condition, so its value is appended last.
    QString statement = listSelect_ + where(condition, values) + QStringLiteral(" order by id ") + order;
    if (limit > 0) {
        statement += QStringLiteral(" limit ?");
        values << limit;
    }
    QSqlQuery q = Sql::exec(db_, statement, values);
    QList<Row> out;
    const int n = listColumns_.count();
    while (q.next()) {
        Row r;
        r.reserve(n);
        for (int i = 0; i < n; ++i)
            r << q.value(i);
        out << r;
    }
    // A descending read takes the rows nearest the key from the far side, and reversing returns
    // them ascending. With ids 1 to 200, before(100, 3) reads 99, 98, 97 and returns 97, 98, 99.
    if (order == QLatin1String("desc"))
        std::reverse(out.begin(), out.end());
    return out;
}

QList<RowSource::Row> RowSource::after(std::optional<qint64> id, int limit) const
{
    if (!id)
        return rows(QString(), {}, QStringLiteral("asc"), limit);
    return rows(QStringLiteral("id > ?"), {*id}, QStringLiteral("asc"), limit);
}

QList<RowSource::Row> RowSource::before(qint64 id, int limit) const
{
    return rows(QStringLiteral("id < ?"), {id}, QStringLiteral("desc"), limit);
}

QList<RowSource::Row> RowSource::from(qint64 id, int limit) const
{
    return rows(QStringLiteral("id >= ?"), {id}, QStringLiteral("asc"), limit);
}

QList<RowSource::Row> RowSource::lastPage(int limit) const
{
    return rows(QString(), {}, QStringLiteral("desc"), limit);
}

std::optional<RowSource::Row> RowSource::listRow(qint64 id) const
{
    // With no limit every match is read, and only the first one is returned.
    const QList<Row> r = rows(QStringLiteral("id = ?"), {id}, QStringLiteral("asc"), 0);
    if (r.isEmpty())
        return std::nullopt;
    return r.constFirst();
}

QSqlRecord RowSource::fullRow(qint64 id) const
{
    QSqlQuery q = Sql::exec(db_, QStringLiteral("select * from ") + table_ + QStringLiteral(" where id = ?"), {id});
    // An empty record tells the caller the row is gone.
    if (!q.next())
        return {};
    QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        rec.setValue(i, q.value(i));
    return rec;
}

std::optional<qint64> RowSource::lastId() const
{
    QVariantList values;
    // The filter applies here too, so the id is the last one the cursor can see; an empty result
    // gives nullopt.
    const QVariant v = Sql::scalar(db_, QStringLiteral("select id from ") + table_ + where(QString(), values)
                                            + QStringLiteral(" order by id desc limit 1"), values);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

std::optional<qint64> RowSource::firstId() const
{
    QVariantList values;
    const QVariant v = Sql::scalar(db_, QStringLiteral("select id from ") + table_ + where(QString(), values)
                                            + QStringLiteral(" order by id limit 1"), values);
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    return v.toLongLong();
}

bool RowSource::anyBefore(qint64 id) const
{
    QVariantList values{id};
    // The filter's value is prepended ahead of id, matching the placeholder order; limit 1 stops
    // at the first match.
    const QVariant v = Sql::scalar(db_, QStringLiteral("select id from ") + table_ + where(QStringLiteral("id < ?"), values)
                                            + QStringLiteral(" limit 1"), values);
    return v.isValid() && !v.isNull();
}
