/*
 * Tests the card money operations of `CardMoney` once for each engine row that
 * `TestDb::addEngineRows` supplies, each test on a fresh database. It covers lookup by card and
 * password, whole-yuan amount parsing, deposits, the cash-for-voucher bands and their quotes, and
 * withdrawals with their outcome messages. It also checks rollback when the final ledger insert is
 * made to fail, and that two connections withdrawing the same balance at once cannot overdraw it.
 * Balances and ledgers are compared as Money text, so the formatting of each engine's numbers does
 * not matter.
 */
#include "db/db_error.h"
#include "db/sql.h"
#include "member_domain_fixtures.h"
#include "members/card_money.h"
#include "test_db.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace MemberDomainFixtures;

namespace {

const QString kOperator = QStringLiteral("收银员");

Money yuan(const char *text)
{
    // The parse result is dereferenced unchecked, so only literal amounts that parse are passed
    // here.
    return *Money::parse(QString::fromLatin1(text));
}

Money balanceOf(Database &db, qint64 id, const char *column = "m_ckye")
{
    // The column name is pasted into the SQL, so only column literals are passed.
    return Money::fromVariant(
        Sql::scalar(db, QStringLiteral("select %1 from m_memmsg where id = ?").arg(QLatin1String(column)), {id}));
}

QStringList ledger(Database &db, const QString &statement)
{
    QStringList rows;
    QSqlQuery q = Sql::exec(db, statement);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // Numeric cells are printed through Money, so 50, 50.0 and a LongLong 50 all read
            // "50". Datetimes are cut to the minute, which makes the rows identical on both
            // engines.
            if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int)
                cells << Money::fromVariant(v).toString();
            else if (v.metaType() == QMetaType::fromType<QDateTime>())
                cells << v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
            else
                cells << v.toString();
        }
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

