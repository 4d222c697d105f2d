/*
 * Tests the rights window and the password window once per database engine row. openRights() seeds
 * two operators after the database's admin, plus two departments, then shows a RightsWindow, which
 * the tests drive through its tabs, check boxes, grid and record cursor. The tests check that the
 * rights table matches the rights columns of m_sys and agrees with the command table both ways.
 * They also check that check boxes and grid cells write the right columns, that cells respect
 * their lengths, that Save always reloads, and that a new operator can log in with the default
 * password and change it.
 */
#include "app/command_table.h"
#include "app/operators.h"
#include "app/password_window.h"
#include "app/rights.h"
#include "app/rights_window.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlTableModel>
#include <QStackedWidget>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

namespace {

using Nav = RecordWindow::Nav;

// Leaves every rights column at its default, so these operators start with no rights.
void addOperator(Database &db, const QString &num, const QString &name, const QString &pwd)
{
    TestDb::exec(db, QStringLiteral("insert into m_sys (m_num, m_name, m_pwd) values (?, ?, ?)"), {num, name, pwd});
}

// Reads one rights column of the named operator as a bool; the column name is spliced into the
// SQL.
bool right(Database &db, const QString &name, const QString &column)
{
    return Sql::scalar(db, QStringLiteral("select %1 from m_sys where m_name = ?").arg(column), {name}).toBool();
}

QString passwordOf(Database &db, const QString &name)
{
    return Sql::scalar(db, QStringLiteral("select m_pwd from m_sys where m_name = ?"), {name}).toString();
}

int column(RecordModel *m, const char *field)
{
    return m->fieldIndex(QString::fromLatin1(field));
}

} // namespace

