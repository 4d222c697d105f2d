/*
 * Holds a run of consecutive table rows in `id` order, read from a RowSource, and serves them to
 * grids as a Qt table model. The keyset moves read pages through the source's after, before, from
 * and lastPage calls, then append, prepend or reset `rows_`, and return the row the cursor should
 * make current. `blankRow_` marks the unstored new row, which is kept last and is left out of id
 * searches. `overlayRow_` with `overlay_` makes data() read that row from an edit buffer instead
 * of `rows_`. Every insertion or removal shifts both markers so they stay on the same row.
 * `hasBefore_` and `hasAfter_` record whether the table may hold rows outside the run.
 */
#include "records/record_model.h"

#include "db/number_text.h"
#include "records/edit_buffer.h"

#include <QSqlField>

#include <algorithm>

RecordModel::RecordModel(RowSource &source, bool large, QObject *parent)
    : QAbstractTableModel(parent), source_(source), large_(large)
{
}

int RecordModel::fieldIndex(const QString &field) const
{
    // Matching ignores letter case and the first listed match wins; blob columns are absent, so
    // they give -1.
    const QSqlRecord &c = source_.listColumns();
    for (int i = 0; i < c.count(); ++i)
        if (c.fieldName(i).compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString RecordModel::fieldName(int column) const
{
    return source_.listColumns().fieldName(column);
}

QSqlRecord RecordModel::record(int row) const
{
    // An out-of-range row gives the column names and types with no values.
    QSqlRecord r = source_.listColumns();
    if (row < 0 || row >= rows_.size())
        return r;
    for (int i = 0; i < r.count(); ++i)
        r.setValue(i, data(index(row, i), Qt::EditRole));
    return r;
}

QVariant RecordModel::idAt(int row) const
{
    if (row < 0 || row >= rows_.size() || source_.idColumn() < 0)
        return {};
    return rows_.at(row).value(source_.idColumn());
}

int RecordModel::rowOfId(qint64 id) const
{
    const int idCol = source_.idColumn();
    if (idCol < 0)
        return -1;
    // Only rows before the blank row are searched, because the blank row has a null id that would
    // break the ascending order lower_bound needs. With ids 3, 5, 9 and the blank at 3, seeking 4
    // lands on 5 and returns -1.
    const int stored = blankRow_ >= 0 ? blankRow_ : int(rows_.size());
    auto begin = rows_.cbegin();
    auto end = rows_.cbegin() + stored;
    auto it = std::lower_bound(begin, end, id,
                               [idCol](const RowSource::Row &r, qint64 v) { return r.at(idCol).toLongLong() < v; });
    if (it == end || it->at(idCol).toLongLong() != id)
        return -1;
    return int(it - begin);
}

std::optional<qint64> RecordModel::lastStoredId() const
{
    const int stored = blankRow_ >= 0 ? blankRow_ : int(rows_.size());
    if (stored == 0)
        return std::nullopt;
    // The blank row is always last, so the last stored row is the one just before it.
    return idAt(stored - 1).toLongLong();
}

std::optional<qint64> RecordModel::firstStoredId() const
{
    const int stored = blankRow_ >= 0 ? blankRow_ : int(rows_.size());
    if (stored == 0)
        return std::nullopt;
    return idAt(0).toLongLong();
}

void RecordModel::setDisplayFormat(int column, std::function<QString(const QVariant &)> format)
{
    formats_.insert(column, std::move(format));
}

int RecordModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RecordModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : source_.listColumns().count();
}

QVariant RecordModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rows_.size())
        return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    QVariant v;
    // The overlay row shows the edit buffer, so a grid sees typed values before they are stored.
    if (index.row() == overlayRow_ && overlay_)
        v = overlay_->value(fieldName(index.column()));
    else
        v = rows_.at(index.row()).value(index.column());
    if (role == Qt::DisplayRole) {
        if (auto it = formats_.constFind(index.column()); it != formats_.cend())
            return (*it)(v);
        // With no format registered, floating values are shown through numberText; EditRole keeps
        // the raw number.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return numberText(v.toDouble());
    }
    return v;
}

bool RecordModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // Without a cellEdited callback every edit is refused; with one, the cursor decides.
    if (!index.isValid() || role != Qt::EditRole || !cellEdited)
        return false;
    return cellEdited(index.row(), fieldName(index.column()), value);
}

Qt::ItemFlags RecordModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Every valid cell is marked editable; any refusal comes from cellEdited.
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable;
}

