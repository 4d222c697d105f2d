/*
 * Builds the shared body of a counter window and drives it: a card and password pair whose Enter
 * looks up a member, read-only value labels and a photo filled from that member, and a grid of
 * bill lines bound to a BillLineGrid model. A lookup sets member_. showMember() copies member_
 * into the labels and passes the member's id, class, the bill kind, the operator and today's date
 * to the grid. The line commands (add, store, delete) act only while a member is held. An event
 * filter on the grid view turns Insert, and Down on the last line, into appended lines. The
 * model's shared-initials callback is deferred to a chooser dialog.
 */
#include "sales/counter_window.h"

#include "app/session.h"
#include "db/column_widths.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/number_text.h"
#include "sales/bill_line_grid.h"
#include "sales/item_chooser_dialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The grid of lines; tells whether a cell editor is open.
class LineView : public QTableView {
public:
    using QTableView::QTableView;
    // state() is protected in QAbstractItemView, so this subclass exposes whether a cell editor is
    // open.
    bool editing() const { return state() == EditingState; }
};

bool editing(QTableView *view)
{
    // The cast holds only for a view built as LineView; every call in this file passes view_,
    // which createLayout builds that way.
    return static_cast<LineView *>(view)->editing();
}

} // namespace

CounterWindow::CounterWindow(AppContext &ctx, const QString &className, const QString &title, BillKind kind)
    : ChildWindow(ctx, className, title), kind_(kind)
{
    createLayout();
}

QAction *CounterWindow::addAction(const QString &objectName, const QString &caption, const QKeySequence &key)
{
    QAction *a = toolBar_->addAction(caption);
    a->setObjectName(objectName);
    // Without a key the action gets no shortcut and keeps its default tooltip; with one, the
    // shortcut fires anywhere in this window and the tooltip appends the key in the platform's
    // text, e.g. the caption followed by " (F2)".
    if (!key.isEmpty()) {
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        a->setToolTip(caption + QStringLiteral(" (") + key.toString(QKeySequence::NativeText) + QLatin1Char(')'));
    }
    return a;
}

QLabel *CounterWindow::addValue(QGridLayout *form, int row, int column, const QString &caption, const QString &name)
{
    auto *label = new QLabel(caption, this);
    auto *value = new QLabel(this);
    value->setObjectName(name);
    value->setMinimumWidth(90);
    value->setFrameShape(QFrame::StyledPanel);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    value->setAccessibleName(caption);
    label->setBuddy(value);
    // Each logical column takes two grid columns, caption then value: column 2 puts the caption at
    // grid column 4 and the value at 5.
    form->addWidget(label, row, column * 2, Qt::AlignRight);
    form->addWidget(value, row, column * 2 + 1);
    // Kept under its object name so showMember() finds the label by the same name.
    values_.insert(name, value);
    return value;
}

