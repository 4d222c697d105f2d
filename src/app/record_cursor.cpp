/*
 * Gives one table a current row and Browse, Edit and Insert states. A QSqlTableModel in
 * manual-submit mode is paired with a QDataWidgetMapper that moves values through BufferDelegate.
 * Typing into a bound widget starts an edit, or a new row when the table shows none, and updates
 * derived fields. Moving, adding, following a master row or saving first stores pending changes
 * through storeCurrent: numeric text is checked and converted, the validator runs, and the row and
 * afterStore hook are written in one transaction. The quiet_ counter, raised by Quiet guards,
 * makes the change handlers ignore model updates the cursor makes itself.
 */
#include "app/record_cursor.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QDateEdit>
#include <QItemDelegate>
#include <QLineEdit>
#include <QMetaProperty>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QTextEdit>

namespace {

// Column types whose typed text checkNumbers checks and converts.
bool isNumericType(int typeId)
{
    switch (typeId) {
    case QMetaType::Double:
    case QMetaType::Float:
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

// The integer types, whose text must not carry a fraction.
bool isWholeType(int typeId)
{
    return isNumericType(typeId) && typeId != QMetaType::Double && typeId != QMetaType::Float;
}

// Null and empty text count as equal, and other values compare as bool, as date or as text. For
// example, an int 5 and the text "5" count as the same value.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bEmpty = b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (aEmpty || bEmpty)
        return aEmpty && bEmpty;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    return a.toString() == b.toString();
}

// Moves values between the bound widgets and the cursor's model: an unchanged
// value is not written (so an untouched field of a new row keeps the database
// default), an empty text in a non-text field becomes null.
class BufferDelegate : public QItemDelegate {
public:
    using QItemDelegate::QItemDelegate;

    // A null value shows as an unchecked box, empty text, or the date edit's minimum date, which
    // setModelData reads back as null.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        const QVariant v = index.data(Qt::EditRole);
        if (auto *cb = qobject_cast<QCheckBox *>(editor)) {
            cb->setChecked(!v.isNull() && v.toBool());
            return;
        }
        if (auto *le = qobject_cast<QLineEdit *>(editor)) {
            le->setText(v.isNull() ? QString() : v.toString());
            return;
        }
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const QString t = v.isNull() ? QString() : v.toString();
            // An editable combo shows any text. A fixed combo gets findText's index, and −1 when
            // the text is missing clears the selection.
            if (combo->isEditable())
                combo->setEditText(t);
            else
                combo->setCurrentIndex(combo->findText(t));
            return;
        }
        if (auto *pe = qobject_cast<QPlainTextEdit *>(editor)) {
            const QString t = v.isNull() ? QString() : v.toString();
            // Resetting only on a difference keeps the text cursor where it is when the same row
            // is shown again.
            if (pe->toPlainText() != t)
                pe->setPlainText(t);
            return;
        }
        if (auto *de = qobject_cast<QDateTimeEdit *>(editor)) {
            if (v.isNull())
                de->setDateTime(de->minimumDateTime());
            else
                de->setDateTime(v.toDateTime().isValid() ? v.toDateTime() : QDateTime(v.toDate(), QTime()));
            return;
        }
        QItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        QVariant v;
        if (auto *cb = qobject_cast<QCheckBox *>(editor))
            v = cb->isChecked();
        else if (auto *le = qobject_cast<QLineEdit *>(editor))
            v = le->text();
        else if (auto *combo = qobject_cast<QComboBox *>(editor))
            v = combo->currentText();
        else if (auto *pe = qobject_cast<QPlainTextEdit *>(editor))
            v = pe->toPlainText();
        else if (auto *de = qobject_cast<QDateEdit *>(editor))
            v = de->date() == de->minimumDate() ? QVariant() : QVariant(de->date());
        else if (auto *dte = qobject_cast<QDateTimeEdit *>(editor))
            v = dte->dateTime() == dte->minimumDateTime() ? QVariant() : QVariant(dte->dateTime());
        else {
            // Any other widget hands over its USER property, for example a QSpinBox's value.
            const QByteArray prop = editor->metaObject()->userProperty().name();
            v = editor->property(prop.constData());
        }
        const QVariant old = index.data(Qt::EditRole);
        // For example, an empty line edit over a null column counts as the same, so nothing is
        // written.
        if (sameValue(old, v))
            return;
        auto *table = qobject_cast<QSqlTableModel *>(model);
        // Empty text in a non-text column becomes null; clearing a numeric field stores null, not
        // "".
        if (table && v.typeId() == QMetaType::QString && v.toString().isEmpty()) {
            const int type = table->record().field(index.column()).metaType().id();
            if (type != QMetaType::QString)
                v = QVariant();
        }
        model->setData(index, v, Qt::EditRole);
    }
};

