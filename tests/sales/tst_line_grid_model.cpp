/*
 * Exercises BillLineGrid, a table model over one member's open bill lines, without a window except
 * in the last test. Tests show a member with showMember, add lines with appendLine, and type into
 * cells through setData. They then check display text, edit text and the rows stored through
 * BillLines. A line being worked on is either inserting (new) or editing (stored). storeEditing,
 * moving to another row, appending, or typing while store-on-edit is set writes it. Refusals go
 * out through the refused signal and leave the line in place.
 */
#include "sales/bill_line_grid.h"
#include "sales/bill_lines.h"
#include "sales_fixture.h"

#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace SalesFixture;

namespace {

const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

// Finds the column by field name; DisplayRole gives formatted text such as ¥70.50, and EditRole
// gives the bare figure such as 70.5.
QString cell(const BillLineGrid &g, int row, const char *field, int role = Qt::DisplayRole)
{
    return g.data(g.index(row, g.columnOf(QLatin1String(field))), role).toString();
}

// Types through setData, whose result tells whether the grid accepted the text.
bool type(BillLineGrid &g, int row, const char *field, const QString &text)
{
    return g.setData(g.index(row, g.columnOf(QLatin1String(field))), text);
}

// Reads lines back through the domain rather than the grid, as code|count|price|amount, so tests
// see what was actually stored.
QStringList stored(Database &db, const QString &card, BillKind kind)
{
    QStringList out;
    for (const BillLine &l : BillLines(db, card, kind).lines())
        out << QStringLiteral("%1|%2|%3|%4").arg(l.itemCode).arg(l.count).arg(l.price.toString(), l.amount.toString());
    return out;
}

} // namespace

// The line grid model over a member's open bill: columns, typing into cells,
// the edit/insert states and storing through the domain.
class Tst_LineGridModel : public QObject
{
    Q_OBJECT

private slots:
    // One global row per engine, so each test runs once per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void columnsFormatsAndWidths();
    void typingLooksUpAndRecomputes();
    void sharedInitialsAskTheChooser();
    void storesOnSaveOrRowChangeAndDropsUntypedLines();
    void refusalsKeepTheLine();
    void removingTheLineBeingEditedNeverStoresIt_data();
    void removingTheLineBeingEditedNeverStoresIt();
};

void Tst_LineGridModel::columnsFormatsAndWidths()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    BillLineGrid g(*db);
    QStringList captions;
    for (int c = 0; c < g.columnCount(); ++c)
        captions << g.headerData(c, Qt::Horizontal).toString();
    QCOMPARE(captions, (QStringList{"项目编码", "项目名称", "规格", "型号", "数量", "单价", "金额", "原价", "操作员"}));
    QCOMPARE(g.widthOf(g.columnOf("m_proname")), 20);
    QCOMPARE(g.widthOf(g.columnOf("m_gg")), 12);
    QCOMPARE(g.widthOf(g.columnOf("m_dj")), 0);
    // Currency display adds ¥, two decimals and thousands separators (1234.5 becomes ¥1,234.50);
    // editText goes back to the shortest figure, so 12.50 becomes 12.5.
    QCOMPARE(LineGridModel::displayText(QStringLiteral("12.5"), CellFormat::Currency), QStringLiteral("¥12.50"));
    QCOMPARE(LineGridModel::displayText(QStringLiteral("1234.5"), CellFormat::Currency), QStringLiteral("¥1,234.50"));
    QCOMPARE(LineGridModel::editText(QStringLiteral("12.50"), CellFormat::Currency), QStringLiteral("12.5"));
    // With no member shown there is no bill, so appendLine refuses with -1.
    QCOMPARE(g.rowCount(), 0); // no member: no lines
    QCOMPARE(g.appendLine(), -1);
}

void Tst_LineGridModel::typingLooksUpAndRecomputes()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    BillLineGrid g(*db);
    // Shows kCard's Bill lines priced for class 01, with the operator and day stamped onto new
    // lines.
    g.showMember(kCard, "01", BillKind::Bill, "收银员", kDay);
    QCOMPARE(g.appendLine(), 0);
    QVERIFY(g.isInserting());
    // Typing initials looks the item up and fills in the name, the class price 70.50, the amount,
    // the original price 80.00, the operator and a count of 1.
    QVERIFY(type(g, 0, "m_proid", "DL"));
    QCOMPARE(cell(g, 0, "m_proname"), QStringLiteral("打蜡"));
    QCOMPARE(cell(g, 0, "m_dj"), QStringLiteral("¥70.50"));
    QCOMPARE(cell(g, 0, "m_je"), QStringLiteral("¥70.50"));
    QCOMPARE(cell(g, 0, "m_yj"), QStringLiteral("¥80.00"));
    QCOMPARE(cell(g, 0, "m_czy"), QStringLiteral("收银员"));
    QCOMPARE(cell(g, 0, "m_count"), QStringLiteral("1"));
    // The amount is recomputed as count × price: 3 × 70.5 = 211.5, then 3 × 10 = 30 after the
    // price is typed over.
    QVERIFY(type(g, 0, "m_count", "3"));
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("211.5"));
    QVERIFY(type(g, 0, "m_dj", "10"));
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("30"));
    QVERIFY(type(g, 0, "m_je", "25")); // the amount itself is typed over
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("25"));
    QVERIFY(type(g, 0, "m_proname", QStringLiteral("一二三四五六七八九十十一"))); // cut to 20 GBK bytes
    // Each of these characters takes two bytes in GBK, so 20 bytes keep the first 10 of the 12.
    QCOMPARE(cell(g, 0, "m_proname"), QStringLiteral("一二三四五六七八九十"));
    QVERIFY(type(g, 0, "m_proid", "JY")); // no price for this class: empty item, quantity 1, amount 0
    QCOMPARE(cell(g, 0, "m_proid"), QString());
    QCOMPARE(cell(g, 0, "m_count"), QStringLiteral("1"));
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("0"));
    // Storing the blanked line gives an empty code, count 1, price 0 and amount 0.
    QVERIFY(g.storeEditing());
    QCOMPARE(stored(*db, kCard, BillKind::Bill), QStringList{"|1|0|0"});
}

