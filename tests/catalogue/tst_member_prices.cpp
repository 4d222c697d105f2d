/*
 * Tests MemberPrices against a fresh database for each engine row that initTestCase_data adds.
 * rebuild is expected to delete an item's member prices and insert one row per member class at the
 * list price. save is expected to write a batch of edits found by item code and class, either all
 * of them or none. ofItem lists the prices stored for one item code. Every failure is expected as
 * a DbError whose message names the offending class, with the price rows left exactly as they were
 * before the call.
 */
#include "catalogue/member_prices.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "member_price_rows.h"
#include "test_db.h"

#include <QtTest>

namespace {

// Each class gets the id name + "id", so distinct names always give distinct ids.
void addClasses(Database &db, const QStringList &names)
{
    for (const QString &n : names)
        TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values (?, ?)"), {n + QStringLiteral("id"), n});
}

// Item 001 has an edited price and one of a class that no longer exists;
// item 002 has its own price.
void addEditedPrices(Database &db)
{
    // 旧类 is never added as a member class, so it stands for a price whose class was removed;
    // rebuilding 001 must drop it.
    const QString insert = QStringLiteral("insert into m_promsg_detail (m_code, m_memclass, m_money) values (?, ?, ?)");
    TestDb::exec(db, insert, {QStringLiteral("001"), QStringLiteral("金卡"), 8});
    TestDb::exec(db, insert, {QStringLiteral("001"), QStringLiteral("旧类"), 9});
    TestDb::exec(db, insert, {QStringLiteral("002"), QStringLiteral("金卡"), 7});
}

} // namespace

class Tst_MemberPrices : public QObject {
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void rebuild_data();
    void rebuild();
    void rebuildFailureLeavesPricesAsTheyWere();
    void saveWritesEveryEditTogether();
    void saveRefusesAnEditWhoseRowIsGone();
    void saveRefusesAPriceThatIsNotANumber();
    void ofItemListsTheItemsPrices();
};

void Tst_MemberPrices::rebuild_data()
{
    QTest::addColumn<QStringList>("classes");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QStringList>("expected");

    // Both old 001 rows go, including the 旧类 one, and the new rows come after 002's untouched row
    // in the expected order.
    QTest::newRow("replaces edited prices, one per class at the list price")
        << QStringList{QStringLiteral("金卡"), QStringLiteral("银卡")} << QStringLiteral("001") << QStringLiteral("12.5")
        << QStringList{QStringLiteral("002|金卡|7"), QStringLiteral("001|金卡|12.5"), QStringLiteral("001|银卡|12.5")};
    // With no member class, rebuild only deletes: 001 keeps no rows at all.
    QTest::newRow("no member class deletes them")
        << QStringList{} << QStringLiteral("001") << QStringLiteral("12.5") << QStringList{QStringLiteral("002|金卡|7")};
    // Rebuilding 003 touches only rows with that exact code, so 001's rows survive even though
    // they look stale.
    QTest::newRow("a changed code leaves the old rows")
        << QStringList{QStringLiteral("金卡")} << QStringLiteral("003") << QStringLiteral("10")
        << QStringList{QStringLiteral("001|金卡|8"), QStringLiteral("001|旧类|9"), QStringLiteral("002|金卡|7"),
                       QStringLiteral("003|金卡|10")};
    // Four decimal places survive the parse and the round trip, so 0.3333 must not be rounded to
    // cents.
    QTest::newRow("price kept exact")
        << QStringList{QStringLiteral("金卡")} << QStringLiteral("002") << QStringLiteral("0.3333")
        << QStringList{QStringLiteral("001|金卡|8"), QStringLiteral("001|旧类|9"), QStringLiteral("002|金卡|0.3333")};
    // The quote must be bound as a value: text spliced into SQL would break the statement or match
    // nothing.
    QTest::newRow("a code with a quote is matched as typed")
        << QStringList{QStringLiteral("金卡")} << QStringLiteral("0'1") << QStringLiteral("5")
        << QStringList{QStringLiteral("001|金卡|8"), QStringLiteral("001|旧类|9"), QStringLiteral("002|金卡|7"),
                       QStringLiteral("0'1|金卡|5")};
}

void Tst_MemberPrices::rebuild()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QStringList, classes);
    QFETCH(QString, code);
    QFETCH(QString, price);
    QFETCH(QStringList, expected);

    auto db = TestDb::fresh(engine);
    addClasses(*db, classes);
    addEditedPrices(*db);
    MemberPrices::rebuild(*db, code, Money::parse(price));
    QCOMPARE(priceRows(*db), expected);
}

void Tst_MemberPrices::rebuildFailureLeavesPricesAsTheyWere()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClasses(*db, {QStringLiteral("金卡")});
    addEditedPrices(*db);
    const QStringList before = priceRows(*db);

    // The member classes cannot be read after the old prices were deleted.
    TestDb::exec(*db, QStringLiteral("alter table m_memclass rename to m_memclass_away"));
    // The rename comes after the fixture is written, so rebuild's delete runs and then its read of
    // the classes throws.
    QVERIFY_THROWS_EXCEPTION(DbError, MemberPrices::rebuild(*db, QStringLiteral("001"), Money::parse(QStringLiteral("3"))));
    TestDb::exec(*db, QStringLiteral("alter table m_memclass_away rename to m_memclass"));
    // The deleted 001 rows are back, so the delete was undone together with the failed read.
    QCOMPARE(priceRows(*db), before);
}

