/*
 * Tests settling a member's open bill. Settlement::open totals the staged lines for one card,
 * change and refusal check the payment figures, and commit writes the bill record, the ledger
 * lines and the member's balances, or writes nothing at all. Each test builds a fresh database for
 * every engine row, stages lines through BillLines and opens a Settlement. It then compares the
 * amounts, the refusal text and the rows left behind. Refusal and failure cases compare a snapshot
 * taken before the commit with one taken after, so a refused or failed commit must leave no trace.
 * The last tests use second connections and threads to show that commit re-checks the card and the
 * bill against what open saw.
 */
#include "db/db_error.h"
#include "db/transaction.h"
#include "sales/bill_lines.h"
#include "sales/item_lookup.h"
#include "sales/member_return.h"
#include "sales/settlement.h"
#include "sales_fixture.h"

#include <QtTest>

#include <QSqlDriver>
#include <QThread>

#include <atomic>
#include <dlfcn.h>
#include <latch>
#include <thread>

using namespace SalesFixture;

namespace {

// Two cards let tests check that one member's bill, lines and balances leave the other's
// untouched.
const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");
const QString kOperator = QStringLiteral("收银员");

// Adds a line for the first item with the initials at the member's class price.
BillLine addLine(Database &db, const QString &card, const QString &classId, const QString &initials, int count,
                 BillKind kind = BillKind::Bill)
{
    const QList<PricedItem> items = ItemLookup::byInitials(db, initials, classId);
    // QList::value gives a default item when no item matches the initials for the class, so a
    // wrong initials or class yields an empty line rather than an out-of-range access.
    BillLine l = BillLine::fromItem(items.value(0), kOperator, kDay);
    l.setCount(count);
    // Returns the line as BillLines::add hands it back, staged for the card under the given kind.
    return BillLines(db, card, kind).add(l);
}

BillLine addPricedLine(Database &db, const QString &card, const QString &price, bool voucherPayable = false)
{
    BillLine l;
    // The code "9" followed by the price makes lines of different prices distinct items without a
    // catalogue. The price text must be a valid amount, because the result of Money::parse is
    // dereferenced directly.
    l.itemCode = QStringLiteral("9") + price;
    l.itemName = QStringLiteral("项目");
    l.setPrice(*Money::parse(price));
    l.voucherPayable = voucherPayable;
    l.date = kDay;
    l.operatorName = kOperator;
    return BillLines(db, card, BillKind::Bill).add(l);
}

// The bill of the worked example: 2 x 12.5 洗车 (voucher-payable, by amount,
// standard 10, value 1) and 1 x 70.5 打蜡 (by quantity, standard 1, value 2);
// rounding 90..100 less 0.5; vouchers 30, card 200.
void completeBill(Database &db)
{
    // Total 2 x 12.5 + 70.5 = 95.5 falls in the 90..100 rule, so the receivable is 95. Points are
    // 25 / 10 x 1 = 2.5 for 洗车 and 1 / 1 x 2 = 2 for 打蜡, 4.5 in all.
    addCatalogue(db);
    addPointsRules(db);
    addRounding(db, 90, 100, 0.5);
    addMember(db, {.card = kCard, .voucher = 30, .cardBalance = 200, .count = 10});
    addLine(db, kCard, QStringLiteral("01"), QStringLiteral("XC"), 2);
    addLine(db, kCard, QStringLiteral("01"), QStringLiteral("DL"), 1);
}

// The change defaults to "0", which commit accepts whenever the payments cover the receivable.
SettlementInput pay(const QString &voucher, const QString &card, const QString &cash,
                    const QString &change = QStringLiteral("0"))
{
    SettlementInput in;
    in.voucher = voucher;
    in.card = card;
    in.cash = cash;
    in.change = change;
    return in;
}

QString refusalOf(Settlement &s, const SettlementInput &in)
{
    try {
        s.commit(in, kOperator, kDay);
    } catch (const DbError &e) {
        return e.message();
    }
    // An empty result means the commit succeeded, so a non-empty one is the refusal or database
    // error text.
    return QString();
}

// Counts the statements the SQLite library runs on a connection while it
// lives (BEGIN and COMMIT included, statements inside triggers not), through
// the library's trace hook, found in the library the Qt driver loaded.
class StatementCounter {
public:
    explicit StatementCounter(Database &db)
    {
        using Trace = int (*)(void *, unsigned, int (*)(unsigned, void *, void *, void *), void *);
        // RTLD_NOLOAD only finds a copy that is already loaded, so the hook goes to the library
        // the Qt driver uses. If none is loaded, trace_ stays null and active() is false.
        void *lib = dlopen("libsqlite3.so.0", RTLD_NOW | RTLD_NOLOAD);
        trace_ = lib ? dlsym(lib, "sqlite3_trace_v2") : nullptr;
        const QVariant h = db.sql().driver()->handle();
        // The driver handle is a QVariant holding the connection pointer. An invalid variant
        // leaves handle_ null, and nothing is registered.
        handle_ = h.isValid() ? *static_cast<void *const *>(h.constData()) : nullptr;
        // Mask 0x01 asks for one callback per statement as it starts, with this object as the
        // context pointer.
        if (trace_ && handle_)
            reinterpret_cast<Trace>(trace_)(handle_, 0x01, &StatementCounter::onStatement, this);
    }
    ~StatementCounter()
    {
        // A zero mask with a null callback unregisters, so the hook never calls back into a
        // destroyed counter.
        if (trace_ && handle_)
            reinterpret_cast<int (*)(void *, unsigned, void *, void *)>(trace_)(handle_, 0, nullptr, nullptr);
    }
    // Tests skip when this is false rather than count nothing.
    bool active() const { return trace_ && handle_; }
    const QStringList &statements() const { return statements_; }

private:
    static int onStatement(unsigned, void *self, void *, void *sql)
    {
        const QString text = QString::fromUtf8(static_cast<const char *>(sql));
        // The trace reports statements run inside triggers as text starting with "--", which is
        // how they are left out. Only the first 40 characters are kept, to keep the failure
        // message short.
        if (!text.startsWith(QLatin1String("--")))
            static_cast<StatementCounter *>(self)->statements_ << text.left(40);
        return 0;
    }
    void *trace_ = nullptr;
    void *handle_ = nullptr;
    QStringList statements_;
};

} // namespace

