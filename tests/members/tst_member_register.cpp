/*
 * Tests member registration: parsing of the four fee boxes into RegistrationFees, the class terms
 * read for a class name, and RegistrationDates computed from the moment of saving. It also tests
 * MemberRegister::save, which writes one m_memmsg row plus two m_memsxf fee rows. Refusals are
 * DbError exceptions whose message is matched by substring, and a database snapshot taken before a
 * refusal must be unchanged after it. A failing fee insert inside save undoes the member row too,
 * while writeRegistrationFees on its own commits or rolls back with the caller's Transaction.
 */
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "member_domain_fixtures.h"
#include "members/member_register.h"
#include "test_db.h"

#include <QtTest>

using namespace MemberDomainFixtures;

namespace {

// The operator name written into each fee row's m_czy column.
const QString kOperator = QStringLiteral("收银员");

// Arguments are card fee due, membership fee due, card fee received and membership fee received,
// as the class terms and fee rows below bear out.
RegistrationFeeTexts feeTexts(const QString &cardDue, const QString &feeDue, const QString &cardPaid, const QString &feePaid)
{
    return {cardDue, feeDue, cardPaid, feePaid};
}

// A complete member with password 1234, 1 month of validity and a count of 10; tests vary only the
// card.
MemberDetails member(const QString &card)
{
    MemberDetails m;
    m.card = card;
    m.password = QStringLiteral("1234");
    m.name = QStringLiteral("张三");
    m.sex = QStringLiteral("男");
    m.memberClass = QStringLiteral("金卡");
    m.idNumber = QStringLiteral("110101199605180011");
    m.mobile = QStringLiteral("13800000000");
    m.remark = QStringLiteral("老客户介绍");
    m.birthday = QDate(1996, 5, 18);
    m.months = 1;
    m.count = 10;
    return m;
}

// Reads every fee row in insert order as one pipe-joined string, with money formatted through
// Money::toString and the date cut to the minute.
QStringList feeRows(Database &db)
{
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_id, m_sxclass, m_ysje, m_ssje, m_yhje, m_bz, m_czy, m_xfrq "
                                               "from m_memsxf order by id"));
    while (q.next())
        rows << QStringList{q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(),
                            Money::fromVariant(q.value(3)).toString(), Money::fromVariant(q.value(4)).toString(),
                            q.value(5).toString(), q.value(6).toString(),
                            q.value(7).toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"))}
                    .join(QLatin1Char('|'));
    return rows;
}

} // namespace

// Lets RegistrationFeeTexts be used as a QTest data column and read with QFETCH.
Q_DECLARE_METATYPE(RegistrationFeeTexts)

class Tst_MemberRegister : public QObject {
    Q_OBJECT

private slots:
    // One global data row per engine. Tests that read QFETCH_GLOBAL(engine) run on each, while
    // feeTotals and registrationDates use no database.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void feeTotals_data()
    {
        QTest::addColumn<RegistrationFeeTexts>("fees");
        QTest::addColumn<QString>("totalDue");
        QTest::addColumn<QString>("discount");
        QTest::addColumn<QString>("refusal");
        // The discount is total due less total received: 250 − (40 + 180) = 30, one figure for
        // both fees.
        QTest::newRow("received less than due: one discount for both")
            << feeTexts("50", "200", "40", "180") << "250" << "30" << "";
        QTest::newRow("paid in full") << feeTexts("50", "200", "50", "200") << "250" << "0" << "";
        // 0.1 + 0.2 must print as exactly 0.3, and receiving 0 + 0.3 leaves no discount.
        QTest::newRow("fractions stay exact") << feeTexts("0.1", "0.2", "0", "0.3") << "0.3" << "0" << "";
        // Blanks are trimmed: 30 due, 25 received, discount 5.
        QTest::newRow("blanks around a number") << feeTexts(" 10 ", "20", "10", "15") << "30" << "5" << "";
        // Each refusal's message must contain the expected text, which names the box that failed.
        QTest::newRow("empty box (no class chosen)") << feeTexts("", "", "", "") << "" << "" << "应收手续费";
        QTest::newRow("received fee not a number") << feeTexts("50", "200", "四十", "180") << "" << "" << "实收手续费";
        // 2OO is written with the letter O, not zeros.
        QTest::newRow("membership fee not a number") << feeTexts("50", "2OO", "40", "180") << "" << "" << "应缴会费";
    }