QVariant RecordModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        if (auto it = headers_.constFind(section); it != headers_.cend())
            return *it;
        return fieldName(section);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

bool RecordModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role)
{
    if (orientation != Qt::Horizontal || (role != Qt::DisplayRole && role != Qt::EditRole))
        return false;
    headers_.insert(section, value);
    emit headerDataChanged(orientation, section, section);
    return true;
}

bool RecordModel::canFetchMore(const QModelIndex &parent) const
{
    // Scrolling fetches nothing while an unstored new row exists, and nothing for a small table.
    return !parent.isValid() && large_ && hasAfter_ && blankRow_ < 0;
}

void RecordModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    try {
        appendAfterLast(kPageSize);
    } catch (...) {
        // The error is swallowed here; clearing `hasAfter_` stops the grid from asking again.
        hasAfter_ = false; // shown by the cursor on its next move
    }
}

bool RecordModel::fetchEarlier()
{
    if (!hasBefore_ || rows_.isEmpty())
        return false;
    const QList<RowSource::Row> page = source_.before(idAt(0).toLongLong(), pageSize());
    // Only a full page from a large table leaves more rows assumed above.
    hasBefore_ = large_ && page.size() == kPageSize;
    if (page.isEmpty())
        return false;
    beginInsertRows({}, 0, int(page.size()) - 1);
    rows_ = page + rows_;
    // Prepending shifts both markers by the page size, for example a blank row at 50 moves to 100
    // after 50 rows arrive.
    if (overlayRow_ >= 0)
        overlayRow_ += int(page.size());
    if (blankRow_ >= 0)
        blankRow_ += int(page.size());
    endInsertRows();
    return true;
}

void RecordModel::resetRows(const QList<RowSource::Row> &rows, bool hasBefore, bool hasAfter)
{
    beginResetModel();
    rows_ = rows;
    hasBefore_ = hasBefore;
    hasAfter_ = hasAfter;
    blankRow_ = -1;
    overlayRow_ = -1;
    overlay_ = nullptr;
    endResetModel();
}

int RecordModel::appendAfterLast(int limit)
{
    // The key is the last stored id, so the blank row's null id is never used.
    const QList<RowSource::Row> page = source_.after(lastStoredId(), limit);
    // Only a full page from a large table means more may follow; a small table's limit of 0 always
    // leaves this false.
    hasAfter_ = large_ && limit > 0 && page.size() == limit;
    if (page.isEmpty())
        return 0;
    // New rows go in front of the blank row so it stays last. With stored rows 0 to 9 and the
    // blank at 10, three rows land at 10 to 12 and the blank moves to 13.
    const int at = blankRow_ >= 0 ? blankRow_ : int(rows_.size());
    beginInsertRows({}, at, at + int(page.size()) - 1);
    for (qsizetype i = 0; i < page.size(); ++i)
        rows_.insert(at + i, page.at(i));
    if (blankRow_ >= 0) {
        if (overlayRow_ == blankRow_)
            overlayRow_ += int(page.size());
        blankRow_ += int(page.size());
    }
    endInsertRows();
    return int(page.size());
}

void RecordModel::removeRowAt(int row)
{
    if (row < 0 || row >= rows_.size())
        return;
    beginRemoveRows({}, row, row);
    rows_.removeAt(row);
    // Removing the blank row forgets it; removing the overlay row drops the buffer pointer, so
    // data() reads `rows_` again.
    if (blankRow_ == row)
        blankRow_ = -1;
    else if (blankRow_ > row)
        --blankRow_;
    if (overlayRow_ == row) {
        overlayRow_ = -1;
        overlay_ = nullptr;
    } else if (overlayRow_ > row) {
        --overlayRow_;
    }
    endRemoveRows();
}

void RecordModel::replaceRow(int row, const RowSource::Row &values)
{
    if (row < 0 || row >= rows_.size())
        return;
    rows_[row] = values;
    // A blank row that receives stored values is no longer a new row.
    if (row == blankRow_)
        blankRow_ = -1;
    rowChanged(row);
}

int RecordModel::appendBlank()
{
    const int row = int(rows_.size());
    beginInsertRows({}, row, row);
    // The blank row holds one null value per listed column, including a null id.
    rows_ << RowSource::Row(source_.listColumns().count());
    blankRow_ = row;
    endInsertRows();
    return row;
}

void RecordModel::setOverlay(int row, const EditBuffer *buffer)
{
    const int old = overlayRow_;
    overlayRow_ = row;
    overlay_ = buffer;
    // Both the row losing the overlay and the row gaining it are repainted.
    if (old >= 0 && old != row)
        rowChanged(old);
    if (row >= 0)
        rowChanged(row);
}

