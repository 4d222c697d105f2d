/*
 * Drives one table's current row for forms and grids. A RecordModel lists the rows, an EditBuffer
 * holds the current row's read, default and typed values, and a FieldBinding mirrors them into the
 * bound widgets. Moves, adds and removes first go through leaveEditing, which stores or discards
 * the edit; showRow then reads the full row, fills the buffer and attaches it to the model row.
 * Storing runs in a transaction together with the afterStore hook, then replaces or places the
 * stored row. A detail cursor follows its master through currentRowChanged.
 */
#include "records/record_cursor.h"

#include "db/column_widths.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/transaction.h"
#include "records/field_binding.h"
#include "records/number_input.h"
#include "records/record_store.h"

#include <QSqlField>
#include <QWidget>

namespace {

// Scope guard for nested quiet sections; it restores the count even when the guarded model call
// throws DbError.
struct Quiet {
    explicit Quiet(int &n) : n_(n) { ++n_; }
    ~Quiet() { --n_; }
    int &n_;
};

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

// Two missing ids (invalid or null) are equal; otherwise ids compare as 64-bit integers, so 7 and
// "7" match.
bool sameId(const QVariant &a, const QVariant &b)
{
    const bool an = !a.isValid() || a.isNull();
    const bool bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an && bn;
    return a.toLongLong() == b.toLongLong();
}

} // namespace

RecordCursor::RecordCursor(Database &db, const QString &table, QObject *parent) : RecordCursor(db, table, false, parent)
{
}

RecordCursor::RecordCursor(Database &db, const QString &table, bool large, QObject *parent)
    : QObject(parent), source_(db, table)
{
    model_ = new RecordModel(source_, large, this);
    // The model hands grid cell edits to onCellEdited, which refuses an edit by returning false.
    model_->cellEdited = [this](int row, const QString &field, const QVariant &value) {
        return onCellEdited(row, field, value);
    };
    // Rows fetched before the current one (a grid scrolled up) or removed
    // move it: the cursor keeps pointing at the same row.
    connect(model_, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &, int first, int last) {
        // Example: with the current row at 10, rows 0 to 4 fetched above it move it to 15.
        if (current_ >= first)
            current_ += last - first + 1;
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex &, int first, int last) {
        // A removed current row leaves no current row (-1); rows removed below it do not move it.
        if (current_ > last)
            current_ -= last - first + 1;
        else if (current_ >= first)
            current_ = -1;
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { current_ = -1; });
    binding_ = new FieldBinding(this);
    binding_->edited = [this](const QString &field, QWidget *widget, const QString &text) {
        onFieldEdited(field, widget, text);
    };
}

RecordCursor::~RecordCursor() = default;

Database &RecordCursor::database() const
{
    return source_.database();
}

bool RecordCursor::fail(const QString &message)
{
    lastError_ = message;
    emit failed(message);
    return false;
}

// ---- filters and masters --------------------------------------------------

void RecordCursor::setMasterFilter(const QString &field, const QVariant &value)
{
    source_.setFilter(field, value);
    insertDefaults_.insert(field, value);
}

void RecordCursor::setInsertDefault(const QString &field, const QVariant &value)
{
    insertDefaults_.insert(field, value);
}

void RecordCursor::followMaster(RecordCursor *master, const QString &masterField, const QString &detailField)
{
    master_.cursor = master;
    master_.masterField = masterField;
    master_.detailField = detailField;
    // The row argument may be stale (a nested move sent the master back while
    // this signal was still being delivered): follow the row really current.
    connect(master, &RecordCursor::currentRowChanged, this, [this](int) { followCurrentMaster(); });
}

void RecordCursor::followCurrentMaster()
{
    RecordCursor *m = master_.cursor;
    const bool missing = m->currentRow() < 0;
    const QVariant id = m->currentId();
    // Nothing to do while the master still shows the same row (or still none); this also ends the
    // round trip started by the moveToId below.
    if (master_.shown && missing == master_.missing && sameId(id, master_.shownId))
        return;
    if (!leaveEditing()) {
        // The changed detail row could not be stored: the master goes back to
        // the row these rows belong to.
        if (master_.shown && !master_.missing && !sameId(id, master_.shownId) && !master_.shownId.isNull())
            m->moveToId(master_.shownId.toLongLong());
        return;
    }
    master_.shown = true;
    master_.shownId = id;
    master_.missing = missing;
    // With no master row the filter is an empty string rather than null, and the key is passed as
    // text: master key 42 filters the detail field on "42". setMasterFilter also makes the key a
    // default of new detail rows.
    const QVariant key = missing ? QVariant() : m->value(master_.masterField);
    setMasterFilter(master_.detailField, key.isNull() ? QVariant(QString()) : QVariant(key.toString()));
    open();
}

