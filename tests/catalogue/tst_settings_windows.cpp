// The company, rounding, staff and salesman windows: what only the windows do
// (messages, the initials search, the deduction display, the code width).
#include "catalogue/company_window.h"
#include "catalogue/people_window.h"
#include "catalogue/rounding_window.h"
#include "db/database.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolBar>
#include <QtTest>

#include <memory>

namespace {

// Finds a QAction by object name and triggers it. The search covers the whole window or, when a
// toolbar name is given, only that QToolBar. The toolbar is needed in CompanyWindow, where
// companyBar and departBar both hold actions named TBItem1 and TB_del.
void trigger(QWidget *window, const QString &action, const QString &toolbar = QString())
{
    QWidget *scope = toolbar.isEmpty() ? window : window->findChild<QToolBar *>(toolbar);
    QVERIFY(scope);
    auto *a = scope->findChild<QAction *>(action);
    // The action's name is the failure message, so a missing action says which one.
    QVERIFY2(a, qPrintable(action));
    a->trigger();
}

// Sends the whole text as one key event with Qt::Key_unknown. Chinese characters, which have no
// key code, therefore still reach the widget as typed text in a single insertion.
void type(QWidget *w, const QString &text)
{
    w->setFocus();
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, text, Qt::NoModifier);
}

} // namespace

class Tst_SettingsWindows : public QObject
{
    Q_OBJECT

private slots:
    // Every test function runs once per engine row from TestDb::addEngineRows and reads it with
    // QFETCH_GLOBAL(engine).
    void initTestCase_data() { TestDb::addEngineRows(); }

    void staffSearchByInitials();
    void messagesOnlyInStaffWindow_data();
    void messagesOnlyInStaffWindow();
    void staffCodeTakesFourCharacters();
    void fieldsAndCellsHoldTheirColumnWidthInGbkBytes_data();
    void fieldsAndCellsHoldTheirColumnWidthInGbkBytes();
    void searchFindsRowsStoredByAnotherWorkstation();
    void deductionShownAsWholeYuan();
    void companySaveWhileBrowsingIsSilent();
};

void Tst_SettingsWindows::staffSearchByInitials()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // Two staff members with stored initials, so the search has rows to choose from besides the
    // one added below.
    TestDb::exec(*app.db, QStringLiteral("insert into m_cust (m_id, m_name, m_jp) values (1, '李四', 'LS'), (2, '王五', 'WW')"));
    // The test owns the window it gets from the factory, hence the unique_ptr.
    std::unique_ptr<PeopleWindow> w(PeopleWindow::staff(*app.ctx));
    w->show();
    RecordCursor *c = w->people();

    // A new staff member named 张三 gets the initials ZS while typing.
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TB_add"));
    type(w->findChild<QLineEdit *>(QStringLiteral("m_id")), QStringLiteral("3"));
    type(w->findChild<QLineEdit *>(QStringLiteral("m_name")), QStringLiteral("张三"));
    // m_jp follows m_name while it is typed, before anything is saved.
    QCOMPARE(c->value(QStringLiteral("m_jp")).toString(), QStringLiteral("ZS"));
    // TBItem1 saves the new row; the query then shows the initials computed while typing reached
    // the database.
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_jp from m_cust where m_name = ?"), {QStringLiteral("张三")}).toString(),
             QStringLiteral("ZS"));

    // Back to the first row before searching, so that landing on 张三 proves the search moved the
    // cursor.
    c->first();
    QLineEdit *search = w->searchField();
    QCOMPARE(search->objectName(), QStringLiteral("edt_code"));
    // Lower-case zs finds the stored ZS: letter case does not matter to the search.
    search->setText(QStringLiteral("zs"));
    QCOMPARE(c->value(QStringLiteral("m_name")).toString(), QStringLiteral("张三"));
    search->setText(QStringLiteral("WW"));
    QCOMPARE(c->value(QStringLiteral("m_name")).toString(), QStringLiteral("王五"));
    search->setText(QStringLiteral("Z")); // no whole match: the row stays
    QCOMPARE(c->value(QStringLiteral("m_name")).toString(), QStringLiteral("王五"));

    // Initials corrected in the list are kept: browsing does not recompute them.
    c->setValue(QStringLiteral("m_jp"), QStringLiteral("WWU"));
    QVERIFY(c->save());
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_jp from m_cust where m_id = 2")).toString(), QStringLiteral("WWU"));
}

void Tst_SettingsWindows::messagesOnlyInStaffWindow_data()
{
    QTest::addColumn<bool>("staff");
    QTest::newRow("staff") << true;
    QTest::newRow("salesmen") << false;
}

