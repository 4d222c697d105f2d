// Every window of the command table, fed hostile input: quotes, wildcards,
// backslashes, a character outside the basic plane, a 10 kB text, words in
// number fields, numbers out of range, an injection attempt. Each window is
// typed into (fields and grid cells) and has every command pressed; nothing
// may crash, no raw database error may reach the operator, and no table may
// change unless the window stored something without complaining.

#include "app/child_window.h"
#include "app/command_table.h"
#include "app/demo_data.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/record_window.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAbstractItemModel>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QDialog>
#include <QFileDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QShortcut>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>
#include <QtTest>

#include <functional>

namespace {

// What the sweep types. Each field gets every input over the rounds of a
// window, in a rotating order, so that one round holds a mix.
QStringList hostileInputs()
{
    QString longText;
    const QString piece = QStringLiteral("中'😀%_\\\"x");
    while (longText.toUtf8().size() < 10 * 1024)
        longText += piece;
    return {
        QStringLiteral("O'Brien"),
        QStringLiteral("say \"hi\""),
        QStringLiteral("100%"),
        QStringLiteral("_"),
        QStringLiteral("C:\\temp\\"),
        QStringLiteral("😀"),
        longText,
        QStringLiteral("abc"),
        QStringLiteral("1e400"),
        QStringLiteral("-0"),
        QStringLiteral("99999999999999999"),
        QStringLiteral("-99999999999"),
        QStringLiteral("0.00001"),
        QStringLiteral("'; drop table m_memmsg; --"),
    };
}

// Texts of a database driver or engine that must never reach the operator.
const QStringList &rawErrorMarks()
{
    static const QStringList marks{
        QStringLiteral("QSQLITE"),         QStringLiteral("QPSQL"),          QStringLiteral("ERROR:"),
        QStringLiteral("syntax error"),    QStringLiteral("SQLSTATE"),       QStringLiteral("Unable to"),
        QStringLiteral("constraint"),      QStringLiteral("violates"),       QStringLiteral("no such "),
        QStringLiteral("Parameter count"), QStringLiteral("out of range"),   QStringLiteral("invalid input"),
        QStringLiteral("value too long"),  QStringLiteral("overflow"),       QStringLiteral("database is locked"),
        QStringLiteral("driver"),
    };
    return marks;
}

// Message texts cut to a readable length (a message may quote a 10 kB input).
QStringList shortTexts(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        out << (t.size() > 120 ? t.left(120) + QStringLiteral("…") : t);
    return out;
}

bool isRawError(const QString &text)
{
    for (const QString &m : rawErrorMarks())
        if (text.contains(m, Qt::CaseInsensitive))
            return true;
    return false;
}

// A message that says something was stored or done.
bool saysStored(const QString &text)
{
    return text.contains(QStringLiteral("完成")) || text.contains(QStringLiteral("成功"));
}

// Row count and a digest of every value, per table.
struct TableState {
    qint64 rows = 0;
    QByteArray digest;
    bool operator==(const TableState &o) const { return rows == o.rows && digest == o.digest; }
};
using Snapshot = QMap<QString, TableState>;

QStringList tablesOf(Database &db)
{
    QStringList tables;
    for (const QString &t : db.sql().tables(QSql::Tables))
        if (!t.startsWith(QLatin1String("sqlite_"))) // the engine's own bookkeeping
            tables << t.toLower();
    tables.sort();
    return tables;
}

Snapshot snapshot(Database &db, const QStringList &tables)
{
    Snapshot out;
    if (db.sql().driverName() == QLatin1String("QPSQL")) {
        // One round trip for every table: the server digests the rows itself.
        QStringList parts;
        for (const QString &table : tables)
            parts << QStringLiteral("select '%1', count(*), md5(coalesce(string_agg(r::text, '|' order by r::text), '')) "
                                    "from %1 r")
                         .arg(table);
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        if (!q.exec(parts.join(QStringLiteral(" union all "))))
            qFatal("snapshot failed: %s", qPrintable(q.lastError().text()));
        while (q.next())
            out.insert(q.value(0).toString(), TableState{q.value(1).toLongLong(), q.value(2).toByteArray()});
        return out;
    }
    for (const QString &table : tables) {
        QSqlQuery q(db.sql());
        q.setForwardOnly(true);
        if (!q.exec(QStringLiteral("select * from %1 order by id").arg(table)))
            q.exec(QStringLiteral("select * from %1").arg(table));
        QCryptographicHash hash(QCryptographicHash::Md5);
        TableState state;
        while (q.next()) {
            ++state.rows;
            const int n = q.record().count();
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                if (v.isNull())
                    hash.addData(QByteArrayView("\x01"));
                else if (v.typeId() == QMetaType::QByteArray)
                    hash.addData(v.toByteArray());
                else
                    hash.addData(v.toString().toUtf8());
                hash.addData(QByteArrayView("\x1f"));
            }
        }
        state.digest = hash.result();
        out.insert(table, state);
    }
    return out;
}