void CounterWindow::createLayout()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    toolBar_ = new QToolBar(this);
    toolBar_->setObjectName(QStringLiteral("toolbar"));
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    outer->addWidget(toolBar_);

    body_ = new QVBoxLayout;
    body_->setContentsMargins(8, 4, 8, 8);
    outer->addLayout(body_);

    auto *top = new QHBoxLayout;
    auto *form = new QGridLayout;
    card_ = new QLineEdit(this);
    card_->setObjectName(QStringLiteral("edt_id"));
    card_->setEchoMode(QLineEdit::Password);
    card_->setMaxLength(ColumnWidths::kCardNumber);
    card_->setAccessibleName(QStringLiteral("刷卡"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("edt_pwd"));
    password_->setEchoMode(QLineEdit::Password);
    // The stored width of m_memmsg.m_pwd is used when it is above zero, else 12; a width of 8
    // limits the box to 8 characters.
    password_->setMaxLength(ColumnWidths::of(QStringLiteral("m_memmsg"), QStringLiteral("m_pwd")) > 0
                                ? ColumnWidths::of(QStringLiteral("m_memmsg"), QStringLiteral("m_pwd"))
                                : 12);
    password_->setAccessibleName(QStringLiteral("密码"));
    auto *cardLabel = new QLabel(QStringLiteral("刷卡："), this);
    cardLabel->setBuddy(card_);
    auto *passwordLabel = new QLabel(QStringLiteral("密码："), this);
    passwordLabel->setBuddy(password_);
    form->addWidget(cardLabel, 0, 0, Qt::AlignRight);
    form->addWidget(card_, 0, 1);
    form->addWidget(passwordLabel, 0, 2, Qt::AlignRight);
    form->addWidget(password_, 0, 3);
    addValue(form, 1, 0, QStringLiteral("姓名："), QStringLiteral("m_name"));
    addValue(form, 1, 1, QStringLiteral("级别："), QStringLiteral("m_class"));
    addValue(form, 1, 2, QStringLiteral("有效期限："), QStringLiteral("m_yxq"));
    addValue(form, 2, 0, QStringLiteral("余额："), QStringLiteral("m_ckye"));
    addValue(form, 2, 1, QStringLiteral("代金："), QStringLiteral("m_djye"));
    addValue(form, 2, 2, QStringLiteral("剩余消费次数："), QStringLiteral("m_count"));
    addValue(form, 3, 0, QStringLiteral("有效积分："), QStringLiteral("m_yxjf"));
    addValue(form, 3, 1, QStringLiteral("累计积分："), QStringLiteral("m_ljjf"));
    addValue(form, 4, 0, QStringLiteral("有效消费额："), QStringLiteral("m_yxxfe"));
    addValue(form, 4, 1, QStringLiteral("累计消费额："), QStringLiteral("m_ljxfe"));
    top->addLayout(form, 1);
    photo_ = new QLabel(this);
    photo_->setObjectName(QStringLiteral("m_image"));
    photo_->setFixedSize(110, 130);
    photo_->setFrameShape(QFrame::StyledPanel);
    photo_->setAlignment(Qt::AlignCenter);
    photo_->setAccessibleName(QStringLiteral("照片"));
    top->addWidget(photo_);
    body_->addLayout(top);

    // The model is attached to the view before setColumnWidth, which needs the model's columns to
    // size m_proname.
    grid_ = new BillLineGrid(context().db, this);
    view_ = new LineView(this);
    view_->setObjectName(QStringLiteral("grid_lines"));
    view_->setAccessibleName(QStringLiteral("消费项目"));
    grid_->attachView(view_);
    view_->horizontalHeader()->setStretchLastSection(true);
    view_->setColumnWidth(grid_->columnOf(QStringLiteral("m_proname")), 160);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Keys reach eventFilter() before the view handles them, which is how Insert and Down on the
    // last line append lines.
    view_->installEventFilter(this);
    body_->addWidget(view_, 1);
    resize(820, 520);

    // The lookup runs on Enter in the password box and reads both boxes as they are at that
    // moment.
    connect(password_, &QLineEdit::returnPressed, this, &CounterWindow::lookUpMember);
    connect(grid_, &LineGridModel::refused, this, [this](const QString &message) { showError(message); });
    grid_->setOnSharedInitials([this](int row, const QList<PricedItem> &items) {
        // Offered once the cell's editor has closed, so the list never
        // interrupts the editor's own commit.
        QPointer<CounterWindow> self(this);
        // The context object and the QPointer check both keep the queued call from reaching a
        // destroyed window.
        QTimer::singleShot(0, this, [self, row, items] {
            if (self)
                self->offerSharedItems(row, items);
        });
    });
}

void CounterWindow::offerSharedItems(int row, const QList<PricedItem> &items)
{
    // The line may have been removed while the call was queued; such a row is skipped.
    if (row >= grid_->lineCount())
        return;
    // An item is taken only when the returned index is above zero and inside the list; any other
    // result leaves the line unchanged.
    const int chosen = ItemChooserDialog::choose(items, this);
    if (chosen > 0 && chosen < items.size())
        grid_->takeItem(row, items.at(chosen));
    // Focus comes back to this window's grid after the dialog so typing continues in the line.
    activateWindow();
    view_->setFocus();
}

