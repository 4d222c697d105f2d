#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QString>
#include <QVariant>
#include <exception>
#include <functional>
#include <optional>

class QAbstractItemView;

// How a cell shows its value.
enum class CellFormat {
    Text,     // as it stands
    Integer,  // whole number
    Number,   // general form, up to 15 significant digits (12.5, 3.75)
    Currency, // money as currency: "¥12.50"; edited as its plain figure ("12.5")
    Date,     // yyyy-MM-dd
    Flag      // a check box
};

// One declared column of a line grid.
struct LineGridColumn {
    QString field;                      // the staging column it shows, e.g. "m_proid"
    QString caption;                    // header text, e.g. "项目编码"
    CellFormat format = CellFormat::Text;
    bool editable = true;
    int width = 0; // typed text is cut to this many GBK bytes; 0: ColumnWidths::of(table, field)
};

// An editable grid over the lines of an open document that a domain object
// provides (a bill, a return, gift lines). The lines live in the database;
// the model holds them as read by `reload()` plus at most one line being
// edited or inserted, the way a record cursor does:
//   - `appendLine()` adds a new line in the insert state (not yet stored);
//   - typing into a cell (a text other than the cell's) calls the column's edit callback, which changes the
//     line (and may refuse with a message: signal `refused`, the line stays as
//     it was) and puts the line into the edit state;
//   - `storeEditing()` stores that line through the store callback;
//     `setCurrentRow()` stores it before another row becomes current (a new
//     line never typed into is dropped instead); `discardEditing()` forgets it.
// With `setStoreOnEdit(true)` every accepted cell edit is stored at once.
// Store and remove callbacks throw DbError; its message is emitted as
// `refused` and the model keeps the line being edited.
class LineGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // `table` names the staging table whose column widths apply to typed text.
    explicit LineGridModel(const QString &table, QObject *parent = nullptr);

    const QString &table() const { return table_; }
    const QList<LineGridColumn> &columns() const { return columns_; }
    int columnOf(const QString &field) const; // -1 when not declared
    int widthOf(int column) const;            // GBK bytes, 0: no limit

    // State of the line being edited.
    int editingRow() const { return editingRow_; } // -1: none
    bool isEditing() const { return editingRow_ >= 0; }
    bool isInserting() const { return editingRow_ >= 0 && inserting_; }
    bool isModified() const { return editingRow_ >= 0 && modified_; }

    virtual int lineCount() const = 0;
    virtual void reload() = 0; // reads the lines again; an edit in progress is dropped
    virtual void clear() = 0;  // shows no lines (no member on display)
    // Appends a new line in the insert state; returns its row.
    virtual int appendLine() = 0;
    // Stores the line being edited. True when stored or nothing to store;
    // false when the store failed (`refused` emitted, the line kept).
    virtual bool storeEditing() = 0;
    // Deletes the line at `row` (a stored one through the remove callback; a
    // new one is dropped). False when refused.
    virtual bool removeLine(int row) = 0;
    // Forgets the line being edited (a new line disappears, an edited one
    // shows its stored values again).
    virtual void discardEditing() = 0;
    // Another row becomes current: the line being edited is stored first (a
    // new line never typed into is dropped). False when storing it failed.
    bool setCurrentRow(int row);

    void setStoreOnEdit(bool on) { storeOnEdit_ = on; }
    bool storeOnEdit() const { return storeOnEdit_; }

    // Makes the view follow the model: the view's current row is passed to
    // setCurrentRow (and put back when the store is refused), headers and
    // widths are set. The model must outlive the connection (the view's parent
    // usually owns both).
    void attachView(QAbstractItemView *view);

    // What an edit callback returns to refuse without a message (the operator
    // cancelled a choice): the line stays as it was and nothing is shown.
    static QString quietRefusal() { return QStringLiteral("\u0001"); }

    // The display text of a value in a format.
    static QString displayText(const QVariant &value, CellFormat format);
    // The text an editor starts with.
    static QString editText(const QVariant &value, CellFormat format);

    // QAbstractTableModel
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    void refused(const QString &message); // an edit, store or delete was refused
    void editingChanged();                // a line entered or left the edit/insert state
    void linesChanged();                  // lines were reloaded, stored, added or deleted

protected:
    void declareColumn(LineGridColumn column);
    virtual QVariant cellValue(int row, int column) const = 0;
    // Runs the column's edit callback on the line at `row` (a working copy);
    // returns the refusal message, empty when accepted.
    virtual QString editCell(int row, int column, const QVariant &typed) = 0;
    void setEditing(int row, bool inserting, bool modified);
    void endEditing();
    // Held while the model itself adds, removes or resets rows: the view's
    // current row moves then, and that move is not the operator leaving a line
    // (it must not store the line that is being removed).
    struct OwnRowChange {
        explicit OwnRowChange(LineGridModel &m) : model(m) { ++model.ownRowChanges_; }
        ~OwnRowChange() { --model.ownRowChanges_; }
        LineGridModel &model;
    };

private:
    QString table_;
    QList<LineGridColumn> columns_;
    int editingRow_ = -1;
    bool inserting_ = false;
    bool modified_ = false;
    bool storeOnEdit_ = false;
    bool movingBack_ = false;
    int ownRowChanges_ = 0;
};

// The line grid for one line type (BillLine, RedemptionLine, FreeItemLine ...).
// The domain object supplies the lines and stores them; the columns say how a
// line shows and takes a typed value.
template <class Line>
class LineGrid : public LineGridModel {
public:
    using Get = std::function<QVariant(const Line &)>;
    // Changes the line for a typed value (already cut to the column's width);
    // returns a refusal message, empty when accepted, quietRefusal() to refuse
    // silently. A DbError thrown is shown as a refusal.
    using Edit = std::function<QString(Line &, const QVariant &typed)>;