QStringList changedTables(const Snapshot &before, const Snapshot &after)
{
    QStringList out;
    for (auto it = after.begin(); it != after.end(); ++it)
        if (!(before.value(it.key()) == it.value()))
            out << it.key();
    return out;
}

// A value as a day, when it is one (dates come back as text on SQLite).
QDate dayOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString text = v.toString();
    for (const char *format : {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-dd"}) {
        const QDateTime t = QDateTime::fromString(text, QLatin1String(format));
        if (t.isValid())
            return t.date();
    }
    return {};
}

// Whether the database holds what the window shows for a field.
bool sameValue(const QVariant &shown, const QVariant &stored)
{
    const auto blank = [](const QVariant &v) { return v.isNull() || v.toString().isEmpty(); };
    if (blank(shown))
        return true; // nothing typed: the database's default stands
    if (blank(stored))
        return false;
    if (shown.typeId() == QMetaType::Bool || stored.typeId() == QMetaType::Bool)
        return shown.toBool() == stored.toBool();
    bool shownIsNumber = false;
    bool storedIsNumber = false;
    const double a = shown.toDouble(&shownIsNumber);
    const double b = stored.toDouble(&storedIsNumber);
    if (shownIsNumber && storedIsNumber)
        return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
    const QDate dayShown = dayOf(shown);
    const QDate dayStored = dayOf(stored);
    if (dayShown.isValid() || dayStored.isValid())
        return dayShown == dayStored;
    return shown.toString() == stored.toString();
}

// Makes every tab page that holds `w` the current one, so that it can be seen.
void bringToFront(QWidget *w)
{
    for (QWidget *p = w; p; p = p->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(p->parentWidget());
        if (!stack)
            continue;
        if (auto *tabs = qobject_cast<QTabWidget *>(stack->parentWidget())) {
            const int i = tabs->indexOf(p);
            if (i >= 0 && tabs->currentIndex() != i && tabs->isTabEnabled(i))
                tabs->setCurrentIndex(i);
        } else {
            stack->setCurrentWidget(p);
        }
    }
}

bool isTypable(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return !e->isReadOnly() && !qobject_cast<QAbstractSpinBox *>(e->parentWidget())
               && !qobject_cast<QComboBox *>(e->parentWidget());
    if (auto *e = qobject_cast<QTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QPlainTextEdit *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QAbstractSpinBox *>(w))
        return !e->isReadOnly();
    if (auto *e = qobject_cast<QComboBox *>(w))
        return e->isEditable();
    return false;
}

// Types `text` over what the widget holds, as an operator does, and presses Enter.
// Latin-1 text is typed key by key; other text (and long text) arrives as an
// input method's commit, as a Chinese input method delivers it.
void typeInto(QWidget *w, const QString &text)
{
    QPointer<QWidget> target = w;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        target = combo->lineEdit();
    if (!target)
        return;
    if (auto *e = qobject_cast<QLineEdit *>(target))
        e->selectAll();
    else if (auto *e = qobject_cast<QTextEdit *>(target))
        e->selectAll();
    else if (auto *e = qobject_cast<QPlainTextEdit *>(target))
        e->selectAll();
    else if (auto *e = qobject_cast<QAbstractSpinBox *>(target))
        e->selectAll();
    bool latin1 = text.size() <= 64;
    for (QChar c : text)
        latin1 = latin1 && c.unicode() < 0x80;
    if (latin1) {
        QTest::keyClicks(target, text);
    } else {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(target, &event);
    }
    if (target)
        QTest::keyClick(target, Qt::Key_Return);
}