// ---- reading rows ---------------------------------------------------------

namespace {
RowSource::Row listRowOf(const QSqlRecord &list, const QSqlRecord &full)
{
    RowSource::Row r;
    r.reserve(list.count());
    for (int i = 0; i < list.count(); ++i)
        r << full.value(list.fieldName(i));
    return r;
}
} // namespace

void RecordCursor::open()
{
    setState(State::Browse);
    load([this] { return model_->loadFirst(); });
}

void RecordCursor::reload()
{
    // The id is taken while the state is still unchanged, so an edited row is found again; during
    // an insert currentId is null and loadAround gets null.
    const QVariant id = currentId();
    setState(State::Browse);
    load([this, id] { return model_->loadAround(id); });
}

void RecordCursor::load(const std::function<int()> &read)
{
    try {
        int row;
        {
            Quiet q(quiet_);
            row = read();
        }
        // A negative row from the read means no row; a DbError empties the model and is reported
        // through failed instead of being thrown on.
        if (row >= 0)
            showRow(row);
        else
            showNoRow();
    } catch (const DbError &e) {
        {
            Quiet q(quiet_);
            model_->clearRows();
        }
        showNoRow();
        fail(e.message());
    }
}

QVariant RecordCursor::currentId() const
{
    // A row being inserted has no id yet, even though current_ points at its blank model row.
    if (current_ < 0 || state_ == State::Insert)
        return {};
    return model_->idAt(current_);
}

void RecordCursor::showRow(int row, int step)
{
    for (;;) {
        // Fetches pages until the requested row exists or no more can be fetched; a row still past
        // the end is then clamped to the last one.
        while ((rowCount() == 0 || row >= rowCount()) && model_->canFetchMore()) {
            Quiet q(quiet_);
            model_->appendAfterLast(model_->pageSize());
        }
        if (rowCount() == 0) {
            showNoRow();
            return;
        }
        row = qBound(0, row, rowCount() - 1);
        const QVariant id = model_->idAt(row);
        const QSqlRecord full = source_.fullRow(id.toLongLong());
        // An empty full row means the row is gone. It is dropped from the model and the loop
        // retries the same index, which now holds the next row, or, when moving backward (step <
        // 0), the row before. Example: rows 3 and 4 gone, step -1 at row 4: it tries 3, then 2.
        if (full.isEmpty()) {
            // Deleted by another workstation since it was listed.
            Quiet q(quiet_);
            model_->removeRowAt(row);
            if (step < 0)
                --row;
            continue;
        }
        buffer_.reset(full);
        current_ = row;
        {
            Quiet q(quiet_);
            // The list row is refreshed from the full row just read, so the grid shows the same
            // values as the form.
            model_->replaceRow(row, listRowOf(source_.listColumns(), full));
            model_->setOverlay(row, &buffer_);
        }
        showBuffer();
        emit currentRowChanged(row);
        return;
    }
}

void RecordCursor::showNoRow()
{
    current_ = -1;
    buffer_.reset(QSqlRecord());
    {
        Quiet q(quiet_);
        model_->setOverlay(-1, nullptr);
    }
    binding_->show(nullptr);
    emit currentRowChanged(-1);
}

void RecordCursor::showBuffer()
{
    binding_->show([this](const QString &field) { return buffer_.value(field); });
}

void RecordCursor::setState(State s)
{
    if (state_ == s)
        return;
    state_ = s;
    emit stateChanged(s);
}

// ---- values and typing ----------------------------------------------------

QVariant RecordCursor::value(const QString &field) const
{
    // With no current row every field reads null, whatever the buffer holds.
    if (current_ < 0)
        return {};
    return buffer_.value(field);
}

void RecordCursor::setValue(const QString &field, const QVariant &value)
{
    // On an empty cursor beginEdit calls add, which sets current_; when a detail cursor has no
    // master row, add is refused, current_ stays -1 and the value is dropped.
    beginEdit();
    if (current_ < 0)
        return;
    buffer_.set(field, value);
    binding_->showField(field, buffer_.value(field));
    model_->rowChanged(current_);
}