void RecordModel::rowChanged(int row)
{
    // No signal is sent for an invalid row or for zero columns, where the last column index would
    // be -1.
    if (row < 0 || row >= rows_.size() || columnCount() == 0)
        return;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordModel::loadFirst()
{
    const int page = pageSize();
    const QList<RowSource::Row> rows = source_.after(std::nullopt, page);
    // This is the table's start, so nothing lies before it; a small table (page 0) never has more
    // after.
    resetRows(rows, false, page > 0 && rows.size() == page);
    return rows_.isEmpty() ? -1 : 0;
}

int RecordModel::loadAround(const QVariant &id)
{
    const int page = pageSize();
    // A small table, or a null id, is read from the start.
    if (page == 0 || id.isNull() || !id.isValid()) {
        loadFirst();
    } else {
        const QList<RowSource::Row> rows = source_.from(id.toLongLong(), page);
        resetRows(rows, true, rows.size() == page); // rows before assumed, as after a find
    }
    const int row = id.isNull() || !id.isValid() ? -1 : rowOfId(id.toLongLong());
    // When the id is gone, for example deleted elsewhere, row 0 becomes current, or -1 when
    // nothing was read.
    return row >= 0 ? row : (rows_.isEmpty() ? -1 : 0);
}

int RecordModel::rowOfFirst()
{
    // When earlier rows are not held, row 0 is not the table's first row, so the first page is
    // read again.
    if (hasBefore_ || rows_.isEmpty())
        return loadFirst();
    return 0;
}

int RecordModel::rowOfLast()
{
    const std::optional<qint64> last = source_.lastId();
    if (!last) {
        // The source reports no last id, so the table is empty and every held row is dropped.
        clearRows();
        return -1;
    }
    int row = rowOfId(*last);
    // The held run reaches the known end, so rows stored since are appended. If the last id is
    // still missing, or the end was far (`hasAfter_`), the table's last page replaces the run.
    if (row < 0 && !hasAfter_) {
        appendAfterLast(pageSize());
        row = rowOfId(*last);
    }
    if (row < 0) {
        const int page = pageSize();
        const QList<RowSource::Row> rows = source_.lastPage(page);
        resetRows(rows, page > 0 && rows.size() == page, false);
        row = rowOfId(*last);
    }
    return row;
}

int RecordModel::rowAfter(int row)
{
    // At the end this asks the source again even when `hasAfter_` is false, so rows stored by
    // others appear.
    if (row + 1 >= rows_.size())
        appendAfterLast(pageSize());
    return row + 1 < rows_.size() ? row + 1 : -1;
}

int RecordModel::rowBefore(int row)
{
    // At the top the earlier page is prepended and `row` shifts by the count added: row 0 plus 50
    // fetched rows becomes row 50, so 49 is returned.
    if (row == 0 && hasBefore_) {
        const int before = rowCount();
        fetchEarlier();
        row += rowCount() - before;
    }
    return row > 0 ? row - 1 : -1;
}

int RecordModel::seek(qint64 id)
{
    int row = rowOfId(id);
    if (row >= 0)
        return row;
    const int page = pageSize();
    const QList<RowSource::Row> rows = source_.from(id, page);
    // The source read starts at `id`, so the id exists only when the first row read carries it.
    if (rows.isEmpty() || rows.constFirst().at(source_.idColumn()).toLongLong() != id)
        return -1;
    // A small table holding every row can miss this id only when it was stored since, so rows
    // after the last are appended.
    if (page == 0 && !hasBefore_) {
        // A small table holds every row: this one was stored since.
        appendAfterLast(0);
        row = rowOfId(id);
    }
    if (row < 0) {
        // Rows before a found row are assumed until a fetch upwards finds
        // none: asking first would cost every find a statement.
        resetRows(page == 0 ? source_.after(std::nullopt, 0) : rows, page > 0, page > 0 && rows.size() == page);
        row = rowOfId(id);
    }
    return row;
}

int RecordModel::placeStored(qint64 id)
{
    // Rows stored since the last one held (by other workstations too), then
    // this one; a large table far from its end shows the page of the new row.
    if (!hasAfter_)
        appendAfterLast(pageSize());
    int row = rowOfId(id);
    if (row < 0) {
        const int page = pageSize();
        const QList<RowSource::Row> rows = source_.from(id, page);
        resetRows(rows, true, page > 0 && rows.size() == page);
        row = rowOfId(id);
    }
    return row;
}