// A command of a window as the sweep presses it.
struct Press {
    QString name;
    QPointer<QObject> owner;
    std::function<void()> run;
    bool storesRow = false; // a record item that may store or delete a row without a message
};

// Commands the sweep leaves alone: those that close the window, open a file
// dialog or start the camera.
bool skipped(const QString &text, const QString &objectName)
{
    static const QStringList words{QStringLiteral("关闭"), QStringLiteral("退出"), QStringLiteral("取消"),
                                   QStringLiteral("导出")};
    static const QStringList names{QStringLiteral("TB_close"), QStringLiteral("btn_pz"), QStringLiteral("btn_dr")};
    for (const QString &w : words)
        if (text.contains(w))
            return true;
    return names.contains(objectName);
}

bool isDelete(const Press &p)
{
    return p.name.startsWith(QLatin1String("TB_del")) || p.name.endsWith(QStringLiteral("删除"));
}

QList<Press> pressesOf(QWidget *window)
{
    static const QStringList recordItems{QStringLiteral("TB_first"), QStringLiteral("TB_piror"), QStringLiteral("TB_next"),
                                         QStringLiteral("TB_last"),  QStringLiteral("TB_add"),   QStringLiteral("TB_del"),
                                         QStringLiteral("TBItem1")};
    QList<Press> saves;
    QList<Press> others;
    QSet<QAction *> seen;
    for (QToolBar *bar : window->findChildren<QToolBar *>()) {
        if (bar->window() != window) // a dialog of the window has its own sweep
            continue;
        for (QAction *a : bar->actions()) {
            if (a->isSeparator() || qobject_cast<QWidgetAction *>(a) || seen.contains(a))
                continue;
            seen.insert(a);
            if (skipped(a->text(), a->objectName()))
                continue;
            Press p;
            p.name = (a->objectName().isEmpty() ? QString() : a->objectName() + QLatin1Char(' ')) + a->text();
            p.owner = a;
            p.run = [a = QPointer<QAction>(a)] {
                if (a && a->isEnabled() && a->isVisible())
                    a->trigger();
            };
            p.storesRow = recordItems.contains(a->objectName());
            (a->objectName() == QLatin1String("TBItem1") || a->text() == QStringLiteral("保存") ? saves : others) << p;
        }
    }
    for (QAction *a : window->actions()) {
        if (a->isSeparator() || seen.contains(a) || skipped(a->text(), a->objectName()))
            continue;
        seen.insert(a);
        Press p;
        p.name = a->objectName() + QLatin1Char(' ') + a->text();
        p.owner = a;
        p.run = [a = QPointer<QAction>(a)] {
            if (a && a->isEnabled())
                a->trigger();
        };
        others << p;
    }
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>()) {
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b) || qobject_cast<QToolBar *>(b->parentWidget())
            || qobject_cast<QTabBar *>(b->parentWidget()) || b->window() != window)
            continue;
        if (auto *tool = qobject_cast<QToolButton *>(b); tool && tool->defaultAction() && seen.contains(tool->defaultAction()))
            continue;
        if (skipped(b->text(), b->objectName()))
            continue;
        Press p;
        p.name = (b->objectName().isEmpty() ? QString() : b->objectName() + QLatin1Char(' ')) + b->text();
        p.owner = b;
        p.run = [b = QPointer<QAbstractButton>(b)] {
            if (b && b->isEnabled() && b->isVisibleTo(b->window()) && b->window()->isVisible())
                b->click();
        };
        (b->text() == QStringLiteral("保存") ? saves : others) << p;
    }
    for (QShortcut *shortcut : window->findChildren<QShortcut *>()) {
        Press p;
        p.name = shortcut->key().toString();
        p.owner = shortcut;
        p.run = [shortcut = QPointer<QShortcut>(shortcut)] {
            if (shortcut && shortcut->isEnabled())
                emit shortcut->activated();
        };
        others << p;
    }
    return saves + others;
}

