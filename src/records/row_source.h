#pragma once

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Database;

// Where a record cursor's rows come from: one table (optionally only the rows
// of one master value), always in the order of the surrogate key `id`.
// Rows are read by keyset (`where id > ? order by id limit n`), never by
// position, so a page costs the same at the start and at the end of a table
// of a million rows. List rows carry every column except blobs (a photo is
// read only with the current row, by id).
class RowSource {
public:
    using Row = QList<QVariant>; // values in the order of listColumns()

    RowSource(Database &db, const QString &table);

    Database &database() const { return db_; }
    QString table() const { return table_; }
    // Every column of the table, with its type (empty when the table is missing).
    const QSqlRecord &columns() const { return columns_; }
    // The columns of list rows: every column but the blobs.
    const QSqlRecord &listColumns() const { return listColumns_; }
    int idColumn() const { return idColumn_; }
    bool isWholeNumberColumn(const QString &field) const;

    // Only rows whose `field` equals `value` (null: is null).
    void setFilter(const QString &field, const QVariant &value);
    bool hasFilter() const { return !filterField_.isEmpty(); }

    // `limit` 0 means every row.
    QList<Row> after(std::optional<qint64> id, int limit) const; // id > ? ascending (nullopt: from the start)
    QList<Row> before(qint64 id, int limit) const;               // id < ?, the `limit` nearest, ascending
    QList<Row> from(qint64 id, int limit) const;                 // id >= ? ascending
    QList<Row> lastPage(int limit) const;                        // the last `limit` rows, ascending
    std::optional<Row> listRow(qint64 id) const;
    // The whole row (blobs included), or an empty record when it is gone.
    QSqlRecord fullRow(qint64 id) const;
    std::optional<qint64> lastId() const;
    std::optional<qint64> firstId() const;

private:
    QList<Row> rows(const QString &condition, const QVariantList &values, const QString &order, int limit) const;
    QString where(const QString &condition, QVariantList &values) const;

    Database &db_;
    QString table_;
    QSqlRecord columns_;
    QSqlRecord listColumns_;
    QString listSelect_;
    int idColumn_ = -1;
    QString filterField_;
    QVariant filterValue_;
};
