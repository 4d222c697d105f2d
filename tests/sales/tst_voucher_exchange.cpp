/*
 * Tests VoucherExchange in two layers: quote() as a pure calculation over bands built in memory,
 * and purchase() against a fresh database of each configured engine, with bands and a member
 * inserted through SQL fixtures. Each purchase case checks the returned rate and voucher amount,
 * the member's figures afterwards and the single ledger row written. Refusal cases compare the
 * thrown DbError text and require the database snapshot to be unchanged. A last case uses a second
 * connection to show that the usable figure is read at the moment of the write.
 */
#include "db/db_error.h"
#include "sales/voucher_exchange.h"
#include "sales_fixture.h"

#include <QtTest>

using namespace SalesFixture;

// Registers ExchangeKind with the meta-type system so it can be a QTest data column.
Q_DECLARE_METATYPE(ExchangeKind)

namespace {

const QString kCard = QStringLiteral("10000001");

// Each inner list is read as start, end and rate, in that order, so every row needs at least three
// numbers.
QList<ExchangeBand> bandsOf(const QList<QList<double>> &rows)
{
    QList<ExchangeBand> out;
    for (const auto &r : rows)
        out << ExchangeBand{Money::fromDouble(r[0]), Money::fromDouble(r[1]), Money::fromDouble(r[2])};
    return out;
}

// Class '01' gets one consumption band (0 to 1000 at rate 10) and two points bands (0 to 100 at
// 20, 100 to 1000 at 10). Class '02' gets only a consumption band, so reading class '01' yields 1
// or 2 bands depending on the kind.
void addBands(Database &db)
{
    TestDb::exec(db, QStringLiteral("insert into m_memclass (m_id, m_name) values ('01', '普通卡'), ('02', '金卡')"));
    TestDb::exec(db, QStringLiteral("insert into m_xfedjdh (m_memclassid, m_qsxfe, m_zzxfe, m_je) values "
                                    "('01', 0, 1000, 10), ('02', 0, 1000, 5)"));
    TestDb::exec(db, QStringLiteral("insert into m_jfdjdh (m_memclassid, m_qsjfd, m_zzjfd, m_jf) values "
                                    "('01', 0, 100, 20), ('01', 100, 1000, 10)"));
}

// Returns the DbError text, or an empty string when the purchase succeeds, so comparing against an
// expected message also fails if nothing was refused; other exception types are not caught here.
QString purchaseRefusal(Database &db, ExchangeKind kind, const QString &amount)
{
    try {
        VoucherExchange::purchase(db, kind, kCard, amount, QStringLiteral("收银员"), kDay);
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class Tst_VoucherExchange : public QObject
{
    Q_OBJECT

private slots:
    // Every test function that reads the global engine column runs once per engine row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void quote_data();
    void quote();
    void purchase_data();
    void purchase();
    void refusalsWriteNothing_data();
    void refusalsWriteNothing();
    void usableFigureIsCheckedAtTheWrite();
};

void Tst_VoucherExchange::quote_data()
{
    QTest::addColumn<QList<QList<double>>>("bands");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("rate");    // empty: keep the field
    QTest::addColumn<QString>("voucher"); // empty: keep the field
    const QList<QList<double>> one{{0, 1000, 10}};
    // The voucher is the amount divided by the band's rate: 250 / 10 = 25.
    QTest::newRow("250 at 10") << one << "250" << "" << "10" << "25";
    // An amount equal to a band's end is inside it: 1000 / 10 = 100.
    QTest::newRow("equal to the end") << one << "1000" << "" << "10" << "100";
    // The start is exclusive, so 100 falls in no band and both fields stay empty.
    QTest::newRow("equal to the start is outside") << QList<QList<double>>{{100, 1000, 10}} << "100" << "" << "" << "";
    // 250 lies in both bands; the later row wins, giving 250 / 8 = 31.25.
    QTest::newRow("overlapping: later band decides") << QList<QList<double>>{{0, 1000, 10}, {200, 300, 8}} << "250" << ""
                                                     << "8" << "31.25";
    // The usable figure passed in below is 2000; unlike the purchase refusal, the quote message
    // carries no current figure.
    QTest::newRow("above the usable figure") << one << "2000.01" << "兑换消费额超出了有效消费额" << "" << "";
    // A non-number yields no message at all, whereas purchase refuses such input with a text.
    QTest::newRow("not a number") << one << "abc" << "" << "" << "";
    QTest::newRow("no band: keep the fields") << one << "1500" << "" << "" << "";
}

void Tst_VoucherExchange::quote()
{
    QFETCH(QList<QList<double>>, bands);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    QFETCH(QString, rate);
    QFETCH(QString, voucher);
    // Always quotes consumption amount, with 2000 as the usable figure.
    const ExchangeQuote q = VoucherExchange::quote(ExchangeKind::ConsumptionAmount, bandsOf(bands), amount,
                                                   Money::fromDouble(2000));
    QCOMPARE(q.message, message);
    // An unset optional rate or voucher compares as an empty string, matching the empty columns.
    QCOMPARE(q.rate ? q.rate->toString() : QString(), rate);
    QCOMPARE(q.voucherAmount ? q.voucherAmount->toString() : QString(), voucher);
}

void Tst_VoucherExchange::purchase_data()
{
    QTest::addColumn<ExchangeKind>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<QString>("usableAfter");
    // The member starts with 500 usable in both figures, so exchanging 250 leaves 250.
    QTest::newRow("consumption amount 250") << ExchangeKind::ConsumptionAmount << "250" << "10" << "25" << "250";
    // Exchanging exactly the usable figure is allowed and leaves 0.
    QTest::newRow("all of it") << ExchangeKind::ConsumptionAmount << "500" << "10" << "50" << "0";
    // 125 points fall in the 100 to 1000 band at rate 10: 12.5 vouchers, and 500 - 125 = 375 left.
    QTest::newRow("points 125: fractional vouchers") << ExchangeKind::Points << "125" << "10" << "12.5" << "375";
    // 50 points fall in the 0 to 100 band at rate 20: 50 / 20 = 2.5, leaving 450.
    QTest::newRow("points 50, first band") << ExchangeKind::Points << "50" << "20" << "2.5" << "450";
}

void Tst_VoucherExchange::purchase()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(ExchangeKind, kind);
    QFETCH(QString, amount);
    QFETCH(QString, rate);
    QFETCH(QString, voucher);
    QFETCH(QString, usableAfter);
    auto db = TestDb::fresh(engine);
    addBands(*db);
    addMember(*db, {.card = kCard, .voucher = 7, .usableConsumption = 500, .usablePoints = 500, .count = 3});

    const QList<ExchangeBand> bands = VoucherExchange::bands(*db, kind, "01");
    QCOMPARE(bands.size(), kind == ExchangeKind::Points ? 2 : 1);
    const ExchangeResult r = VoucherExchange::purchase(*db, kind, kCard, amount, "收银员", kDay);
    QCOMPARE(r.rate.toString(), rate);
    QCOMPARE(r.voucherAmount.toString(), voucher);

    const bool points = kind == ExchangeKind::Points;
    QCOMPARE(memberMoney(*db, kCard, points ? "m_yxjf" : "m_yxxfe").toString(), usableAfter);
    QCOMPARE(memberMoney(*db, kCard, points ? "m_ljjf" : "m_ljxfe").toString(), QStringLiteral("500"));
    QCOMPARE(memberMoney(*db, kCard, "m_djye").toString(), QStringLiteral("7")); // vouchers only recorded
    // The member's count drops from the 3 set above to 2 after one exchange.
    QCOMPARE(memberCount(*db, kCard), 2);
    // The ledger table depends on the kind; exactly one row is expected in it.
    QSqlQuery q = Sql::exec(*db, points ? QStringLiteral("select m_memid, m_proid, m_proname, m_dw, m_xh, m_count, m_jf, "
                                                         "m_hjjf, m_bz, m_xfrq, m_czy from m_memjfxf")
                                        : QStringLiteral("select m_memid, m_proid, m_proname, m_dw, m_xh, m_count, m_xfe, "
                                                         "m_hjxfe, m_bz, m_xfrq, m_czy from m_memxfexf"));
    QVERIFY(q.next());
    // In the ledger row the quantity column holds the voucher amount, the price column the rate
    // and the total the exchanged amount; m_xh reads 'XFE' on the points ledger and 'JF' on the
    // consumption one.
    QCOMPARE((QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                          q.value(4).toString(), Money::fromVariant(q.value(5)).toString(),
                          Money::fromVariant(q.value(6)).toString(), Money::fromVariant(q.value(7)).toString(),
                          q.value(8).toString(), q.value(9).toDate().toString(Qt::ISODate), q.value(10).toString()}),
             (QStringList{kCard, "DJ", points ? "积分代金兑换" : "消费额代金兑换", "元", points ? "XFE" : "JF", voucher, rate,
                          amount, "代金", "2026-12-13", "收银员"}));
    QVERIFY(!q.next());
}

void Tst_VoucherExchange::refusalsWriteNothing_data()
{
    QTest::addColumn<ExchangeKind>("kind");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("message");
    // 500.5 is above the usable 500, and the purchase message adds the current figure on a second
    // line.
    QTest::newRow("above usable") << ExchangeKind::ConsumptionAmount << "500.5"
                                  << "兑换消费额超出了有效消费额\n当前有效消费额：500";
    QTest::newRow("points above usable") << ExchangeKind::Points << "600" << "兑换积分超出了有效积分\n当前可用积分：500";
    QTest::newRow("not a number") << ExchangeKind::ConsumptionAmount << "2S0" << "兑换消费额不是有效的数字：2S0";
    // A blank amount is echoed as nothing after the colon.
    QTest::newRow("empty") << ExchangeKind::Points << " " << "兑换积分值不是有效的数字：";
    // Zero parses as a number but is still refused.
    QTest::newRow("zero") << ExchangeKind::ConsumptionAmount << "0" << "兑换消费额必须大于0";
    // 1500 points lie beyond the 100 to 1000 band and only inside the rate-0 band added below, so
    // the no-band text is expected.
    QTest::newRow("no band") << ExchangeKind::Points << "1500" << VoucherExchange::noBandText();
}

void Tst_VoucherExchange::refusalsWriteNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(ExchangeKind, kind);
    QFETCH(QString, amount);
    QFETCH(QString, message);
    auto db = TestDb::fresh(engine);
    addBands(*db);
    TestDb::exec(*db, "insert into m_jfdjdh (m_memclassid, m_qsjfd, m_zzjfd, m_jf) values ('01', 0, 2000, 0)"); // rate 0: no band
    addMember(*db, {.card = kCard, .usableConsumption = 500, .usablePoints = 500, .count = 3});
    // The snapshot taken before and compared after shows that a refusal writes nothing at all.
    const QStringList before = snapshot(*db);
    QCOMPARE(purchaseRefusal(*db, kind, amount), message);
    QCOMPARE(snapshot(*db), before);
}