void RecordCursor::beginEdit()
{
    if (state_ != State::Browse)
        return;
    if (current_ < 0) {
        add();
        return;
    }
    setState(State::Edit);
}

void RecordCursor::bind(QWidget *widget, const QString &field)
{
    // Debug builds stop on a field the table lacks; the widget's text is held to the column width
    // from ColumnWidths.
    Q_ASSERT_X(source_.columns().indexOf(field) >= 0, "RecordCursor::bind", qPrintable(table() + QLatin1Char('.') + field));
    binding_->add(widget, field, ColumnWidths::of(table(), field));
    if (current_ >= 0)
        binding_->showField(field, buffer_.value(field));
}

void RecordCursor::derive(const QString &source, const QString &target, std::function<QVariant(const QString &)> f)
{
    derivations_.push_back({source, target, std::move(f)});
}

// Each derivation whose source matches the field case-insensitively computes its target from the
// typed text and writes it to the buffer and the widget, in registration order.
void RecordCursor::applyDerivations(const QString &field, const QString &text)
{
    for (const auto &d : derivations_) {
        if (d.source.compare(field, Qt::CaseInsensitive) != 0)
            continue;
        const QVariant v = d.f(text);
        buffer_.set(d.target, v);
        binding_->showField(d.target, v);
    }
}

void RecordCursor::onFieldEdited(const QString &field, QWidget *widget, const QString &text)
{
    // The widget's own value is stored rather than text, because check boxes and date edits report
    // no text.
    const QVariant typed = FieldBinding::read(widget);
    if (current_ < 0) {
        // Typing into an empty window begins a new row; the blank row must
        // not wipe out what was just typed.
        if (!add()) {
            binding_->show(nullptr);
            return;
        }
        // add showed the blank row with its defaults and so cleared the widget; the typed value is
        // put back.
        binding_->showField(field, typed);
    } else {
        beginEdit();
    }
    buffer_.set(field, typed);
    applyDerivations(field, text);
    model_->rowChanged(current_);
}

bool RecordCursor::onCellEdited(int row, const QString &field, const QVariant &value)
{
    // A cell edit in another row first moves there, which stores or discards the current edit; if
    // that fails, the edit is refused.
    if (row != current_ && !moveTo(row))
        return false;
    if (current_ < 0 || current_ != row)
        return false;
    // An unchanged value returns false without entering Edit state, so leaving a cell alone does
    // not begin an edit.
    if (EditBuffer::sameValue(buffer_.value(field), value))
        return false;
    beginEdit();
    buffer_.set(field, value);
    binding_->showField(field, buffer_.value(field));
    model_->rowChanged(current_);
    return true;
}

QString RecordCursor::captionOf(const QString &field) const
{
    const int col = model_->fieldIndex(field);
    // Falls back to the field name when the grid has no column, or an empty header, for it; the
    // caption appears in number error messages.
    const QString caption = col >= 0 ? model_->headerData(col, Qt::Horizontal).toString() : QString();
    return caption.isEmpty() ? field : caption;
}

// ---- storing --------------------------------------------------------------

bool RecordCursor::leaveEditing()
{
    if (state_ == State::Browse)
        return true;
    // An edit with nothing typed is discarded rather than written, and so is an untouched insert:
    // its blank row is dropped here, unlike in save.
    if (!buffer_.isChanged()) {
        discard();
        return true;
    }
    return storeCurrent(nullptr);
}

void RecordCursor::discard()
{
    if (state_ == State::Browse)
        return;
    const bool wasInsert = state_ == State::Insert;
    setState(State::Browse);
    if (!wasInsert) {
        // Rebuilding the buffer from its own read row drops the typed changes and keeps the values
        // as read.
        buffer_.reset(buffer_.original());
        showBuffer();
        model_->rowChanged(current_);
        return;
    }
    const int blank = current_;
    {
        Quiet q(quiet_);
        model_->removeRowAt(blank);
    }
    current_ = -1;
    try {
        // After a dropped insert the cursor goes back to the row current before add; if that row
        // is gone, it takes the row at the blank's position, moving backward, or shows none.
        const int row = beforeInsertId_.isNull() ? -1 : model_->rowOfId(beforeInsertId_.toLongLong());
        if (row >= 0)
            showRow(row);
        else if (rowCount() > 0)
            showRow(qMin(blank, rowCount() - 1), -1);
        else
            showNoRow();
    } catch (const DbError &e) {
        fail(e.message());
    }
}