// Opens the cell's editor, types `text` over what it holds and presses Enter.
bool typeIntoCell(QTableView *view, const QModelIndex &index, const QString &text)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view->setCurrentIndex(index);
    view->edit(index);
    QWidget *editor = nullptr;
    for (QWidget *w : view->viewport()->findChildren<QWidget *>())
        if (isTypable(w) && w->isVisible())
            editor = w;
    if (!editor) {
        if (auto *combo = view->viewport()->findChild<QComboBox *>())
            QTest::keyClick(combo, Qt::Key_Escape);
        return false;
    }
    typeInto(editor, text);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Deals with the modal dialogs that commands open (the settlement, the member
// prices, pick lists …): types the next inputs into their fields, presses their
// commands once, then closes them. Print previews and file dialogs are closed
// at once; message boxes are left to the MessageBoxCatcher.
class DialogSweeper : public QObject {
public:
    explicit DialogSweeper(const QStringList &inputs) : inputs_(inputs)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(15);
    }
    int dialogs = 0;
    int typed = 0;
    int pressed = 0;

    // Types into the dialog's fields, presses its commands, closes it.
    void sweep(QDialog *dialog)
    {
        if (dialog == current_)
            return;
        if (busy_ || qobject_cast<QPrintPreviewDialog *>(dialog) || qobject_cast<QFileDialog *>(dialog)) {
            dialog->reject();
            return;
        }
        busy_ = true;
        current_ = dialog;
        ++dialogs;
        QPointer<QDialog> d = dialog;
        QList<QPointer<QWidget>> targets;
        for (QWidget *f : dialog->findChildren<QWidget *>())
            if (isTypable(f))
                targets << f;
        for (const QPointer<QWidget> &f : targets) {
            if (!d || !d->isVisible())
                break;
            if (!f || !f->isVisibleTo(d) || !f->isEnabled())
                continue;
            typeInto(f, inputs_.at(next_++ % inputs_.size()));
            ++typed;
        }
        const QList<QTableView *> views = d ? d->findChildren<QTableView *>() : QList<QTableView *>();
        for (QPointer<QTableView> view : views) {
            QAbstractItemModel *model = view ? view->model() : nullptr;
            for (int column = 0; d && d->isVisible() && view && model && column < model->columnCount(); ++column) {
                if (model->rowCount() == 0)
                    break;
                const QModelIndex index = model->index(std::max(0, view->currentIndex().row()), column);
                if ((model->flags(index) & Qt::ItemIsEditable)
                    && typeIntoCell(view, index, inputs_.at(next_++ % inputs_.size())))
                    ++typed;
            }
        }
        if (d && d->isVisible()) {
            for (const Press &p : pressesOf(d)) {
                if (!d || !d->isVisible())
                    break;
                if (p.owner) {
                    p.run();
                    ++pressed;
                }
            }
        }
        if (d && d->isVisible())
            d->reject();
        current_ = nullptr;
        busy_ = false;
    }

    // Sweeps the dialogs left open by a command (those it showed without
    // waiting for them), except `keep`.
    void sweepOpen(const QWidget *keep)
    {
        for (int pass = 0; pass < 3; ++pass) {
            QCoreApplication::processEvents();
            QList<QPointer<QDialog>> open;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<QDialog *>(w); d && d != keep && d->isVisible() && !qobject_cast<QMessageBox *>(d))
                    open << d;
            if (open.isEmpty())
                return;
            for (const QPointer<QDialog> &d : open)
                if (d && d->isVisible())
                    sweep(d);
        }
    }