class Tst_Settlement : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs once per engine row added here, and QFETCH_GLOBAL(engine) picks the backend.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void completeBillFigureForFigure();
    void rounding_data();
    void rounding();
    void changeRule_data();
    void changeRule();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void points_data();
    void points();
    void failureAtAnyStatementLeavesDatabaseAsBefore_data();
    void failureAtAnyStatementLeavesDatabaseAsBefore();
    void openBillsOfTwoMembersAndAReturnStayApart();
    void secondSettlementIsImpossible();
    void billChangedAfterOpeningIsRefused();
    void cardLostAfterOpeningIsRefused();
    void tenLineBillCommitsInSixStatements();
    void balanceBelowZeroStillSettlesInCash();
    void twoConnectionsSpendingOneCard();
    void concurrentSettlementsOnOneCard();
    void settlementWaitingForAnotherTakesOnlyItsOwnBill();
};

void Tst_Settlement::completeBillFigureForFigure()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    // Starting totals of 100, 40, 7 and 3 make the additions visible. After commit they become
    // 195.5, 135.5, 11.5 and 7.5: the total 95.5 (not the receivable 95) and the 4.5 points are
    // added.
    TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ljxfe = 100, m_yxxfe = 40, m_ljjf = 7, m_yxjf = 3"));

    Settlement s = Settlement::open(*db, kCard);
    const SettlementAmounts &a = s.amounts();
    QCOMPARE(a.total.toString(), QStringLiteral("95.5"));
    QCOMPARE(a.receivable.toString(), QStringLiteral("95"));
    QCOMPARE(a.discount.toString(), QStringLiteral("0.5"));
    QCOMPARE(a.voucherPayable.toString(), QStringLiteral("25"));
    QCOMPARE(a.voucherBalance.toString(), QStringLiteral("30"));
    QCOMPARE(a.cardBalance.toString(), QStringLiteral("200"));
    QCOMPARE(a.points.toString(), QStringLiteral("4.5"));
    QCOMPARE(a.lineCount, 2);
    // Paying 20 voucher + 50 card + 30 cash = 100 against the receivable 95 gives change 5.
    QCOMPARE(s.change(QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("30"))->toString(), QStringLiteral("5"));

    SettlementInput in = pay(QStringLiteral("20"), QStringLiteral("50"), QStringLiteral("30"), QStringLiteral("5"));
    // A quote and a percent sign in the bill number must come back unchanged in m_djh.
    in.billNumber = QStringLiteral("A'001%");
    s.commit(in, kOperator, kDay);
    QVERIFY(s.committed());

    QSqlQuery bill = Sql::exec(*db, QStringLiteral("select m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, "
                                                   "m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh from m_memxfjzb"));
    QVERIFY(bill.next());
    // Columns 1 to 10 hold money and are read through Money::fromVariant, so each engine's numeric
    // type compares as the same text.
    QStringList figures;
    for (int i = 1; i <= 10; ++i)
        figures << Money::fromVariant(bill.value(i)).toString();
    QCOMPARE(bill.value(0).toString(), kCard);
    // The bill keeps the voucher and card balances as they stood before payment (30 and 200). The
    // member row below drops to 30 - 20 = 10 and 200 - 50 = 150.
    QCOMPARE(figures, (QStringList{"95", "95.5", "30", "25", "20", "200", "30", "50", "5", "0.5"}));
    QCOMPARE(bill.value(11).toString(), kOperator);
    QCOMPARE(bill.value(12).toDate(), kDay);
    QCOMPARE(bill.value(13).toString(), QStringLiteral("A'001%"));
    QVERIFY(!bill.next());

    QCOMPARE(memberMoney(*db, kCard, "m_ljxfe").toString(), QStringLiteral("195.5"));
    QCOMPARE(memberMoney(*db, kCard, "m_yxxfe").toString(), QStringLiteral("135.5"));
    QCOMPARE(memberMoney(*db, kCard, "m_ljjf").toString(), QStringLiteral("11.5"));
    QCOMPARE(memberMoney(*db, kCard, "m_yxjf").toString(), QStringLiteral("7.5"));
    QCOMPARE(memberMoney(*db, kCard, "m_djye").toString(), QStringLiteral("10"));
    QCOMPARE(memberMoney(*db, kCard, "m_ckye").toString(), QStringLiteral("150"));
    // The count of 10 drops by one for this settlement.
    QCOMPARE(memberCount(*db, kCard), 9);

    QSqlQuery ledger = Sql::exec(*db, QStringLiteral("select m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, "
                                                     "m_yj, m_czy, m_xfrq, m_ordjxf from m_memproxf order by id"));
    QStringList rows;
    while (ledger.next())
        rows << QStringList{ledger.value(0).toString(), ledger.value(1).toString(), ledger.value(2).toString(),
                            ledger.value(3).toString(), ledger.value(4).toString(), ledger.value(5).toString(),
                            Money::fromVariant(ledger.value(6)).toString(), Money::fromVariant(ledger.value(7)).toString(),
                            Money::fromVariant(ledger.value(8)).toString(), ledger.value(9).toString(),
                            ledger.value(10).toDate().toString(Qt::ISODate),
                            ledger.value(11).toBool() ? "1" : "0"}.join(QLatin1Char('|'));
    // The voucher-payable 洗车 line carries 1 in the last column and 打蜡 carries 0. Afterwards the
    // staging table must be empty.
    QCOMPARE(rows, (QStringList{"10000001|1001|洗车|次|A|2|12.5|25|30|收银员|2026-12-13|1",
                                "10000001|1002|打蜡|次|B|1|70.5|70.5|80|收银员|2026-12-13|0"}));
    QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 0);
}

