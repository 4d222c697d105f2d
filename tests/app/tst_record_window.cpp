/*
 * Tests the record window's single-cursor behaviour on a department table, once for each engine
 * row. Each test builds a fresh TestApp through openWindow, optionally inserts three departments,
 * shows a DepartWindow, and then drives it with typed keys and navigate calls. It checks the
 * cursor's state and row against what the database holds through departments(). cleanup deletes
 * the window before resetting the app, so no window outlives the context it was built on.
 * BrokenWindow covers a table that cannot be read, and the last test covers a registry that keeps
 * one window per class and reads the table again on reopen.
 */
#include "records/record_window.h"
#include "app/window_registry.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlTableModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A plain record window over the department table, as the catalogue windows
// build theirs.
class DepartWindow : public RecordWindow {
public:
    explicit DepartWindow(AppContext &ctx) : RecordWindow(ctx, QStringLiteral("TF_depart_test"), QStringLiteral("部门"))
    {
        // The cursor has to exist before the fields, the navigation bar and the grid, since each
        // of them is bound to it.
        cursor = addCursor(QStringLiteral("m_depart"));
        auto *form = new QFormLayout;
        code = lineField(form, cursor, QStringLiteral("编码："), QStringLiteral("m_bm"));
        name = lineField(form, cursor, QStringLiteral("部门："), QStringLiteral("m_depart"));
        auto *top = new QVBoxLayout(this);
        top->addWidget(navigationBar(cursor));
        top->addLayout(form);
        view = grid(cursor, {{QStringLiteral("m_bm"), QStringLiteral("编码")}, {QStringLiteral("m_depart"), QStringLiteral("部门")}},
                    true);
        top->addWidget(view);
    }
    // The fields are public so the tests can reach the cursor, the two line edits and the grid
    // directly.
    RecordCursor *cursor = nullptr;
    QLineEdit *code = nullptr;
    QLineEdit *name = nullptr;
    QTableView *view = nullptr;
};

// A window whose table cannot be read.
class BrokenWindow : public RecordWindow {
public:
    explicit BrokenWindow(AppContext &ctx) : RecordWindow(ctx, QStringLiteral("TF_broken_test"), QStringLiteral("坏表"))
    {
        cursor = addCursor(QStringLiteral("m_no_such_table"), RecordOptions{.large = true});
        auto *top = new QVBoxLayout(this);
        top->addWidget(navigationBar(cursor));
        // The grid gets no columns, because the test only needs the open to fail and report the
        // table name.
        top->addWidget(grid(cursor, {}));
    }
    RecordCursor *cursor = nullptr;
};

using Nav = RecordWindow::Nav;
using State = RecordCursor::State;

// The rows come back in id order, which is insertion order, so a test can compare the whole list.
// For example, after the first stored edit the list is {"x1", "d2", "d3"}.
QStringList departments(Database &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_depart from m_depart order by id"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

void type(QLineEdit *e, const QString &text)
{
    // Selecting everything first makes the clicks replace the field's text. Typing "d2" over "d2"
    // therefore leaves it unchanged, which the no-store case relies on.
    e->selectAll();
    QTest::keyClicks(e, text);
}

} // namespace

class TestRecordWindow : public QObject {
    Q_OBJECT

private:
    // The app owns the database and the context that the window is built on.
    std::unique_ptr<TestApp> app;
    DepartWindow *w = nullptr;

    // Three departments (or none), and the window shown on them.
    void openWindow(bool withRows = true)
    {
        QFETCH_GLOBAL(QString, engine);
        // The old app goes before a new one is made, so each call starts from a fresh database on
        // the engine of the current row.
        w = nullptr;
        app.reset();
        app = std::make_unique<TestApp>(engine);
        // Each code is the upper-cased name, so d1 gets code D1. Rows are inserted in this order,
        // which departments() reads back by id.
        if (withRows)
            for (const char *d : {"d1", "d2", "d3"})
                TestDb::exec(*app->db, QStringLiteral("insert into m_depart (m_bm, m_depart) values (?, ?)"),
                             {QString::fromLatin1(d).toUpper(), QString::fromLatin1(d)});
        w = new DepartWindow(*app->ctx);
        w->show();
    }

private slots:
    // Each test runs once per engine row, and QFETCH_GLOBAL(engine) reads that row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void cleanup()
    {
        // The window is deleted first because it holds references into the app's context.
        if (w)
            delete w;
        w = nullptr;
        app.reset();
    }

