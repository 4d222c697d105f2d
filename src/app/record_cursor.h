#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <functional>

class Database;
class QDataWidgetMapper;
class QSqlTableModel;
class QWidget;

// The cursor of a record window over one table: the rows in the order they were
// added, a current row, a state (browse, edit, insert) and an edit buffer.
//
// Typing into a bound widget (or a cell of a grid on the same model) begins
// editing. A move or "添加" first stores a changed row and drops an unchanged new
// one; "保存" stores (a new row even when nothing was typed: the database's
// defaults apply); "删除" deletes at once (or drops a row never stored);
// closing discards what was not stored. A failed store keeps the state and the
// buffer and reports the database's error.
class RecordCursor : public QObject {
    Q_OBJECT
public:
    enum class State { Browse, Edit, Insert };

    RecordCursor(Database &db, const QString &table, QObject *parent = nullptr);
    ~RecordCursor() override;

    QSqlTableModel *model() const { return model_; }
    Database &database() const { return db_; }
    QString table() const { return table_; }

    // Detail cursors: only rows whose `field` equals `value`; rows added get it.
    void setMasterFilter(const QString &field, const QVariant &value);
    // Makes this cursor the detail of `master`: it shows the rows whose
    // `detailField` equals the master row's `masterField` (as text) and follows
    // the master's current row at once. A changed detail row is stored before
    // the master moves; when that store fails the master goes back.
    void followMaster(RecordCursor *master, const QString &masterField, const QString &detailField);
    // A value every added row receives (not counted as a change).
    void setInsertDefault(const QString &field, const QVariant &value);

    // Loads the rows; the first becomes current, state browse.
    void open();
    // Reloads, keeping the current row where it can.
    void reload();

    int rowCount() const;
    int currentRow() const { return current_; }
    State state() const { return state_; }
    bool isEditing() const { return state_ != State::Browse; }
    // True while the cursor itself changes its model (a store, a revert, a
    // reload): views over the model must not move the cursor then.
    bool isUpdating() const { return quiet_ > 0; }
    bool isEmpty() const { return rowCount() == 0; }

    // Field of the current row as the buffer holds it.
    QVariant value(const QString &field) const;
    // Puts a value into the buffer; begins editing (counts as a change).
    void setValue(const QString &field, const QVariant &value);

    // Binds a widget to a field of the current row (QLineEdit, QComboBox,
    // QCheckBox, QPlainTextEdit, QTextEdit, QDateEdit, QDateTimeEdit, QSpinBox).
    // Typing into it begins editing.
    void bind(QWidget *widget, const QString &field);
    // When the bound widget of `source` is typed into, `target` becomes f(text).
    void derive(const QString &source, const QString &target, std::function<QVariant(const QString &)> f);

    // Navigation; each first leaves editing (storing a changed row). Return
    // false when a store failed (the cursor then stays where it was).
    bool first();
    bool prior();
    bool next();
    bool last();
    bool moveTo(int row);
    bool add();
    // Deletes the current row (drops an unsaved new row). False on failure or
    // when the table is empty.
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
    // Inside the after-store work: the row as it is being stored (for work
    // alone, the current row).
    const QSqlRecord &storedRecord() const { return storedRecord_; }

signals:
    void currentRowChanged(int row);
    void stateChanged(RecordCursor::State state);
    // A failed operation; the window shows the text.
    void failed(const QString &message);
    // A store, or the after-store work of "保存", was committed.
    void saved();

private:
    void setState(State s);
    void setCurrent(int row);
    void fetchAll();
    int rowOfId(const QVariant &id);
    int fieldIndex(const QString &field) const;
    bool storeCurrent(bool *stored);
    QString checkNumbers() const;
    void onModelDataChanged();
    void watch(QWidget *widget, const QString &field);

    Database &db_;
    QString table_;
    QSqlTableModel *model_;
    QDataWidgetMapper *mapper_;
    int current_ = -1;
    State state_ = State::Browse;
    bool changed_ = false;
    int quiet_ = 0; // >0 while the cursor itself writes into the model
    QString lastError_;
    QString masterField_;
    QVariant masterValue_;
    QHash<QString, QVariant> insertDefaults_;
    QHash<QString, QPointer<QWidget>> bound_;
    struct Derivation {
        QString source;
        QString target;
        std::function<QVariant(const QString &)> f;
    };
    QList<Derivation> derivations_;
    int beforeInsert_ = -1;
    int shownMasterRow_ = -1;
    bool masterMissing_ = false;
    std::function<QString(const RecordCursor &)> validator_;
    std::function<void()> afterStore_;
    bool afterStoreOnEverySave_ = false;
    QSqlRecord storedRecord_;
    bool runAfterStoreAlone();
};