void Tst_Settlement::rounding_data()
{
    QTest::addColumn<QList<QList<double>>>("rules");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("receivable");
    QTest::addColumn<QString>("discount");
    // One rule from 90 to 100, less 0.5. The rows show that the start is exclusive and the end
    // inclusive.
    const QList<QList<double>> one{{90, 100, 0.5}};
    QTest::newRow("inside") << one << "95.5" << "95" << "0.5";
    QTest::newRow("equal to the end is inside") << one << "100" << "99.5" << "0.5";
    QTest::newRow("equal to the start is outside") << one << "90" << "90" << "0";
    QTest::newRow("no rule matches: receivable is the total") << one << "50" << "50" << "0";
    // With overlapping rules the one added later decides: 95 less 1 is 94, and in swapped order 95
    // less 0.5 is 94.5.
    QTest::newRow("overlapping: the later rule decides") << QList<QList<double>>{{90, 100, 0.5}, {80, 120, 1}} << "95"
                                                         << "94" << "1";
    QTest::newRow("overlapping, other order") << QList<QList<double>>{{80, 120, 1}, {90, 100, 0.5}} << "95" << "94.5"
                                              << "0.5";
}

void Tst_Settlement::rounding()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QList<QList<double>>, rules);
    QFETCH(QString, price);
    QFETCH(QString, receivable);
    QFETCH(QString, discount);
    auto db = TestDb::fresh(engine);
    for (const auto &r : rules)
        addRounding(*db, r[0], r[1], r[2]);
    // A card balance of 500 lets every row pay its whole receivable by card.
    addMember(*db, {.card = kCard, .cardBalance = 500});
    addPricedLine(*db, kCard, price);
    Settlement s = Settlement::open(*db, kCard);
    QCOMPARE(s.amounts().total.toString(), price);
    QCOMPARE(s.amounts().receivable.toString(), receivable);
    QCOMPARE(s.amounts().discount.toString(), discount);

    // Commit stores the receivable, the discount and the unrounded total on the bill.
    s.commit(pay("0", receivable, "0"), kOperator, kDay);
    QCOMPARE(Money::fromVariant(Sql::scalar(*db, "select m_ysk from m_memxfjzb")).toString(), receivable);
    QCOMPARE(Money::fromVariant(Sql::scalar(*db, "select m_yhje from m_memxfjzb")).toString(), discount);
    QCOMPARE(Money::fromVariant(Sql::scalar(*db, "select m_xfjehj from m_memxfjzb")).toString(), price);
}