    void feeTotals()
    {
        QFETCH(RegistrationFeeTexts, fees);
        QFETCH(QString, totalDue);
        QFETCH(QString, discount);
        QFETCH(QString, refusal);
        // parse throws DbError on refusal. The QVERIFY2 checks fail the row when a refusal comes
        // unexpectedly or fails to come.
        try {
            const RegistrationFees f = RegistrationFees::parse(fees);
            QVERIFY2(refusal.isEmpty(), "refusal expected");
            QCOMPARE(f.totalDue().toString(), totalDue);
            QCOMPARE(f.discount().toString(), discount);
        } catch (const DbError &e) {
            QVERIFY2(!refusal.isEmpty(), qPrintable(e.message()));
            QVERIFY2(e.message().contains(refusal), qPrintable(e.message()));
        }
    }

    void classTerms()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        // The arguments after the name act as card fee, membership fee, months and count, as the
        // checks below show.
        addClass(*db, "01", "金卡", 50, 200, 12, 30);
        addClass(*db, "02", "金卡", 1, 1, 1, 1); // a second class of the same name: the first wins
        addClass(*db, "03", "银卡", QVariant(), 100.5, 6, 5);

        ClassTerms t = MemberRegister::classTerms(*db, "金卡");
        QVERIFY(t.found);
        QCOMPARE(t.cardFee, QString("50"));
        QCOMPARE(t.membershipFee, QString("200"));
        QCOMPARE(t.months, 12);
        QCOMPARE(t.count, 30);

        t = MemberRegister::classTerms(*db, "银卡");
        QCOMPARE(t.cardFee, QString()); // no fee set: an empty box
        QCOMPARE(t.membershipFee, QString("100.5"));

