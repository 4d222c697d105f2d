/*
 * Implements the non-template half of the line grid: column declarations, the editing state, view
 * attachment, cell formatting and the QAbstractTableModel interface. data and setData translate
 * between the view and the subclass's cellValue and editCell. setData cuts text to the column's
 * GBK width, skips unchanged text and turns a refusal into the refused signal. attachView ties the
 * view's current-row changes to setCurrentRow, which stores the line being left, and puts the view
 * back when that store fails. The ownRowChanges_ counter and movingBack_ flag keep the model's own
 * row moves from triggering a store.
 */
#include "sales/line_grid_model.h"

#include "db/column_widths.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/money.h"
#include "db/number_text.h"

#include <QAbstractItemView>
#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLocale>
#include <QTableView>

QString lineGridErrorText(const std::exception &e)
{
    // A DbError supplies its own message; any other exception gives what() decoded from the local
    // 8-bit encoding.
    if (const auto *db = dynamic_cast<const DbError *>(&e))
        return db->message();
    return QString::fromLocal8Bit(e.what());
}

LineGridModel::LineGridModel(const QString &table, QObject *parent) : QAbstractTableModel(parent), table_(table) {}

int LineGridModel::columnOf(const QString &field) const
{
    // Field names match without regard to case, and the first match wins.
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).field.compare(field, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int LineGridModel::widthOf(int column) const
{
    return column >= 0 && column < columns_.size() ? columns_.at(column).width : 0;
}

void LineGridModel::declareColumn(LineGridColumn column)
{
    // Only text columns without a width take one from ColumnWidths for this table. Other formats
    // keep 0, so their typed values are never cut.
    if (column.width == 0 && column.format == CellFormat::Text)
        column.width = ColumnWidths::of(table_, column.field);
    columns_.append(column);
}

bool LineGridModel::setCurrentRow(int row)
{
    // There is nothing to store when no line is being edited or the row stays the same; otherwise
    // storeEditing decides whether the move may happen.
    if (!isEditing() || row == editingRow())
        return true;
    return storeEditing();
}

void LineGridModel::setEditing(int row, bool inserting, bool modified)
{
    // editingChanged fires only when one of the three values changes, so endEditing with nothing
    // being edited stays silent.
    const bool changed = row != editingRow_ || inserting != inserting_ || modified != modified_;
    editingRow_ = row;
    inserting_ = inserting;
    modified_ = modified;
    if (changed)
        emit editingChanged();
}

void LineGridModel::endEditing()
{
    setEditing(-1, false, false);
}

void LineGridModel::attachView(QAbstractItemView *view)
{
    view->setModel(this);
    if (auto *table = qobject_cast<QTableView *>(view)) {
        table->horizontalHeader()->setStretchLastSection(true);
        // Row height is the font height plus 8 pixels.
        table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 8);
    }
    view->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked |
                          QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, view](const QModelIndex &current, const QModelIndex &previous) {
                // The handler does nothing while putting the view back, while the model changes
                // its own rows, or when either index is invalid, such as the first row becoming
                // current.
                if (movingBack_ || ownRowChanges_ > 0 || !current.isValid() || !previous.isValid())
                    return;
                const int before = editingRow();
                // A before of -1 means nothing was being edited, so there is no row to return to.
                if (setCurrentRow(current.row()) || before < 0)
                    return;
                movingBack_ = true; // the store was refused: stay on the line being edited
                // The column of the previous index is kept, so the cursor returns to the very cell
                // the operator left.
                view->setCurrentIndex(index(before, previous.column()));
                movingBack_ = false;
            });
}

QString LineGridModel::displayText(const QVariant &value, CellFormat format)
{
    // Invalid or null values show as empty text in every format.
    if (!value.isValid() || value.isNull())
        return {};
    switch (format) {
    case CellFormat::Text:
        return value.toString();
    case CellFormat::Integer:
        return QString::number(value.toLongLong());
    case CellFormat::Number:
        // Number and Currency parse the text as Money; text that does not parse is shown as it
        // stands.
        if (auto m = Money::parse(value.toString()))
            return m->toString();
        return value.toString();
    case CellFormat::Currency:
        if (auto m = Money::parse(value.toString()))
            return QLocale(QLocale::Chinese, QLocale::China).toCurrencyString(m->toDouble(), QString(), 2);
        return value.toString();
    case CellFormat::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case CellFormat::Flag:
        // Flag cells show no text; their value appears through CheckStateRole.
        return {};
    }
    return value.toString();
}

QString LineGridModel::editText(const QVariant &value, CellFormat format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (format) {
    // Money cells are edited as their plain Money text, without a currency sign.
    case CellFormat::Currency:
    case CellFormat::Number:
        if (auto m = Money::parse(value.toString()))
            return m->toString();
        return value.toString();
    case CellFormat::Integer:
        return QString::number(value.toLongLong());
    case CellFormat::Date:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return value.toString();
    }
}

int LineGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : lineCount();
}

int LineGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant LineGridModel::data(const QModelIndex &index, int role) const
{
    // Rows or columns past the model's range give an empty QVariant.
    if (!index.isValid() || index.row() >= lineCount() || index.column() >= columns_.size())
        return {};
    const LineGridColumn &c = columns_.at(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return displayText(cellValue(index.row(), index.column()), c.format);
    case Qt::EditRole:
        // A flag cell's edit value is a bool rather than text.
        if (c.format == CellFormat::Flag)
            return cellValue(index.row(), index.column()).toBool();
        return editText(cellValue(index.row(), index.column()), c.format);
    case Qt::CheckStateRole:
        if (c.format == CellFormat::Flag)
            return cellValue(index.row(), index.column()).toBool() ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // Currency, Number and Integer cells align right.
        if (c.format == CellFormat::Currency || c.format == CellFormat::Number || c.format == CellFormat::Integer)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

bool LineGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= lineCount() || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const LineGridColumn &c = columns_.at(index.column());
    QVariant typed = value;
    if (role == Qt::CheckStateRole && c.format == CellFormat::Flag)
        typed = value.toInt() == Qt::Checked;
    else if (role != Qt::EditRole)
        return false;
    // Text in a width-limited column is cut to its GBK byte limit before the comparison and before
    // the edit callback sees it.
    if (c.format == CellFormat::Text && c.width > 0)
        typed = Gbk::cut(typed.toString(), c.width);
    // A cell left as it was is no edit (an editor closing commits its text
    // again; the initials typed into a code must not be looked up twice).
    if (role == Qt::EditRole && typed.toString() == data(index, Qt::EditRole).toString())
        return true;
    // editCell runs the column's edit callback on a working copy of the line and may store it at
    // once.
    const QString refusal = editCell(index.row(), index.column(), typed);
    if (!refusal.isEmpty()) {
        // A quiet refusal returns false without a message; any other refusal is emitted first.
        if (refusal != quietRefusal())
            emit refused(refusal);
        return false;
    }
    return true;
}

Qt::ItemFlags LineGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    const LineGridColumn &c = columns_.at(index.column());
    // Non-editable columns stay selectable and enabled only; editable flag columns become
    // checkable rather than editable.
    if (c.editable)
        f |= c.format == CellFormat::Flag ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    return f;
}

QVariant LineGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Horizontal captions come from the declared columns; everything else falls back to the base
    // class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < columns_.size())
        return columns_.at(section).caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}