void Tst_Settlement::changeRule_data()
{
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("change"); // empty: no change computed
    // Each row is checked against the worked bill: receivable 95, voucher-payable 25, voucher
    // balance 30, card balance 200. Cash only: 100 - 95 = 5. Exact: 25 + 70 = 95 gives 0.
    QTest::newRow("cash only") << "0" << "0" << "100" << "5";
    QTest::newRow("cash short: keep") << "0" << "0" << "80" << "";
    QTest::newRow("split") << "20" << "50" << "30" << "5";
    QTest::newRow("exact") << "25" << "70" << "0" << "0";
    // 26 is within the 30 balance but exceeds the voucher-payable 25, so no change is computed.
    QTest::newRow("voucher above payable, within balance") << "26" << "50" << "30" << "";
    QTest::newRow("voucher above balance") << "31" << "50" << "30" << "";
    QTest::newRow("card above balance") << "0" << "200.01" << "0" << "";
    QTest::newRow("empty field") << "" << "0" << "100" << "";
    QTest::newRow("blank field") << "0" << " " << "100" << "";
    QTest::newRow("not a number") << "0" << "abc" << "100" << "";
    // 0.1 + 0.2 + 94.7 must total exactly 95 and give change 0, not a tiny remainder.
    QTest::newRow("fractions exact") << "0.1" << "0.2" << "94.7" << "0";
}

void Tst_Settlement::changeRule()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, voucher);
    QFETCH(QString, card);
    QFETCH(QString, cash);
    QFETCH(QString, change);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    const Settlement s = Settlement::open(*db, kCard);
    const auto got = s.change(voucher, card, cash);
    // A null result, meaning no change was computed, compares as an empty string.
    QCOMPARE(got ? got->toString() : QString(), change);
}