void Tst_SettingsWindows::messagesOnlyInStaffWindow()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, staff);
    TestApp app(engine);
    // The same steps run for both windows, and only the staff window reports its save and its
    // delete.
    std::unique_ptr<PeopleWindow> w(staff ? PeopleWindow::staff(*app.ctx) : PeopleWindow::salesmen(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TBItem1")); // browsing: nothing
    trigger(w.get(), QStringLiteral("TB_add"));
    type(w->findChild<QLineEdit *>(QStringLiteral("m_name")), QStringLiteral("张三"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    // TB_del removes the row just saved, so both tables end empty whatever the messages.
    trigger(w.get(), QStringLiteral("TB_del"));
    const QString table = staff ? QStringLiteral("m_cust") : QStringLiteral("m_sail");
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from ") + table).toInt(), 0);
    // The salesman window shows no message at all, so its expected list is empty.
    const QStringList expected = staff ? QStringList{QStringLiteral("保存完成"), QStringLiteral("删除完成")} : QStringList{};
    QCOMPARE(catcher.texts, expected);
}

void Tst_SettingsWindows::staffCodeTakesFourCharacters()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    std::unique_ptr<PeopleWindow> w(PeopleWindow::staff(*app.ctx));
    w->show();
    auto *code = w->findChild<QLineEdit *>(QStringLiteral("m_id"));
    // Five digits typed key by key; the fifth is refused, leaving four characters in the code
    // field.
    QTest::keyClicks(code, QStringLiteral("12345"));
    QCOMPARE(code->text(), QStringLiteral("1234"));
}

void Tst_SettingsWindows::fieldsAndCellsHoldTheirColumnWidthInGbkBytes_data()
{
    QTest::addColumn<bool>("staff");
    QTest::newRow("staff") << true;
    QTest::newRow("salesmen") << false;
}

// A Chinese character takes two bytes of a column's width: the fields and the
// list's cells take no more than the column holds.
void Tst_SettingsWindows::fieldsAndCellsHoldTheirColumnWidthInGbkBytes()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, staff);
    TestApp app(engine);
    // One row so that the list below has an initials cell to open.
    TestDb::exec(*app.db, QStringLiteral("insert into %1 (m_id, m_name, m_jp) values (1, '张三', 'ZS')")
                              .arg(staff ? QStringLiteral("m_cust") : QStringLiteral("m_sail")));
    std::unique_ptr<PeopleWindow> w(staff ? PeopleWindow::staff(*app.ctx) : PeopleWindow::salesmen(*app.ctx));
    w->show();

    // A field, the characters typed into it one by one, and the text the field must keep.
    struct Case {
        const char *field;
        QString typed;
        QString kept;
    };
    const QString seven = QStringLiteral("一二三四五六七");
    // A Chinese character counts two bytes and a digit one. So 12 bytes keep six of the seven
    // characters in m_name, 14 keep seven of eight in m_phone, and 13 keep thirteen of sixteen
    // digits in m_mobile.
    const QList<Case> cases{
        {"m_name", seven, QStringLiteral("一二三四五六")},                           // 12 bytes
        {"m_phone", QStringLiteral("一二三四五六七八"), QStringLiteral("一二三四五六七")}, // 14 bytes
        {"m_mobile", QStringLiteral("1381234567890123"), QStringLiteral("1381234567890")}, // 13 bytes
    };
    for (const Case &c : cases) {
        auto *e = w->findChild<QLineEdit *>(QLatin1String(c.field));
        QVERIFY(e);
        e->clear();
        // One key event per character, so the limit is checked on each insertion as a user would
        // hit it.
        for (const QChar ch : c.typed)
            type(e, QString(ch));
        QCOMPARE(e->text(), c.kept);
    }
    auto *address = w->findChild<QPlainTextEdit *>(QStringLiteral("m_addr"));
    address->setPlainText(QString(30, QChar(0x5730))); // 60 bytes
    // 25 characters are 50 bytes: text set in one piece is cut to the address's limit as well, not
    // only typing.
    QCOMPARE(address->toPlainText(), QString(25, QChar(0x5730)));

    // The initials cell of the list.
    auto *list = w->findChild<QTableView *>(QStringLiteral("listGrid"));
    // The model's column of m_jp gives the cell in row 0 to edit.
    auto *m = w->people()->model();
    const QModelIndex jp = m->index(0, m->fieldIndex(QStringLiteral("m_jp")));
    list->setCurrentIndex(jp);
    list->edit(jp);
    // The cell editor just opened is taken as the view's QLineEdit child.
    auto *editor = list->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->clear();
    QTest::keyClicks(editor, QStringLiteral("ABCDEFGHIJKLMNOP"));
    // Sixteen letters typed and twelve kept: the initials column holds 12 bytes, one per ASCII
    // letter.
    QCOMPARE(editor->text(), QStringLiteral("ABCDEFGHIJKL"));
}