    void typingEntersEditAndAMoveStores()
    {
        openWindow();
        QCOMPARE(w->cursor->currentRow(), 0);
        QCOMPARE(w->name->text(), QStringLiteral("d1"));
        QCOMPARE(w->cursor->state(), State::Browse);
        // Typing alone moves Browse to Edit, and nothing reaches the database until a move.
        type(w->name, QStringLiteral("x1"));
        QCOMPARE(w->cursor->state(), State::Edit);
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3"})); // nothing written yet
        // A move stores the pending edit before leaving the row and returns to Browse.
        w->navigate(w->cursor, Nav::Next);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(w->cursor->currentRow(), 1);
        QCOMPARE(w->name->text(), QStringLiteral("d2"));
        QCOMPARE(departments(*app->db), QStringList({"x1", "d2", "d3"}));
        // An edit that changed nothing returns to browse without a store.
        type(w->name, QStringLiteral("d2"));
        w->navigate(w->cursor, Nav::Prior);
        QCOMPARE(w->cursor->currentRow(), 0);
        QCOMPARE(departments(*app->db), QStringList({"x1", "d2", "d3"}));
    }

    void gridTypingEntersEdit()
    {
        openWindow();
        // The cell is on row 1 in the m_depart column, found through the model's fieldIndex.
        const QModelIndex cell = w->cursor->model()->index(1, w->cursor->model()->fieldIndex(QStringLiteral("m_depart")));
        w->view->setCurrentIndex(cell);
        QCOMPARE(w->cursor->currentRow(), 1);
        // The editor opened by the view is a child QLineEdit, which findChild locates.
        w->view->edit(cell);
        auto *editor = w->view->findChild<QLineEdit *>();
        QVERIFY(editor);
        editor->setText(QStringLiteral("grid"));
        QTest::keyClick(editor, Qt::Key_Return); // the view commits the cell afterwards
        // QTRY waits for the commit. The form field then shows "grid", so the grid and the form
        // work on the same buffer.
        QTRY_COMPARE(w->cursor->state(), State::Edit);
        QCOMPARE(w->name->text(), QStringLiteral("grid"));
        w->navigate(w->cursor, Nav::Save);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(departments(*app->db), QStringList({"d1", "grid", "d3"}));
    }

    void addStoresAChangedRowAndDropsAnUnchangedOne()
    {
        openWindow();
        w->navigate(w->cursor, Nav::Add);
        QCOMPARE(w->cursor->state(), State::Insert);
        // The new row is appended after the three stored ones, so it is row 3.
        QCOMPARE(w->cursor->currentRow(), 3);
        QVERIFY(w->name->text().isEmpty());
        w->navigate(w->cursor, Nav::Add); // nothing typed: the first new row is dropped
        QCOMPARE(w->cursor->state(), State::Insert);
        // The dropped row is replaced by the next new one, so the count stays 3 + 1.
        QCOMPARE(w->cursor->rowCount(), 4);
        // Leaving an untouched new row by a move also drops it, so the count returns to 3.
        w->navigate(w->cursor, Nav::First);
        QCOMPARE(w->cursor->rowCount(), 3);
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3"}));

        w->navigate(w->cursor, Nav::Add);
        type(w->name, QStringLiteral("new"));
        w->navigate(w->cursor, Nav::Add); // the typed row is stored, another one begins
        QCOMPARE(w->cursor->state(), State::Insert);
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3", "new"}));
        w->navigate(w->cursor, Nav::Last);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(w->cursor->rowCount(), 4);
        QCOMPARE(w->name->text(), QStringLiteral("new"));
        // Untouched fields of the stored row kept the database default (null).
        QVERIFY(Sql::scalar(*app->db, QStringLiteral("select m_bm from m_depart where m_depart = 'new'")).isNull());
    }

    void saveStoresANewRowEvenWhenNothingWasTyped()
    {
        openWindow();
        w->navigate(w->cursor, Nav::Add);
        // Unlike a move, Save stores a new row even when nothing was typed.
        w->navigate(w->cursor, Nav::Save);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(w->cursor->rowCount(), 4);
        QCOMPARE(w->cursor->currentRow(), 3);
        // The stored name reads back as an empty string through toString, which a null would also
        // give.
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3", ""}));
    }