void Tst_Settlement::refusalsWriteNothing_data()
{
    QTest::addColumn<bool>("emptyBill");
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("discount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("change");
    // The empty-bill row gives the other member an open line, so only kCard's own lines may count.
    QTest::newRow("no lines") << true << "0" << "0" << "0" << "" << Settlement::emptyBillText() << "0";
    QTest::newRow("voucher above balance") << false << "31" << "50" << "30" << "" << Settlement::voucherOverBalanceText() << "0";
    QTest::newRow("voucher above payable") << false << "26" << "50" << "30" << ""
                                           << Settlement::voucherOverPayableText() << "0";
    QTest::newRow("card above balance") << false << "0" << "201" << "0" << "" << Settlement::cardOverBalanceText() << "0";
    // 20 + 50 + 24.99 = 94.99, which is below the receivable 95.
    QTest::newRow("payments short") << false << "20" << "50" << "24.99" << "" << Settlement::notCoveredText() << "0";
    // The overpayment is 20 + 50 + 30 - 95 = 5, so change of 5.01 is refused.
    QTest::newRow("change above the overpayment") << false << "20" << "50" << "30" << "" << Settlement::changeTooLargeText() << "5.01";
    QTest::newRow("cash not a number") << false << "0" << "0" << "abc" << ""
                                       << QStringLiteral("现金结算不是有效的数字：abc") << "0";
    QTest::newRow("card empty") << false << "0" << "" << "100" << "" << QStringLiteral("卡结算不是有效的数字：") << "0";
    QTest::newRow("negative card") << false << "0" << "-5" << "100" << "" << QStringLiteral("卡结算不能为负数") << "0";
    QTest::newRow("discount not a number") << false << "0" << "0" << "100" << "x"
                                           << QStringLiteral("优惠金额不是有效的数字：x") << "0";
}

void Tst_Settlement::refusalsWriteNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(bool, emptyBill);
    QFETCH(QString, voucher);
    QFETCH(QString, card);
    QFETCH(QString, cash);
    QFETCH(QString, discount);
    QFETCH(QString, message);
    QFETCH(QString, change);
    auto db = TestDb::fresh(engine);
    if (emptyBill) {
        addMember(*db, {.card = kCard, .cardBalance = 200});
        addMember(*db, {.card = kOther});
        addPricedLine(*db, kOther, QStringLiteral("10")); // another member's bill
    } else {
        completeBill(*db);
    }
    const QStringList before = snapshot(*db);
    Settlement s = Settlement::open(*db, kCard);
    SettlementInput in = pay(voucher, card, cash, change);
    in.discount = discount;
    // refusal() must preview the exact text that commit throws, and neither may write.
    QCOMPARE(s.refusal(in), message);
    QCOMPARE(refusalOf(s, in), message);
    QCOMPARE(snapshot(*db), before);
    QVERIFY(!s.committed());
}

void Tst_Settlement::points_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("rule"); // "mode|standard|value" for 打蜡 (DL) of 普通卡, or empty
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("points");
    // Points are count / standard x value when counted by quantity, for example 3 / 1 x 2 = 6. By
    // amount the price replaces the count: 70.5 / 10 x 1 = 7.05. An unrecognised mode counts by
    // quantity: 2 / 4 x 1 = 0.5.
    QTest::newRow("by quantity, value 2, standard 1") << "普通卡" << "按数量|1|2" << 3 << "6";
    QTest::newRow("by amount, standard 10") << "普通卡" << "按金额|10|1" << 1 << "7.05";
    QTest::newRow("other mode text counts by quantity") << "普通卡" << "|4|1" << 2 << "0.5";
    QTest::newRow("standard 0 gives nothing") << "普通卡" << "按金额|0|1" << 1 << "0";
    QTest::newRow("no rule") << "普通卡" << "" << 1 << "0";
    QTest::newRow("rule of another class") << "金卡" << "按数量|1|2" << 1 << "0";
}

void Tst_Settlement::points()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, className);
    QFETCH(QString, rule);
    QFETCH(int, count);
    QFETCH(QString, points);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    // This gives 打蜡 a 金卡 price, so the gold member's line is priced while the rule, written for
    // class '01', does not reach class "02".
    TestDb::exec(*db, "insert into m_promsg_detail (m_code, m_memclass, m_money) values ('1002', '金卡', 70.5)");
    if (!rule.isEmpty()) {
        const QStringList r = rule.split(QLatin1Char('|'));
        TestDb::exec(*db, "insert into m_memzk (m_memclass_id, m_proid, m_zkfs, m_jfbz, m_fz) values ('01', '1002', ?, ?, ?)",
                     {r[0], r[1].toDouble(), r[2].toDouble()});
    }
    addMember(*db, {.card = kCard, .className = className, .cardBalance = 1000});
    addLine(*db, kCard, className == QLatin1String("金卡") ? "02" : "01", "DL", count);
    Settlement s = Settlement::open(*db, kCard);
    QCOMPARE(s.amounts().points.toString(), points);
    // Paying the whole receivable by card lets commit add the points to both point totals.
    s.commit(pay("0", s.amounts().receivable.toString(), "0"), kOperator, kDay);
    QCOMPARE(memberMoney(*db, kCard, "m_ljjf").toString(), points);
    QCOMPARE(memberMoney(*db, kCard, "m_yxjf").toString(), points);
}

