/*
 * Tests member returns, free-item lines and voucher grants against a fresh database, once for each
 * engine row that `initTestCase_data` adds. `MemberReturn::save` should move only the given card's
 * return lines into `m_memproxf` with count and amount negated, and leave balances, open bills and
 * other members' lines as they were. `FreeItemLines` is checked through add, update and
 * `moveToLedger` into `m_memzsxf`. `VoucherGrant::grant` raises `m_djye` and logs one `m_djcz`
 * row. Every refusal or injected failure must leave the `snapshot` of the database unchanged.
 */
#include "db/db_error.h"
#include "sales/bill_lines.h"
#include "sales/free_item_lines.h"
#include "sales/gift_catalogue.h"
#include "sales/item_lookup.h"
#include "sales/member_return.h"
#include "sales/voucher_grant.h"
#include "sales_fixture.h"

#include <QtTest>

using namespace SalesFixture;

namespace {

// Two cards, so each test can show that a call on one member leaves the other member's rows alone.
const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

// Two of the three free items share the initials XC, so a lookup by those initials returns more
// than one item.
void addFreeItems(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_promf (m_procode, m_name, m_gg, m_jp) values "
                                    "('1001', '洗车', '次', 'XC'), ('1003', '香草茶', '杯', 'XC'), ('1002', '打蜡', '次', 'DL')"));
}

// Returns the `DbError` message, or an empty string when the grant went through, so callers can
// test success with `isEmpty`. Exceptions of any other type propagate. The default expiry is one
// year after `kDay`.
QString grantRefusal(Database &db, const QString &card, const QString &amount, const QDate &validUntil = kDay.addYears(1))
{
    try {
        VoucherGrant::grant(db, card, amount, validUntil, QStringLiteral("收银员"), kDay);
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class Tst_ReturnsAndGifts : public QObject
{
    Q_OBJECT

private slots:
    // Each test reads the global `engine` column, so every test runs once per engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void returnGoesToLedgerNegated_data();
    void returnGoesToLedgerNegated();
    void returnWithNoLinesWritesNothing();
    void returnFailureLeavesDatabaseAsBefore();
    void freeItemsMoveForTheirMemberOnly();
    void voucherGrant();
    void voucherGrantRefusals_data();
    void voucherGrantRefusals();
    void voucherGrantFailureLeavesBalance();
};

// The ledger gets the typed count with its sign flipped. Typed 2 at 12.5 gives -2 and -25. Typed
// -1 gives 1 and 12.5.
void Tst_ReturnsAndGifts::returnGoesToLedgerNegated_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("ledgerCount");
    QTest::addColumn<QString>("ledgerAmount");
    QTest::newRow("2 at 12.5") << 2 << "-2" << "-25";
    QTest::newRow("typed as -1") << -1 << "1" << "12.5";
}

void Tst_ReturnsAndGifts::returnGoesToLedgerNegated()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(int, count);
    QFETCH(QString, ledgerCount);
    QFETCH(QString, ledgerAmount);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // Nonzero balances make the balances-unchanged check at the end compare real values rather
    // than zeros.
    addMember(*db, {.card = kCard, .voucher = 5, .cardBalance = 50, .usableConsumption = 7, .usablePoints = 3});
    addMember(*db, {.card = kOther});
    const PricedItem wash = ItemLookup::byInitials(*db, "XC", "01").first();
    BillLine l = BillLine::fromItem(wash, "收银员", kDay);
    l.setCount(count);
    BillLines(*db, kCard, BillKind::Return).add(l);
    // Two lines that `save` must not touch: the same card's open bill, and another card's return
    // line.
    BillLines(*db, kCard, BillKind::Bill).add(BillLine::fromItem(wash, "收银员", kDay)); // open bill: stays
    BillLines(*db, kOther, BillKind::Return).add(BillLine::fromItem(wash, "收银员", kDay));
    // Only the `m_memmsg` rows are kept, so the later comparison looks at member balances alone.
    const QString member = snapshot(*db).filter(QStringLiteral("m_memmsg:")).join(QLatin1Char('\n'));

    // Returns the number of lines moved, which is 1 because the other member's line is excluded.
    QCOMPARE(MemberReturn::save(*db, kCard), 1);
    QSqlQuery q = Sql::exec(*db, "select m_memid, m_count, m_dj, m_je, m_yj, m_ordjxf from m_memproxf");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(q.value(1).toString(), ledgerCount);
    QCOMPARE(Money::fromVariant(q.value(2)).toString(), QStringLiteral("12.5"));
    QCOMPARE(Money::fromVariant(q.value(3)).toString(), ledgerAmount);
    QCOMPARE(Money::fromVariant(q.value(4)).toString(), QStringLiteral("30"));
    QVERIFY(q.value(5).toBool());
    QVERIFY(!q.next());
    QCOMPARE(snapshot(*db).filter(QStringLiteral("m_memmsg:")).join(QLatin1Char('\n')), member); // balances unchanged
    // The return writes no row to `m_memxfjzb`.
    QCOMPARE(rowCount(*db, "m_memxfjzb"), 0);
    QCOMPARE(BillLines(*db, kCard, BillKind::Bill).lines().size(), 1);
    QCOMPARE(BillLines(*db, kOther, BillKind::Return).lines().size(), 1);
    // After a successful save, the card's return lines are gone.
    QVERIFY(BillLines(*db, kCard, BillKind::Return).lines().isEmpty());
}