void Tst_VoucherExchange::usableFigureIsCheckedAtTheWrite()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addBands(*db);
    addMember(*db, {.card = kCard, .usableConsumption = 500});
    // A second Database on the same configuration under another connection name acts as another
    // workstation.
    Database other(db->config(), QStringLiteral("second_workstation"));
    other.reopen();
    // This purchase leaves 200 usable behind the first connection's back.
    VoucherExchange::purchase(other, ExchangeKind::ConsumptionAmount, kCard, "300", "收银员", kDay);
    const QStringList before = snapshot(*db);
    // The first connection's purchase of 300 must see the 200 left at write time and be refused
    // with that figure.
    QCOMPARE(purchaseRefusal(*db, ExchangeKind::ConsumptionAmount, "300"),
             QStringLiteral("兑换消费额超出了有效消费额\n当前有效消费额：200"));
    QCOMPARE(snapshot(*db), before);
    // While failure lives, a purchase of 100, which is within the 200 left, must still end in a
    // DbError and leave the snapshot as it was.
    const InjectedFailure failure(*db, engine, "m_memxfexf", "insert");
    QVERIFY(!purchaseRefusal(*db, ExchangeKind::ConsumptionAmount, "100").isEmpty());
    QCOMPARE(snapshot(*db), before);
}

QTEST_MAIN(Tst_VoucherExchange)
#include "tst_voucher_exchange.moc"