// The search asks the database: a row another workstation stored after the
// window opened is found, initials in any letter case.
void Tst_SettingsWindows::searchFindsRowsStoredByAnotherWorkstation()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_sail (m_id, m_name, m_jp) values (1, '张三', 'ZS')"));
    std::unique_ptr<PeopleWindow> w(PeopleWindow::salesmen(*app.ctx));
    w->show();
    // A second connection under its own name stands for another workstation. Its inserts come
    // after the window has loaded its rows.
    Database other(app.db->config(), QStringLiteral("other-workstation"));
    other.reopen();
    // One row stores ls in lower case and the next stores LS, so the search Ls matches both and
    // must pick between them.
    Sql::exec(other, QStringLiteral("insert into m_sail (m_id, m_name, m_jp) values (2, '李四', 'ls')"));
    Sql::exec(other, QStringLiteral("insert into m_sail (m_id, m_name, m_jp) values (3, '刘松', 'LS')"));
    w->searchField()->setText(QStringLiteral("Ls"));
    QCOMPARE(w->people()->value(QStringLiteral("m_name")).toString(), QStringLiteral("李四")); // the first by id
    w->searchField()->setText(QStringLiteral("zs"));
    QCOMPARE(w->people()->value(QStringLiteral("m_name")).toString(), QStringLiteral("张三"));
    // L matches no stored initials as a whole, so the current row 张三 stays.
    w->searchField()->setText(QStringLiteral("L"));
    QCOMPARE(w->people()->value(QStringLiteral("m_name")).toString(), QStringLiteral("张三"));
    w->searchField()->setText(QStringLiteral("%S"));
    QCOMPARE(w->people()->value(QStringLiteral("m_name")).toString(), QStringLiteral("张三"));
}

void Tst_SettingsWindows::deductionShownAsWholeYuan()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // Three rules with deductions 5, 2.5 and null.
    TestDb::exec(*app.db, QStringLiteral("insert into m_ml (m_qs, m_zz, m_jq) values (100, 200, 5), (200, 300, 2.5), (300, 400, null)"));
    std::unique_ptr<RoundingWindow> w(new RoundingWindow(*app.ctx));
    w->show();
    QTableView *view = w->rulesGrid();
    auto *m = w->rules()->model();
    const int col = m->fieldIndex(QStringLiteral("m_jq"));
    // The cell's own text is the formatted one.
    auto shown = [&](int row) { return m->index(row, col).data(Qt::DisplayRole).toString(); };
    QCOMPARE(shown(0), QStringLiteral("5元"));
    // 2.5 shows as 3元: the display rounds to a whole yuan with a half going up, as 0.4 going to 0元
    // and 7.5 to 8元 below also show.
    QCOMPARE(shown(1), QStringLiteral("3元"));
    // A null deduction shows as empty text, not as 0元.
    QCOMPARE(shown(2), QString());
    QCOMPARE(RoundingWindow::deductionText(QStringLiteral("0.4")), QStringLiteral("0元"));

    // Edited as a plain number; no message.
    MessageBoxCatcher catcher;
    view->setCurrentIndex(m->index(0, col));
    view->edit(m->index(0, col));
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    // The editor holds the bare stored number, without 元 or rounding.
    QCOMPARE(editor->text(), QStringLiteral("5"));
    editor->setText(QStringLiteral("7.5"));
    auto *delegate = view->itemDelegateForIndex(m->index(0, col));
    // commitData and then closeEditor are the signals the view gets when editing ends, writing 7.5
    // into the model before the save.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
    trigger(w.get(), QStringLiteral("TBItem1"));
    // The database keeps 7.5 itself; only the shown text is rounded.
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_jq from m_ml where m_qs = 100")).toDouble(), 7.5);
    QCOMPARE(shown(0), QStringLiteral("8元"));
    QVERIFY(catcher.texts.isEmpty());
}

void Tst_SettingsWindows::companySaveWhileBrowsingIsSilent()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    // One company row and one department row, each shown in its own part of the window with its
    // own toolbar.
    TestDb::exec(*app.db, QStringLiteral("insert into m_comp (m_comp) values ('甲公司')"));
    TestDb::exec(*app.db, QStringLiteral("insert into m_depart (m_bm, m_depart) values ('01', '前台')"));
    std::unique_ptr<CompanyWindow> w(new CompanyWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    // Saving both parts with nothing changed raises no message.
    trigger(w.get(), QStringLiteral("TBItem1"), QStringLiteral("companyBar"));
    trigger(w.get(), QStringLiteral("TBItem1"), QStringLiteral("departBar"));
    QVERIFY(catcher.texts.isEmpty());

    // Typing into m_comp changes the company row, so the next company save does report.
    type(w->findChild<QLineEdit *>(QStringLiteral("m_comp")), QStringLiteral("乙"));
    trigger(w.get(), QStringLiteral("TBItem1"), QStringLiteral("companyBar"));
    trigger(w.get(), QStringLiteral("TB_del"), QStringLiteral("companyBar")); // no message
    trigger(w.get(), QStringLiteral("TB_del"), QStringLiteral("departBar"));
    // One message from the company save after the edit and one from the department delete; the
    // company delete adds none.
    QCOMPARE(catcher.texts, (QStringList{QStringLiteral("保存完成"), QStringLiteral("删除完成")}));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_comp")).toInt(), 0);
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_depart")).toInt(), 0);
}

QTEST_MAIN(Tst_SettingsWindows)
#include "tst_settings_windows.moc"