QString RecordCursor::prepareValues(QStringList &fields, QVariantList &values) const
{
    const QSqlRecord &columns = source_.columns();
    for (const QString &f : buffer_.fieldsToWrite(state_ == State::Insert)) {
        QVariant v = buffer_.value(f);
        const int type = columns.field(columns.indexOf(f)).metaType().id();
        // Numeric columns take typed text through NumberInput, and a problem text aborts the
        // store; empty text in any other non-text column becomes NULL. Example: "12.50" in a
        // double column becomes 12.5, while "1.23456" is refused for having more than 4 decimals.
        if (v.typeId() == QMetaType::QString && isNumericType(type)) {
            const auto r = NumberInput::convert(v.toString(), source_.isWholeNumberColumn(f), captionOf(f));
            if (!r.problem.isEmpty())
                return r.problem;
            v = r.value;
        } else if (v.typeId() == QMetaType::QString && v.toString().isEmpty() && type != QMetaType::QString) {
            v = QVariant();
        }
        fields << f;
        values << v;
    }
    return {};
}

bool RecordCursor::storeCurrent(bool *stored)
{
    if (stored)
        *stored = false;
    QStringList fields;
    QVariantList values;
    QString problem = prepareValues(fields, values);
    if (problem.isEmpty()) {
        // The validator sees the numbers as they will be stored.
        for (qsizetype i = 0; i < fields.size(); ++i)
            if (buffer_.value(fields.at(i)).typeId() == QMetaType::QString && values.at(i).typeId() != QMetaType::QString)
                buffer_.set(fields.at(i), values.at(i));
        if (validator_)
            problem = validator_(*this);
    }
    if (!problem.isEmpty())
        return fail(problem);

    const bool wasInsert = state_ == State::Insert;
    qint64 id = 0;
    try {
        // The write, the re-read of the stored row and the afterStore hook share one transaction;
        // a DbError before commit returns with the cursor still editing and the typed values kept.
        Transaction tx(database());
        if (wasInsert) {
            id = RecordStore::insert(database(), table(), fields, values);
        } else {
            id = currentId().toLongLong();
            RecordStore::update(database(), table(), id, fields, values);
        }
        // storedRecord_ is read before afterStore_ runs, so the hook sees the row as stored.
        storedRecord_ = source_.fullRow(id);
        if (afterStore_)
            afterStore_();
        tx.commit();
    } catch (const DbError &e) {
        return fail(e.message());
    }
    setState(State::Browse);
    try {
        // The row is already committed here, so a failure while placing it is reported but the
        // store still counts as done.
        placeStoredRow(id, wasInsert);
    } catch (const DbError &e) {
        fail(e.message());
    }
    if (stored)
        *stored = true;
    emit saved();
    return true;
}

void RecordCursor::placeStoredRow(qint64 id, bool wasInsert)
{
    buffer_.reset(storedRecord_);
    if (!wasInsert) {
        {
            Quiet q(quiet_);
            model_->replaceRow(current_, listRowOf(source_.listColumns(), storedRecord_));
        }
        showBuffer();
        return;
    }
    int row;
    {
        Quiet q(quiet_);
        // The blank row makes way for the stored row at the place the model chooses; a negative
        // result moves the cursor to the last row instead.
        model_->removeRowAt(current_); // the blank row
        row = model_->placeStored(id);
    }
    if (row < 0) {
        showRow(rowCount() - 1, -1);
        return;
    }
    current_ = row;
    {
        Quiet q(quiet_);
        model_->setOverlay(row, &buffer_);
    }
    showBuffer();
    emit currentRowChanged(row);
}

bool RecordCursor::runAfterStoreAlone()
{
    // Only with afterStoreOnEverySave_ does a save with nothing to write still run the hook, on
    // the merged buffer and in its own transaction.
    if (!afterStoreOnEverySave_ || !afterStore_ || current_ < 0)
        return true;
    storedRecord_ = buffer_.merged();
    try {
        Transaction tx(database());
        afterStore_();
        tx.commit();
    } catch (const DbError &e) {
        return fail(e.message());
    }
    emit saved();
    return true;
}

