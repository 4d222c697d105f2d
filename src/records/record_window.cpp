/*
 * Builds the common parts of a table-maintenance window and ties them to record cursors. addCursor
 * creates each cursor and keeps its options. The toolbars from navigationBar and navigationBarOn
 * call navigate, which runs the cursor operation and shows the configured messages. grid puts a
 * cursor's model in a table view, keeps the view's current row and the cursor's current row in
 * step, and, for large tables, fetches earlier pages at the top. field and lineField bind labelled
 * form widgets to columns, and cursors open once on the first show and discard unstored changes on
 * close.
 */
#include "records/record_window.h"

#include "db/column_widths.h"
#include "db/number_text.h"
#include "records/text_width.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>

namespace {

// Grid cells edit as plain text (so amounts keep every decimal); an emptied
// cell of a non-text column becomes null. Check box columns use the default.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Amounts show every significant digit (the model gives them as text)
    // and stand to the right.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // Alignment follows the edit-role type rather than the display text, so a numeric column
        // stays right-aligned even when formatColumn gives it formatted text.
        switch (index.data(Qt::EditRole).typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Int:
        case QMetaType::LongLong:
            option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
            break;
        default:
            break;
        }
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        // Boolean cells keep the default editor; every other type is edited through a frameless
        // line edit.
        if (v.typeId() == QMetaType::Bool)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto *e = new QLineEdit(parent);
        e->setFrame(false);
        // A cell holds no more than its column.
        if (auto *m = qobject_cast<const RecordModel *>(index.model()))
            TextWidth::limit(e, ColumnWidths::of(m->tableName(), m->fieldName(index.column())));
        return e;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *e = qobject_cast<QLineEdit *>(editor)) {
            const QVariant v = index.data(Qt::EditRole);
            // A null value opens as empty text, so the operator never sees a text form of null.
            e->setText(v.isNull() ? QString() : v.toString());
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        auto *e = qobject_cast<QLineEdit *>(editor);
        if (!e) {
            QStyledItemDelegate::setModelData(editor, model, index);
            return;
        }
        const QVariant old = index.data(Qt::EditRole);
        const QString text = e->text();
        // Writing only on a real change keeps a cell that was opened and left untouched from being
        // stored: old value 12 with text "12", or old null with empty text, writes nothing.
        if ((old.isNull() && text.isEmpty()) || (!old.isNull() && old.toString() == text))
            return;
        model->setData(index, text, Qt::EditRole);
    }
};

// A column edited by choosing one of fixed words.
class PickListDelegate : public CellDelegate {
public:
    PickListDelegate(const QStringList &choices, QObject *parent) : CellDelegate(parent), choices_(choices) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->addItems(choices_);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // findText gives -1 for a value that is not among the choices, which leaves the combo with
        // no current item.
        combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QComboBox *>(editor)->currentText();
        const QVariant old = index.data(Qt::EditRole);
        // An empty current text, as when the value was not among the choices, never overwrites the
        // cell, so a pick list cannot clear a value.
        if (text.isEmpty() || (!old.isNull() && old.toString() == text))
            return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    QStringList choices_;
};

// A column that is shown but not edited in an editable grid.
class ReadOnlyDelegate : public CellDelegate {
public:
    using CellDelegate::CellDelegate;
    QWidget *createEditor(QWidget *, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        // With no editor returned the view does not edit this column, while the cells are still
        // drawn through CellDelegate.
        return nullptr;
    }
};

// Maps a field name to its model column; a name the model lacks fails the assertion in debug
// builds and yields -1 otherwise.
int columnOf(const QTableView *view, const QString &field)
{
    auto *m = qobject_cast<RecordModel *>(view->model());
    const int i = m ? m->fieldIndex(field) : -1;
    Q_ASSERT_X(i >= 0, "RecordWindow column", qPrintable(field));
    return i;
}

// Object name, caption and standard icon of one toolbar item.
struct NavInfo {
    const char *name;
    const char *caption;
    QStyle::StandardPixmap icon;
};