    struct Source {
        std::function<QList<Line>()> load;           // the document's lines
        std::function<Line(const Line &)> store;      // add (id 0) or update; returns the stored line
        std::function<void(const Line &)> remove;     // delete a stored line
        std::function<Line()> blank;                  // the line "添加" starts with
        std::function<bool(const Line &)> isStored;   // true when the line has been stored
    };

    explicit LineGrid(const QString &table, QObject *parent = nullptr) : LineGridModel(table, parent) {}

    // Declares a column; without `edit` a column is read-only.
    void addColumn(LineGridColumn column, Get get, Edit edit = {})
    {
        if (!edit)
            column.editable = false;
        declareColumn(column);
        getters_.append(std::move(get));
        edits_.append(std::move(edit));
    }

    // Where the lines come from; nullptr load means "no document" (an empty grid).
    void setSource(Source source)
    {
        source_ = std::move(source);
        reload();
    }
    bool hasSource() const { return bool(source_.load); }

    const QList<Line> &lines() const { return lines_; }
    const Line &line(int row) const { return lines_.at(row); }

    int lineCount() const override { return int(lines_.size()); }

    void reload() override
    {
        {
            OwnRowChange own(*this);
            beginResetModel();
            lines_ = source_.load ? source_.load() : QList<Line>{};
            saved_.reset();
            endEditing();
            endResetModel();
        }
        emit linesChanged();
    }

    void clear() override
    {
        source_ = Source{};
        reload();
    }

    int appendLine() override
    {
        if (!source_.load || !storeEditing())
            return -1;
        const int row = int(lines_.size());
        {
            OwnRowChange own(*this);
            beginInsertRows({}, row, row);
            lines_.append(source_.blank ? source_.blank() : Line{});
            endInsertRows();
        }
        saved_.reset();
        setEditing(row, true, false);
        return row;
    }

    bool storeEditing() override
    {
        const int row = editingRow();
        if (row < 0)
            return true;
        if (isInserting() && !isModified()) {
            discardEditing();
            return true;
        }
        try {
            lines_[row] = source_.store(lines_.at(row));
        } catch (const std::exception &e) {
            emit refused(messageOf(e));
            return false;
        }
        saved_.reset();
        endEditing();
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        emit linesChanged();
        return true;
    }

    bool removeLine(int row) override
    {
        if (row < 0 || row >= lineCount())
            return false;
        const bool stored = source_.isStored ? source_.isStored(lines_.at(row)) : true;
        if (stored && !(isInserting() && row == editingRow())) {
            try {
                source_.remove(row == editingRow() && saved_ ? *saved_ : lines_.at(row));
            } catch (const std::exception &e) {
                emit refused(messageOf(e));
                return false;
            }
        }
        {
            OwnRowChange own(*this);
            beginRemoveRows({}, row, row);
            lines_.removeAt(row);
            endRemoveRows();
        }
        if (row == editingRow()) {
            saved_.reset();
            endEditing();
        } else if (editingRow() > row) {
            setEditing(editingRow() - 1, isInserting(), isModified());
        }
        emit linesChanged();
        return true;
    }

    void discardEditing() override
    {
        const int row = editingRow();
        if (row < 0)
            return;
        if (isInserting()) {
            endEditing();
            OwnRowChange own(*this);
            beginRemoveRows({}, row, row);
            lines_.removeAt(row);
            endRemoveRows();
        } else {
            if (saved_)
                lines_[row] = *saved_;
            endEditing();
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        }
        saved_.reset();
    }

protected:
    QVariant cellValue(int row, int column) const override { return getters_.at(column)(lines_.at(row)); }

    QString editCell(int row, int column, const QVariant &typed) override
    {
        if (!edits_.at(column))
            return {};
        const Edit &edit = edits_.at(column);
        return changeLine(row, [&edit, &typed](Line &l) { return edit(l, typed); });
    }

public:
    // Changes the line at `row` as a typed cell would (the line enters the edit
    // state; stored at once with setStoreOnEdit). `change` returns a refusal
    // message, empty when accepted. Returns the refusal (also emitted as
    // `refused` unless quiet), empty when the change was taken.
    QString editLine(int row, const std::function<QString(Line &)> &change)
    {
        if (row < 0 || row >= lineCount())
            return quietRefusal();
        const QString refusal = changeLine(row, change);
        if (!refusal.isEmpty() && refusal != quietRefusal())
            emit refused(refusal);
        return refusal;
    }

private:
    QString changeLine(int row, const std::function<QString(Line &)> &change)
    {
        Line work = lines_.at(row);
        QString refusal;
        try {
            refusal = change(work);
        } catch (const std::exception &e) {
            refusal = messageOf(e);
        }
        if (!refusal.isEmpty())
            return refusal;
        if (row != editingRow()) {
            if (!storeEditing())
                return quietRefusal(); // the store failure was reported already
            saved_ = lines_.at(row);
            setEditing(row, false, true);
        } else {
            setEditing(row, isInserting(), true);
        }
        lines_[row] = work;
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        if (storeOnEdit())
            storeEditing();
        return {};
    }

private:
    static QString messageOf(const std::exception &e);

    Source source_;
    QList<Get> getters_;
    QList<Edit> edits_;
    QList<Line> lines_;
    std::optional<Line> saved_; // the stored values of the line being edited
};

QString lineGridErrorText(const std::exception &e);

template <class Line>
QString LineGrid<Line>::messageOf(const std::exception &e)
{
    return lineGridErrorText(e);
}
