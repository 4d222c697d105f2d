#pragma once

#include "records/edit_buffer.h"
#include "records/record_model.h"
#include "records/row_source.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>

class Database;
class FieldBinding;
class QWidget;

// The cursor of a record window over one table: the rows in `id` order, a
// current row, a state (browse, edit, insert) and an edit buffer.
//
// Rows come from a RowSource and are held by a RecordModel: a small table
// whole, a large one (`large`) a page at a time. Every move reads the current
// row by id; a store writes that one row (an update of the changed columns,
// or an insert that returns its id) and nothing reads the table again.
//
// Typing into a bound widget (or a cell of a grid on model()) begins editing.
// A move or "添加" first stores a changed row and drops an unchanged new one;
// "保存" stores (a new row even when nothing was typed: the database's
// defaults apply); "删除" deletes at once in one transaction with the
// after-delete work (or drops a row never stored); closing discards what was
// not stored. A failed store or delete keeps the state and the buffer and
// reports the error through failed().
class RecordCursor : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    RecordCursor(Database &db, const QString &table, QObject *parent = nullptr);
    RecordCursor(Database &db, const QString &table, bool large, QObject *parent);
    ~RecordCursor() override;

    // The rows held, as a model for grids (columns: every column but blobs).
    RecordModel *model() const { return model_; }
    Database &database() const;
    QString table() const { return source_.table(); }
    bool isLarge() const { return model_->isLarge(); }

    // Detail cursors: only rows whose `field` equals `value`; rows added get it.
    void setMasterFilter(const QString &field, const QVariant &value);
    // Makes this cursor the detail of `master`: it shows the rows whose
    // `detailField` equals the master row's `masterField` and follows the
    // master's current row. A changed detail row is stored before the master
    // moves; when that store fails the master goes back.
    void followMaster(RecordCursor *master, const QString &masterField, const QString &detailField);
    // A value every added row receives (not counted as a change).
    void setInsertDefault(const QString &field, const QVariant &value);

    // Reads the first rows (a small table: all); the first becomes current, state browse.
    void open();
    // Reads the rows again, keeping the current row where it can.
    void reload();

    // Rows held (of a large table: those fetched so far, and a new row).
    int rowCount() const { return model_->rowCount(); }
    int currentRow() const { return current_; }
    // Id of the current row (null for a new row or no row).
    QVariant currentId() const;
    State state() const { return state_; }
    bool isEditing() const { return state_ != State::Browse; }
    // True while the cursor itself changes its model: views over the model
    // must not move the cursor then.
    bool isUpdating() const { return quiet_ > 0; }
    bool isEmpty() const { return rowCount() == 0; }

    // Field of the current row as the buffer holds it (any column, blobs too).
    QVariant value(const QString &field) const;
    // Puts a value into the buffer; begins editing (counts as a change).
    void setValue(const QString &field, const QVariant &value);

    // Binds a widget to a field of the current row; a text widget is held to
    // the column's width in GBK bytes. Typing into it begins editing.
    void bind(QWidget *widget, const QString &field);
    // When the bound widget of `source` is typed into, `target` becomes f(text).
    void derive(const QString &source, const QString &target, std::function<QVariant(const QString &)> f);

    // Navigation; each first leaves editing (storing a changed row). Return
    // false when a store or read failed (the cursor then stays where it was).
    bool first();
    bool prior();
    bool next();
    bool last();
    // A row held by the model (as grids number them).
    bool moveTo(int row);
    // The row with this id (found by a lookup); false when there is none.
    bool moveToId(qint64 id);
    bool add();
    // Deletes the current row (drops an unsaved new row). False on failure or
    // when there is no row.
    bool remove();
    // Stores the buffer if editing. Returns false when the store failed; sets
    // `stored` to whether a row was written.
    bool save(bool *stored = nullptr);
    // Leaves editing as before a move.
    bool leaveEditing();
    // Forgets an unsaved edit or insert.
    void discard();

    // Called by windows when typing into something the cursor does not watch.
    void beginEdit();

    QString lastError() const { return lastError_; }

    // A check run before every store of the current row; return an error text
    // to refuse the store (the buffer stays).
    void setValidator(std::function<QString(const RecordCursor &)> validator) { validator_ = std::move(validator); }
    // Work that must be written in the same transaction as the row itself,
    // run after the row is stored (throws DbError to undo both).
    void setAfterStore(std::function<void()> f) { afterStore_ = std::move(f); }
    // "保存" runs the after-store work also when it stores no row (browsing, or
    // nothing changed): alone, in its own transaction, for the current row.
    void setAfterStoreOnEverySave(bool on) { afterStoreOnEverySave_ = on; }
    // Inside the after-store work: the row as stored, with its id (for work
    // alone, the current row).
    const QSqlRecord &storedRecord() const { return storedRecord_; }
    // Work run in the same transaction as "删除", after the row is deleted;
    // it gets the deleted row. Throw DbError to undo both.
    void setAfterDelete(std::function<void(const QSqlRecord &deleted)> f) { afterDelete_ = std::move(f); }

signals:
    void currentRowChanged(int row);
    void stateChanged(RecordCursor::State state);
    // A failed operation; the window shows the text.
    void failed(const QString &message);
    // A store, or the after-store work of "保存", was committed.
    void saved();
    // "删除" deleted a row.
    void removed();

private:
    void setState(State s);
    // Makes `row` current, reading it by id (`step` says where to look when it
    // is gone: +1 on, -1 back). Throws DbError.
    void showRow(int row, int step = 1);
    void showNoRow();
    // Reads rows through `read` (which gives the row to show) and shows one;
    // a failure leaves no rows and is reported.
    void load(const std::function<int()> &read);
    // A move: leaves editing, then shows the row `target` gives.
    bool step(const std::function<int()> &target, int direction);
    void showBuffer();
    bool storeCurrent(bool *stored);
    QString prepareValues(QStringList &fields, QVariantList &values) const;
    bool runAfterStoreAlone();
    void placeStoredRow(qint64 id, bool wasInsert);
    bool fail(const QString &message);
    void onFieldEdited(const QString &field, QWidget *widget, const QString &text);
    bool onCellEdited(int row, const QString &field, const QVariant &value);
    void applyDerivations(const QString &field, const QString &text);
    QString captionOf(const QString &field) const;
    void followCurrentMaster();

    RowSource source_;
    RecordModel *model_;
    FieldBinding *binding_;
    EditBuffer buffer_;
    int current_ = -1;
    State state_ = State::Browse;
    int quiet_ = 0; // >0 while the cursor itself changes its model
    QString lastError_;
    QHash<QString, QVariant> insertDefaults_;
    struct Derivation {
        QString source;
        QString target;
        std::function<QVariant(const QString &)> f;
    };
    QList<Derivation> derivations_;
    QVariant beforeInsertId_;
    // Detail of a master cursor: the master and the key shown.
    struct Master {
        RecordCursor *cursor = nullptr;
        QString masterField;
        QString detailField;
        QVariant shownId;  // id of the master row the rows shown belong to
        bool shown = false;
        bool missing = false; // the master has no row: nothing may be added
    } master_;
    std::function<QString(const RecordCursor &)> validator_;
    std::function<void()> afterStore_;
    bool afterStoreOnEverySave_ = false;
    std::function<void(const QSqlRecord &)> afterDelete_;
    QSqlRecord storedRecord_;
};