private:
    // Dialogs that a command waits for (exec) show inside the command. They are
    // swept from an event of their own: a timer does not fire again while its
    // own handler runs, and a sweep may open dialogs in turn.
    void poll()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || qobject_cast<QMessageBox *>(w) || !w->isVisible() || w == current_ || w == scheduled_)
            return;
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog) {
            w->close();
            return;
        }
        if (busy_) {
            dialog->reject();
            return;
        }
        scheduled_ = dialog;
        QTimer::singleShot(0, this, [this, d = QPointer<QDialog>(dialog)] {
            scheduled_ = nullptr;
            if (d && d->isVisible() && !busy_)
                sweep(d);
        });
    }

    QStringList inputs_;
    QPointer<QDialog> current_;   // the dialog being swept
    QPointer<QDialog> scheduled_; // the dialog about to be swept
    QTimer timer_;
    int next_ = 0;
    bool busy_ = false;
};


// What an operator types to find a member before the operation of a window
// (demo members; each window that changes a card works on its own one), or to
// confirm a new password ("=field": the text of that field again).
struct Prepared {
    QString field;
    QString text;
};

QList<Prepared> preparationOf(const QString &windowClass)
{
    const auto card = [](const char *id, const char *cardBox = "edt_id", const char *pwdBox = "edt_pwd") {
        return QList<Prepared>{{QLatin1String(cardBox), QLatin1String(id)}, {QLatin1String(pwdBox), QStringLiteral("1234")}};
    };
    static const QHash<QString, QList<Prepared>> table{
        {QStringLiteral("TF_memxf"), card("10000003")},
        {QStringLiteral("TF_memxfe"), card("10000003")},
        {QStringLiteral("TF_memjfxf"), card("10000003")},
        {QStringLiteral("TF_memsys"), card("10000003")},
        {QStringLiteral("TF_memtuihuo"), card("10000003")},
        {QStringLiteral("TF_xfedh"), card("10000003")},
        {QStringLiteral("TF_jfdhdj"), card("10000003")},
        {QStringLiteral("TF_memck"), card("10000002", "edt_code")},
        {QStringLiteral("TF_memqk"), card("10000002", "edt_code")},
        {QStringLiteral("TF_zsdj"), {{QStringLiteral("code"), QStringLiteral("10000003")}}},
        {QStringLiteral("TF_memsj"), {{QStringLiteral("code"), QStringLiteral("10000001")}}},
        {QStringLiteral("TF_memzr"), {{QStringLiteral("code"), QStringLiteral("10000001")}}},
        {QStringLiteral("TF_memth"), {{QStringLiteral("code"), QStringLiteral("10000001")}}},
        {QStringLiteral("TF_memzt"), {{QStringLiteral("cmb_tj"), QStringLiteral("卡号")}, {QStringLiteral("edt_tj"), QStringLiteral("10000004")}}},
        {QStringLiteral("TF_membb"), {{QStringLiteral("cmb_tj"), QStringLiteral("卡号")}, {QStringLiteral("edt_tj"), QStringLiteral("10000004")}}},
        {QStringLiteral("TF_pwd"), {{QStringLiteral("m_name"), QStringLiteral("admin")}, {QStringLiteral("m_pwd"), QStringLiteral("8888")},
                                    {QStringLiteral("m_new2"), QStringLiteral("=m_new")}}},
        {QStringLiteral("TF_memmg"), {{QStringLiteral("m_id"), QStringLiteral("10000004")}, {QStringLiteral("m_pwd"), QStringLiteral("1234")},
                                      {QStringLiteral("new1"), QStringLiteral("=new")}}},
        {QStringLiteral("TF_memmsg"), {{QStringLiteral("pwd2"), QStringLiteral("=pwd1")}}},
    };
    return table.value(windowClass);
}

} // namespace

QtMessageHandler previousHandler = nullptr;

