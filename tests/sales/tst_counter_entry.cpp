/*
 * Checks the steps of entering a bill at the counter: finding a member by card and password,
 * finding items by their initials at the price of the member's class, building a bill line and its
 * amount, storing lines so that a bill only reaches its own member's lines of its own kind, and
 * cutting texts to their columns. Every test runs once for each database engine row, fetched as
 * `engine`, on a fresh database that is usually filled from the shared catalogue.
 */
#include "db/db_error.h"
#include "sales/bill_lines.h"
#include "sales/item_lookup.h"
#include "sales/sales_member.h"
#include "sales_fixture.h"

#include <QtTest>

using namespace SalesFixture;

namespace {

// Two members are needed so that a line of one can be shown to be out of reach of the other's
// bill.
const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

// Renders each found item as "code:price", so one list comparison checks which items were found,
// their order and the price chosen; 洗车 for 普通卡 gives "1001:12.5".
QStringList codes(const QList<PricedItem> &items)
{
    QStringList out;
    for (const PricedItem &i : items)
        out << i.code + QLatin1Char(':') + i.price.toString();
    return out;
}

// Renders each line as "code|count|price|amount"; two 洗车 at 12.5 give "1001|2|12.5|25".
QStringList lineTexts(const QList<BillLine> &lines)
{
    QStringList out;
    for (const BillLine &l : lines)
        out << QStringLiteral("%1|%2|%3|%4").arg(l.itemCode).arg(l.count).arg(l.price.toString(), l.amount.toString());
    return out;
}

} // namespace

class Tst_CounterEntry : public QObject
{
    Q_OBJECT

private slots:
    // Adds the engine rows, so every slot below runs once per engine.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void memberLookup_data();
    void memberLookup();
    void memberShowsBalancesAndClassCode();
    void itemLookup_data();
    void itemLookup();
    void lineFromItemAndAmounts();
    void linesBelongToTheirMemberAndKind();
    void textsAreCutToTheirColumns();
};

// Only a 正常 member whose card and password match exactly is found; a password carrying a quote and
// a card with a leading space are both expected to find nothing.
void Tst_CounterEntry::memberLookup_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("found");
    QTest::newRow("card and password") << "正常" << "10000001" << "1234" << true;
    QTest::newRow("wrong password") << "正常" << "10000001" << "4321" << false;
    QTest::newRow("unknown card") << "正常" << "99999999" << "1234" << false;
    QTest::newRow("lost card") << "挂失" << "10000001" << "1234" << false;
    QTest::newRow("withdrawn") << "停用" << "10000001" << "1234" << false;
    QTest::newRow("password with a quote") << "正常" << "10000001" << "1234' or '1'='1" << false;
    QTest::newRow("card not trimmed") << "正常" << " 10000001" << "1234" << false;
}

void Tst_CounterEntry::memberLookup()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, status);
    QFETCH(QString, card);
    QFETCH(QString, password);
    QFETCH(bool, found);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // The password is left at the MemberSpec default "1234", and only the status varies by row.
    addMember(*db, {.card = kCard, .status = status});
    const auto m = SalesMember::find(*db, card, password);
    QCOMPARE(m.has_value(), found);
}

void Tst_CounterEntry::memberShowsBalancesAndClassCode()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // Class name 金卡 maps to class id "02" through m_memclass; the voucher is stored in m_djye and
    // read back as voucherBalance.
    addMember(*db, {.card = kCard, .className = "金卡", .voucher = 30.25, .cardBalance = 200, .usableConsumption = 12.5,
                    .usablePoints = 3.75, .count = 4});
    // This class name has no m_memclass row, so the member is still found but its class id is
    // empty.
    addMember(*db, {.card = kOther, .className = "无此级别"});
    TestDb::exec(*db, "update m_memmsg set m_dqrq = ? where m_id = ?", {QDate(2020, 1, 1), kCard}); // expired: still found
    const auto m = SalesMember::find(*db, kCard, "1234");
    QVERIFY(m);
    QCOMPARE(m->name, QStringLiteral("会员10000001"));
    QCOMPARE(m->classId, QStringLiteral("02"));
    QCOMPARE(m->voucherBalance.toString(), QStringLiteral("30.25"));
    QCOMPARE(m->cardBalance.toString(), QStringLiteral("200"));
    QCOMPARE(m->usableConsumption.toString(), QStringLiteral("12.5"));
    QCOMPARE(m->usablePoints.toString(), QStringLiteral("3.75"));
    QCOMPARE(m->count.toInt(), 4);
    QCOMPARE(SalesMember::find(*db, kOther, "1234")->classId, QString());
}

void Tst_CounterEntry::itemLookup_data()
{
    QTest::addColumn<QString>("initials");
    QTest::addColumn<QString>("classId");
    QTest::addColumn<QStringList>("found");
    // 洗车 (1001) and 香草茶 (1003) share XC and both have a 普通卡 price, so both are listed in code
    // order; for 金卡 only 1001 has a price (10), and 精油 has a 金卡 price only, so class 01 finds
    // none.
    QTest::newRow("shared initials: every item, first by code") << "XC" << "01" << QStringList{"1001:12.5", "1003:8"};
    QTest::newRow("typed in lower case") << "xc" << "01" << QStringList{"1001:12.5", "1003:8"};
    QTest::newRow("price of the member's class") << "XC" << "02" << QStringList{"1001:10"};
    QTest::newRow("no price for the class") << "JY" << "01" << QStringList{};
    QTest::newRow("the item code is not initials") << "1002" << "01" << QStringList{};
    QTest::newRow("no class") << "XC" << "" << QStringList{};
    QTest::newRow("quote") << "X'C" << "01" << QStringList{};
}