void Tst_LineGridModel::sharedInitialsAskTheChooser()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    BillLineGrid g(*db);
    g.showMember(kCard, "01", BillKind::Bill, "收银员", kDay);
    g.appendLine();
    QVERIFY(type(g, 0, "m_proid", "XC")); // no chooser: the first by code
    // Without a chooser the lower code wins: 1001 before 1003.
    QCOMPARE(cell(g, 0, "m_proid"), QStringLiteral("1001"));

    QStringList offered;
    // The chooser returns the index picked among the offered items, or nothing to cancel; here
    // index 1, 香草茶.
    std::optional<int> answer = 1;
    g.setChooser([&](const QList<PricedItem> &items) {
        offered.clear();
        for (const PricedItem &i : items)
            offered << i.name;
        return answer;
    });
    QVERIFY(type(g, 0, "m_proid", "XC"));
    QCOMPARE(offered, (QStringList{"洗车", "香草茶"}));
    QCOMPARE(cell(g, 0, "m_proname"), QStringLiteral("香草茶"));
    // With count 1, an amount of 8 means 香草茶's price at class 01 is 8.
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("8"));

    answer.reset(); // cancelled: the line stays, nothing is said
    QSignalSpy refused(&g, &LineGridModel::refused);
    // setData reports false on a cancel but emits no refused signal.
    QVERIFY(!type(g, 0, "m_proid", "XC"));
    QCOMPARE(cell(g, 0, "m_proname"), QStringLiteral("香草茶"));
    QCOMPARE(refused.count(), 0);

    offered.clear();
    QVERIFY(type(g, 0, "m_proid", "DL")); // a single match asks nothing
    QVERIFY(offered.isEmpty());
}

void Tst_LineGridModel::storesOnSaveOrRowChangeAndDropsUntypedLines()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    // Two lines that must stay hidden: kOther's bill and kCard's Return bill.
    BillLines(*db, kOther, BillKind::Bill).add(BillLine::noItem("x", kDay));
    BillLines(*db, kCard, BillKind::Return).add(BillLine::noItem("x", kDay));
    BillLineGrid g(*db);
    g.showMember(kCard, "01", BillKind::Bill, "收银员", kDay);
    QCOMPARE(g.rowCount(), 0); // another member's line and the return are not this bill

    g.appendLine();
    type(g, 0, "m_proid", "XC");
    QCOMPARE(g.appendLine(), 1); // adding stores the line before
    QCOMPARE(stored(*db, kCard, BillKind::Bill), QStringList{"1001|1|12.5|12.5"});
    QVERIFY(g.setCurrentRow(0)); // the new line was never typed into: dropped
    QCOMPARE(g.rowCount(), 1);
    QVERIFY(!g.isEditing());

    // Changing a stored line makes it editing but not inserting; discardEditing brings back the
    // stored count of 1.
    type(g, 0, "m_count", "2");
    QVERIFY(g.isEditing() && !g.isInserting());
    g.discardEditing();
    QCOMPARE(cell(g, 0, "m_count"), QStringLiteral("1"));
    type(g, 0, "m_count", "2");
    // Appending stores row 0 with count 2 (2 × 12.5 = 25); moving back to row 0 then stores the DL
    // line on row 1.
    g.appendLine();
    type(g, 1, "m_proid", "DL");
    QVERIFY(g.setCurrentRow(0));
    QCOMPARE(stored(*db, kCard, BillKind::Bill), (QStringList{"1001|2|12.5|25", "1002|1|70.5|70.5"}));

    // removeLine deletes the stored line at once; reload then shows only the one left, and
    // kOther's line is untouched.
    QVERIFY(g.removeLine(0));
    QCOMPARE(stored(*db, kCard, BillKind::Bill), QStringList{"1002|1|70.5|70.5"});
    g.reload();
    QCOMPARE(g.rowCount(), 1);
    QCOMPARE(BillLines(*db, kOther, BillKind::Bill).lines().size(), 1);

    // With store-on-edit, each accepted cell is stored immediately (4 × 70.5 = 282), and no edit
    // stays open.
    g.setStoreOnEdit(true);
    type(g, 0, "m_count", "4");
    QVERIFY(!g.isEditing());
    QCOMPARE(stored(*db, kCard, BillKind::Bill), QStringList{"1002|4|70.5|282"});
    // showNone empties the grid back to having no member.
    g.showNone();
    QCOMPARE(g.rowCount(), 0);
}