class TestHostileInput : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    std::unique_ptr<MainWindow> main;
    std::unique_ptr<LoginWindow> login;
    QStringList tables_;
    Snapshot last_; // the tables after the last step of the sweep
    QPointer<ChildWindow> window_; // the window swept

    // What the sweep tried, per engine, for the closing lines.
    struct Totals {
        int windows = 0;
        int fields = 0;
        int cells = 0;
        int inputs = 0;
        int presses = 0;
        int dialogs = 0;
    };
    QMap<QString, Totals> totals_;
    Totals *tried_ = nullptr; // the engine's totals

    // A fresh database with the sample business for every window, so that
    // what one window stored or deleted does not decide what the next finds.
    void start(const QString &engine)
    {
        login.reset();
        main.reset();
        app.reset();
        app = std::make_unique<TestApp>(engine);
        DemoData::fill(*app->db);
        // Stored texts that a statement built from text would break on, for
        // the lists, lookups and reports to show.
        TestDb::exec(*app->db, QStringLiteral("update m_memmsg set m_name = ?, m_bz = ? where m_id = '10000004'"),
                     {QStringLiteral("O'Brien%_\\😀"), QStringLiteral("'; drop table m_memmsg; --")});
        TestDb::exec(*app->db, QStringLiteral("update m_promsg set m_name = ?, m_xh = ? where id = (select min(id) from m_promsg)"),
                     {QStringLiteral("\"%_'\\"), QStringLiteral("😀")});
        tables_ = tablesOf(*app->db);
        app->session = Session();
        main = std::make_unique<MainWindow>(*app->ctx);
        login = std::make_unique<LoginWindow>(*app->db, app->session, LoginWindow::Role::StartUp);
        main->attachLogin(login.get());
        login->show();
        login->findChild<QLineEdit *>(QStringLiteral("user"))->setText(QStringLiteral("admin"));
        login->findChild<QLineEdit *>(QStringLiteral("pwd"))->setText(QStringLiteral("8888"));
        login->findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QVERIFY(main->isVisible());
    }

    // Types into every field of `window` that can be reached now; field i gets
    // input (round + i) of the list.
    void typeIntoFields(ChildWindow *window, int round, const QStringList &inputs, QSet<QObject *> &fieldsSeen)
    {
        QPointer<ChildWindow> guard = window;
        int i = 0;
        QList<QPointer<QWidget>> targets;
        for (QWidget *w : window->findChildren<QWidget *>())
            if (isTypable(w))
                targets << w;
        for (const QPointer<QWidget> &w : targets) {
            if (!guard)
                return;
            if (!w)
                continue;
            bringToFront(w);
            if (!w->isVisibleTo(window) || !w->isEnabled())
                continue;
            typeInto(w, inputs.at((round + i++) % inputs.size()));
            ++tried_->inputs;
            fieldsSeen.insert(w);
        }
    }

    // Types into one row of every editable grid column (the current row),
    // checking after each cell what it stored.
    void typeIntoCells(ChildWindow *window, int round, const QStringList &inputs, QSet<QString> &cellsSeen,
                       QStringList &problems, MessageBoxCatcher &catcher)
    {
        QPointer<ChildWindow> guard = window;
        int i = 0;
        for (QTableView *view : window->findChildren<QTableView *>()) {
            if (!guard)
                return;
            QPointer<QTableView> v = view;
            bringToFront(view);
            QAbstractItemModel *model = view->model();
            if (!model || !view->isVisibleTo(window) || !view->isEnabled() || model->rowCount() == 0
                || view->editTriggers() == QAbstractItemView::NoEditTriggers)
                continue;
            for (int column = 0; v && guard && column < model->columnCount(); ++column) {
                if (view->isColumnHidden(column) || model->rowCount() == 0)
                    continue;
                const int row = std::clamp(view->currentIndex().row(), 0, model->rowCount() - 1);
                const QModelIndex index = model->index(row, column);
                if (!(model->flags(index) & Qt::ItemIsEditable))
                    continue;
                const QString text = inputs.at((round + i++) % inputs.size());
                const qsizetype shown = catcher.texts.size();
                if (!typeIntoCell(view, index, text))
                    continue;
                ++tried_->inputs;
                cellsSeen.insert(window->objectName() + QLatin1Char('/') + view->objectName() + QLatin1Char('/')
                                 + QString::number(column));
                checkChange(QStringLiteral("cell %1 of %2").arg(column).arg(view->objectName()), true, catcher, shown,
                            problems);
            }
        }
    }

    // With the member found, a line grid that holds no line gets one ("添加"),
    // so that its cells meet the inputs too.
    void addLineToEmptyGrid(ChildWindow *window, MessageBoxCatcher &catcher, QStringList &problems)
    {
        bool empty = false;
        for (QTableView *view : window->findChildren<QTableView *>())
            empty = empty || (view->isVisibleTo(window) && view->model() && view->model()->rowCount() == 0);
        auto *add = window->findChild<QAction *>(QStringLiteral("TB_add"));
        if (!empty || !add || !add->isEnabled() || add->text() != QStringLiteral("添加"))
            return;
        const qsizetype shown = catcher.texts.size();
        add->trigger();
        checkChange(QStringLiteral("\"添加\" before typing into the lines"), true, catcher, shown, problems);
    }

    // Finds a demo member in the window, as the operator does before an operation.
    void prepare(ChildWindow *window, const QList<Prepared> &steps)
    {
        for (const Prepared &step : steps) {
            QWidget *w = window->findChild<QWidget *>(step.field);
            if (!w)
                continue;
            bringToFront(w);
            QString text = step.text;
            if (text.startsWith(QLatin1Char('='))) {
                auto *source = window->findChild<QLineEdit *>(text.mid(1));
                text = source ? source->text() : QString();
            }
            if (auto *combo = qobject_cast<QComboBox *>(w); combo && !combo->isEditable())
                combo->setCurrentIndex(combo->findText(text));
            else
                typeInto(w, text);
        }
    }

    // A change of the tables by one step of the sweep is sound only when the
    // step said it stored something, or when it was a record item (which
    // stores or deletes a row without a word) and no complaint was shown.
    void checkChange(const QString &step, bool mayStoreSilently, const MessageBoxCatcher &catcher, qsizetype shownBefore,
                     QStringList &problems)
    {
        Snapshot after = snapshot(*app->db, tables_);
        const QStringList changed = changedTables(last_, after);
        last_ = std::move(after);
        if (changed.isEmpty())
            return;
        const QStringList said = catcher.texts.mid(shownBefore);
        const bool stored = std::any_of(said.begin(), said.end(), saysStored);
        if (stored || (mayStoreSilently && said.isEmpty())) {
            if (window_)
                checkStoredValues(window_, step, problems);
            return;
        }
        problems << QStringLiteral("%1 changed %2 while showing [%3]").arg(step, changed.join(QLatin1Char(',')),
                                                                              shortTexts(said).join(QStringLiteral(" | ")));
    }

    // After a store that said nothing against it: every row a record window
    // shows holds in the database what the window shows (nothing cut,
    // rounded or turned into something else on the way).
    void checkStoredValues(ChildWindow *window, const QString &step, QStringList &problems)
    {
        auto *records = qobject_cast<RecordWindow *>(window);
        if (!records)
            return;
        for (RecordCursor *cursor : records->cursors()) {
            const QVariant id = cursor->currentId();
            if (cursor->isEditing() || id.isNull())
                continue;
            QSqlQuery q(app->db->sql());
            q.prepare(QStringLiteral("select * from %1 where id = ?").arg(cursor->table()));
            q.addBindValue(id);
            if (!q.exec() || !q.next())
                continue;
            const QSqlRecord row = q.record();
            for (int i = 0; i < row.count(); ++i) {
                const QVariant stored = q.value(i);
                if (stored.typeId() == QMetaType::QByteArray)
                    continue;
                const QVariant shown = cursor->value(row.fieldName(i));
                if (!sameValue(shown, stored))
                    problems << QStringLiteral("%1 stored %2.%3 = \"%4\" while the window shows \"%5\"")
                                    .arg(step, cursor->table(), row.fieldName(i), stored.toString().left(60),
                                         shown.toString().left(60));
            }
        }
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void initTestCase()
    {
        // The report templates of the source tree, as the print previews read them.
        QDir::setCurrent(QStringLiteral(MEMBERCARD_SOURCE_DIR));
        // The offscreen platform says for every window shown that it cannot
        // size or raise windows; thousands of those would crowd out the
        // test's own messages.
        previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            if (!text.startsWith(QLatin1String("This plugin does not support")))
                previousHandler(type, context, text);
        });
    }

    void cleanupTestCase()
    {
        for (auto it = totals_.cbegin(); it != totals_.cend(); ++it)
            qInfo().noquote() << QStringLiteral("hostile input sweep on %1: %2 windows, %3 fields and %4 grid columns, "
                                                "%5 inputs typed, %6 commands pressed, %7 dialogs opened by them swept")
                                     .arg(it.key())
                                     .arg(it->windows)
                                     .arg(it->fields)
                                     .arg(it->cells)
                                     .arg(it->inputs)
                                     .arg(it->presses)
                                     .arg(it->dialogs);
        login.reset();
        main.reset();
        app.reset();
    }

    void everyWindow_data()
    {
        QTest::addColumn<QString>("command");
        QSet<QString> classes;
        for (const Command &c : CommandTable::commands()) {
            if (c.action != Command::Action::Open || classes.contains(c.windowClass))
                continue;
            classes.insert(c.windowClass);
            QTest::newRow(qPrintable(c.windowClass)) << c.name;
        }
    }

    void everyWindow()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, command);
        start(engine);
        tried_ = &totals_[engine];
        const Command *c = CommandTable::find(command);
        QVERIFY(c);
        if (!main->windows().has(c->windowClass))
            QSKIP("this window does not exist yet");

        const QStringList inputs = hostileInputs();
        const QList<Prepared> prepared = preparationOf(c->windowClass);
        // Without a member found the windows only say so; a second pass finds
        // one first, so that their amounts and commands meet the inputs too.
        const int rounds = int(inputs.size()) * (prepared.isEmpty() ? 1 : 2);
        QStringList problems;
        MessageBoxCatcher catcher(QMessageBox::Yes);
        DialogSweeper dialogs(inputs);
        last_ = snapshot(*app->db, tables_);

        QAction *item = main->menuItem(command);
        QVERIFY(item && item->isEnabled());
        item->trigger();
        QPointer<ChildWindow> window = main->windows().instance(c->windowClass);
        QVERIFY(window && window->isVisible());
        window_ = window;
        ++tried_->windows;

        QSet<QObject *> fieldsSeen;
        QSet<QString> cellsSeen;
        for (int round = 0; round < rounds && window; ++round) {
            {
                const qsizetype shown = catcher.texts.size();
                typeIntoFields(window, round, inputs, fieldsSeen);
                if (window && round >= inputs.size())
                    prepare(window, prepared);
                checkChange(QStringLiteral("typing in round %1").arg(round), false, catcher, shown, problems);
            }
            if (window && round >= inputs.size())
                addLineToEmptyGrid(window, catcher, problems);
            if (window)
                typeIntoCells(window, round, inputs, cellsSeen, problems, catcher);
            if (!window)
                break;
            // "删除" only in the last round: the rows added before hold the inputs of the next round.
            const bool last = round == rounds - 1;
            for (const Press &p : pressesOf(window)) {
                if (!window)
                    break;
                if (!p.owner || (isDelete(p) && !last))
                    continue;
                const qsizetype shown = catcher.texts.size();
                p.run();
                dialogs.sweepOpen(login.get());
                ++tried_->presses;
                checkChange(QStringLiteral("\"%1\" in round %2").arg(p.name).arg(round), p.storesRow, catcher, shown,
                            problems);
            }
        }
        tried_->fields += int(fieldsSeen.size());
        tried_->cells += int(cellsSeen.size());
        tried_->inputs += dialogs.typed;
        tried_->presses += dialogs.pressed;
        tried_->dialogs += dialogs.dialogs;
        if (window)
            window->close();
        QTRY_VERIFY(!main->windows().instance(c->windowClass));
        QTRY_VERIFY(main->isEnabled());

        for (const QString &text : std::as_const(catcher.texts))
            if (isRawError(text))
                problems << QStringLiteral("raw database error shown: ") + shortTexts({text}).constFirst();
        if (!problems.isEmpty()) {
            problems.removeDuplicates();
            QFAIL(qPrintable(c->windowClass + QStringLiteral(":\n  ") + problems.join(QStringLiteral("\n  "))));
        }

        // The database still opens and holds every table.
        app->db->reopen();
        QCOMPARE(tablesOf(*app->db), tables_);
    }
};

QTEST_MAIN(TestHostileInput)
#include "tst_hostile_input.moc"
