/*
 * Tests the per-class points rules kept in m_memzk. It covers the default import from the item
 * catalogue, the check on the points standard and the window that edits the rules. Each test
 * builds a fresh database for the engine of the current global row and adds two member classes and
 * three items with addCatalogue. It then either calls PointsRules directly or drives
 * PointsRulesWindow through its two RecordCursors and toolbar actions. Results are read back with
 * SQL, mostly through rulesOf, and MessageBoxCatcher collects the boxes the window raises, so
 * refusals can be counted.
 */
#include "records/record_cursor.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "sales/points_rules.h"
#include "sales/points_rules_window.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QComboBox>
#include <QTableView>
#include <QSqlTableModel>
#include <QtTest>

#include <memory>

namespace {

void addCatalogue(Database &db)
{
    // The doubled quote in the third item name is SQL escaping, so the stored name is O'Brien 套餐,
    // which the expected rules list spells out.
    TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡')"));
    TestDb::exec(db, QStringLiteral("insert into m_promsg (m_code, m_name, m_dj) values ('1001', '洗车', 25), "
                                    "('1002', '打蜡', 120), ('2001', 'O''Brien 套餐', 99)"));
}

// The defaulted operator== compares all six fields, doubles included, so QCOMPARE on QList<Rule>
// fails on any single differing figure; the figures used here are whole numbers or 2.5, which
// compare exactly.
struct Rule {
    QString item, name, mode;
    double discount, standard, value;
    bool operator==(const Rule &) const = default;
};

QList<Rule> rulesOf(Database &db, const QString &classId)
{
    // Ordering by m_proid makes the list order fixed as 1001, 1002, 2001, so it can be compared
    // with an expected list; the select order maps m_zkfs to mode, m_zk to discount, m_jfbz to
    // standard and m_fz to value.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_proid, m_proname, m_zkfs, m_zk, m_jfbz, m_fz from m_memzk "
                                               "where m_memclass_id = ? order by m_proid"), {classId});
    QList<Rule> out;
    while (q.next())
        out << Rule{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                    q.value(3).toDouble(), q.value(4).toDouble(), q.value(5).toDouble()};
    return out;
}

} // namespace

class Tst_PointsRules : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void importGivesOneDefaultRulePerItem();
    void importReplacesEditedRulesOfThatClassOnly();
    void importWithEmptyCatalogueLeavesNoRules();
    void standardProblem_data();
    void standardProblem();
    void windowRefusesZeroOrEmptyStandard_data();
    void windowRefusesZeroOrEmptyStandard();
    void rulesFollowTheSelectedClass();
    void modeIsChosenFromPickList();
};

void Tst_PointsRules::importGivesOneDefaultRulePerItem()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // The return value is the number of rules written, one per catalogue item, 3 here; each
    // default rule is mode 按金额, discount 100, standard 1 and value 1.
    QCOMPARE(PointsRules::importDefaults(*db, QStringLiteral("01")), 3);
    const QList<Rule> expected{
        {QStringLiteral("1001"), QStringLiteral("洗车"), QStringLiteral("按金额"), 100, 1, 1},
        {QStringLiteral("1002"), QStringLiteral("打蜡"), QStringLiteral("按金额"), 100, 1, 1},
        {QStringLiteral("2001"), QStringLiteral("O'Brien 套餐"), QStringLiteral("按金额"), 100, 1, 1},
    };
    QCOMPARE(rulesOf(*db, QStringLiteral("01")), expected);
    // The import must set the class on every rule it writes, so no rule without a class appears.
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_memzk where m_memclass_id is null")).toInt(), 0);
}