void Tst_Settlement::failureAtAnyStatementLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    QTest::newRow("member update") << "update" << "m_memmsg";
    QTest::newRow("bill record") << "insert" << "m_memxfjzb";
    QTest::newRow("lines to ledger") << "insert" << "m_memproxf";
    QTest::newRow("lines out of staging") << "delete" << "m_memproxf_zcb";
    QTest::newRow("commit") << "commit" << "m_memxfjzb";
}

void Tst_Settlement::failureAtAnyStatementLeavesDatabaseAsBefore()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, event);
    QFETCH(QString, table);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    if (event == QLatin1String("commit") && engine != QLatin1String("postgres"))
        QSKIP("a failing COMMIT is injected with a deferred constraint trigger (PostgreSQL)");
    // The snapshot is taken after the failure is installed, so before and after are compared with
    // it in place.
    const InjectedFailure failure(*db, engine, table, event);
    const QStringList before = snapshot(*db);
    Settlement s = Settlement::open(*db, kCard);
    const QString message = refusalOf(s, pay("20", "50", "30", "5"));
    QVERIFY2(!message.isEmpty(), "the settlement must fail");
    QVERIFY(!s.committed());
    QCOMPARE(snapshot(*db), before);
    // A depth of 0 shows the failed commit closed its transaction instead of leaving it open.
    QCOMPARE(db->transactionDepth(), 0);
}

void Tst_Settlement::openBillsOfTwoMembersAndAReturnStayApart()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addCatalogue(*db);
    addMember(*db, {.card = kCard, .voucher = 100, .cardBalance = 100});
    addMember(*db, {.card = kOther, .voucher = 100, .cardBalance = 100});
    addLine(*db, kCard, "01", "XC", 1);                   // 12.5, voucher-payable
    addLine(*db, kOther, "01", "XC", 2);                  // 25, voucher-payable
    addLine(*db, kOther, "01", "DL", 1);                  // 70.5
    // The return is staged for the same card but under BillKind::Return, so the bill must not
    // count it.
    addLine(*db, kCard, "01", "DL", 1, BillKind::Return); // a return of the first member

    QCOMPARE(BillLines(*db, kCard, BillKind::Bill).lines().size(), 1);
    QCOMPARE(BillLines(*db, kCard, BillKind::Return).lines().size(), 1);
    Settlement first = Settlement::open(*db, kCard);
    Settlement second = Settlement::open(*db, kOther);
    QCOMPARE(first.amounts().total.toString(), QStringLiteral("12.5"));
    QCOMPARE(first.amounts().voucherPayable.toString(), QStringLiteral("12.5"));
    QCOMPARE(second.amounts().total.toString(), QStringLiteral("95.5"));
    QCOMPARE(second.amounts().voucherPayable.toString(), QStringLiteral("25"));

    // Settling the first member must leave the other member's two lines and the first member's
    // return staged.
    first.commit(pay("12.5", "0", "0"), kOperator, kDay);
    QCOMPARE(BillLines(*db, kOther, BillKind::Bill).lines().size(), 2);
    QCOMPARE(BillLines(*db, kCard, BillKind::Return).lines().size(), 1);
    second.commit(pay("25", "70.5", "0"), kOperator, kDay);
    // Vouchers: 100 - 12.5 = 87.5 and 100 - 25 = 75. Card: 100 - 70.5 = 29.5.
    QCOMPARE(memberMoney(*db, kCard, "m_djye").toString(), QStringLiteral("87.5"));
    QCOMPARE(memberMoney(*db, kOther, "m_djye").toString(), QStringLiteral("75"));
    QCOMPARE(memberMoney(*db, kOther, "m_ckye").toString(), QStringLiteral("29.5"));
    QCOMPARE(rowCount(*db, "m_memxfjzb"), 2);
    QCOMPARE(Sql::scalar(*db, "select count(*) from m_memproxf where m_memid = ?", {kCard}).toInt(), 1);
    QCOMPARE(Sql::scalar(*db, "select count(*) from m_memproxf where m_memid = ?", {kOther}).toInt(), 2);
    QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 1); // the return is still open
    // MemberReturn::save reports the one return line, after which nothing stays staged.
    QCOMPARE(MemberReturn::save(*db, kCard), 1);
    QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 0);
}