// The counter nests, and the destructor undoes each increment even when an exception leaves the
// scope.
struct Quiet {
    explicit Quiet(int &n) : n_(n) { ++n_; }
    ~Quiet() { --n_; }
    int &n_;
};

} // namespace

// Edits stay in the model until submitAll, and widget values reach the model only on explicit
// mapper submits. Rows are sorted by id when the table has an id column.
RecordCursor::RecordCursor(Database &db, const QString &table, QObject *parent)
    : QObject(parent), db_(db), table_(table)
{
    model_ = new QSqlTableModel(this, db.sql());
    model_->setTable(db.dialect().tableName(table));
    model_->setEditStrategy(QSqlTableModel::OnManualSubmit);
    const int idCol = model_->fieldIndex(QStringLiteral("id"));
    if (idCol >= 0)
        model_->setSort(idCol, Qt::AscendingOrder);
    mapper_ = new QDataWidgetMapper(this);
    mapper_->setModel(model_);
    mapper_->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    mapper_->setItemDelegate(new BufferDelegate(mapper_));
    // Cell edits in a grid over the model arrive here; the cursor's own updates are filtered by
    // quiet_.
    connect(model_, &QAbstractItemModel::dataChanged, this, &RecordCursor::onModelDataChanged);
}

RecordCursor::~RecordCursor() = default;

// The lower-case retry finds, for example, "M_NAME" when the driver reports "m_name".
int RecordCursor::fieldIndex(const QString &field) const
{
    int i = model_->fieldIndex(field);
    if (i < 0)
        i = model_->fieldIndex(field.toLower());
    return i;
}

// The value also becomes an insert default, so new rows carry the master's key. The driver formats
// the value (strings quoted), and a null value filters with "is null".
void RecordCursor::setMasterFilter(const QString &field, const QVariant &value)
{
    masterField_ = field;
    masterValue_ = value;
    insertDefaults_.insert(field, value);
    QSqlField f(field, value.metaType());
    f.setValue(value);
    if (value.isNull())
        model_->setFilter(field + QStringLiteral(" is null"));
    else
        model_->setFilter(field + QStringLiteral(" = ") + db_.sql().driver()->formatValue(f));
}

// When the master's row changes, a pending edit here is stored first. If that fails, the master is
// moved back, which re-emits with the shown row and hits the early return. The key is passed as
// text, and a missing one as empty text, so that case filters "= ''" rather than "is null". A
// missing master row blocks add.
void RecordCursor::followMaster(RecordCursor *master, const QString &masterField, const QString &detailField)
{
    connect(master, &RecordCursor::currentRowChanged, this, [this, master, masterField, detailField](int row) {
        if (row == shownMasterRow_ && row >= 0)
            return;
        if (!leaveEditing()) {
            if (shownMasterRow_ >= 0)
                master->moveTo(shownMasterRow_);
            return;
        }
        shownMasterRow_ = row;
        masterMissing_ = row < 0;
        const QVariant key = row >= 0 ? master->value(masterField) : QVariant();
        setMasterFilter(detailField, key.isNull() ? QVariant(QString()) : QVariant(key.toString()));
        open();
    });
}

void RecordCursor::setInsertDefault(const QString &field, const QVariant &value)
{
    insertDefaults_.insert(field, value);
}

// The model loads lazily in batches; this pulls every remaining row.
void RecordCursor::fetchAll()
{
    while (model_->canFetchMore())
        model_->fetchMore();
}

int RecordCursor::rowCount() const
{
    return model_->rowCount();
}

