#pragma once

#include "reports/report_query.h"
#include "reports/report_rows.h"

#include <QAbstractTableModel>
#include <QSqlQuery>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QVariantList>

class Database;

// A report grid's rows, read a page at a time as the grid scrolls: the model
// holds the rows fetched so far and asks the database for the next page
// (`limit ? offset ?` in a stable order) when the view wants more. Sorting by
// a header re-runs the statement ordered by that column (then the key), so the
// whole result is sorted by the database, not the rows in view. Footer totals
// are summed by the database over the whole result with the same condition.
//
// A model starts closed (no rows). open() runs its current statement; a
// statement the database rejects throws DbError and leaves the model closed.
class QueryPageModel : public QAbstractTableModel {
    Q_OBJECT
public:
    QueryPageModel(Database &db, QList<QueryColumn> columns, QObject *parent = nullptr);

    const QList<QueryColumn> &columns() const { return columns_; }
    int columnOf(const QString &field) const;

    // Replaces the statement; closes the model (no rows) until open().
    void setQuery(const ReportQuery &query);
    const ReportQuery &query() const { return query_; }
    // Runs the statement: the first page and the totals. Throws DbError.
    void open();
    // setQuery() + open().
    void open(const ReportQuery &query);
    void close();
    bool isOpen() const { return open_; }

    void setPageSize(int rows) { pageSize_ = qMax(1, rows); }
    int pageSize() const { return pageSize_; }

    // The sort the grid asked for: a column index (-1: the key order).
    int sortColumn() const { return sortColumn_; }
    Qt::SortOrder sortOrder() const { return sortOrder_; }
    // The order clause in use.
    QString orderClause() const;

    // Totals of the columns marked `total`, by field; empty when closed.
    QVariant total(const QString &field) const { return totals_.value(field.toLower()); }
    // The total as an exact amount text ("0" for no rows).
    QString totalText(const QString &field) const { return ReportSql::amountText(total(field)); }

    // The value of a fetched row by field.
    QVariant value(int row, const QString &field) const;

    // Every row of the current statement in the current order, read forward
    // in chunks by a fresh query (for printing and export), whatever the grid
    // has fetched.
    ReportRowsFactory rowsFactory() const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex &parent = QModelIndex()) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

signals:
    // After open(), close() or a new sort: the totals may have changed.
    void totalsChanged();
    // A page or a sort the database refused (the model is closed then).
    void failed(const QString &message);

private:
    void reload(bool withTotals);
    QList<QVariantList> readPage(qint64 offset) const;
    void readTotals(bool wholeResultRead);

    Database &db_;
    QList<QueryColumn> columns_;
    ReportQuery query_;
    QList<QVariantList> rows_;
    QHash<QString, QVariant> totals_;
    bool open_ = false;
    bool atEnd_ = true;
    int pageSize_ = 200;
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    // The page statement, kept prepared between pages.
    mutable QSqlQuery pageQuery_;
    mutable QString pageStatement_;
};