void Tst_Settlement::secondSettlementIsImpossible()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    Settlement s = Settlement::open(*db, kCard);
    s.commit(pay("20", "50", "30", "5"), kOperator, kDay);
    const QStringList after = snapshot(*db);
    // The settled object refuses a second commit itself, and a freshly opened one finds no lines.
    QCOMPARE(refusalOf(s, pay("20", "50", "30", "5")), Settlement::alreadySettledText());
    Settlement again = Settlement::open(*db, kCard);
    QCOMPARE(again.amounts().lineCount, 0);
    QCOMPARE(refusalOf(again, pay("0", "0", "0")), Settlement::emptyBillText());
    QCOMPARE(snapshot(*db), after);
}

void Tst_Settlement::billChangedAfterOpeningIsRefused()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    Settlement s = Settlement::open(*db, kCard);
    addLine(*db, kCard, "01", "XC", 1); // typed at the counter while the settlement is open
    const QStringList before = snapshot(*db);
    // A line added after open makes commit refuse, even though the payment covers the total open
    // saw.
    QCOMPARE(refusalOf(s, pay("20", "50", "30", "5")), Settlement::billChangedText());
    QCOMPARE(snapshot(*db), before);
}

void Tst_Settlement::cardLostAfterOpeningIsRefused()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    Settlement s = Settlement::open(*db, kCard);
    // A status changed after open is caught at commit, so the commit cannot rely only on what open
    // read.
    TestDb::exec(*db, "update m_memmsg set m_zt = '挂失'");
    const QStringList before = snapshot(*db);
    QCOMPARE(refusalOf(s, pay("0", "0", "95")), QStringLiteral("会员卡状态为“挂失”，不能结算"));
    QCOMPARE(snapshot(*db), before);
}

void Tst_Settlement::tenLineBillCommitsInSixStatements()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("statements are counted through the SQLite library's trace hook");
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    // Odd i adds 洗车 and even i adds 打蜡, four of each, making ten lines with the bill's two.
    for (int i = 0; i < 8; ++i)
        addLine(*db, kCard, "01", i % 2 ? "XC" : "DL", 1);
    Settlement s = Settlement::open(*db, kCard);
    QCOMPARE(s.amounts().lineCount, 10);
    // The counter is created after open, so only the commit's statements are counted.
    StatementCounter counter(*db);
    if (!counter.active())
        QSKIP("the SQLite trace hook is not reachable");
    // Cash equals the receivable and the card adds 200 more. Change 0 passes because it does not
    // exceed the overpayment.
    s.commit(pay("0", "200", s.amounts().receivable.toString(), "0"), kOperator, kDay);
    // This looser check runs first so that a far larger count prints the statements it saw.
    QVERIFY2(counter.statements().size() <= 12, qPrintable(counter.statements().join(QLatin1Char('\n'))));
    // Six statements for ten lines, BEGIN and COMMIT included, means the lines are not written one
    // statement each.
    QCOMPARE(counter.statements().size(), 6);
    QCOMPARE(rowCount(*db, "m_memproxf"), 10);
}

void Tst_Settlement::balanceBelowZeroStillSettlesInCash()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    completeBill(*db);
    TestDb::exec(*db, "update m_memmsg set m_djye = -5, m_ckye = -1");
    Settlement s = Settlement::open(*db, kCard);
    // With a voucher balance of -5, zero is allowed but any positive voucher amount exceeds the
    // balance.
    QCOMPARE(s.voucherWarning("0"), QString());
    QCOMPARE(s.voucherWarning("1"), Settlement::voucherOverBalanceText());
    QCOMPARE(s.change("0", "0", "100")->toString(), QStringLiteral("5"));
    // A cash-only commit leaves the negative balances as they were, and the bill records the card
    // balance -1.
    s.commit(pay("0", "0", "100", "5"), kOperator, kDay);
    QCOMPARE(memberMoney(*db, kCard, "m_djye").toString(), QStringLiteral("-5"));
    QCOMPARE(memberMoney(*db, kCard, "m_ckye").toString(), QStringLiteral("-1"));
    QCOMPARE(Money::fromVariant(Sql::scalar(*db, "select m_ksye from m_memxfjzb")).toString(), QStringLiteral("-1"));
}