// Selecting under Quiet keeps the model reset from starting an edit. A failed select is only
// recorded in lastError_. The first row becomes current, or none when the table is empty.
void RecordCursor::open()
{
    {
        Quiet q(quiet_);
        if (!model_->select())
            lastError_ = model_->lastError().text();
    }
    changed_ = false;
    setState(State::Browse);
    setCurrent(rowCount() > 0 ? 0 : -1);
}

void RecordCursor::reload()
{
    // The current row is remembered by id and found again after the select. If it is gone, the
    // first row is used.
    const QVariant id = current_ >= 0 ? model_->record(current_).value(QStringLiteral("id")) : QVariant();
    {
        Quiet q(quiet_);
        model_->select();
    }
    changed_ = false;
    setState(State::Browse);
    const int row = rowOfId(id);
    setCurrent(row >= 0 ? row : (rowCount() > 0 ? 0 : -1));
}

// A linear scan that loads more rows as needed, comparing ids as long long. An invalid or null id,
// or a table without an id column, gives −1.
int RecordCursor::rowOfId(const QVariant &id)
{
    if (!id.isValid() || id.isNull())
        return -1;
    const int col = fieldIndex(QStringLiteral("id"));
    if (col < 0)
        return -1;
    for (int r = 0;; ++r) {
        if (r >= model_->rowCount()) {
            if (!model_->canFetchMore())
                return -1;
            model_->fetchMore();
            if (r >= model_->rowCount())
                return -1;
        }
        if (model_->data(model_->index(r, col)).toLongLong() == id.toLongLong())
            return r;
    }
}

// With no row, only line edits, check boxes, combos and plain-text edits are cleared; other widget
// types keep what they show. currentRowChanged is emitted even when the row is unchanged.
void RecordCursor::setCurrent(int row)
{
    current_ = row;
    {
        Quiet q(quiet_);
        if (row >= 0)
            mapper_->setCurrentIndex(row);
        else {
            // No current row: bound widgets show nothing.
            for (auto it = bound_.cbegin(); it != bound_.cend(); ++it) {
                if (QWidget *w = it.value()) {
                    if (auto *le = qobject_cast<QLineEdit *>(w))
                        le->clear();
                    else if (auto *cb = qobject_cast<QCheckBox *>(w))
                        cb->setChecked(false);
                    else if (auto *combo = qobject_cast<QComboBox *>(w))
                        combo->setEditText(QString());
                    else if (auto *pe = qobject_cast<QPlainTextEdit *>(w))
                        pe->clear();
                }
            }
        }
    }
    emit currentRowChanged(row);
}

// Emits only on a real change.
void RecordCursor::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

QVariant RecordCursor::value(const QString &field) const
{
    if (current_ < 0)
        return {};
    // While editing, the widgets' contents are pushed to the model first, so the value includes
    // what was typed. const_cast is needed because the method is const.
    if (isEditing()) {
        Quiet q(const_cast<int &>(quiet_));
        mapper_->submit();
    }
    return model_->data(model_->index(current_, fieldIndex(field)), Qt::EditRole);
}

void RecordCursor::setValue(const QString &field, const QVariant &value)
{
    // With no current row, beginEdit tries add. When add is refused (no master row), current_
    // stays −1 and nothing is written.
    beginEdit();
    if (current_ < 0)
        return;
    {
        Quiet q(quiet_);
        model_->setData(model_->index(current_, fieldIndex(field)), value, Qt::EditRole);
    }
    changed_ = true;
}

// Only Browse changes state; with no current row an edit becomes an insert. changed_ is reset
// here, and callers set it once a value really changes.
void RecordCursor::beginEdit()
{
    if (state_ != State::Browse)
        return;
    if (current_ < 0) {
        add();
        return;
    }
    changed_ = false;
    setState(State::Edit);
}

void RecordCursor::onModelDataChanged()
{
    if (quiet_ > 0)
        return;
    // A cell typed in a grid over this model.
    beginEdit();
    changed_ = true;
}