class TestOperatorWindows : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestApp> app;
    // A QPointer becomes null when the window is deleted elsewhere, so cleanup's delete is then a
    // no-op on nullptr.
    QPointer<RightsWindow> rights;

    void openRights()
    {
        QFETCH_GLOBAL(QString, engine);
        app = std::make_unique<TestApp>(engine);
        // The tests assume the grid rows are admin, ann and bob at rows 0, 1 and 2.
        addOperator(*app->db, QStringLiteral("0002"), QStringLiteral("ann"), QStringLiteral("1"));
        addOperator(*app->db, QStringLiteral("0003"), QStringLiteral("bob"), QStringLiteral("2"));
        TestDb::exec(*app->db, QStringLiteral("insert into m_depart (m_depart) values ('前台'), ('财务')"));
        rights = new RightsWindow(*app->ctx);
        rights->show();
    }

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void cleanup()
    {
        delete rights.data();
        app.reset();
    }

    // The rights table is the schema's rights columns of m_sys, no more and
    // no fewer, in column order; the command table and the login read it.
    void rightsTableIsTheSchemasRightsColumns()
    {
        QFETCH_GLOBAL(QString, engine);
        app = std::make_unique<TestApp>(engine);
        const QStringList operatorColumns{"id", "m_num", "m_name", "m_pwd", "m_depart"};
        // The dialect supplies the engine's form of the table name; an empty record would mean the
        // table was not found.
        const QSqlRecord record = app->db->sql().record(app->db->dialect().tableName(QStringLiteral("m_sys")));
        QVERIFY(!record.isEmpty());
        QStringList schema;
        // Every column apart from the operator columns is taken as a rights column and
        // upper-cased, so Rights::all() must list the same names in upper case and in schema
        // order.
        for (int i = 0; i < record.count(); ++i)
            if (!operatorColumns.contains(record.fieldName(i), Qt::CaseInsensitive))
                schema << record.fieldName(i).toUpper();
        QStringList table;
        for (const Right &r : Rights::all())
            table << r.column;
        QCOMPARE(schema, table);

        // B18 and E3 have no check box and grant nothing; every other right
        // enables the command of its name, which is gated by it alone.
        QStringList silent;
        // One counter per tab. The counts add up to 52, the number of check boxes in
        // pagesTabsAndGrid.
        QList<int> perTab(Rights::tabs().size(), 0);
        for (const Right &r : Rights::all()) {
            QCOMPARE(r.grants(), !r.caption.isEmpty());
            if (!r.grants()) {
                silent << r.column;
                continue;
            }
            ++perTab[r.tab];
            const Command *c = CommandTable::find(r.command);
            QVERIFY2(c, qPrintable(r.column));
            QCOMPARE(c->right, r.column);
        }
        QCOMPARE(silent, QStringList({"B18", "E3"}));
        QCOMPARE(perTab, QList<int>({8, 17, 7, 7, 13}));
        // The reverse check: every command gated by a right must be that right's own command.
        for (const Command &c : CommandTable::commands())
            QVERIFY2(c.right.isEmpty() || Rights::find(c.right)->command == c.name, qPrintable(c.name));

        // The initial operator holds every right that grants.
        QCOMPARE(Operators::login(*app->db, QStringLiteral("admin"), QStringLiteral("8888"))->rights, Rights::grantable());
    }

    void checkBoxesSetTheirRightsColumn_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("page");
        // Columns and the page that holds their box. The captions number E4 as 3 and E14 as 13,
        // one behind the column, in line with E3 having no box.
        QTest::newRow("A7") << "A7" << "7.初始化数据" << 0;
        QTest::newRow("B12") << "B12" << "12.会员卡升级" << 1;
        QTest::newRow("C5") << "C5" << "5.礼品项目" << 2;
        QTest::newRow("C6") << "C6" << "6.消费额兑换代金" << 2;
        QTest::newRow("D3") << "D3" << "3.会员消费登记" << 3;
        QTest::newRow("E2") << "E2" << "2.会员项目统计" << 4;
        QTest::newRow("E4") << "E4" << "3.会员综合情况分析" << 4;
        QTest::newRow("E14") << "E14" << "13.日营业情况" << 4;
    }

    void checkBoxesSetTheirRightsColumn()
    {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(int, page);
        openRights();
        QCOMPARE(rights->tabs()->currentIndex(), 0); // the first page at open
        QCOMPARE(rights->pages()->currentIndex(), 0);
        rights->tabs()->setCurrentIndex(page);
        // Switching the tab switches the stacked page to the same index.
        QCOMPARE(rights->pages()->currentIndex(), page);
        auto *box = rights->findChild<QCheckBox *>(column);
        QVERIFY(box);
        QCOMPARE(box->text(), caption);
        QVERIFY(rights->pages()->widget(page)->isAncestorOf(box));

        rights->cursor()->moveTo(1); // ann
        QVERIFY(!box->isChecked());
        box->click();
        // Clicking a box puts the cursor in Edit state, and Save writes only the current
        // operator's row.
        QCOMPARE(rights->cursor()->state(), RecordCursor::State::Edit);
        rights->navigate(rights->cursor(), Nav::Save);
        QVERIFY(right(*app->db, QStringLiteral("ann"), column));
        QVERIFY(!right(*app->db, QStringLiteral("bob"), column));
        QCOMPARE(rights->cursor()->currentRow(), 0); // reloaded: the first operator is current
    }

    void pagesTabsAndGrid()
    {
        openRights();
        QStringList tabs;
        for (int i = 0; i < rights->tabs()->count(); ++i)
            tabs << rights->tabs()->tabText(i);
        QCOMPARE(tabs, QStringList({"系统设置", "会员管理", "项目设置", "日常操作", "报表查询"}));
        const auto boxes = rights->findChildren<QCheckBox *>();
        QCOMPARE(boxes.size(), 52);
        QVERIFY(!rights->findChild<QCheckBox *>(QStringLiteral("B18")));
        QVERIFY(!rights->findChild<QCheckBox *>(QStringLiteral("E3")));

        QTableView *view = rights->gridView();
        RecordModel *m = rights->cursor()->model();
        QStringList headers;
        // Reads headers in visual order through logicalIndex, so the check covers what is
        // displayed, not the model's column order.
        for (int v = 0; v < 4; ++v)
            headers << m->headerData(view->horizontalHeader()->logicalIndex(v), Qt::Horizontal).toString();
        QCOMPARE(headers, QStringList({"操作员编码", "操作员名称", "密码", "所属部门"}));

        // The password is never shown and cannot be typed: the cell's text
        // itself is masked (a screen reader reads the text, not the painting).
        const QModelIndex pwd = m->index(1, column(m, "m_pwd"));
        // Both the model's display text and the delegate's text are masked.
        QCOMPARE(pwd.data(Qt::DisplayRole).toString(), QStringLiteral("******"));
        QCOMPARE(qobject_cast<QStyledItemDelegate *>(view->itemDelegateForIndex(pwd))->displayText(pwd.data(), QLocale()), QStringLiteral("******"));
        view->setCurrentIndex(pwd);
        view->edit(pwd);
        // An attempt to edit the password cell opens no editor and leaves the cursor browsing.
        QVERIFY(!view->indexWidget(pwd) && !view->findChild<QLineEdit *>());
        QCOMPARE(rights->cursor()->state(), RecordCursor::State::Browse);

        // The department cell offers the department names.
        const QModelIndex depart = m->index(1, column(m, "m_depart"));
        view->setCurrentIndex(depart);
        view->edit(depart);
        auto *combo = view->findChild<QComboBox *>();
        QVERIFY(combo);
        // The two departments seeded by openRights, in the order inserted.
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("财务"));
        combo->setCurrentIndex(1);
        QTest::keyClick(combo, Qt::Key_Return); // the view commits the cell afterwards
        // The cell is committed after the key press, so the state is polled.
        QTRY_COMPARE(rights->cursor()->state(), RecordCursor::State::Edit);
        rights->navigate(rights->cursor(), Nav::Save);
        QCOMPARE(Sql::scalar(*app->db, QStringLiteral("select m_depart from m_sys where m_name = 'ann'")).toString(),
                 QStringLiteral("财务"));
        // Saving the department leaves the stored password as it was, so the masked text is never
        // written back.
        QCOMPARE(passwordOf(*app->db, QStringLiteral("ann")), QStringLiteral("1"));
    }

    // The operator code, name and department cells take no more than their
    // columns hold (4, 12 and 16 bytes).
    void gridCellsHoldTheirColumnWidth_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("kept");
        QTest::newRow("code") << "m_num" << "ABCD";
        QTest::newRow("name") << "m_name" << "ABCDEFGHIJKL";
        QTest::newRow("department") << "m_depart" << "ABCDEFGHIJKLMNOP";
    }

    void gridCellsHoldTheirColumnWidth()
    {
        QFETCH(QString, field);
        QFETCH(QString, kept);
        openRights();
        QTableView *view = rights->gridView();
        RecordModel *m = rights->cursor()->model();
        const QModelIndex cell = m->index(1, m->fieldIndex(field));
        view->setCurrentIndex(cell);
        view->edit(cell);
        auto *editor = view->findChild<QLineEdit *>();
        QVERIFY(editor);
        // Clears the cell first, so the stored value does not count against the limit.
        editor->clear();
        // Types 26 letters; the editor keeps only as many as the column holds.
        QTest::keyClicks(editor, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
        QCOMPARE(editor->text(), kept);
    }

    // The new password takes at most 10 characters, as the window says.
    void newPasswordTakesTenCharacters()
    {
        QFETCH_GLOBAL(QString, engine);
        app = std::make_unique<TestApp>(engine);
        PasswordWindow w(*app->ctx);
        w.show();
        // Both the new password and its confirmation stop at 10 of the 16 characters typed.
        for (const char *name : {"m_new", "m_new2"}) {
            auto *e = w.findChild<QLineEdit *>(QLatin1String(name));
            QTest::keyClicks(e, QStringLiteral("abcdefghijklmnop"));
            QCOMPARE(e->text(), QStringLiteral("abcdefghij"));
        }
    }

    void saveReloadsAlsoWhenNothingChanged()
    {
        openRights();
        rights->navigate(rights->cursor(), Nav::Last);
        QCOMPARE(rights->cursor()->currentRow(), 2);
        // The update goes straight to the database and bypasses the window's model.
        TestDb::exec(*app->db, QStringLiteral("update m_sys set m_name = 'bobby' where m_name = 'bob'"));
        rights->navigate(rights->cursor(), Nav::Save);
        // Save with nothing edited still reloads: row 0 becomes current and the grid shows the
        // outside change.
        QCOMPARE(rights->cursor()->currentRow(), 0);
        QCOMPARE(rights->cursor()->value(QStringLiteral("m_name")).toString(), QStringLiteral("admin"));
        RecordModel *m = rights->cursor()->model();
        QCOMPARE(m->data(m->index(2, column(m, "m_name"))).toString(), QStringLiteral("bobby"));
    }

    void aNewOperatorLogsInWithTheDefaultPasswordAndChangesIt()
    {
        openRights();
        // No password is set for the new row, yet the login below succeeds with 8888.
        rights->navigate(rights->cursor(), Nav::Add);
        rights->cursor()->setValue(QStringLiteral("m_num"), QStringLiteral("0004"));
        rights->cursor()->setValue(QStringLiteral("m_name"), QStringLiteral("新人"));
        rights->findChild<QCheckBox *>(QStringLiteral("B6"))->click();
        rights->navigate(rights->cursor(), Nav::Save);
        const auto login = Operators::login(*app->db, QStringLiteral("新人"), QStringLiteral("8888"));
        QVERIFY(login);
        // Only the B6 box was clicked, so B6 is the new operator's only right.
        QCOMPARE(login->rights, QStringList({QStringLiteral("B6")}));
        delete rights.data();

        PasswordWindow w(*app->ctx);
        w.show();
        QCOMPARE(w.objectName(), QStringLiteral("TF_pwd"));
        QCOMPARE(w.windowTitle(), QStringLiteral("密码变更"));
        // The spaces around the name and the new password do not reach the database: the row is
        // found and the stored password is "4321".
        w.findChild<QLineEdit *>(QStringLiteral("m_name"))->setText(QStringLiteral(" 新人 "));
        w.findChild<QLineEdit *>(QStringLiteral("m_pwd"))->setText(QStringLiteral("8888"));
        w.findChild<QLineEdit *>(QStringLiteral("m_new"))->setText(QStringLiteral(" 4321"));
        w.findChild<QLineEdit *>(QStringLiteral("m_new2"))->setText(QStringLiteral(" 4321"));
        MessageBoxCatcher catcher;
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        QCOMPARE(catcher.texts, QStringList({QStringLiteral("修改成功！")}));
        // The window stays open after a successful change.
        QVERIFY(w.isVisible());
        QCOMPARE(passwordOf(*app->db, QStringLiteral("新人")), QStringLiteral("4321"));
        QCOMPARE(passwordOf(*app->db, QStringLiteral("admin")), QStringLiteral("8888"));

        // Differing confirmation, or a wrong old password: nothing, silently.
        w.findChild<QLineEdit *>(QStringLiteral("m_pwd"))->setText(QStringLiteral("4321"));
        // The old password is now right, but the confirmation differs from the new password by a
        // trailing space. That alone must stop the change.
        w.findChild<QLineEdit *>(QStringLiteral("m_new2"))->setText(QStringLiteral(" 4321 "));
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        // A wrong old password must also change nothing and show nothing.
        w.findChild<QLineEdit *>(QStringLiteral("m_pwd"))->setText(QStringLiteral("0000"));
        w.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->click();
        // The wait lets any queued message box appear before the count is checked.
        QTest::qWait(30);
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(passwordOf(*app->db, QStringLiteral("新人")), QStringLiteral("4321"));
    }
};

QTEST_MAIN(TestOperatorWindows)
#include "tst_operator_windows.moc"