QString today()
{
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

QString dayText(const QVariant &v)
{
    return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QList<CashBand> bandsOf(std::initializer_list<std::tuple<const char *, const char *, const char *>> list)
{
    QList<CashBand> bands;
    // Each triple is start, end, rate, parsed as Money.
    for (const auto &[start, end, rate] : list) {
        CashBand b;
        b.start = yuan(start);
        b.end = yuan(end);
        b.rate = yuan(rate);
        bands << b;
    }
    return bands;
}

} // namespace

// Registers the list type so that `QFETCH` can carry bands through the data rows of `cashBands`.
Q_DECLARE_METATYPE(QList<CashBand>)

class Tst_CardMoney : public QObject {
    Q_OBJECT

private slots:
    // Each test function runs once per engine row, read with QFETCH_GLOBAL(QString, engine).
    void initTestCase_data() { TestDb::addEngineRows(); }

    void lookupByCardAndPassword()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        addClass(*db, "01", "金卡", 0, 0, 12, 0);
        // The password contains a quote, so a lookup that pasted it into the SQL text would break.
        // The second member names a class that m_memclass lacks.
        const qint64 id = addMember(*db, "1001", "pa'ss", "金卡");
        addMember(*db, "1002", "1234", "无此类别");
        // The status is set to 挂失, which the assertion below shows does not stop the lookup.
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 12.5, m_djye = 3, m_zt = '挂失' where id = ?"), {id});

        const auto a = CardMoney::find(*db, "1001", "pa'ss");
        QVERIFY(a); // a lost card still deposits and withdraws
        QCOMPARE(a->rowId, id);
        QCOMPARE(a->card, QString("1001"));
        QCOMPARE(a->classId, QString("01"));
        QCOMPARE(a->months, 12);
        QCOMPARE(a->cardBalance.toString(), QString("12.5"));
        QCOMPARE(a->voucherBalance.toString(), QString("3"));
        QVERIFY(!CardMoney::find(*db, "1001", "1234"));
        // A classic injected condition as password must not match.
        QVERIFY(!CardMoney::find(*db, "1001", "' or '1'='1"));
        // A class name with no row in m_memclass leaves classId empty instead of failing the
        // lookup.
        QVERIFY(CardMoney::find(*db, "1002", "1234")->classId.isEmpty());
    }

    void wholeYuan_data()
    {
        QTest::addColumn<QString>("text");
        // An empty expected amount means wholeYuan must throw DbError.
        QTest::addColumn<QString>("amount"); // empty: refused
        QTest::newRow("digits") << "100" << "100";
        QTest::newRow("blanks around") << " 7 " << "7";
        QTest::newRow("leading zero") << "007" << "7";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("zero") << "0" << "";
        QTest::newRow("fraction") << "12.5" << "";
        QTest::newRow("negative") << "-5" << "";
        QTest::newRow("exponent") << "1e3" << "";
        QTest::newRow("letters") << "abc" << "";
        // Eleven digits are too long.
        QTest::newRow("too long") << "12345678901" << "";
    }

    void wholeYuan()
    {
        QFETCH(QString, text);
        QFETCH(QString, amount);
        if (amount.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::wholeYuan(text, QStringLiteral("存款金额")));
            return;
        }
        QCOMPARE(CardMoney::wholeYuan(text, QStringLiteral("存款金额")).toString(), amount);
    }

    // The ledger records what the card held at the deposit, not what the window
    // showed at the lookup; two deposits after one lookup record two balances.
    void depositRecordsTheBalanceReallyHeld()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        // In this `addMember` the arguments are card, password, class, name.
        const qint64 id = addMember(*db, "1001", "1234", "金卡", "李四");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 100, m_djye = 5 where id = ?"), {id});
        const auto shown = CardMoney::find(*db, "1001", "1234");
        QCOMPARE(shown->cardBalance.toString(), QString("100"));
        // Meanwhile another workstation settles a bill from the card.
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 80.25 where id = ?"), {id});

        // The deposit adds to the balance in the table, 80.25, not to the 100 the lookup saw:
        // 80.25 + 50 = 130.25, then + 20 = 150.25. The voucher balance is returned unchanged.
        CardBalances b = CardMoney::deposit(*db, shown->rowId, yuan("50"), QStringLiteral("现金"), kOperator);
        QCOMPARE(b.card.toString(), QString("130.25"));
        QCOMPARE(b.voucher.toString(), QString("5"));
        b = CardMoney::deposit(*db, shown->rowId, yuan("20"), QString(), kOperator);
        QCOMPARE(b.card.toString(), QString("150.25"));
        QCOMPARE(balanceOf(*db, id).toString(), QString("150.25"));

        const QStringList rows = ledger(*db, QStringLiteral("select m_id, m_name, m_sfz, m_yxq, m_knye, m_djye, m_bcck, "
                                                            "m_czy, m_bz from m_memck order by id"));
        // m_knye holds the balance before each deposit, 80.25 then 130.25, and m_bz carries the
        // remark, empty for the second.
        QCOMPARE(rows, QStringList({"1001|李四|ID1001|12|80.25|5|50|收银员|现金", "1001|李四|ID1001|12|130.25|5|20|收银员|"}));
        // The ledger date is today at midnight, with no time of day.
        QCOMPARE(dayText(Sql::scalar(*db, QStringLiteral("select max(m_ckrq) from m_memck"))), today() + " 00:00");
    }

    void depositRefusalsWriteNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        const qint64 id = addMember(*db, "1001");
        const QStringList before = snapshot(*db);
        // An unknown row, a zero amount and a fractional amount are each refused before anything
        // is written.
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::deposit(*db, id + 100, yuan("50"), QString(), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::deposit(*db, id, yuan("0"), QString(), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::deposit(*db, id, yuan("2.5"), QString(), kOperator));
        QCOMPARE(snapshot(*db), before);
    }

    void cashBands_data()
    {
        QTest::addColumn<QList<CashBand>>("bands");
        QTest::addColumn<QString>("cash");
        // Bands include their end and exclude their start, so 100 falls in the first band and
        // 100.01 in the second.
        QTest::addColumn<QString>("rate");     // empty: no band
        QTest::addColumn<QString>("vouchers"); // empty: refused
        const auto two = bandsOf({{"0", "100", "2"}, {"100", "500", "1"}});
        QTest::newRow("100 is the end of the first band") << two << "100" << "2" << "50";
        QTest::newRow("100.01 is in the second band") << two << "100.01" << "1" << "100.01";
        QTest::newRow("0 is in no band: the start is excluded") << two << "0" << "" << "";
        QTest::newRow("500 closes the second band") << two << "500" << "1" << "500";
        QTest::newRow("above every band") << two << "500.01" << "" << "";
        // 100 lies in both bands and the later one, rate 4, applies, giving 100 / 4 = 25.
        QTest::newRow("overlapping bands: the last match wins")
            << bandsOf({{"0", "1000", "2"}, {"50", "200", "4"}}) << "100" << "4" << "25";
        // 10 / 3 is kept to four decimals, giving 3.3333.
        QTest::newRow("vouchers to 0.0001") << bandsOf({{"0", "100", "3"}}) << "10" << "3" << "3.3333";
        // A band with rate 0 is still found by bandFor, but quote refuses it instead of dividing
        // by zero.
        QTest::newRow("a rate of 0 is refused") << bandsOf({{"0", "100", "0"}}) << "10" << "0" << "";
    }

    void cashBands()
    {
        QFETCH(QList<CashBand>, bands);
        QFETCH(QString, cash);
        QFETCH(QString, rate);
        QFETCH(QString, vouchers);
        const Money c = *Money::parse(cash);
        const auto band = CardMoney::bandFor(bands, c);
        // No band is compared as an empty rate.
        QCOMPARE(band ? band->rate.toString() : QString(), rate);
        if (vouchers.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::quote(bands, c));
            return;
        }
        QCOMPARE(CardMoney::quote(bands, c).vouchers.toString(), vouchers);
    }

    void exchangeUsesTheBandsOfTheMembersClassAndRecordsTheGrant()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        addClass(*db, "01", "金卡", 0, 0, 12, 0);
        addClass(*db, "02", "银卡", 0, 0, 12, 0);
        // Class 02 has a higher rate, so using its bands would give different vouchers; the
        // member's class is 01.
        const QString band = QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values (?, ?, ?, ?, ?)");
        TestDb::exec(*db, band, {"01", 0, 100, 2, 6});
        TestDb::exec(*db, band, {"01", 100, 500, 1, 0});
        TestDb::exec(*db, band, {"02", 0, 500, 4, 6});
        const qint64 id = addMember(*db, "1001", "1234", "金卡");
        // The card balance is 10 and the voucher balance 1.5.
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 10, m_djye = 1.5 where id = ?"), {id});
        QCOMPARE(CardMoney::bands(*db, "01").size(), 2);

        // 100 is in the first band, rate 2: 50 vouchers, 1.5 + 50 = 51.5. The card balance stays
        // 10.
        CardBalances b = CardMoney::exchangeCash(*db, id, yuan("100"), kOperator);
        QCOMPARE(b.voucher.toString(), QString("51.5"));
        QCOMPARE(b.card.toString(), QString("10"));
        // 100.01 falls in the second band, rate 1: 51.5 + 100.01 = 151.51.
        b = CardMoney::exchangeCash(*db, id, yuan("100.01"), kOperator);
        QCOMPARE(b.voucher.toString(), QString("151.51"));
        QCOMPARE(balanceOf(*db, id, "m_djye").toString(), QString("151.51"));

        QCOMPARE(ledger(*db, QStringLiteral("select m_id, m_zsdje, m_czy, m_sm from m_djcz order by id")),
                 QStringList({"1001|50|收银员|现金兑换", "1001|100.01|收银员|现金兑换"}));
        QSqlQuery q = Sql::exec(*db, QStringLiteral("select m_zssj, m_yxqz from m_djcz order by id"));
        QVERIFY(q.next());
        QCOMPARE(dayText(q.value(0)), today() + " 00:00");
        // The first band has six months of validity, so the grant expires six months from today.
        QCOMPARE(q.value(1).toDateTime().date(), QDate::currentDate().addMonths(6));
        QVERIFY(q.next());
        QVERIFY(q.value(1).isNull()); // a band without validity gives none

        // Cash in no band of the member's class: refused, nothing written (the
        // vouchers of an earlier amount are not granted).
        const QStringList before = snapshot(*db);
        // 0 lies below every band, 600 above every band, and id + 100 is no member; each must
        // throw and write nothing.
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::exchangeCash(*db, id, yuan("0"), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::exchangeCash(*db, id, yuan("600"), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::exchangeCash(*db, id + 100, yuan("100"), kOperator));
        QCOMPARE(snapshot(*db), before);
    }

    void withdrawal_data()
    {
        // Each payment is added to m_ckye in SQL as a double, so the balance can be a binary sum
        // that is not exactly the decimal total.
        QTest::addColumn<QStringList>("payments"); // added to the balance one by one, as doubles
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("left");
        QTest::newRow("equal to the balance") << QStringList{"100"} << true << "100" << "取款成功" << "0";
        QTest::newRow("one more than the balance") << QStringList{"100"} << true << "101" << "取款金额大于了卡内余额！" << "100";
        QTest::newRow("part of it") << QStringList{"100"} << true << "30" << "取款成功" << "70";
        // The three fractions need not sum to exactly 10 as doubles. Withdrawing 10 must still
        // succeed and leave 0, so the balance must not be compared as a raw double.
        QTest::newRow("a balance built from fractions: 9.2 + 0.7 + 0.1")
            << QStringList{"9.2", "0.7", "0.1"} << true << "10" << "取款成功" << "0";
        // Passing no row id stands for a lookup that found nobody; the result is the failure
        // message and no change.
        QTest::newRow("no member found") << QStringList{"100"} << false << "10" << "取款失败" << "100";
    }

    void withdrawal()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QStringList, payments);
        QFETCH(bool, found);
        QFETCH(QString, amount);
        QFETCH(QString, message);
        QFETCH(QString, left);
        auto db = TestDb::fresh(engine);
        const qint64 id = addMember(*db, "1001", "1234", "金卡", "王五");
        for (const QString &p : payments) // unrounded, as any writer might leave it
            TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = m_ckye + ? where id = ?"), {p.toDouble(), id});
        const QStringList before = snapshot(*db);

        // `found` selects between the member's row id and std::nullopt.
        const Withdrawal w = CardMoney::withdraw(*db, found ? std::optional<qint64>(id) : std::nullopt,
                                                 *Money::parse(amount), QStringLiteral("取现"), kOperator);
        QCOMPARE(w.message(), message);
        QCOMPARE(balanceOf(*db, id).toString(), left);
        // Every outcome other than Done must leave all tables exactly as they were.
        if (w.outcome != Withdrawal::Outcome::Done) {
            QCOMPARE(snapshot(*db), before);
            return;
        }
        QCOMPARE(w.after.toString(), left);
        // The balance before the withdrawal is left plus amount, e.g. 0 + 100 = 100. That is what
        // m_knye must record.
        const QString held = (*Money::parse(left) + *Money::parse(amount)).toString();
        QCOMPARE(w.before.toString(), held);
        QCOMPARE(ledger(*db, QStringLiteral("select m_id, m_name, m_sfz, m_yxq, m_knye, m_qkje, m_czy, m_bz from m_memqk")),
                 QStringList({"1001|王五|ID1001|12|" + held + "|" + amount + "|收银员|取现"}));
        QCOMPARE(dayText(Sql::scalar(*db, QStringLiteral("select m_qkrq from m_memqk"))), today() + " 00:00");
    }

    void withdrawalRefusesAnAmountThatIsNotWholeYuan()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        const qint64 id = addMember(*db, "1001");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 100 where id = ?"), {id});
        const QStringList before = snapshot(*db);
        // Zero, negative and fractional amounts throw. An unknown row id instead returns the
        // failure message, and neither case writes.
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::withdraw(*db, id, yuan("0"), QString(), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::withdraw(*db, id, yuan("-5"), QString(), kOperator));
        QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::withdraw(*db, id, yuan("0.5"), QString(), kOperator));
        QCOMPARE(CardMoney::withdraw(*db, id + 100, yuan("5"), QString(), kOperator).message(), QString("取款失败"));
        QCOMPARE(snapshot(*db), before);
    }

    void allOrNothing_data()
    {
        QTest::addColumn<QString>("ledger");
        QTest::newRow("deposit") << "m_memck";
        QTest::newRow("cash for vouchers") << "m_djcz";
        QTest::newRow("withdrawal") << "m_memqk";
    }

    // The ledger insert, the last statement of each operation, fails: the
    // balance is as it was.
    void allOrNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, ledger);
        auto db = TestDb::fresh(engine);
        addClass(*db, "01", "金卡", 0, 0, 12, 0);
        // A band covering 50 lets the exchange reach its ledger insert, so each operation fails at
        // the same last step.
        TestDb::exec(*db, QStringLiteral("insert into m_xjdjdh (m_memclass, m_xjqsje, m_xjzzje, m_dj, m_yxq) values ('01', 0, 1000, 2, 6)"));
        const qint64 id = addMember(*db, "1001", "1234", "金卡");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 100, m_djye = 10 where id = ?"), {id});
        const QStringList before = snapshot(*db);
        {
            FailingInserts failing(*db, ledger);
            if (ledger == QLatin1String("m_memck"))
                QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::deposit(*db, id, yuan("50"), QString(), kOperator));
            else if (ledger == QLatin1String("m_djcz"))
                QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::exchangeCash(*db, id, yuan("50"), kOperator));
            else
                QVERIFY_THROWS_EXCEPTION(DbError, CardMoney::withdraw(*db, id, yuan("50"), QString(), kOperator));
        }
        // Equal snapshots show that the balance update made before the failed ledger insert was
        // rolled back too.
        QCOMPARE(snapshot(*db), before);
        // The connection is usable afterwards.
        QCOMPARE(CardMoney::deposit(*db, id, yuan("1"), QString(), kOperator).card.toString(), QString("101"));
    }

    // Two workstations (two connections) take the whole balance at the same
    // moment: one succeeds, the other is refused, the balance ends at 0.
    void twoWorkstationsCannotOverdraw()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        const qint64 id = addMember(*db, "1001");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 100 where id = ?"), {id});
        const ConnectionSettings config = db->config();

        // Five rounds give the two threads several chances to interleave, and every round restores
        // the balance and empties m_memqk first.
        for (int round = 0; round < 5; ++round) {
            TestDb::exec(*db, QStringLiteral("update m_memmsg set m_ckye = 100 where id = ?"), {id});
            TestDb::exec(*db, QStringLiteral("delete from m_memqk"));
            std::atomic<int> ready{0};
            QStringList outcomes[2];
            QString errors[2];
            auto workstation = [&](int n) {
                try {
                    // Each thread opens its own Database under a distinct connection name, as Qt
                    // SQL connections cannot be shared across threads.
                    Database station(config, QStringLiteral("workstation%1").arg(n));
                    station.reopen();
                    // The counter makes both threads spin until both are connected, so the two
                    // withdrawals start as close together as possible.
                    ++ready;
                    while (ready.load() < 2)
                        std::this_thread::yield();
                    outcomes[n] << CardMoney::withdraw(station, id, yuan("100"), QString(), kOperator).message();
                } catch (const DbError &e) {
                    // A DbError such as a lock or serialisation failure is kept and fails the
                    // check below. The losing station must get the refusal message instead.
                    errors[n] = e.message();
                }
            };
            std::thread a(workstation, 0);
            std::thread b(workstation, 1);
            a.join();
            b.join();
            QVERIFY2(errors[0].isEmpty() && errors[1].isEmpty(), qPrintable(errors[0] + errors[1]));
            QStringList all = outcomes[0] + outcomes[1];
            // Sorting removes the dependence on which thread won.
            all.sort();
            QCOMPARE(all, QStringList({"取款成功", "取款金额大于了卡内余额！"}));
            QCOMPARE(balanceOf(*db, id).toString(), QString("0"));
            QCOMPARE(count(*db, "m_memqk"), 1);
        }
    }
};


QTEST_MAIN(Tst_CardMoney)
#include "tst_card_money.moc"