// Line edits use textEdited, combos activated and check boxes clicked, which only user actions
// emit. Text, date and spin widgets use their changed signals, and the cursor's own settings of
// those are dropped by the quiet_ check.
void RecordCursor::watch(QWidget *widget, const QString &field)
{
    auto edited = [this, field, widget](const QString &text) {
        if (quiet_ > 0)
            return;
        // beginEdit adds a row, and setCurrent clears the widget, so the typed value is read first
        // and written back under Quiet afterwards.
        if (current_ < 0) {
            // Typing into an empty window begins a new row; the blank row must
            // not wipe out what was just typed.
            const QByteArray prop = widget->metaObject()->userProperty().name();
            const QVariant typed = widget->property(prop.constData());
            beginEdit();
            Quiet q(quiet_);
            widget->setProperty(prop.constData(), typed);
        } else {
            beginEdit();
        }
        changed_ = true;
        // Derived fields follow the text as typed.
        for (const auto &d : derivations_) {
            // Sources match case-insensitively. For each keystroke, f gets the typed text, and its
            // result is written straight into the target cell.
            if (d.source.compare(field, Qt::CaseInsensitive) != 0 || current_ < 0)
                continue;
            Quiet q(quiet_);
            model_->setData(model_->index(current_, fieldIndex(d.target)), d.f(text), Qt::EditRole);
        }
    };
    if (auto *le = qobject_cast<QLineEdit *>(widget)) {
        connect(le, &QLineEdit::textEdited, this, edited);
    } else if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        if (combo->isEditable() && combo->lineEdit())
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, edited);
        connect(combo, &QComboBox::activated, this, [combo, edited](int) { edited(combo->currentText()); });
    } else if (auto *cb = qobject_cast<QCheckBox *>(widget)) {
        // Check boxes and date edits pass empty text, so a derivation from them gets "".
        connect(cb, &QCheckBox::clicked, this, [edited](bool) { edited(QString()); });
    } else if (auto *pe = qobject_cast<QPlainTextEdit *>(widget)) {
        connect(pe, &QPlainTextEdit::textChanged, this, [pe, edited] { edited(pe->toPlainText()); });
    } else if (auto *te = qobject_cast<QTextEdit *>(widget)) {
        connect(te, &QTextEdit::textChanged, this, [te, edited] { edited(te->toPlainText()); });
    } else if (auto *de = qobject_cast<QDateTimeEdit *>(widget)) {
        connect(de, &QDateTimeEdit::dateTimeChanged, this, [edited](const QDateTime &) { edited(QString()); });
    } else if (auto *sb = qobject_cast<QSpinBox *>(widget)) {
        connect(sb, &QSpinBox::valueChanged, this, [edited](int v) { edited(QString::number(v)); });
    }
}

void RecordCursor::bind(QWidget *widget, const QString &field)
{
    // A field missing from the table stops debug builds. The widget is filled from the current row
    // at once.
    const int col = fieldIndex(field);
    Q_ASSERT_X(col >= 0, "RecordCursor::bind", qPrintable(table_ + QLatin1Char('.') + field));
    mapper_->addMapping(widget, col);
    bound_.insert(field.toLower(), widget);
    watch(widget, field);
    if (current_ >= 0) {
        Quiet q(quiet_);
        mapper_->setCurrentIndex(current_);
    }
}

void RecordCursor::derive(const QString &source, const QString &target, std::function<QVariant(const QString &)> f)
{
    // Derivations run in the order they were added.
    derivations_.push_back({source, target, std::move(f)});
}

// Returns false only when storing fails, so callers stay on the row. An edit with no real change
// is reverted instead of written.
bool RecordCursor::leaveEditing()
{
    if (state_ == State::Browse)
        return true;
    {
        Quiet q(quiet_);
        mapper_->submit();
    }
    if (!changed_) {
        discard();
        return true;
    }
    return storeCurrent(nullptr);
}

// revertAll drops every pending change, including the row an insert appended. After an insert, the
// row that was current before becomes current, clamped; for example −1 with 3 rows gives 0.
void RecordCursor::discard()
{
    if (state_ == State::Browse)
        return;
    const bool wasInsert = state_ == State::Insert;
    {
        Quiet q(quiet_);
        model_->revertAll();
    }
    changed_ = false;
    setState(State::Browse);
    if (wasInsert)
        setCurrent(rowCount() == 0 ? -1 : qBound(0, beforeInsert_, rowCount() - 1));
    else
        setCurrent(current_);
}

