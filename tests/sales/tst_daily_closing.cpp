/*
 * Settles four one-line bills for two members over three days and checks the daily closing rows
 * and totals for one day, for a day with no bills, and for all days at once.
 */
#include "sales/bill_lines.h"
#include "sales/daily_closing.h"
#include "sales/settlement.h"
#include "sales_fixture.h"

#include <QtTest>

using namespace SalesFixture;

namespace {

// Settles a one-line bill of `price` on `day`, paid as given.
void settle(Database &db, const QString &card, const QString &price, const QDate &day, const QString &voucher,
            const QString &cardPay, const QString &cash, const QString &change)
{
    // Stores a voucher-payable 1001 line at `price` on the member's bill, then opens a settlement
    // for that card and commits the payment strings given.
    BillLine l;
    l.itemCode = QStringLiteral("1001");
    l.voucherPayable = true;
    l.setPrice(*Money::parse(price));
    l.date = day;
    BillLines(db, card, BillKind::Bill).add(l);
    Settlement s = Settlement::open(db, card);
    SettlementInput in;
    in.voucher = voucher;
    in.card = cardPay;
    in.cash = cash;
    in.change = change;
    s.commit(in, QStringLiteral("收银员"), day);
}

QStringList texts(const QList<DailyClosingRow> &rows)
{
    QStringList out;
    for (const DailyClosingRow &r : rows)
        out << QStringList{r.memberName, r.receivable.toString(), r.cashReceived.toString(), r.card.toString(),
                           r.voucher.toString(), r.change.toString(), r.discount.toString()}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

class Tst_DailyClosing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void billsOfOneDayWithTotals();
};

void Tst_DailyClosing::billsOfOneDayWithTotals()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    // Receivables from 90 to 100 get 0.5 taken off, so the 95.5 bill shows a receivable of 95 and
    // a discount of 0.5, while the 20 bill is outside the band.
    addRounding(*db, 90, 100, 0.5);
    addMember(*db, {.card = "10000001", .voucher = 100, .cardBalance = 1000});
    addMember(*db, {.card = "10000002", .voucher = 100, .cardBalance = 1000});
    settle(*db, "10000001", "10", kDay.addDays(-1), "0", "0", "10", "0");
    settle(*db, "10000001", "95.5", kDay, "0.1", "50.2", "50", "5.3");
    settle(*db, "10000002", "20", kDay, "0.2", "0", "20", "0.2");
    settle(*db, "10000002", "30", kDay.addDays(1), "0", "30", "0", "0");

    // Cash received is cash minus change: 50 − 5.3 = 44.7 and 20 − 0.2 = 19.8, which add up to the
    // 64.5 total; receivables 95 + 20 = 115, vouchers 0.1 + 0.2 = 0.3.
    QCOMPARE(texts(DailyClosing::rows(*db, kDay)),
             (QStringList{"会员10000001|95|44.7|50.2|0.1|5.3|0.5", "会员10000002|20|19.8|0|0.2|0.2|0"}));
    const DailyClosingTotals t = DailyClosing::totals(*db, kDay);
    QCOMPARE(t.receivable.toString(), QStringLiteral("115"));
    QCOMPARE(t.cashReceived.toString(), QStringLiteral("64.5"));
    QCOMPARE(t.card.toString(), QStringLiteral("50.2"));
    QCOMPARE(t.voucher.toString(), QStringLiteral("0.3"));

    QVERIFY(DailyClosing::rows(*db, QDate(2026, 1, 1)).isEmpty());
    QCOMPARE(DailyClosing::totals(*db, QDate(2026, 1, 1)).receivable.toString(), QStringLiteral("0"));
    // No date means every day: 4 rows, with receivables 10 + 95 + 20 + 30 = 155.
    QCOMPARE(DailyClosing::rows(*db, std::nullopt).size(), 4);
    QCOMPARE(DailyClosing::totals(*db, std::nullopt).receivable.toString(), QStringLiteral("155"));
}

QTEST_MAIN(Tst_DailyClosing)
#include "tst_daily_closing.moc"
