/*
 * Drives ExchangeRatioWindow, which shows a list of member classes beside three tabs of bands
 * (cash, points, consumption). Each tab holds its own RecordCursor filtered by the current class.
 * The toolbar actions found by name act on the active tab: TB_add starts a band, TBItem1 saves it
 * and TB_del deletes it. MessageBoxCatcher collects the message texts, which the tests compare
 * together with the rows in the database.
 */
#include "db/sql.h"
#include "message_box_catcher.h"
#include "sales/exchange_ratio_window.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

#include <memory>

namespace {

// Finds a toolbar action by its object name, reports the name if it is missing, and fires it.
void trigger(QWidget *w, const QString &name)
{
    auto *a = w->findChild<QAction *>(name);
    QVERIFY2(a, qPrintable(name));
    a->trigger();
}

} // namespace

class Tst_ExchangeRatioWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void bandsFollowTheClass_data();
    void bandsFollowTheClass();
    void saveAlwaysReportsSaved();
    void noBandWithoutAClass();
    void bandsFollowTheClassReallyCurrentAfterARefusedStore();
    void numberCellsStoreWhatTheyShow_data();
    void numberCellsStoreWhatTheyShow();
};

namespace {

// Types `text` into a cell of `view` as the operator does: the cell becomes
// current, its editor opens, the text is committed.
void typeIntoCell(QTableView *view, int row, const QString &field, const QString &text)
{
    // Sets the text directly and emits the delegate's commit and close signals, not key presses;
    // the static_cast needs the grid's model to be a RecordModel so the column can be found by
    // field name.
    auto *m = view->model();
    const int col = static_cast<RecordModel *>(m)->fieldIndex(field);
    const QModelIndex cell = m->index(row, col);
    view->setCurrentIndex(cell);
    view->edit(cell);
    auto *editor = view->findChild<QLineEdit *>();
    QVERIFY(editor);
    editor->setText(text);
    auto *delegate = view->itemDelegateForIndex(cell);
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor);
}

// Clicks a row of the class list.
void clickClass(ExchangeRatioWindow *w, int row)
{
    // Makes a row of the grid named classGrid current, on its m_name column, as a click would.
    auto *view = w->findChild<QTableView *>(QStringLiteral("classGrid"));
    QVERIFY(view);
    view->setCurrentIndex(view->model()->index(row, static_cast<RecordModel *>(view->model())->fieldIndex(QStringLiteral("m_name"))));
}

} // namespace

// Each row gives the tab index, its band table, the column holding the class and a rate column;
// the cash table names its class column m_memclass, the other two m_memclassid.
void Tst_ExchangeRatioWindow::bandsFollowTheClass_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("rate");
    QTest::newRow("cash") << 0 << QStringLiteral("m_xjdjdh") << QStringLiteral("m_memclass") << QStringLiteral("m_dj");
    QTest::newRow("points") << 1 << QStringLiteral("m_jfdjdh") << QStringLiteral("m_memclassid") << QStringLiteral("m_jf");
    QTest::newRow("consumption") << 2 << QStringLiteral("m_xfedjdh") << QStringLiteral("m_memclassid") << QStringLiteral("m_je");
}