        // The quoted text is matched as a whole name: it finds no class and leaves empty fees with
        // zero months and count.
        t = MemberRegister::classTerms(*db, "金卡' or '1'='1");
        QVERIFY(!t.found);
        QVERIFY(t.cardFee.isEmpty() && t.membershipFee.isEmpty());
        QCOMPARE(t.months, 0);
        QCOMPARE(t.count, 0);
    }

    void registrationDates_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("months");
        QTest::addColumn<QDateTime>("expires");
        // 31 January plus one month clamps to the last day of February (the 29th in 2028), and the
        // time of day is kept.
        QTest::newRow("31 January + 1 month: end of February")
            << QDateTime(QDate(2026, 1, 31), QTime(10, 30)) << 1 << QDateTime(QDate(2026, 2, 28), QTime(10, 30));
        QTest::newRow("leap year") << QDateTime(QDate(2028, 1, 31), QTime(10, 30)) << 1
                                   << QDateTime(QDate(2028, 2, 29), QTime(10, 30));
        // With 0 months the expiry is the saving moment itself, seconds included.
        QTest::newRow("validity 0: the moment of saving") << QDateTime(QDate(2026, 5, 20), QTime(9, 15, 20)) << 0
                                                           << QDateTime(QDate(2026, 5, 20), QTime(9, 15, 20));
        QTest::newRow("12 months") << QDateTime(QDate(2026, 3, 10), QTime(15, 0)) << 12
                                   << QDateTime(QDate(2027, 3, 10), QTime(15, 0));
    }

    void registrationDates()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, months);
        QFETCH(QDateTime, expires);
        const RegistrationDates d = RegistrationDates::at(now, months);
        QCOMPARE(d.expires, expires);
        // The registration date is midnight of the day of saving, whatever its time.
        QCOMPARE(d.registered, QDateTime(now.date(), QTime(0, 0)));
    }

    void registerWritesTheMemberAndTwoFeeRows()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        const QDateTime now(QDate(2026, 1, 31), QTime(10, 30));
        // std::nullopt marks a new member. The confirmation has blanks around it and is still
        // accepted against the password 1234.
        const qint64 id = MemberRegister::save(*db, member("1001"), std::nullopt, QStringLiteral(" 1234 "),
                                               feeTexts("50", "200", "40", "180"), kOperator, now);

        QSqlQuery q = Sql::exec(*db, QStringLiteral("select m_id, m_name, m_class, m_yxq, m_count, m_zcrq, m_dqrq, m_birthday, "
                                                    "m_ckye, m_djye, m_yxjf, m_yxxfe, m_zt from m_memmsg where id = ?"),
                                {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), QString("1001"));
        QCOMPARE(q.value(1).toString(), QString("张三"));
        // m_yxq and m_count take the months (1) and count (10). m_zcrq is midnight, and m_dqrq is
        // the expiry: 31 January 10:30 plus a month is 28 February 10:30.
        QCOMPARE(q.value(3).toInt(), 1);
        QCOMPARE(q.value(4).toInt(), 10);
        QCOMPARE(q.value(5).toDateTime(), QDateTime(QDate(2026, 1, 31), QTime(0, 0)));
        QCOMPARE(q.value(6).toDateTime(), QDateTime(QDate(2026, 2, 28), QTime(10, 30)));
        QCOMPARE(q.value(7).toDate(), QDate(1996, 5, 18));
        // Columns 8 to 11, the four money columns, all start at zero.
        for (int i = 8; i <= 11; ++i)
            QCOMPARE(Money::fromVariant(q.value(i)).toString(), QString("0"));
        QCOMPARE(q.value(12).toString(), QString("正常"));
        QCOMPARE(count(*db, "m_memmsg"), 1);

        // Each save writes two fee rows, membership fee first. Each row has its own due and
        // received amounts but shares the discount of 30 (250 − 220), the remark, the operator and
        // the registration day at midnight.
        QCOMPARE(feeRows(*db), QStringList({"1001|会费|200|180|30|老客户介绍|收银员|2026-01-31 00:00",
                                            "1001|办卡手续费|50|40|30|老客户介绍|收银员|2026-01-31 00:00"}));

        // Saved again (changed): new dates from that moment, two more fee rows, the
        // member's own card number is no conflict.
        MemberDetails changed = member("1001");
        changed.name = QStringLiteral("张三丰");
        // A changed member passes its id and no confirmation; zero fees still write two fee rows.
        MemberRegister::save(*db, changed, id, std::nullopt, feeTexts("0", "0", "0", "0"), kOperator,
                             QDateTime(QDate(2026, 3, 31), QTime(8, 0)));
        QCOMPARE(count(*db, "m_memmsg"), 1);
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_name from m_memmsg where id = ?"), {id}).toString(),
                 QString("张三丰"));
        // Expiry restarts from the new moment: 31 March 08:00 plus a month is 30 April 08:00.
        QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_dqrq from m_memmsg where id = ?"), {id}).toDateTime(),
                 QDateTime(QDate(2026, 4, 30), QTime(8, 0)));
        QCOMPARE(count(*db, "m_memsxf"), 4);
    }

    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<bool>("existing");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<RegistrationFeeTexts>("fees");
        QTest::addColumn<QString>("message");
        const RegistrationFeeTexts ok = feeTexts("50", "200", "40", "180");
        QTest::newRow("fee box not a number") << "2001" << false << "1234" << feeTexts("50", "200", "abc", "180") << "实收手续费";
        QTest::newRow("fee boxes empty") << "2001" << false << "1234" << feeTexts("", "", "", "") << "应收手续费";
        QTest::newRow("password differs") << "2001" << false << "4321" << ok << "密码不一致";
        // A new member must confirm the password, and an empty confirmation counts as different.
        QTest::newRow("no confirmation for a new member") << "2001" << false << "" << ok << "密码不一致";
        QTest::newRow("card held by another member") << "1001" << false << "1234" << ok << "已被其他会员使用";
        // Saving member 1002 with card 1001 conflicts, although keeping its own card would not.
        QTest::newRow("changed member takes another's card") << "1001" << true << "1234" << ok << "已被其他会员使用";
        QTest::newRow("empty card") << "" << false << "1234" << ok << "请输入卡号";
        QTest::newRow("blank card") << "   " << false << "1234" << ok << "请输入卡号";
        // The limit is 12 bytes. twelveBytesAreAccepted shows that 12 ASCII characters and 6 of
        // these characters pass, so each of these characters counts as two.
        QTest::newRow("13 characters") << "1234567890123" << false << "1234" << ok << "不能超过12";
        QTest::newRow("7 Chinese characters are 14 bytes") << "一二三四五六七" << false << "1234" << ok << "不能超过12";
    }

    void refusalsWriteNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QString, card);
        QFETCH(bool, existing);
        QFETCH(QString, confirmation);
        QFETCH(RegistrationFeeTexts, fees);
        QFETCH(QString, message);
        auto db = TestDb::fresh(engine);
        // Members 1001 and 1002 already exist, and the existing rows save as 1002 (other); the
        // snapshot taken next must match after the refusal.
        addMember(*db, "1001");
        const qint64 other = addMember(*db, "1002");
        const QStringList before = snapshot(*db);
        try {
            MemberRegister::save(*db, member(card), existing ? std::optional<qint64>(other) : std::nullopt,
                                 confirmation, fees, kOperator, QDateTime::currentDateTime());
            QFAIL("registration not refused");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(snapshot(*db), before);
    }

    void twelveBytesAreAccepted()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        // checkCard throws DbError on refusal, so returning counts as a pass. 12 ASCII characters,
        // six two-byte characters, and percent, underscore, quote and backslash are all accepted.
        MemberRegister::checkCard(*db, "123456789012", std::nullopt);
        MemberRegister::checkCard(*db, "一二三四五六", std::nullopt);
        MemberRegister::checkCard(*db, "10%_'\\", std::nullopt);
    }

    void allOrNothing_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new member") << false;
        QTest::newRow("changed member") << true;
    }

    // The last statement (the second fee row) fails: neither the member row nor
    // the first fee row stays.
    void allOrNothing()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(bool, existing);
        auto db = TestDb::fresh(engine);
        const qint64 id = addMember(*db, "1001");
        const QStringList before = snapshot(*db);
        {
            // Inserts into m_memsxf fail while this object is in scope; the block ends before the
            // snapshot is compared.
            FailingInserts failing(*db, "m_memsxf");
            // For an existing member save updates 1001 instead of inserting; either way the
            // failing fee insert must take the earlier statements back with it.
            QVERIFY_THROWS_EXCEPTION(DbError, MemberRegister::save(*db, member(existing ? "1001" : "1002"),
                                                                   existing ? std::optional<qint64>(id) : std::nullopt,
                                                                   QStringLiteral("1234"), feeTexts("50", "200", "40", "180"),
                                                                   kOperator, QDateTime::currentDateTime()));
        }
        QCOMPARE(snapshot(*db), before);
    }

    // The record window stores the row and then writes the fee rows as its
    // after-store work, in its own transaction: a failure undoes both.
    void feeRowsJoinTheCallersTransaction()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        const RegistrationFees fees = RegistrationFees::parse(feeTexts("50", "200", "40", "180"));
        {
            // This Transaction is destroyed without commit, so neither the member row nor its fee
            // rows may remain.
            Transaction tx(*db);
            addMember(*db, "3001");
            // The remark is empty, so m_bz stays empty in the rows below, and the day is stored as
            // midnight of 20 May.
            MemberRegister::writeRegistrationFees(*db, "3001", fees, QString(), kOperator, QDate(2026, 5, 20));
            // not committed
        }
        QCOMPARE(count(*db, "m_memmsg"), 0);
        QCOMPARE(count(*db, "m_memsxf"), 0);
        {
            Transaction tx(*db);
            addMember(*db, "3001");
            MemberRegister::writeRegistrationFees(*db, "3001", fees, QString(), kOperator, QDate(2026, 5, 20));
            // After commit the same two fee rows remain, each with the shared discount of 30.
            tx.commit();
        }
        QCOMPARE(feeRows(*db), QStringList({"3001|会费|200|180|30||收银员|2026-05-20 00:00",
                                            "3001|办卡手续费|50|40|30||收银员|2026-05-20 00:00"}));
    }
};


QTEST_MAIN(Tst_MemberRegister)
#include "tst_member_register.moc"