void Tst_ReturnsAndGifts::returnWithNoLinesWritesNothing()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard});
    const QStringList before = snapshot(*db);
    // With no return lines, the result is 0 and not a single row changes.
    QCOMPARE(MemberReturn::save(*db, kCard), 0);
    QCOMPARE(snapshot(*db), before);
}

void Tst_ReturnsAndGifts::returnFailureLeavesDatabaseAsBefore()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard});
    BillLines(*db, kCard, BillKind::Return)
        .add(BillLine::fromItem(ItemLookup::byInitials(*db, "DL", "01").first(), "收银员", kDay));
    // The injected failure is set up before the snapshot, so `before` is the state the rollback
    // must restore. That includes any ledger row written before the failing delete on
    // `m_memproxf_zcb`.
    const InjectedFailure failure(*db, engine, "m_memproxf_zcb", "delete");
    const QStringList before = snapshot(*db);
    QVERIFY_THROWS_EXCEPTION(DbError, MemberReturn::save(*db, kCard));
    QCOMPARE(snapshot(*db), before);
}

void Tst_ReturnsAndGifts::freeItemsMoveForTheirMemberOnly()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addFreeItems(*db);
    addMember(*db, {.card = kCard});
    addMember(*db, {.card = kOther});
    // Lowercase initials still find both XC items, and the item with code 1001 comes first.
    const QList<FreeItem> found = GiftCatalogue::freeItemsByInitials(*db, "xc");
    QCOMPARE(found.size(), 2);
    QCOMPARE(found.first().code, QStringLiteral("1001"));

    FreeItemLines mine(*db, kCard);
    // The operator name is stored cut down to its first four characters, and the returned line
    // carries the stored value.
    FreeItemLine l = mine.add(FreeItemLine::fromItem(&found.first(), "张三李四王五", kDay));
    QCOMPARE(l.operatorName, QStringLiteral("张三李四")); // 8 bytes
    l.count = 3;                                          // typed over, row left
    // The update writes count 3 into the existing row instead of adding a new one; the ledger
    // check for 1001 confirms this.
    mine.update(l);
    // A null item is still stored, as a line with an empty item code.
    const FreeItemLine nothing = mine.add(FreeItemLine::fromItem(nullptr, "收银员", kDay)); // no item found: stored so
    QVERIFY(nothing.itemCode.isEmpty());
    // A line for the other member that `moveToLedger` on `mine` must leave in place.
    FreeItemLines(*db, kOther).add(FreeItemLine::fromItem(&found.last(), "收银员", kDay));
    // No line under a card number nobody holds (reissued on another workstation).
    QVERIFY_THROWS_EXCEPTION(DbError, FreeItemLines(*db, QStringLiteral("10000009")).add(FreeItemLine::fromItem(&found.last(), "收银员", kDay)));

    // Two lines move: the 1001 line and the empty-code line. The other member's line does not.
    QCOMPARE(mine.moveToLedger(), 2);
    QCOMPARE(Sql::scalar(*db, "select m_count from m_memzsxf where m_proid = '1001'").toInt(), 3);
    QCOMPARE(Sql::scalar(*db, "select count(*) from m_memzsxf where m_memid = ?", {kCard}).toInt(), 2);
    // The gift date written to the ledger is the date passed to `fromItem`.
    QCOMPARE(Sql::scalar(*db, "select m_zsrq from m_memzsxf where m_proid = '1001'").toDate(), kDay);
    QCOMPARE(FreeItemLines(*db, kOther).lines().size(), 1);
    const QStringList before = snapshot(*db);
    QCOMPARE(mine.moveToLedger(), 0); // nothing left: nothing written
    QCOMPARE(snapshot(*db), before);
}