void Tst_LineGridModel::refusalsKeepTheLine()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    BillLineGrid g(*db);
    g.showMember(kCard, "01", BillKind::Bill, "收银员", kDay);
    g.appendLine();
    type(g, 0, "m_proid", "DL");
    QSignalSpy refused(&g, &LineGridModel::refused);
    // 1.5 is refused because counts are whole numbers, and abc because the price is not a number;
    // both leave the amount at 70.5.
    QVERIFY(!type(g, 0, "m_count", "1.5"));
    QVERIFY(!type(g, 0, "m_dj", "abc"));
    QCOMPARE(refused.count(), 2);
    QCOMPARE(refused.at(0).at(0).toString(), BillLineGrid::notIntegerText());
    QCOMPARE(refused.at(1).at(0).toString(), BillLineGrid::notNumberText());
    QCOMPARE(cell(g, 0, "m_je", Qt::EditRole), QStringLiteral("70.5"));

    {
        // Makes the insert into m_memproxf_zcb fail while this scope lasts; storing the new line
        // needs that insert, so it fails with a third refusal and the line is kept.
        InjectedFailure failure(*db, engine, "m_memproxf_zcb", "insert");
        QVERIFY(!g.storeEditing());
        QCOMPARE(refused.count(), 3);
        QVERIFY(g.isInserting()); // the line is kept for another try
        QCOMPARE(cell(g, 0, "m_proname"), QStringLiteral("打蜡"));
        QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 0);
    }
    // The failure ends with the scope, and the same line now stores.
    QVERIFY(g.storeEditing());
    QCOMPARE(stored(*db, kCard, BillKind::Bill), QStringList{"1002|1|70.5|70.5"});
}

void Tst_LineGridModel::removingTheLineBeingEditedNeverStoresIt_data()
{
    QTest::addColumn<bool>("newLine");
    QTest::addColumn<QString>("count"); // typed into the line before it is removed
    QTest::newRow("new line typed into") << true << QStringLiteral("2");
    QTest::newRow("stored line changed") << false << QStringLiteral("2");
    QTest::newRow("new line with a refused count") << true << QStringLiteral("abc");
}

// In a grid on screen, the current line moves when the line under it goes:
// that move must not store the line being removed (nor reload the lines
// under the removal).
void Tst_LineGridModel::removingTheLineBeingEditedNeverStoresIt()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, newLine);
    QFETCH(QString, count);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    BillLineGrid g(*db);
    // The view is never shown; attaching it is enough for its current index to follow row
    // removals.
    QTableView view;
    g.attachView(&view);
    g.showMember(kCard, "01", BillKind::Bill, "收银员", kDay);
    g.appendLine();
    type(g, 0, "m_proid", "XC");
    g.appendLine();
    type(g, 1, "m_proid", "DL");
    // Both lines are stored first, so before holds the 1001 and 1002 lines.
    QVERIFY(g.storeEditing());
    const QStringList before = stored(*db, kCard, BillKind::Bill);
    QCOMPARE(before.size(), 2);

    if (newLine) {
        QCOMPARE(g.appendLine(), 2);
        type(g, 2, "m_proid", "XC");
    }
    // Row 2 is the unstored XC line; row 1 is the stored DL line.
    const int row = newLine ? 2 : 1;
    view.setCurrentIndex(g.index(row, 0));
    // In the third data row the count abc is refused, but the line still counts as being edited
    // because XC was typed into it.
    type(g, row, "m_count", count);
    QVERIFY(g.isEditing());
    QSignalSpy refused(&g, &LineGridModel::refused);

    QVERIFY(g.removeLine(row));
    // Three rows drop to 2 when the new line goes; two drop to 1 when the stored line goes.
    QCOMPARE(g.rowCount(), 2 - (newLine ? 0 : 1));
    QVERIFY(!g.isEditing());
    QCOMPARE(refused.count(), 0);
    // A new line was never stored, so storage is unchanged; removing the stored line leaves only
    // the 1001 line.
    QCOMPARE(stored(*db, kCard, BillKind::Bill), newLine ? before : QStringList{before.at(0)});
    QCOMPARE(cell(g, 0, "m_proid"), QStringLiteral("1001"));
}

// Generates main(), which runs every private slot once for each global data row.
QTEST_MAIN(Tst_LineGridModel)
#include "tst_line_grid_model.moc"