NavInfo navInfo(RecordWindow::Nav n)
{
    using N = RecordWindow::Nav;
    switch (n) {
    case N::First: return {"TB_first", "第一条", QStyle::SP_MediaSkipBackward};
    case N::Prior: return {"TB_piror", "上一条", QStyle::SP_MediaSeekBackward};
    case N::Next: return {"TB_next", "下一条", QStyle::SP_MediaSeekForward};
    case N::Last: return {"TB_last", "最后一条", QStyle::SP_MediaSkipForward};
    case N::Add: return {"TB_add", "添加", QStyle::SP_FileIcon};
    case N::Del: return {"TB_del", "删除", QStyle::SP_TrashIcon};
    case N::Save: return {"TBItem1", "保存", QStyle::SP_DialogSaveButton};
    case N::Close: return {"TB_close", "关闭", QStyle::SP_DialogCloseButton};
    case N::Separator: break;
    }
    // Separator has no action of its own; navigationBarOn adds a separator before it ever asks for
    // one.
    return {"", "", QStyle::SP_CustomBase};
}

} // namespace

QList<RecordWindow::Nav> RecordWindow::fullBar()
{
    return {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Add, Nav::Del, Nav::Save, Nav::Close};
}

QList<RecordWindow::Nav> RecordWindow::editBar()
{
    return {Nav::Add, Nav::Del, Nav::Save, Nav::Close};
}

RecordWindow::RecordWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent)
    : ChildWindow(ctx, className, title, parent)
{
}

RecordCursor *RecordWindow::addCursor(const QString &table, const Options &options)
{
    // The cursor is parented to the window, so it lives as long as the window; options.large
    // chooses paged reading.
    auto *c = new RecordCursor(context().db, table, options.large, this);
    cursors_ << c;
    options_.insert(c, options);
    // A cursor's failures are reported as error messages of this window.
    connect(c, &RecordCursor::failed, this, [this](const QString &message) { showError(message); });
    return c;
}

RecordWindow::Options RecordWindow::optionsOf(RecordCursor *cursor) const
{
    // A cursor not made by addCursor gets default options.
    return options_.value(cursor);
}

void RecordWindow::navigate(RecordCursor *c, Nav item)
{
    switch (item) {
    case Nav::First: c->first(); break;
    case Nav::Prior: c->prior(); break;
    case Nav::Next: c->next(); break;
    case Nav::Last: c->last(); break;
    case Nav::Add: c->add(); break;
    case Nav::Del: {
        // Whether the row was stored is read before remove, because the state changes once it
        // runs. A row still being inserted, or an empty cursor, shows no deleted message.
        const bool stored = c->state() != RecordCursor::State::Insert && !c->isEmpty();
        if (c->remove() && stored && !options_.value(c).deletedMessage.isEmpty())
            showInfo(options_.value(c).deletedMessage);
        break;
    }
    case Nav::Save: {
        const Options o = options_.value(c);
        bool stored = false;
        // save reports through stored whether a row was really written; a failed save ends here
        // with no reload and no message.
        if (!c->save(&stored))
            break;
        // Reloading comes before the message, so the message appears over the reloaded table.
        if (o.reloadAfterSave)
            c->open();
        // For example, with a saved message set and savedMessageAlways false, a save that had
        // nothing to store shows nothing.
        if (!o.savedMessage.isEmpty() && (stored || o.savedMessageAlways))
            showInfo(o.savedMessage);
        break;
    }
    case Nav::Close: close(); break;
    case Nav::Separator: break;
    }
}

QToolBar *RecordWindow::navigationBar(RecordCursor *cursor, const QList<Nav> &items)
{
    // A fixed cursor is wrapped as a target that always names it.
    return navigationBarOn([cursor] { return cursor; }, items);
}

QToolBar *RecordWindow::navigationBarOn(std::function<RecordCursor *()> target, const QList<Nav> &items)
{
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    for (Nav n : items) {
        if (n == Nav::Separator) {
            bar->addSeparator();
            continue;
        }
        const NavInfo info = navInfo(n);
        QAction *a = bar->addAction(style()->standardIcon(info.icon), QString::fromUtf8(info.caption));
        a->setObjectName(QString::fromLatin1(info.name));
        // The target is asked each time an item fires, so a shared bar acts on whichever cursor it
        // names at that moment; a null target does nothing.
        connect(a, &QAction::triggered, this, [this, target, n] {
            if (RecordCursor *cursor = target())
                navigate(cursor, n);
        });
    }
    return bar;
}