void Tst_ReturnsAndGifts::voucherGrant()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .voucher = 20, .status = "挂失"}); // any status receives vouchers
    // The call returns the new balance: 20 plus 50 gives 70.
    QCOMPARE(VoucherGrant::grant(*db, kCard, "50", QDate(2027, 6, 30), "收银员", kDay).toString(), QStringLiteral("70"));
    QCOMPARE(memberMoney(*db, kCard, "m_djye").toString(), QStringLiteral("70"));
    // Exactly one log row is written, holding the card, amount, expiry, grant date, operator and
    // the fixed remark 普通赠送.
    QSqlQuery q = Sql::exec(*db, "select m_id, m_zsdje, m_yxqz, m_zssj, m_czy, m_sm from m_djcz");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toString(), kCard);
    QCOMPARE(Money::fromVariant(q.value(1)).toString(), QStringLiteral("50"));
    QCOMPARE(q.value(2).toDate(), QDate(2027, 6, 30));
    QCOMPARE(q.value(3).toDate(), kDay);
    QCOMPARE(q.value(4).toString(), QStringLiteral("收银员"));
    QCOMPARE(q.value(5).toString(), QStringLiteral("普通赠送"));
    QVERIFY(!q.next());
    // An expiry equal to the grant date is accepted, and 70 plus 0.1 comes out as exactly 70.1.
    QCOMPARE(VoucherGrant::grant(*db, kCard, "0.1", kDay, "收银员", kDay).toString(), QStringLiteral("70.1"));
}

void Tst_ReturnsAndGifts::voucherGrantRefusals_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<bool>("validDate");
    QTest::addColumn<QString>("message");
    QTest::newRow("no such member") << "99999999" << "50" << true << "未找到该会员，请先输入正确的卡号";
    QTest::newRow("not a number") << "10000001" << "5O" << true << "本次赠送金额不是有效的数字：5O";
    QTest::newRow("empty") << "10000001" << "" << true << "本次赠送金额不是有效的数字：";
    QTest::newRow("zero") << "10000001" << "0" << true << "本次赠送金额必须大于0";
    QTest::newRow("negative") << "10000001" << "-20" << true << "本次赠送金额必须大于0";
    QTest::newRow("no valid-until date") << "10000001" << "50" << false << "请选择有效期";
}

void Tst_ReturnsAndGifts::voucherGrantRefusals()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, card);
    QFETCH(QString, amount);
    QFETCH(bool, validDate);
    QFETCH(QString, message);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .voucher = 20});
    const QStringList before = snapshot(*db);
    // An invalid `QDate` stands for an unchosen expiry.
    QCOMPARE(grantRefusal(*db, card, amount, validDate ? kDay.addYears(1) : QDate()), message);
    QCOMPARE(snapshot(*db), before);
}

void Tst_ReturnsAndGifts::voucherGrantFailureLeavesBalance()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .voucher = 20});
    // The insert into `m_djcz` fails, so the balance update must roll back as well. The snapshot
    // shows `m_djye` still at 20.
    const InjectedFailure failure(*db, engine, "m_djcz", "insert");
    const QStringList before = snapshot(*db);
    QVERIFY(!grantRefusal(*db, kCard, "50").isEmpty());
    QCOMPARE(snapshot(*db), before);
}

QTEST_MAIN(Tst_ReturnsAndGifts)
#include "tst_returns_and_gifts.moc"