void Tst_PointsRules::importReplacesEditedRulesOfThatClassOnly()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    PointsRules::importDefaults(*db, QStringLiteral("01"));
    PointsRules::importDefaults(*db, QStringLiteral("02"));
    // With no where clause this edits every rule of both classes, so class 02 also carries 按数量, 10
    // and 3 afterwards.
    TestDb::exec(*db, QStringLiteral("update m_memzk set m_zkfs = '按数量', m_jfbz = 10, m_fz = 3"));
    TestDb::exec(*db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_jfbz) values ('01', '9999', '旧项目', 5)"));
    // An orphan rule without a class is not swept into the class.
    TestDb::exec(*db, QStringLiteral("insert into m_memzk (m_proid, m_proname) values ('1001', '洗车')"));

    // Re-importing class 01 still reports 3: its three edited rules go back to the defaults and
    // the 9999 rule, which has no catalogue item, is gone, while class 02 and the classless rule
    // keep their rows.
    QCOMPARE(PointsRules::importDefaults(*db, QStringLiteral("01")), 3);
    const QList<Rule> rules = rulesOf(*db, QStringLiteral("01"));
    QCOMPARE(rules.size(), 3);
    for (const Rule &r : rules)
        QCOMPARE(r, (Rule{r.item, r.name, QStringLiteral("按金额"), 100, 1, 1}));
    const QList<Rule> other = rulesOf(*db, QStringLiteral("02"));
    QCOMPARE(other.size(), 3);
    QCOMPARE(other.first().mode, QStringLiteral("按数量"));
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select count(*) from m_memzk where m_memclass_id is null")).toInt(), 1);
}

void Tst_PointsRules::importWithEmptyCatalogueLeavesNoRules()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    // A rule already stored for class 01 is removed by an import from an empty catalogue, which
    // writes and returns 0 rules.
    TestDb::exec(*db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_jfbz) values ('01', '1001', 2)"));
    QCOMPARE(PointsRules::importDefaults(*db, QStringLiteral("01")), 0);
    QCOMPARE(rulesOf(*db, QStringLiteral("01")).size(), 0);
}

void Tst_PointsRules::standardProblem_data()
{
    // standardProblem returns a message text for a refused standard and an empty text otherwise;
    // null, empty, blank, numeric zero and the text 0.00 are refused, while 1, the text 0.1 and
    // the int 10 pass.
    QTest::addColumn<QVariant>("standard");
    QTest::addColumn<bool>("refused");
    QTest::newRow("null") << QVariant() << true;
    QTest::newRow("empty text") << QVariant(QString()) << true;
    QTest::newRow("blank text") << QVariant(QStringLiteral("  ")) << true;
    QTest::newRow("zero") << QVariant(0.0) << true;
    QTest::newRow("zero text") << QVariant(QStringLiteral("0.00")) << true;
    QTest::newRow("one") << QVariant(1.0) << false;
    QTest::newRow("a tenth") << QVariant(QStringLiteral("0.1")) << false;
    QTest::newRow("ten") << QVariant(10) << false;
}

void Tst_PointsRules::standardProblem()
{
    QFETCH(QVariant, standard);
    QFETCH(bool, refused);
    // Only whether the text is empty is compared, not its wording.
    QCOMPARE(!PointsRules::standardProblem(standard).isEmpty(), refused);
}

void Tst_PointsRules::windowRefusesZeroOrEmptyStandard_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("zero") << QStringLiteral("0");
    QTest::newRow("empty") << QString();
}

void Tst_PointsRules::windowRefusesZeroOrEmptyStandard()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, typed);
    TestApp app(engine);
    addCatalogue(*app.db);
    PointsRules::importDefaults(*app.db, QStringLiteral("01"));
    std::unique_ptr<PointsRulesWindow> w(new PointsRulesWindow(*app.ctx));
    w->show();
    RecordCursor *rules = w->rules();
    // On opening, the first class (01) is selected and shows its three imported rules.
    QCOMPARE(rules->rowCount(), 3);

    MessageBoxCatcher catcher;
    // An empty typed value is stored as a null QVariant rather than an empty string, so the empty
    // row feeds the window a real null.
    rules->setValue(QStringLiteral("m_jfbz"), typed.isEmpty() ? QVariant() : QVariant(typed));
    // TBItem1 is triggered as the save: it must raise exactly one box naming 积分标准, leave the
    // cursor editing and write nothing, so all three rules still have standard 1.
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.first().contains(QStringLiteral("积分标准")));
    QVERIFY(rules->isEditing()); // the buffer stays for correction
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_memzk where m_jfbz = 1")).toInt(), 3);

    // Corrected, it is stored without a message.
    rules->setValue(QStringLiteral("m_jfbz"), QStringLiteral("2.5"));
    // The count of boxes stays at 1, so the corrected save raises none; the buffer is stored,
    // editing ends and exactly one rule has standard 2.5.
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(!rules->isEditing());
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_memzk where m_jfbz = 2.5")).toInt(), 1);
}