void Tst_Settlement::twoConnectionsSpendingOneCard()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .cardBalance = 100});
    addPricedLine(*db, kCard, "95");
    // A second named connection to the same database acts as another workstation.
    Database other(db->config(), QStringLiteral("second_workstation"));
    other.reopen();

    Settlement here = Settlement::open(*db, kCard);
    Settlement there = Settlement::open(other, kCard);
    QCOMPARE(there.amounts().cardBalance.toString(), QStringLiteral("100"));
    here.commit(pay("0", "95", "0"), kOperator, kDay);
    const QStringList after = snapshot(*db);
    // Commit re-reads the card balance. After the other connection spends 95 only 5 remains, and
    // the refusal appends that current balance.
    QCOMPARE(refusalOf(there, pay("0", "95", "0")),
             Settlement::cardOverBalanceText() + QStringLiteral("\n当前卡上余额：5"));
    QCOMPARE(snapshot(*db), after);
    QCOMPARE(memberMoney(*db, kCard, "m_ckye").toString(), QStringLiteral("5"));
    QCOMPARE(rowCount(*db, "m_memxfjzb"), 1);
    QCOMPARE(rowCount(*db, "m_memproxf"), 1);
}

void Tst_Settlement::concurrentSettlementsOnOneCard()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .cardBalance = 100});
    addPricedLine(*db, kCard, "60");
    const ConnectionSettings config = db->config();

    // The latch makes both workstations open, each seeing balance 100, before either commits.
    std::latch opened(2);
    std::atomic<int> settled{0}, refused{0};
    auto workstation = [&](const QString &name) {
        // Each thread needs its own connection, since the two commits must race through the
        // database.
        Database own(config, name);
        own.reopen();
        Settlement s = Settlement::open(own, kCard);
        opened.arrive_and_wait();
        try {
            s.commit(pay("0", "60", "0"), kOperator, kDay);
            ++settled;
        } catch (const DbError &) {
            ++refused;
        }
    };
    std::thread a(workstation, QStringLiteral("workstation_a"));
    std::thread b(workstation, QStringLiteral("workstation_b"));
    a.join();
    b.join();
    // Only one 60 payment fits in 100, leaving 100 - 60 = 40.
    QCOMPARE(settled.load(), 1);
    QCOMPARE(refused.load(), 1);
    QCOMPARE(memberMoney(*db, kCard, "m_ckye").toString(), QStringLiteral("40"));
    QCOMPARE(rowCount(*db, "m_memxfjzb"), 1);
    QCOMPARE(rowCount(*db, "m_memproxf"), 1);
    QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 0);
}

// Another workstation settles the member's bill and enters a new line of the
// same count while this settlement waits for the member row: this one must not
// take the new line for the bill it totalled.
void Tst_Settlement::settlementWaitingForAnotherTakesOnlyItsOwnBill()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addMember(*db, {.card = kCard, .cardBalance = 100});
    addPricedLine(*db, kCard, "60");
    const ConnectionSettings config = db->config();

    // opened: both sides have started. go: b commits only after the other transaction has made its
    // changes.
    std::latch opened(2), go(2);
    QString refusal;
    std::thread b([&] {
        Database own(config, QStringLiteral("workstation_b"));
        own.reopen();
        Settlement s = Settlement::open(own, kCard);
        opened.arrive_and_wait();
        go.arrive_and_wait();
        try {
            s.commit(pay("0", "60", "0"), kOperator, kDay);
        } catch (const DbError &e) {
            refusal = e.message();
        }
    });
    opened.arrive_and_wait();
    {
        Transaction other(*db); // the other workstation: his row, his 60 settled, a new line of 10
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ljxfe = m_ljxfe + 60 where m_id = ?"), {kCard});
        TestDb::exec(*db, QStringLiteral("delete from m_memproxf_zcb where m_memid = ?"), {kCard});
        // The new line is a single line, like the bill b opened, so a line count alone would not
        // reveal the change.
        addPricedLine(*db, kCard, "10");
        go.arrive_and_wait();
        // Holding the uncommitted member-row update gives b time to reach that row and block on it
        // before commit releases it.
        QThread::msleep(300); // b is waiting for the member row
        other.commit();
    }
    b.join();
    // b's bill was settled elsewhere, so b writes nothing: the balance stays 100 and there are no
    // bill or ledger rows.
    QCOMPARE(refusal, Settlement::billChangedText());
    QCOMPARE(memberMoney(*db, kCard, "m_ckye").toString(), QStringLiteral("100"));
    QCOMPARE(rowCount(*db, "m_memxfjzb"), 0);
    QCOMPARE(rowCount(*db, "m_memproxf"), 0);
    QCOMPARE(rowCount(*db, "m_memproxf_zcb"), 1); // the new line stays open
}

QTEST_MAIN(Tst_Settlement)
#include "tst_settlement.moc"