// Only text values in numeric columns are checked; values already converted or typed as numbers
// are skipped. An integer column rejects any value whose units are not a whole multiple of
// Money::kScale. Accepted text is replaced by an int or double in the model.
QString RecordCursor::checkNumbers() const
{
    if (current_ < 0)
        return {};
    const QSqlRecord rec = model_->record(current_);
    for (int i = 0; i < rec.count(); ++i) {
        const int type = model_->record().field(i).metaType().id();
        const QVariant v = rec.value(i);
        if (!isNumericType(type) || v.isNull() || v.typeId() != QMetaType::QString)
            continue;
        const QString text = v.toString().trimmed();
        const auto m = Money::parse(text);
        // The error names the column by its header caption, or by its field name when it has none.
        QString caption = model_->headerData(i, Qt::Horizontal).toString();
        if (caption.isEmpty())
            caption = rec.fieldName(i);
        if (!m)
            return QStringLiteral("“%1”不是有效的数字：%2").arg(caption, text);
        if (isWholeType(type) && m->units() % Money::kScale != 0)
            return QStringLiteral("“%1”必须是整数：%2").arg(caption, text);
        Quiet q(const_cast<int &>(quiet_));
        const QVariant number = isWholeType(type) ? QVariant(m->units() / Money::kScale) : QVariant(m->toDouble());
        model_->setData(model_->index(current_, i), number, Qt::EditRole);
    }
    return {};
}