bool RecordCursor::save(bool *stored)
{
    if (stored)
        *stored = false;
    if (state_ == State::Browse)
        return runAfterStoreAlone();
    // An explicit "保存" stores a new row even when nothing was typed (the
    // database's defaults apply); an unchanged edit has nothing to write.
    if (!buffer_.isChanged() && state_ != State::Insert) {
        discard();
        return runAfterStoreAlone();
    }
    return storeCurrent(stored);
}

// ---- moves ----------------------------------------------------------------

bool RecordCursor::moveTo(int row)
{
    if (!leaveEditing())
        return false;
    try {
        {
            Quiet q(quiet_);
            // A row past the end after fetching is clamped to the last one; the sign of the move
            // tells showRow which way to skip deleted rows.
            while (row >= rowCount() && model_->canFetchMore())
                model_->fetchMore();
        }
        if (rowCount() == 0)
            return true;
        row = qBound(0, row, rowCount() - 1);
        if (row != current_)
            showRow(row, row > current_ ? 1 : -1);
    } catch (const DbError &e) {
        return fail(e.message());
    }
    return true;
}

bool RecordCursor::moveToId(qint64 id)
{
    if (!leaveEditing())
        return false;
    try {
        int row;
        {
            Quiet q(quiet_);
            row = model_->seek(id);
        }
        // An id the model cannot find returns false without setting lastError_ or emitting failed.
        if (row < 0)
            return false;
        if (row != current_)
            showRow(row);
    } catch (const DbError &e) {
        return fail(e.message());
    }
    return true;
}

bool RecordCursor::step(const std::function<int()> &target, int direction)
{
    if (!leaveEditing())
        return false;
    try {
        int row;
        {
            Quiet q(quiet_);
            row = target();
        }
        // A negative target on a non-empty model, such as prior with no current row, leaves the
        // cursor as it is.
        if (row >= 0 && row != current_)
            showRow(row, direction);
        else if (row < 0 && rowCount() == 0)
            showNoRow();
    } catch (const DbError &e) {
        return fail(e.message());
    }
    return true;
}

bool RecordCursor::first()
{
    return step([this] { return model_->rowOfFirst(); }, 1);
}

bool RecordCursor::prior()
{
    return step([this] { return current_ < 0 ? -1 : model_->rowBefore(current_); }, -1);
}

bool RecordCursor::next()
{
    return step([this] { return model_->rowAfter(current_); }, 1);
}

bool RecordCursor::last()
{
    return step([this] { return model_->rowOfLast(); }, -1);
}

bool RecordCursor::add()
{
    if (!leaveEditing())
        return false;
    // A detail row needs a master row to belong to.
    if (master_.cursor && master_.missing)
        return false;
    // Remembered so that discard can return to this row when the new one is dropped.
    beforeInsertId_ = currentId();
    int row;
    {
        Quiet q(quiet_);
        row = model_->appendBlank();
    }
    // The insert defaults hold every master filter value, so a new detail row already carries its
    // master's key.
    buffer_.resetNew(source_.columns(), insertDefaults_);
    setState(State::Insert);
    current_ = row;
    {
        Quiet q(quiet_);
        model_->setOverlay(row, &buffer_);
    }
    showBuffer();
    emit currentRowChanged(row);
    return true;
}

bool RecordCursor::remove()
{
    // Removing an unsaved new row only drops it; nothing is deleted in the database.
    if (state_ == State::Insert) {
        discard();
        return true;
    }
    if (current_ < 0 || rowCount() == 0)
        return false;
    const qint64 id = currentId().toLongLong();
    // A copy of the row as read is kept for afterDelete_, because the buffer is reset when the
    // next row is shown.
    const QSqlRecord row = buffer_.original();
    try {
        Transaction tx(database());
        RecordStore::remove(database(), table(), id);
        if (afterDelete_)
            afterDelete_(row);
        tx.commit();
    } catch (const DbError &e) {
        return fail(e.message());
    }
    setState(State::Browse);
    const int at = current_;
    {
        Quiet q(quiet_);
        model_->removeRowAt(at);
    }
    current_ = -1;
    try {
        // The row that slides into the removed position becomes current, and removing the last row
        // moves to the new last one. Example: with 5 rows, removing row 4 leaves 4 rows, so row 3
        // is shown.
        if (rowCount() == 0 || at < rowCount())
            showRow(at, 1);
        else
            showRow(rowCount() - 1, -1);
    } catch (const DbError &e) {
        fail(e.message());
    }
    emit removed();
    return true;
}
