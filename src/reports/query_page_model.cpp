/*
 * A table model that serves a report statement page by page. readPage adds the current order
 * clause and "limit ? offset ?", keeping the prepared query for later pages. readTotals sums the
 * totalled columns, either from the rows in hand or through the query's totals statement, and
 * reload/open/close reset the state. The view pulls further pages through canFetchMore/fetchMore
 * and reorders through sort, which reads from the first page again and keeps the totals. rows_
 * holds the fetched rows in column order; open_ and atEnd_ say whether a statement is running and
 * whether more pages may follow.
 */
#include "reports/query_page_model.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "reports/value_format.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

QueryPageModel::QueryPageModel(Database &db, QList<QueryColumn> columns, QObject *parent)
    : QAbstractTableModel(parent), db_(db), columns_(std::move(columns))
{
}

int QueryPageModel::columnOf(const QString &field) const
{
    // The match ignores case and the first match wins; -1 when no column has the field.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void QueryPageModel::setQuery(const ReportQuery &query)
{
    // Closing first means rows of the old statement are never shown under the new one; the sort
    // column and order are kept.
    close();
    query_ = query;
}

QString QueryPageModel::orderClause() const
{
    // An out-of-range sort column passes an empty field, which leaves the order to the query's
    // key.
    const QString field = sortColumn_ >= 0 && sortColumn_ < columns_.size() ? columns_.at(sortColumn_).field : QString();
    return query_.orderBy(field, sortOrder_ == Qt::DescendingOrder);
}

QList<QVariantList> QueryPageModel::readPage(qint64 offset) const
{
    // The page statement stays prepared while only the offset changes:
    // scrolling costs one execution per page, not a prepare as well.
    const QString statement = query_.statement(orderClause()) + QStringLiteral(" limit ? offset ?");
    const auto prepare = [&] {
        pageStatement_.clear();
        pageQuery_ = QSqlQuery(db_.sql());
        pageQuery_.setForwardOnly(true);
        // Page values come as doubles when numeric; the totals query asks for high precision
        // instead.
        pageQuery_.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        // The stored text is cleared first so a statement that failed to prepare is never taken as
        // reusable.
        if (!pageQuery_.prepare(statement))
            throw DbError(pageQuery_.lastError().text().trimmed());
        pageStatement_ = statement;
    };
    const auto execute = [&] {
        int i = 0;
        // The binds are positional: the query's own values first, then the page size and the
        // offset, which fill the two placeholders appended at the end.
        for (const QVariant &v : query_.values)
            pageQuery_.bindValue(i++, db_.dialect().bindValue(v)); // dates in the stored form
        pageQuery_.bindValue(i++, pageSize_);
        pageQuery_.bindValue(i++, offset);
        return pageQuery_.exec();
    };
    // Reuse needs the same statement text and a driver whose connection is still open.
    const bool reused = pageStatement_ == statement && pageQuery_.driver() && pageQuery_.driver()->isOpen();
    if (!reused)
        prepare();
    if (!execute()) {
        // A statement kept from before may have lost its connection (the
        // database was reopened): prepare it once more before giving up.
        if (!reused)
            throw DbError(pageQuery_.lastError().text().trimmed());
        prepare();
        if (!execute())
            throw DbError(pageQuery_.lastError().text().trimmed());
    }
    QSqlQuery &q = pageQuery_;
    // Columns by name: an engine may fold the case of a field name.
    const QSqlRecord record = q.record();
    QList<int> at;
    for (const QueryColumn &c : columns_)
        at << record.indexOf(c.field);
    QList<QVariantList> page;
    while (q.next()) {
        QVariantList row;
        row.reserve(at.size());
        for (int i : at)
            row << (i >= 0 ? q.value(i) : QVariant());
        page << std::move(row);
    }
    const QSqlError error = q.lastError();
    // finish() releases the result, so the connection holds no open read between pages.
    q.finish(); // no read left open between pages
    if (error.isValid())
        throw DbError(error.text().trimmed());
    return page;
}

void QueryPageModel::readTotals(bool wholeResultRead)
{
    totals_.clear();
    QStringList fields;
    for (const QueryColumn &c : columns_)
        if (c.total)
            fields << c.field;
    if (fields.isEmpty())
        return;
    // The flag is true when the first page came back shorter than the page size. For example, with
    // 200 per page and 37 rows, each total is the exact Money sum of those 37 rows, stored as
    // text. Keys are lowercased to match total().
    if (wholeResultRead) {
        // Every row is in hand: their exact sum is the database's sum,
        // without reading the result a second time.
        for (const QString &f : fields) {
            const int c = columnOf(f);
            Money sum;
            for (const QVariantList &row : std::as_const(rows_))
                sum += Money::fromVariant(row.at(c));
            totals_.insert(f.toLower(), sum.toString());
        }
        return;
    }
    QSqlQuery q(db_.sql());
    q.setForwardOnly(true);
    // High precision returns the sums without a detour through double.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(query_.totalsStatement(db_.dialect(), fields)))
        throw DbError(q.lastError().text().trimmed());
    for (const QVariant &v : query_.values)
        q.addBindValue(db_.dialect().bindValue(v)); // dates in the stored form
    if (!q.exec())
        throw DbError(q.lastError().text().trimmed());
    // The totals statement returns one row whose values follow the order of fields.
    if (q.next())
        for (int i = 0; i < fields.size(); ++i)
            totals_.insert(fields.at(i).toLower(), q.value(i));
}

void QueryPageModel::open()
{
    reload(true);
}

// Reads the first page again; the totals too unless only the order changed.
void QueryPageModel::reload(bool withTotals)
{
    // The model is marked closed before reading, so a throw in readPage or readTotals leaves it
    // closed.
    beginResetModel();
    rows_.clear();
    if (withTotals)
        totals_.clear();
    open_ = false;
    atEnd_ = true;
    try {
        rows_ = readPage(0);
        // Exactly pageSize_ rows leaves it unclear whether more follow, so the database sums the
        // totals.
        if (withTotals)
            readTotals(rows_.size() < pageSize_);
    } catch (const DbError &) {
        rows_.clear();
        totals_.clear();
        endResetModel();
        emit totalsChanged();
        throw;
    }
    open_ = true;
    // A full page leaves atEnd_ false; the next fetch may then return no rows, which ends the
    // fetching.
    atEnd_ = rows_.size() < pageSize_;
    endResetModel();
    if (withTotals)
        emit totalsChanged();
}

void QueryPageModel::open(const ReportQuery &query)
{
    setQuery(query);
    open();
}

void QueryPageModel::close()
{
    // An already empty, closed model skips the reset and the signal.
    if (!open_ && rows_.isEmpty() && totals_.isEmpty())
        return;
    beginResetModel();
    rows_.clear();
    totals_.clear();
    open_ = false;
    atEnd_ = true;
    endResetModel();
    emit totalsChanged();
}

QVariant QueryPageModel::value(int row, const QString &field) const
{
    const int c = columnOf(field);
    // An unfetched row or unknown field gives an invalid QVariant.
    if (row < 0 || row >= rows_.size() || c < 0)
        return {};
    return rows_.at(row).at(c);
}

ReportRowsFactory QueryPageModel::rowsFactory() const
{
    return queryRowsFactory(db_, query_.statement(orderClause()), query_.values);
}

int QueryPageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int QueryPageModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant QueryPageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size() || index.column() >= columns_.size())
        return {};
    const QVariant &v = rows_.at(index.row()).at(index.column());
    // Display text uses the column's format; EditRole gives the raw value; numeric values are
    // aligned right.
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return ValueFormat::format(v, columns_.at(index.column()).format);
    if (role == Qt::EditRole)
        return v;
    if (role == Qt::TextAlignmentRole && ValueFormat::isNumericType(v))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant QueryPageModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool QueryPageModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && open_ && !atEnd_;
}

void QueryPageModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    QList<QVariantList> page;
    try {
        page = readPage(rows_.size());
    } catch (const DbError &e) {
        // fetchMore cannot throw to the view, so a failed page closes the whole model, dropping
        // its fetched rows, and reports the error through failed.
        close();
        emit failed(e.message());
        return;
    }
    // atEnd_ is updated before the empty check so that an empty extra page stops further fetches.
    atEnd_ = page.size() < pageSize_;
    if (page.isEmpty())
        return;
    beginInsertRows(QModelIndex(), int(rows_.size()), int(rows_.size() + page.size() - 1));
    rows_ += page;
    endInsertRows();
}

void QueryPageModel::sort(int column, Qt::SortOrder order)
{
    // A repeated request is a no-op; this also keeps the view's initial request (-1, ascending)
    // from reloading.
    if (column == sortColumn_ && order == sortOrder_)
        return;
    sortColumn_ = column;
    sortOrder_ = order;
    // A closed model only records the sort; the next open reads with it, because readPage builds
    // the order clause each time.
    if (!open_)
        return;
    try {
        // A failed reload has already left the model closed and empty; the message goes out
        // through failed.
        reload(false); // the same rows in another order: the totals stand
    } catch (const DbError &e) {
        emit failed(e.message());
    }
}