bool RecordCursor::storeCurrent(bool *stored)
{
    if (stored)
        *stored = false;
    // The validator runs only when the numbers are valid, and nothing is written when either check
    // reports a problem.
    QString problem = checkNumbers();
    if (problem.isEmpty() && validator_)
        problem = validator_(*this);
    if (!problem.isEmpty()) {
        lastError_ = problem;
        emit failed(problem);
        return false;
    }

    const State was = state_;
    const QSqlRecord buffer = model_->record(current_);
    const QVariant id = buffer.value(QStringLiteral("id"));
    bool submitted = false;
    QVariant newId = id;
    try {
        Transaction tx(db_);
        {
            Quiet q(quiet_);
            bool anyValue = false;
            for (int i = 0; i < buffer.count(); ++i)
                if (buffer.isGenerated(i) && buffer.fieldName(i).compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                    anyValue = true;
            // An insert where no non-id field was set is written as "insert … default values", and
            // the model is then selected again.
            if (was == State::Insert && !anyValue) {
                // Nothing was typed: the new row takes the database's defaults.
                Sql::exec(db_, QStringLiteral("insert into ") + table_ + QStringLiteral(" default values"));
                model_->revertAll();
                submitted = model_->select();
            } else {
                submitted = model_->submitAll();
            }
        }
        if (!submitted)
            throw DbError(QStringLiteral("保存失败"), model_->lastError());
        if (was == State::Insert)
            newId = Sql::scalar(db_, QStringLiteral("select max(id) from ") + table_);
        // storedRecord_ holds the buffer as it was before submitting, and the hook runs inside the
        // transaction. A DbError from the hook skips the commit.
        if (afterStore_) {
            storedRecord_ = buffer;
            afterStore_();
        }
        tx.commit();
    } catch (const DbError &e) {
        if (submitted) {
            // The row went in but the rest of the operation failed and was
            // rolled back: show the table as it is and put the buffer back.
            Quiet q(quiet_);
            model_->select();
            int row;
            // After a failed insert, a fresh row is appended and the buffered values are copied
            // into it, so what was typed is not lost. After a failed edit, the row is found by its
            // id. state_ stays Insert or Edit.
            if (was == State::Insert) {
                fetchAll();
                row = rowCount();
                model_->insertRow(row);
            } else {
                row = rowOfId(id);
            }
            if (row >= 0) {
                for (int i = 0; i < buffer.count(); ++i)
                    if (buffer.isGenerated(i) && buffer.fieldName(i).compare(QLatin1String("id"), Qt::CaseInsensitive) != 0)
                        model_->setData(model_->index(row, i), buffer.value(i), Qt::EditRole);
                current_ = row;
                mapper_->setCurrentIndex(row);
            }
        }
        lastError_ = e.message();
        emit failed(lastError_);
        return false;
    }
    changed_ = false;
    setState(State::Browse);
    // The stored row is found again by id. Without one, the current index is kept, clamped to the
    // last row.
    int row = rowOfId(newId);
    if (row < 0)
        row = qMin(current_, rowCount() - 1);
    setCurrent(row);
    if (stored)
        *stored = true;
    emit saved();
    return true;
}

// Runs the afterStore hook on the current row without writing the row, only when
// afterStoreOnEverySave_ is set. Otherwise it returns true and does nothing.
bool RecordCursor::runAfterStoreAlone()
{
    if (!afterStoreOnEverySave_ || !afterStore_ || current_ < 0)
        return true;
    storedRecord_ = model_->record(current_);
    try {
        Transaction tx(db_);
        afterStore_();
        tx.commit();
    } catch (const DbError &e) {
        lastError_ = e.message();
        emit failed(lastError_);
        return false;
    }
    emit saved();
    return true;
}

// In Browse there is nothing to write, so only the optional hook runs.
bool RecordCursor::save(bool *stored)
{
    if (stored)
        *stored = false;
    if (state_ == State::Browse)
        return runAfterStoreAlone();
    {
        Quiet q(quiet_);
        mapper_->submit();
    }
    // An explicit "保存" stores a new row even when nothing was typed (the
    // database's defaults apply); an unchanged edit has nothing to write.
    if (!changed_ && state_ != State::Insert) {
        discard();
        return runAfterStoreAlone();
    }
    return storeCurrent(stored);
}

// A row past the end loads more rows until it is reached, then clamps; for example, 10 with 4 rows
// gives 3, and −1 gives 0. An empty table with nothing more to load returns true without moving.
bool RecordCursor::moveTo(int row)
{
    if (!leaveEditing())
        return false;
    if (rowCount() == 0 && !model_->canFetchMore())
        return true;
    while (row >= rowCount() && model_->canFetchMore())
        model_->fetchMore();
    row = qBound(0, row, rowCount() - 1);
    if (row != current_)
        setCurrent(row);
    return true;
}

bool RecordCursor::first()
{
    return moveTo(0);
}

// From row 0 it stays on 0. moveTo's own leaveEditing returns at once, since the state is already
// Browse.
bool RecordCursor::prior()
{
    if (!leaveEditing())
        return false;
    return moveTo(qMax(0, current_ - 1));
}

bool RecordCursor::next()
{
    if (!leaveEditing())
        return false;
    // Past the last row it clamps to the last.
    return moveTo(current_ + 1);
}

bool RecordCursor::last()
{
    if (!leaveEditing())
        return false;
    // Every row is loaded first, so the row reached is the true last one.
    fetchAll();
    return moveTo(rowCount() - 1);
}

bool RecordCursor::add()
{
    if (!leaveEditing())
        return false;
    // A detail row needs a master row to belong to.
    if (masterMissing_)
        return false;
    // All rows are loaded so the new row is appended at the very end. beforeInsert_ remembers
    // where to return if the insert is discarded.
    fetchAll();
    beforeInsert_ = current_;
    const int row = rowCount();
    {
        Quiet q(quiet_);
        model_->insertRow(row);
        // Insert defaults, such as the master key, are set under Quiet, and changed_ stays false.
        // An explicit save still stores the row.
        for (auto it = insertDefaults_.cbegin(); it != insertDefaults_.cend(); ++it)
            model_->setData(model_->index(row, fieldIndex(it.key())), it.value(), Qt::EditRole);
    }
    changed_ = false;
    setState(State::Insert);
    setCurrent(row);
    return true;
}

bool RecordCursor::remove()
{
    // An unsaved new row is dropped rather than deleted.
    if (state_ == State::Insert) {
        discard();
        return true;
    }
    if (current_ < 0 || rowCount() == 0)
        return false;
    if (state_ == State::Edit)
        discard();
    const int row = current_;
    bool ok;
    {
        Quiet q(quiet_);
        // The delete is submitted at once, with no question asked here. On failure the model is
        // reverted and the error is emitted.
        model_->removeRow(row);
        ok = model_->submitAll();
        if (!ok) {
            lastError_ = QStringLiteral("删除失败\n") + model_->lastError().text();
            model_->revertAll();
        }
    }
    if (!ok) {
        emit failed(lastError_);
        return false;
    }
    // The same index stays current, clamped; for example, deleting row 2 of 3 leaves row 1
    // current.
    setCurrent(rowCount() == 0 ? -1 : qMin(row, rowCount() - 1));
    return true;
}