void CounterWindow::lookUpMember()
{
    // On a database error the message is shown and member_ and the display stay as they were.
    try {
        member_ = SalesMember::find(context().db, card_->text(), password_->text());
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    showMember();
    if (member_) {
        view_->setFocus();
        const int codeColumn = grid_->columnOf(QStringLiteral("m_proid"));
        // A member with no lines gets a fresh line to type into; otherwise the first line's code
        // cell becomes current.
        if (grid_->lineCount() == 0)
            addLine();
        else
            view_->setCurrentIndex(grid_->index(0, codeColumn));
    }
}

void CounterWindow::clearMember()
{
    // An open edit is dropped, not stored, before the member is cleared.
    grid_->discardEditing();
    card_->clear();
    password_->clear();
    member_.reset();
    showMember();
    card_->setFocus();
}

void CounterWindow::showMember()
{
    const bool on = member_.has_value();
    auto set = [this, on](const char *name, const QString &text) {
        // Every name passed below was put into values_ by addValue() in createLayout.
        values_.value(QLatin1String(name))->setText(on ? text : QString());
    };
    // With no member every label is emptied, so the default SalesMember only supplies values that
    // are never shown.
    const SalesMember m = member_.value_or(SalesMember{});
    set("m_name", m.name);
    set("m_class", m.className);
    set("m_yxq", m.validity.isNull() ? QString() : m.validity.toString());
    set("m_ckye", m.cardBalance.toString());
    set("m_djye", m.voucherBalance.toString());
    set("m_count", m.count.isNull() ? QString() : m.count.toString());
    set("m_yxjf", m.usablePoints.toString());
    set("m_ljjf", m.totalPoints.toString());
    set("m_yxxfe", m.usableConsumption.toString());
    set("m_ljxfe", m.totalConsumption.toString());
    QPixmap photo;
    // A missing or unreadable image leaves the pixmap null, which clears the photo.
    if (on && !m.image.isEmpty())
        photo.loadFromData(m.image);
    // Scaled into the fixed 110 by 130 label keeping its aspect ratio: a 220 by 520 image becomes
    // 55 by 130.
    photo_->setPixmap(photo.isNull() ? QPixmap() : photo.scaled(photo_->size(), Qt::KeepAspectRatio));
    // The grid loads this member's lines of this window's kind, stamped with the current operator
    // and today's date; with no member it shows none.
    if (on)
        grid_->showMember(m.id, m.classId, kind_, context().session.operatorName(), QDate::currentDate());
    else
        grid_->showNone();
}

void CounterWindow::addLine()
{
    // No line can be added while no member is on display.
    if (!member_)
        return;
    const int row = grid_->appendLine();
    // A negative row from appendLine() adds nothing, so focus stays where it is.
    if (row < 0)
        return;
    view_->setFocus();
    // The new line opens on its product-code column.
    view_->setCurrentIndex(grid_->index(row, grid_->columnOf(QStringLiteral("m_proid"))));
}

void CounterWindow::commitOpenEditor()
{
    // A cell editor still open holds typed text: moving the focus to the grid
    // closes it and commits the text.
    if (editing(view_))
        view_->setFocus();
}

bool CounterWindow::storeLine()
{
    if (!member_)
        return false;
    // Text still in an open cell editor has not reached the model yet, so it is committed before
    // the checks below.
    commitOpenEditor();
    // With no line in editing there is nothing to store and the result is false.
    if (!grid_->isEditing())
        return false;
    if (grid_->isInserting() && !grid_->isModified()) {
        grid_->discardEditing(); // a new line never typed into: nothing to store
        return false;
    }
    // The result is the model's own store result.
    return grid_->storeEditing();
}

bool CounterWindow::deleteLine()
{
    if (!member_ || grid_->lineCount() == 0)
        return false;
    // With no current cell the first line is taken; the clamp keeps the row inside the lines, e.g.
    // row 5 of 3 lines becomes 2.
    int row = view_->currentIndex().isValid() ? view_->currentIndex().row() : 0;
    row = qBound(0, row, grid_->lineCount() - 1);
    if (!grid_->removeLine(row))
        return false;
    // The current cell stays on the same row, or moves to the new last line: deleting row 2 of 3
    // selects row 1.
    if (grid_->lineCount() > 0)
        view_->setCurrentIndex(grid_->index(qMin(row, grid_->lineCount() - 1), 0));
    return true;
}

void CounterWindow::closeEvent(QCloseEvent *event)
{
    // An unstored edit is dropped before the base class handles the close.
    grid_->discardEditing();
    ChildWindow::closeEvent(event);
}

bool CounterWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys the view receives while no cell editor is open are examined.
    if (watched == view_ && event->type() == QEvent::KeyPress && !editing(view_)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const QModelIndex current = view_->currentIndex();
        // Down on the last line, or Insert, appends a line as a data grid does.
        if (key->key() == Qt::Key_Insert
            || (key->key() == Qt::Key_Down && key->modifiers() == Qt::NoModifier
                && (!current.isValid() || current.row() == grid_->lineCount() - 1))) {
            if (key->key() == Qt::Key_Down && grid_->isInserting() && !grid_->isModified())
                return true; // already on a new, empty line
            // The key is consumed even when addLine() adds nothing, as with no member on display.
            addLine();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}