void Tst_PointsRules::rulesFollowTheSelectedClass()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    PointsRules::importDefaults(*app.db, QStringLiteral("01"));
    std::unique_ptr<PointsRulesWindow> w(new PointsRulesWindow(*app.ctx));
    w->show();
    RecordCursor *classes = w->classes();
    RecordCursor *rules = w->rules();
    QCOMPARE(rules->rowCount(), 3);

    // 金卡 has no rules until "导入" runs for it; the import leaves 普通卡 alone.
    QVERIFY(classes->next());
    // Moving the class cursor to the second class (02) reloads the rules cursor with that class's
    // rules, of which there are none yet.
    QCOMPARE(rules->rowCount(), 0);
    MessageBoxCatcher catcher;
    // TB_add runs the import for the class on display, giving three rules stamped with class 02
    // and no message box.
    w->findChild<QAction *>(QStringLiteral("TB_add"))->trigger();
    QCOMPARE(rules->rowCount(), 3);
    QCOMPARE(rules->value(QStringLiteral("m_memclass_id")).toString(), QStringLiteral("02"));
    QVERIFY(catcher.texts.isEmpty());

    // A rule changed and left by choosing another class is stored first; a
    // rule that cannot be stored keeps its class selected.
    rules->setValue(QStringLiteral("m_fz"), 4);
    // Going back to the first class stores the pending m_fz edit of the 02 rule before the switch,
    // so exactly one 02 rule has m_fz 4.
    QVERIFY(classes->first());
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select count(*) from m_memzk where m_memclass_id = '02' and m_fz = 4")).toInt(), 1);
    // A standard of 0 cannot be stored, so the move to the next class is refused: the class cursor
    // stays on row 0, one box is shown and the rules on display still belong to class 01.
    rules->setValue(QStringLiteral("m_jfbz"), 0);
    classes->next();
    QCOMPARE(classes->currentRow(), 0);
    QCOMPARE(catcher.texts.size(), 1);
    QCOMPARE(rules->value(QStringLiteral("m_memclass_id")).toString(), QStringLiteral("01"));
}

void Tst_PointsRules::modeIsChosenFromPickList()
{
    QFETCH_GLOBAL(QString, engine);
    TestApp app(engine);
    addCatalogue(*app.db);
    PointsRules::importDefaults(*app.db, QStringLiteral("01"));
    std::unique_ptr<PointsRulesWindow> w(new PointsRulesWindow(*app.ctx));
    w->show();
    auto *view = w->findChild<QTableView *>(QStringLiteral("ruleGrid"));
    QVERIFY(view);
    // Row 1 of the rules model is the cell edited; the final query expects it to be item 1002, the
    // second rule in item order.
    const QModelIndex cell = w->rules()->model()->index(1, w->rules()->model()->fieldIndex(QStringLiteral("m_zkfs")));
    view->setCurrentIndex(cell);
    view->edit(cell);
    // view->edit opens the delegate's editor inside the view, found as a QComboBox child; it
    // offers two modes and starts on the stored 按金额.
    auto *combo = view->findChild<QComboBox *>();
    QVERIFY(combo);
    QCOMPARE(combo->count(), 2);
    QCOMPARE(combo->currentText(), QStringLiteral("按金额"));
    combo->setCurrentText(QStringLiteral("按数量"));
    auto *delegate = view->itemDelegateForColumn(cell.column());
    // The delegate's signals are emitted by hand, as a real editor losing focus would, so the
    // chosen mode is written into the model and the editor closes; the cursor is then editing and
    // TBItem1 stores the change.
    emit delegate->commitData(combo);
    emit delegate->closeEditor(combo);
    QVERIFY(w->rules()->isEditing());
    w->findChild<QAction *>(QStringLiteral("TBItem1"))->trigger();
    QCOMPARE(Sql::scalar(*app.db, QStringLiteral("select m_zkfs from m_memzk where m_proid = '1002'")).toString(),
             QStringLiteral("按数量"));
}

QTEST_MAIN(Tst_PointsRules)
#include "tst_points_rules.moc"