QTableView *RecordWindow::grid(RecordCursor *cursor, const QList<Column> &columns, bool editable)
{
    auto *view = new QTableView(this);
    RecordModel *m = cursor->model();
    view->setModel(m);
    // This delegate covers every column; per-column delegates set later by pickListColumn or
    // readOnlyColumn take precedence.
    view->setItemDelegate(new CellDelegate(view));
    view->verticalHeader()->setDefaultSectionSize(22);
    // Editable grids select single cells so one cell can be edited, and read-only grids select
    // whole rows.
    view->setSelectionBehavior(editable ? QAbstractItemView::SelectItems : QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    if (!editable)
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        view->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                              | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    QList<int> shown;
    for (const Column &c : columns) {
        const int i = m->fieldIndex(c.field);
        Q_ASSERT_X(i >= 0, "RecordWindow::grid", qPrintable(c.field));
        m->setHeaderData(i, Qt::Horizontal, c.caption);
        shown << i;
    }
    // Every model column not listed is hidden, so the grid shows only the given columns.
    for (int i = 0; i < m->columnCount(); ++i)
        view->setColumnHidden(i, !shown.contains(i));
    // Moving each listed column to its list position makes the grid follow the list order, not the
    // model's. With columns {name, id} and the model order id, name, shown is {1, 0}; pos 0 moves
    // logical 1 from visual 1 to 0, and logical 0 is then already at visual 1.
    for (int pos = 0; pos < shown.size(); ++pos) {
        const int visual = view->horizontalHeader()->visualIndex(shown.at(pos));
        view->horizontalHeader()->moveSection(visual, pos);
    }

    // A large table's grid fetches the page before the first row held when
    // scrolled to the top (pages after the last come through fetchMore).
    if (cursor->isLarge()) {
        connect(view->verticalScrollBar(), &QScrollBar::valueChanged, view, [view, m, cursor](int value) {
            // The fetch happens only at the very top, only when the model holds rows before its
            // first, and not while the cursor itself is updating.
            if (value != view->verticalScrollBar()->minimum() || !m->hasBefore() || cursor->isUpdating())
                return;
            // Errors from fetching are swallowed so a scroll cannot throw out of the signal; the
            // grid keeps the rows it already holds.
            try {
                m->fetchEarlier();
            } catch (...) {
            }
        });
    }

    // The grid and the cursor show the same current row: the row really
    // current, also when the signal comes late from a move that was undone.
    auto syncing = std::make_shared<bool>(false);
    // Both connections share syncing, so an index the code sets here does not run the selection
    // handler and move the cursor a second time. The row is read from the cursor, not from the
    // signal's argument.
    connect(cursor, &RecordCursor::currentRowChanged, view, [view, cursor, syncing](int) {
        if (*syncing)
            return;
        const int row = cursor->currentRow();
        *syncing = true;
        if (row >= 0) {
            // The operator's column is kept; with no current index, the column at visual position
            // 0 is used.
            const int col = view->currentIndex().isValid() ? view->currentIndex().column()
                                                           : view->horizontalHeader()->logicalIndex(0);
            view->setCurrentIndex(cursor->model()->index(row, col));
        } else {
            // A cursor with no current row (-1) leaves the grid with nothing selected.
            view->clearSelection();
        }
        *syncing = false;
    });
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, cursor,
            [view, cursor, syncing](const QModelIndex &now, const QModelIndex &) {
                // Invalid indexes, moves made while the cursor is updating and moves onto the
                // cursor's own row are ignored.
                if (*syncing || cursor->isUpdating() || !now.isValid() || now.row() == cursor->currentRow())
                    return;
                *syncing = true;
                const int target = now.row();
                // When the cursor refuses the move, the grid is put back on the cursor's row so
                // both show the same record.
                const bool ok = cursor->moveTo(target);
                if (!ok && cursor->currentRow() >= 0)
                    view->setCurrentIndex(cursor->model()->index(cursor->currentRow(), now.column()));
                *syncing = false;
                // After an accepted move the cursor's row can still differ from the row clicked,
                // and then the view follows the cursor.
                if (ok && cursor->currentRow() >= 0 && view->currentIndex().row() != cursor->currentRow()) {
                    *syncing = true;
                    view->setCurrentIndex(cursor->model()->index(cursor->currentRow(), now.column()));
                    *syncing = false;
                }
            });
    return view;
}