    void deleteDropsAnInsertAndDeletesAStoredRow()
    {
        openWindow();
        // Next puts the cursor on row 1 before Add, so dropping the new row returns there.
        w->navigate(w->cursor, Nav::Next);
        w->navigate(w->cursor, Nav::Add);
        type(w->name, QStringLiteral("never"));
        w->navigate(w->cursor, Nav::Del);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(w->cursor->currentRow(), 1);
        QCOMPARE(w->name->text(), QStringLiteral("d2"));
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3"}));

        // An edit is not stored by "删除": the row goes.
        type(w->name, QStringLiteral("changed"));
        w->navigate(w->cursor, Nav::Del);
        QCOMPARE(departments(*app->db), QStringList({"d1", "d3"}));
        // After a stored row is deleted, the cursor shows the row that followed it.
        QCOMPARE(w->name->text(), QStringLiteral("d3")); // the next row
        w->navigate(w->cursor, Nav::Del);
        QCOMPARE(w->name->text(), QStringLiteral("d1")); // the last went: the previous one
        QCOMPARE(w->cursor->currentRow(), 0);
    }

    void deleteOnAnEmptyTableDoesNothing()
    {
        openWindow(false);
        MessageBoxCatcher catcher;
        // With no rows the cursor's current row is -1.
        QCOMPARE(w->cursor->currentRow(), -1);
        w->navigate(w->cursor, Nav::Del);
        w->navigate(w->cursor, Nav::Next);
        w->navigate(w->cursor, Nav::Prior);
        w->navigate(w->cursor, Nav::Save);
        // The short wait lets any queued message box appear before the catcher is checked.
        QTest::qWait(30);
        QVERIFY(catcher.texts.isEmpty());
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(w->cursor->rowCount(), 0);
        // Typing into the empty window begins a new row.
        type(w->name, QStringLiteral("first"));
        // With no row to edit, typing begins an Insert rather than an Edit.
        QCOMPARE(w->cursor->state(), State::Insert);
        w->navigate(w->cursor, Nav::Save);
        QCOMPARE(departments(*app->db), QStringList({"first"}));
    }

    void movesStopAtTheEnds()
    {
        openWindow();
        // Prior on the first row and Next on the last row leave the cursor where it is, and the
        // grid's current index follows the cursor.
        w->navigate(w->cursor, Nav::Prior);
        QCOMPARE(w->cursor->currentRow(), 0);
        w->navigate(w->cursor, Nav::Last);
        QCOMPARE(w->cursor->currentRow(), 2);
        w->navigate(w->cursor, Nav::Next);
        QCOMPARE(w->cursor->currentRow(), 2);
        QCOMPARE(w->name->text(), QStringLiteral("d3"));
        QCOMPARE(w->view->currentIndex().row(), 2);
        w->navigate(w->cursor, Nav::First);
        QCOMPARE(w->view->currentIndex().row(), 0);
    }

    void closingDiscardsAnUnsavedEdit()
    {
        openWindow();
        type(w->name, QStringLiteral("lost"));
        // While a child window is open the main window is disabled.
        QVERIFY(!app->mainWindow.isEnabled());
        QPointer<DepartWindow> guard(w);
        // Closing is not immediate: the guard turns null once the window is deleted. w is then
        // cleared so that cleanup does not delete it again.
        w->navigate(w->cursor, Nav::Close);
        QTRY_VERIFY(guard.isNull());
        w = nullptr;
        QVERIFY(app->mainWindow.isEnabled());
        // The typed "lost" was discarded, not stored.
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3"}));
    }

    void aFailedStoreKeepsTheBuffer_data()
    {
        // There are two rows: a failing edit of a stored row, and a failing insert.
        QTest::addColumn<bool>("insert");
        QTest::newRow("edit") << false;
        QTest::newRow("insert") << true;
    }