void Tst_CounterEntry::itemLookup()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, initials);
    QFETCH(QString, classId);
    QFETCH(QStringList, found);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // Comparing the rendered lists checks the order as well as the prices.
    QCOMPARE(codes(ItemLookup::byInitials(*db, initials, classId)), found);
}

void Tst_CounterEntry::lineFromItemAndAmounts()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // The first XC item for class 01 is 洗车 at its member price 12.5.
    const PricedItem item = ItemLookup::byInitials(*db, "XC", "01").first();
    BillLine l = BillLine::fromItem(item, "收银员", kDay);
    QCOMPARE(l.itemName, QStringLiteral("洗车"));
    QCOMPARE(l.specs, QStringLiteral("次"));
    // The list price comes from m_dj (30) while the line's price is the member price;
    // voucherPayable follows m_ordjxf, which is true for 洗车.
    QCOMPARE(l.listPrice.toString(), QStringLiteral("30"));
    QVERIFY(l.voucherPayable);
    QCOMPARE(l.amount.toString(), QStringLiteral("12.5"));
    // The amount is count times price: 3 × 12.5 = 37.5.
    l.setCount(3);
    QCOMPARE(l.amount.toString(), QStringLiteral("37.5"));
    // The count stays 3, so the asserted amount of 30 means this price is 10.
    l.setPrice(Money::fromUnits(100000));
    QCOMPARE(l.amount.toString(), QStringLiteral("30"));
    // A line without an item: count 1, amount 0 and no item code.
    const BillLine none = BillLine::noItem("收银员", kDay);
    QCOMPARE(none.count, 1);
    QCOMPARE(none.amount.toString(), QStringLiteral("0"));
    QVERIFY(none.itemCode.isEmpty());
}

void Tst_CounterEntry::linesBelongToTheirMemberAndKind()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    const PricedItem wash = ItemLookup::byInitials(*db, "XC", "01").first();
    const PricedItem wax = ItemLookup::byInitials(*db, "DL", "01").first();
    // Three stores over one database: the same card with two kinds, and another card with the Bill
    // kind.
    BillLines bill(*db, kCard, BillKind::Bill);
    BillLines ret(*db, kCard, BillKind::Return);
    BillLines otherBill(*db, kOther, BillKind::Bill);
    BillLine a = bill.add(BillLine::fromItem(wash, "收银员", kDay));
    ret.add(BillLine::fromItem(wax, "收银员", kDay));
    BillLine c = otherBill.add(BillLine::fromItem(wax, "收银员", kDay));
    // add returns the stored line with its new id and the bill's card as its member.
    QVERIFY(a.id > 0);
    QCOMPARE(a.memberId, kCard);

    a.setCount(2);
    bill.update(a);
    QCOMPARE(lineTexts(bill.lines()), QStringList{"1001|2|12.5|25"});
    QCOMPARE(lineTexts(ret.lines()), QStringList{"1002|1|70.5|70.5"});
    QCOMPARE(lineTexts(otherBill.lines()), QStringList{"1002|1|70.5|70.5"});

    // Another member's line, or a line of the other kind, cannot be changed or
    // deleted through this bill.
    const QStringList before = snapshot(*db);
    // c belongs to kOther, and a is a Bill line, so each of these three calls must throw DbError.
    c.setCount(5);
    QVERIFY_THROWS_EXCEPTION(DbError, bill.update(c));
    QVERIFY_THROWS_EXCEPTION(DbError, bill.remove(c.id));
    QVERIFY_THROWS_EXCEPTION(DbError, ret.remove(a.id));
    // Nor is a line stored under a card number that no member holds (one
    // reissued on another workstation after the lookup): nobody could settle it.
    try {
        // No member holds 10000009, so add must throw with the noMemberText message.
        BillLines(*db, QStringLiteral("10000009"), BillKind::Bill).add(BillLine::fromItem(wash, "收银员", kDay));
        QFAIL("a line under a card nobody holds was stored");
    } catch (const DbError &e) {
        QCOMPARE(e.message(), BillLines::noMemberText());
    }
    // An equal snapshot shows that none of the refused calls wrote anything.
    QCOMPARE(snapshot(*db), before);

    // Removing a empties only this bill; the Return lines and the other member's lines stay.
    bill.remove(a.id);
    QVERIFY(bill.lines().isEmpty());
    QCOMPARE(ret.lines().size(), 1);
    QCOMPARE(otherBill.lines().size(), 1);
    QVERIFY_THROWS_EXCEPTION(DbError, bill.remove(a.id)); // deleted already
}

void Tst_CounterEntry::textsAreCutToTheirColumns()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    // Built by hand with no catalogue: the code has 13 characters, the name 12 and the operator 8.
    BillLine l;
    l.itemCode = QStringLiteral("1234567890123");
    l.itemName = QStringLiteral("一二三四五六七八九十十一");
    l.operatorName = QStringLiteral("张三李四王五赵六");
    l.date = kDay;
    addMember(*db, {.card = kCard});
    // add returns the texts cut to 12, 10 and 6 characters.
    const BillLine stored = BillLines(*db, kCard, BillKind::Bill).add(l);
    QCOMPARE(stored.itemCode, QStringLiteral("123456789012"));
    QCOMPARE(stored.itemName, QStringLiteral("一二三四五六七八九十"));
    QCOMPARE(stored.operatorName, QStringLiteral("张三李四王五"));
    // Reading the line back gives the same cut texts and the date, so what was stored matches what
    // add returned.
    const BillLine read = BillLines(*db, kCard, BillKind::Bill).lines().first();
    QCOMPARE(read.itemName, stored.itemName);
    QCOMPARE(read.operatorName, stored.operatorName);
    QCOMPARE(read.date, kDay);
}

QTEST_MAIN(Tst_CounterEntry)
#include "tst_counter_entry.moc"