void RecordWindow::formatColumn(QTableView *view, const QString &field, std::function<QString(const QVariant &)> format)
{
    // The model gives the formatted text as the cell's text (what a screen
    // reader reads too); editing still starts from the plain value.
    if (auto *m = qobject_cast<RecordModel *>(view->model()))
        m->setDisplayFormat(columnOf(view, field), std::move(format));
}

void RecordWindow::pickListColumn(QTableView *view, const QString &field, const QStringList &choices)
{
    // The delegate is parented to the view and is deleted with it.
    view->setItemDelegateForColumn(columnOf(view, field), new PickListDelegate(choices, view));
}

void RecordWindow::readOnlyColumn(QTableView *view, const QString &field)
{
    view->setItemDelegateForColumn(columnOf(view, field), new ReadOnlyDelegate(view));
}

QWidget *RecordWindow::field(QFormLayout *form, RecordCursor *cursor, const QString &caption, QWidget *widget,
                             const QString &fieldName, const QString &hint)
{
    // A name set by the caller is kept, so a window can name its widgets itself.
    if (widget->objectName().isEmpty())
        widget->setObjectName(fieldName);
    auto *label = new QLabel(caption, this);
    // As the widget's buddy, the label's mnemonic moves focus to the widget.
    label->setBuddy(widget);
    if (hint.isEmpty()) {
        form->addRow(label, widget);
    } else {
        auto *row = new QHBoxLayout;
        // A stretch of 1 gives the widget the spare width, while the hint keeps only what it
        // needs.
        row->addWidget(widget, 1);
        row->addWidget(new QLabel(hint, this));
        form->addRow(label, row);
    }
    // Binding is done after the widget is placed in the form.
    cursor->bind(widget, fieldName);
    return widget;
}

RecordWindow::FieldColumns RecordWindow::fieldColumns(QBoxLayout *layout, int spacing)
{
    auto *columns = new QHBoxLayout;
    FieldColumns c{new QFormLayout, new QFormLayout};
    // Both form layouts get equal stretch, with the spacing between them.
    columns->addLayout(c.left, 1);
    columns->addSpacing(spacing);
    columns->addLayout(c.right, 1);
    layout->addLayout(columns);
    return c;
}

QLineEdit *RecordWindow::lineField(QFormLayout *form, RecordCursor *cursor, const QString &caption,
                                   const QString &fieldName, int maxLength)
{
    auto *e = new QLineEdit(this);
    // The column's width in GBK bytes applies anyway (bind); a window may
    // ask for less.
    if (maxLength > 0)
        TextWidth::limit(e, maxLength);
    // field binds the edit to the column after the window's own limit is set.
    field(form, cursor, caption, e, fieldName);
    return e;
}

void RecordWindow::openCursors()
{
    // as_const keeps the range loop from detaching the shared list.
    for (RecordCursor *c : std::as_const(cursors_))
        c->open();
}

void RecordWindow::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // showEvent runs on every show, and opened_ limits opening to the first one. Pick lists are
    // filled after the cursors so they can read the opened data.
    if (!opened_) {
        opened_ = true;
        openCursors();
        fillPickLists();
    }
}

void RecordWindow::closeEvent(QCloseEvent *event)
{
    // What was not stored is lost on close.
    for (RecordCursor *c : std::as_const(cursors_))
        c->discard();
    // Cursors are discarded before the base class handles the close.
    ChildWindow::closeEvent(event);
}