    void aFailedStoreKeepsTheBuffer()
    {
        QFETCH(bool, insert);
        openWindow();
        QFETCH_GLOBAL(QString, engine);
        // The database refuses the department name "bad".
        if (engine == QLatin1String("postgres")) {
            // (The test database may be reused: the constraint of an earlier run goes first.)
            TestDb::exec(*app->db, QStringLiteral("alter table m_depart drop constraint if exists no_bad"));
            TestDb::exec(*app->db, QStringLiteral("alter table m_depart add constraint no_bad check (m_depart <> 'bad')"));
        } else {
            // SQLite cannot add a CHECK constraint to an existing table, so triggers on insert and
            // update abort the statement instead.
            for (const char *when : {"insert", "update"})
                TestDb::exec(*app->db, QStringLiteral("create trigger no_bad_%1 before %1 on m_depart when new.m_depart = 'bad' "
                                                      "begin select raise(abort, 'no bad department'); end")
                                           .arg(QLatin1String(when)));
        }
        // The edit case works on row 1 (d2), which is why "good" replaces d2 further down.
        w->navigate(w->cursor, Nav::Next);
        if (insert)
            w->navigate(w->cursor, Nav::Add);
        const int row = w->cursor->currentRow();
        // The code is typed as well, so the test can show that the whole buffer survives the
        // failure, not only the field that failed.
        type(w->code, QStringLiteral("K9"));
        type(w->name, QStringLiteral("bad"));
        {
            // The catcher lives only during the failing move, and exactly one message is expected
            // from it.
            MessageBoxCatcher catcher;
            w->navigate(w->cursor, Nav::Next);
            QTRY_COMPARE(catcher.texts.size(), 1);
        }
        // After the failure the cursor stays in its Insert or Edit state on the same row, so the
        // typed values can still be corrected.
        QCOMPARE(w->cursor->state(), insert ? State::Insert : State::Edit);
        QCOMPARE(w->cursor->currentRow(), row);
        QCOMPARE(w->name->text(), QStringLiteral("bad"));
        QCOMPARE(w->code->text(), QStringLiteral("K9"));
        QCOMPARE(departments(*app->db), QStringList({"d1", "d2", "d3"}));

        // Corrected, the same buffer stores.
        type(w->name, QStringLiteral("good"));
        w->navigate(w->cursor, Nav::Save);
        QCOMPARE(w->cursor->state(), State::Browse);
        QCOMPARE(departments(*app->db), insert ? QStringList({"d1", "d2", "d3", "good"}) : QStringList({"d1", "good", "d3"}));
        // The code typed before the failure is stored along with the corrected name.
        QCOMPARE(Sql::scalar(*app->db, QStringLiteral("select m_bm from m_depart where m_depart = 'good'")).toString(),
                 QStringLiteral("K9"));
        if (engine == QLatin1String("postgres"))
            TestDb::exec(*app->db, QStringLiteral("alter table m_depart drop constraint no_bad"));
    }

    // A table that cannot be read shows the database's error, not an empty grid.
    void aFailedOpenIsShown()
    {
        // openWindow(false) is used only for its app. The broken window lives on the stack, so it
        // is destroyed at the end of the test, before cleanup resets the app.
        openWindow(false);
        MessageBoxCatcher catcher;
        BrokenWindow broken(*app->ctx);
        broken.show();
        QTRY_COMPARE(catcher.texts.size(), 1);
        QVERIFY2(catcher.texts.first().contains(QStringLiteral("m_no_such_table")), qPrintable(catcher.texts.first()));
        // A move on the unreadable cursor shows a second message at once, with no retry needed.
        broken.navigate(broken.cursor, Nav::Last);
        QCOMPARE(catcher.texts.size(), 2);
        broken.close();
    }

    void reopeningReadsTheTableAnew()
    {
        openWindow();
        // The plain window is deleted first, so the registry builds its own instance from the
        // factory.
        delete w;
        w = nullptr;
        WindowRegistry registry(*app->ctx);
        registry.add(QStringLiteral("TF_depart_test"), [](AppContext &c) -> ChildWindow * { return new DepartWindow(c); });
        auto *first = static_cast<DepartWindow *>(registry.open(QStringLiteral("TF_depart_test")));
        first->navigate(first->cursor, Nav::Last);
        // Opening the same class again returns the open window instead of making a new one.
        QCOMPARE(registry.open(QStringLiteral("TF_depart_test")), first); // one window per class
        first->close();
        // The registry forgets the window only once it has been deleted, which happens later,
        // hence QTRY.
        QTRY_VERIFY(!registry.instance(QStringLiteral("TF_depart_test")));
        QVERIFY(app->mainWindow.isEnabled());

        // The update bypasses the window, so "renamed" can only appear if the reopened window
        // reads the table again.
        TestDb::exec(*app->db, QStringLiteral("update m_depart set m_depart = 'renamed' where m_depart = 'd1'"));
        auto *second = static_cast<DepartWindow *>(registry.open(QStringLiteral("TF_depart_test")));
        QCOMPARE(second->cursor->currentRow(), 0);
        QCOMPARE(second->name->text(), QStringLiteral("renamed"));
        QVERIFY(!app->mainWindow.isEnabled());
        // Handing the window to w lets cleanup delete it.
        w = second;
    }
};

QTEST_MAIN(TestRecordWindow)
#include "tst_record_window.moc"
