#pragma once

#include "records/row_source.h"

#include <QAbstractTableModel>
#include <QHash>
#include <functional>
#include <optional>

class EditBuffer;

// The rows a record cursor holds, as a table model for its grids: a run of
// consecutive rows of the table in `id` order. A small table is held whole;
// a large one a page at a time, fetched by keyset as the grid scrolls
// (canFetchMore/fetchMore at the end, fetchEarlier at the top). The current
// row shows the cursor's edit buffer; a new row not yet stored is the last
// row and has no id. Blob columns are never listed.
class RecordModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageSize = 50;

    RecordModel(RowSource &source, bool large, QObject *parent = nullptr);

    bool isLarge() const { return large_; }
    int pageSize() const { return large_ ? kPageSize : 0; }
    QString tableName() const { return source_.table(); }
    // Column of a field, without regard to letter case; -1 when not listed.
    int fieldIndex(const QString &field) const;
    QString fieldName(int column) const;
    // An empty record of the listed columns (names and types).
    QSqlRecord record() const { return source_.listColumns(); }
    // Row `row` as a record (the buffer for the current row).
    QSqlRecord record(int row) const;
    QVariant idAt(int row) const;
    // Row of a stored id in what is held (binary search); -1 when not held.
    int rowOfId(qint64 id) const;
    bool hasBefore() const { return hasBefore_; }
    bool hasAfter() const { return hasAfter_; }
    std::optional<qint64> lastStoredId() const;
    std::optional<qint64> firstStoredId() const;

    // Shown through `format` in DisplayRole (EditRole keeps the plain value).
    void setDisplayFormat(int column, std::function<QString(const QVariant &)> format);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent = {}) const override;
    void fetchMore(const QModelIndex &parent = {}) override;
    // Fetches the page before the first row held; false when there is none.
    bool fetchEarlier();

    // Keyset moves over what is held, used by the cursor: each returns the row
    // to make current (-1: none), fetching or replacing pages as needed.
    // They read only by id and throw DbError.
    int loadFirst();                    // the first page (a small table: every row)
    int loadAround(const QVariant &id); // again, keeping `id`'s row where it can
    int rowOfFirst();                   // the table's first row
    int rowOfLast();                    // the table's last row (stored by anyone)
    int rowAfter(int row);              // the next row, fetching rows stored since at the end
    int rowBefore(int row);             // the previous row, fetching the page before
    int seek(qint64 id);                // the row with this id; -1 when there is none
    int placeStored(qint64 id);         // a row just inserted (after the blank row went)

    // Used by the cursor.
    void resetRows(const QList<RowSource::Row> &rows, bool hasBefore, bool hasAfter);
    void clearRows() { resetRows({}, false, false); }
    int appendAfterLast(int limit); // rows after the last stored one; returns how many came
    void removeRowAt(int row);
    void replaceRow(int row, const RowSource::Row &values);
    int appendBlank();
    void setOverlay(int row, const EditBuffer *buffer);
    void rowChanged(int row);
    // Called when a grid cell is edited: the cursor moves there (if needed)
    // and takes the value into its buffer; false refuses.
    std::function<bool(int row, const QString &field, const QVariant &value)> cellEdited;

private:
    RowSource &source_;
    bool large_;
    QList<RowSource::Row> rows_;
    bool hasBefore_ = false;
    bool hasAfter_ = false;
    int blankRow_ = -1;
    int overlayRow_ = -1;
    const EditBuffer *overlay_ = nullptr;
    QHash<int, QVariant> headers_;
    QHash<int, std::function<QString(const QVariant &)>> formats_;
};