void Tst_ExchangeRatioWindow::bandsFollowTheClass()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, tab);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, rate);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡'), ('03', '钻石卡')"));
    // Class 01 gets one band, 02 two and 03 none, so moving through the classes shows 1, 2 and
    // then 0 rows.
    for (const char *cls : {"01", "02", "02"})
        TestDb::exec(*app.db, QStringLiteral("insert into %1 (%2, %3) values (?, 1)").arg(table, key, rate), {QString::fromLatin1(cls)});

    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    w->tabs()->setCurrentIndex(tab);
    // The active bands are the cursor of the tab just made current.
    RecordCursor *bands = w->activeBands();
    QCOMPARE(bands, w->bands(tab));
    QCOMPARE(bands->model()->tableName().toLower(), table);
    QCOMPARE(bands->rowCount(), 1);
    QVERIFY(w->classes()->next());
    QCOMPARE(bands->rowCount(), 2);
    QVERIFY(w->classes()->next());
    QCOMPARE(bands->rowCount(), 0);

    // "添加" on the active tab: the new band belongs to the selected class.
    MessageBoxCatcher catcher;
    // The classes cursor is at 03 after two next() calls, so the saved band must carry "03".
    trigger(w.get(), QStringLiteral("TB_add"));
    QVERIFY(bands->state() == RecordCursor::State::Insert);
    bands->setValue(rate, QStringLiteral("0.5"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select %1 from %2 where %3 = 0.5").arg(key, table, rate)).toString(),
             QStringLiteral("03"));
    // The new band went only into the active tab's table; 03 has no band on the other tabs.
    for (int other = 0; other < 3; ++other)
        if (other != tab)
            QCOMPARE(w->bands(other)->rowCount(), 0);

    // "删除" acts on the active tab too.
    QVERIFY(w->classes()->prior());
    // Back on 02, which had two bands, deleting the current one leaves one.
    trigger(w.get(), QStringLiteral("TB_del"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from %1 where %2 = '02'").arg(table, key)).toInt(), 1);
}

void Tst_ExchangeRatioWindow::saveAlwaysReportsSaved()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡')"));
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    // Saving with no edit still gives a single 保存完成.
    trigger(w.get(), QStringLiteral("TBItem1")); // nothing edited
    QCOMPARE(catcher.texts, QStringList{QStringLiteral("保存完成")});

    // A store that fails shows the error, not "保存完成".
    trigger(w.get(), QStringLiteral("TB_add"));
    // "abc" in a numeric column makes the store fail: the second message is the error and the
    // table stays empty.
    w->activeBands()->setValue(QStringLiteral("m_xjqsje"), QStringLiteral("abc"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts.last() != QStringLiteral("保存完成"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_xjdjdh")).toInt(), 0);
}

void Tst_ExchangeRatioWindow::noBandWithoutAClass()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine); // no member class at all
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    MessageBoxCatcher catcher;
    // With no class to attach a band to, add leaves the cursor in Browse and saving stores
    // nothing.
    trigger(w.get(), QStringLiteral("TB_add"));
    QCOMPARE(w->activeBands()->state(), RecordCursor::State::Browse);
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_xjdjdh")).toInt(), 0);
}

// After a refused store sent the class list back, every tab follows the class
// that is really current, and the list moves again when clicked.
void Tst_ExchangeRatioWindow::bandsFollowTheClassReallyCurrentAfterARefusedStore()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '金卡'), ('02', '银卡')"));
    // 金卡 (01) has one points band; 银卡 (02) has none.
    TestDb::exec(*app.db, QStringLiteral("insert into m_jfdjdh (m_memclassid, m_jf) values ('01', 100)"));
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    auto *cashGrid = w->findChild<QTableView *>(QStringLiteral("m_xjdjdhGrid"));
    QVERIFY(cashGrid);
    MessageBoxCatcher catcher;

    trigger(w.get(), QStringLiteral("TB_add"));
    // Starts a cash band for 金卡 and types a value the store will refuse.
    typeIntoCell(cashGrid, 0, QStringLiteral("m_xjqsje"), QStringLiteral("abc"));
    clickClass(w.get(), 1); // the store is refused: back to 金卡
    // The one message is the refusal.
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(w->classes()->value(QStringLiteral("m_name")).toString(), QStringLiteral("金卡"));
    // The points tab still shows 金卡's band, so the tabs follow the class that stayed current.
    QCOMPARE(w->bands(1)->rowCount(), 1); // 金卡's points band

    // The refused insert is still pending; with a valid amount it saves under 金卡 ("01").
    w->bands(0)->setValue(QStringLiteral("m_xjqsje"), QStringLiteral("10"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_memclass from m_xjdjdh where m_xjqsje = 10")).toString(),
             QStringLiteral("01"));

    // With nothing pending, the click now moves to 银卡 and every tab shows its empty bands.
    clickClass(w.get(), 1);
    QCOMPARE(w->classes()->value(QStringLiteral("m_name")).toString(), QStringLiteral("银卡"));
    for (int tab = 0; tab < 3; ++tab)
        QCOMPARE(w->bands(tab)->rowCount(), 0);
    w->tabs()->setCurrentIndex(1);
    // A points band added now must be stored under 银卡 ("02").
    trigger(w.get(), QStringLiteral("TB_add"));
    w->bands(1)->setValue(QStringLiteral("m_jf"), QStringLiteral("50"));
    trigger(w.get(), QStringLiteral("TBItem1"));
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_memclassid from m_jfdjdh where m_jf = 50")).toString(),
             QStringLiteral("02"));
}

void Tst_ExchangeRatioWindow::numberCellsStoreWhatTheyShow_data()
{
    // Per row: "-0" is stored as 0; m_dj takes 4 decimals but not 5; months in m_yxq take whole
    // numbers only.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored"); // empty: refused with a message, nothing stored
    QTest::newRow("-0 amount") << "m_xjqsje" << "-0" << "0";
    QTest::newRow("-1 amount") << "m_xjqsje" << "-1" << "-1";
    QTest::newRow("-0 months") << "m_yxq" << "-0" << "0";
    QTest::newRow("-1 months") << "m_yxq" << "-1" << "-1";
    QTest::newRow("4 decimals") << "m_dj" << "0.0001" << "0.0001";
    QTest::newRow("5 decimals") << "m_dj" << "0.00001" << "";
    QTest::newRow("decimal months") << "m_yxq" << "1.5" << "";
}

void Tst_ExchangeRatioWindow::numberCellsStoreWhatTheyShow()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestApp app(engine);
    TestDb::exec(*app.db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '金卡')"));
    std::unique_ptr<ExchangeRatioWindow> w(new ExchangeRatioWindow(*app.ctx));
    w->show();
    auto *cashGrid = w->findChild<QTableView *>(QStringLiteral("m_xjdjdhGrid"));
    MessageBoxCatcher catcher;
    trigger(w.get(), QStringLiteral("TB_add"));
    typeIntoCell(cashGrid, 0, field, typed);
    trigger(w.get(), QStringLiteral("TBItem1"));
    // One message whether the store is refused or done.
    QCOMPARE(catcher.texts.size(), 1);
    if (stored.isEmpty()) {
        QVERIFY(catcher.texts.first() != QStringLiteral("保存完成"));
        QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_xjdjdh")).toInt(), 0);
        // On refusal the band stays in Insert and keeps the typed text, so the operator can
        // correct it.
        QCOMPARE(w->bands(0)->state(), RecordCursor::State::Insert);
        QCOMPARE(w->bands(0)->value(field).toString(), typed);
        return;
    }
    QCOMPARE(catcher.texts.first(), QStringLiteral("保存完成"));
    const QVariant inDb = Sql::scalar(*app.db, QStringLiteral("select %1 from m_xjdjdh").arg(field));
    QVERIFY(!inDb.isNull());
    // Compared as numbers, so the engine's form of the stored value does not matter.
    QCOMPARE(inDb.toDouble(), stored.toDouble());
    // The cell shows what is stored.
    auto *m = w->bands(0)->model();
    // The cell's text equals the expected stored text; typing "-0" shows "0".
    QCOMPARE(m->index(0, m->fieldIndex(field)).data().toString(), stored);
}

QTEST_MAIN(Tst_ExchangeRatioWindow)
#include "tst_exchange_ratio_window.moc"