void Tst_MemberPrices::saveWritesEveryEditTogether()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClasses(*db, {QStringLiteral("金卡"), QStringLiteral("银卡")});
    MemberPrices::rebuild(*db, QStringLiteral("001"), Money::parse(QStringLiteral("10")));
    const QList<MemberPrice> prices = MemberPrices::ofItem(*db, QStringLiteral("001"));
    QCOMPARE(prices.size(), 2);

    const QString code = QStringLiteral("001");
    // The padded " 9 " is stored as 9: spaces around a price are accepted.
    MemberPrices::save(*db, {{code, prices[0].memberClass, QStringLiteral("8.8")},
                             {code, prices[1].memberClass, QStringLiteral(" 9 ")}});
    QCOMPARE(priceRows(*db), (QStringList{QStringLiteral("001|金卡|8.8"), QStringLiteral("001|银卡|9")}));

    // An empty batch is a no-op and must not throw.
    MemberPrices::save(*db, {}); // nothing held: nothing written
    QCOMPARE(priceRows(*db), (QStringList{QStringLiteral("001|金卡|8.8"), QStringLiteral("001|银卡|9")}));

    // Saving the item rebuilds its prices as new rows: an edit made before
    // still finds its row by item and class.
    MemberPrices::rebuild(*db, code, Money::parse(QStringLiteral("10")));
    // A rebuild gives new row ids, so an edit found by id would miss; save must find its row by
    // code and class.
    QVERIFY(MemberPrices::ofItem(*db, code).at(0).id != prices[0].id);
    MemberPrices::save(*db, {{code, QStringLiteral("银卡"), QStringLiteral("7")}});
    QCOMPARE(priceRows(*db), (QStringList{QStringLiteral("001|金卡|10"), QStringLiteral("001|银卡|7")}));
}

void Tst_MemberPrices::saveRefusesAnEditWhoseRowIsGone()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClasses(*db, {QStringLiteral("金卡"), QStringLiteral("银卡")});
    MemberPrices::rebuild(*db, QStringLiteral("001"), Money::parse(QStringLiteral("10")));
    MemberPrices::rebuild(*db, QStringLiteral("002"), Money::parse(QStringLiteral("20")));
    const QStringList before = priceRows(*db);

    // A class without a price for the item, or an item without prices: the
    // update changes no row, so nothing at all is written.
    const QList<QList<MemberPriceEdit>> cases{
        {{QStringLiteral("001"), QStringLiteral("金卡"), QStringLiteral("8")},
         {QStringLiteral("001"), QStringLiteral("铜卡"), QStringLiteral("9")}},
        {{QStringLiteral("001"), QStringLiteral("金卡"), QStringLiteral("8")},
         {QStringLiteral("003"), QStringLiteral("金卡"), QStringLiteral("9")}},
    };
    // In each case the first edit is valid and the second names a class or item with no row, so
    // the first edit must not be written either.
    for (const QList<MemberPriceEdit> &edits : cases) {
        try {
            MemberPrices::save(*db, edits);
            QFAIL("an edit that changed no row was taken as saved");
        } catch (const DbError &e) {
            // The message must name the code and class of the edit that failed, and must contain
            // 未保存.
            QVERIFY2(e.message().contains(edits.at(1).code) && e.message().contains(edits.at(1).memberClass)
                         && e.message().contains(QStringLiteral("未保存")),
                     qPrintable(e.message()));
        }
        QCOMPARE(priceRows(*db), before);
    }
}

void Tst_MemberPrices::saveRefusesAPriceThatIsNotANumber()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClasses(*db, {QStringLiteral("金卡"), QStringLiteral("银卡")});
    MemberPrices::rebuild(*db, QStringLiteral("001"), Money::parse(QStringLiteral("10")));
    const QList<MemberPrice> prices = MemberPrices::ofItem(*db, QStringLiteral("001"));

    // "1,5" is refused, so a comma is not taken as a decimal separator.
    for (const QString &bad : {QStringLiteral("abc"), QString(), QStringLiteral("1,5")}) {
        try {
            MemberPrices::save(*db, {{QStringLiteral("001"), prices[0].memberClass, QStringLiteral("8")},
                                     {QStringLiteral("001"), prices[1].memberClass, bad}});
            QFAIL("a price that is not a number was accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("银卡")) && e.message().contains(QStringLiteral("不是有效的数字")),
                     qPrintable(e.message()));
        }
        // The valid 8 for 金卡 is not written either, so a price is validated before anything is
        // stored.
        QCOMPARE(priceRows(*db), (QStringList{QStringLiteral("001|金卡|10"), QStringLiteral("001|银卡|10")}));
    }
}

void Tst_MemberPrices::ofItemListsTheItemsPrices()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    // No member class is added, so ofItem reads the price rows directly and still lists the price
    // of the missing class 旧类.
    addEditedPrices(*db);
    const QList<MemberPrice> prices = MemberPrices::ofItem(*db, QStringLiteral("001"));
    QCOMPARE(prices.size(), 2);
    QCOMPARE(prices[0].memberClass, QStringLiteral("金卡"));
    QCOMPARE(prices[0].price, Money::parse(QStringLiteral("8")));
    QCOMPARE(prices[1].memberClass, QStringLiteral("旧类"));
    // "00" is a prefix of 001 but returns nothing, so codes must match exactly.
    QVERIFY(MemberPrices::ofItem(*db, QStringLiteral("00")).isEmpty());
}

// The tests use no widgets, so a core application without a GUI is enough.
QTEST_GUILESS_MAIN(Tst_MemberPrices)
#include "tst_member_prices.moc"
