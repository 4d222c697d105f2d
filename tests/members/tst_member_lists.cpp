/*
 * Checks the member lists against a fresh database for each engine row. Members are added through
 * fixtures or MemberRegister::save, and their expiry or birthday columns are set by plain updates.
 * MemberLists then builds a query (expiredBy or birthdays) that MemberLists::rows runs. Results
 * are compared by card number, so each expected list also fixes the order rows come back in. The
 * keyset test reads the same query in pages of two, passing the last id of each page as the start
 * of the next.
 */
#include "db/sql.h"
#include "member_domain_fixtures.h"
#include "members/member_lists.h"
#include "members/member_register.h"
#include "test_db.h"

#include <QtTest>

using namespace MemberDomainFixtures;

namespace {

// Reduces rows to their card numbers in the order given, so each comparison checks both which
// members are listed and their order.
QStringList cards(const QList<MemberListRow> &rows)
{
    QStringList out;
    for (const MemberListRow &r : rows)
        out << r.card;
    return out;
}

// Sets m_birthday with an update bound by id, after the member has been added.
void setBirthday(Database &db, qint64 id, const QDate &birthday)
{
    TestDb::exec(db, QStringLiteral("update m_memmsg set m_birthday = ? where id = ?"), {birthday, id});
}

} // namespace

class Tst_MemberLists : public QObject {
    Q_OBJECT

private slots:
    // Adds one global data row per engine, so every test here runs once against each, and
    // QFETCH_GLOBAL(engine) picks the row.
    void initTestCase_data() { TestDb::addEngineRows(); }

    // Registered on 10 March at 15:00 for 12 months: expired by the 11th of the
    // next March, not by the 10th.
    void expiredByADate()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        MemberDetails m;
        m.card = QStringLiteral("1001");
        m.password = QStringLiteral("1");
        m.months = 12;
        // 1001 gets its expiry from save: 10 March 2026 15:00 plus 12 months is 10 March 2027
        // 15:00.
        MemberRegister::save(*db, m, std::nullopt, QStringLiteral("1"), {"0", "0", "0", "0"}, QStringLiteral("op"),
                             QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
        // 1002 is set to expire at midnight starting 10 March 2027, and 1003 on the last second of
        // 2026, both by direct update.
        const qint64 midnight = addMember(*db, "1002");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_dqrq = ? where id = ?"),
                     {QDateTime(QDate(2027, 3, 10), QTime(0, 0)), midnight});
        const qint64 earlier = addMember(*db, "1003");
        TestDb::exec(*db, QStringLiteral("update m_memmsg set m_dqrq = ? where id = ?"),
                     {QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)), earlier});
        addMember(*db, "1004"); // no expiry: never listed

        // Traced: by 9 March only 1003 has expired. By 10 March, 1002's midnight expiry counts but
        // 1001's 15:00 does not. By 11 March all three have expired, and 1004, with no expiry, is
        // in none.
        QCOMPARE(cards(MemberLists::rows(*db, MemberLists::expiredBy(QDate(2027, 3, 9)))), QStringList({"1003"}));
        QCOMPARE(cards(MemberLists::rows(*db, MemberLists::expiredBy(QDate(2027, 3, 10)))), QStringList({"1002", "1003"}));
        QCOMPARE(cards(MemberLists::rows(*db, MemberLists::expiredBy(QDate(2027, 3, 11)))),
                 QStringList({"1001", "1002", "1003"}));
    }

    void lastWeek_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QList<QDate>>("birthdays");
        QTest::addColumn<QList<int>>("found"); // indexes into birthdays
        // Today is 20 May, so the window is 14 to 20 May inclusive. 18, 14 and 20 May match, while
        // 13 May (indexes 2 and 5), 21 May and 18 June do not, whatever the year of birth.
        QTest::newRow("20 May 2026: the birthday counts, not the year of birth")
            << QDate(2026, 5, 20)
            << QList<QDate>{QDate(1996, 5, 18), QDate(1990, 5, 14), QDate(1990, 5, 13), QDate(1980, 5, 21),
                            QDate(2026, 5, 20), QDate(2026, 5, 13), QDate(1996, 6, 18)}
            << QList<int>{0, 1, 4};
        // On 3 January 2027 the window runs from 28 December to 3 January. It takes in 31 December
        // and 1 January but not 27 December or 4 January.
        QTest::newRow("across 1 January")
            << QDate(2027, 1, 3)
            << QList<QDate>{QDate(1990, 12, 28), QDate(1990, 12, 27), QDate(1985, 1, 1), QDate(1985, 1, 3),
                            QDate(1985, 1, 4), QDate(1970, 12, 31)}
            << QList<int>{0, 2, 3, 5};
        // Born 29 February, 28 February and 1 March. In common years the 29 February birthday
        // falls on 28 February, as the rows below trace.
        const QList<QDate> leapBorn{QDate(2000, 2, 29), QDate(1999, 2, 28), QDate(1999, 3, 1)};
        QTest::newRow("29 February on 28 February in a common year") << QDate(2027, 2, 28) << leapBorn << QList<int>{0, 1};
        QTest::newRow("a week that ends in March takes in 28 February") << QDate(2027, 3, 6) << leapBorn << QList<int>{0, 1, 2};
        // 7 March 2027 gives 1 to 7 March, so neither February birthday is in it.
        QTest::newRow("a week that starts on 1 March does not") << QDate(2027, 3, 7) << leapBorn << QList<int>{2};
        // In 2028 the window 22 to 28 February holds 28 February but not 29 February, which exists
        // that year.
        QTest::newRow("leap year: 28 February is not 29 February") << QDate(2028, 2, 28) << leapBorn << QList<int>{1};
        QTest::newRow("leap year: on the day itself") << QDate(2028, 2, 29) << leapBorn << QList<int>{0, 1};
        // 6 March 2028 gives 29 February to 6 March: 29 February and 1 March match, 28 February
        // does not.
        QTest::newRow("leap year: a week ending in March") << QDate(2028, 3, 6) << leapBorn << QList<int>{0, 2};
    }

    void lastWeek()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(QDate, today);
        QFETCH(QList<QDate>, birthdays);
        QFETCH(QList<int>, found);
        auto db = TestDb::fresh(engine);
        QStringList expected;
        // Cards are numbered 1001 upward by index, so the found indexes become the expected cards
        // in ascending order.
        for (int i = 0; i < birthdays.size(); ++i) {
            const QString card = QStringLiteral("%1").arg(1001 + i);
            setBirthday(*db, addMember(*db, card), birthdays[i]);
            if (found.contains(i))
                expected << card;
        }
        addMember(*db, "9999"); // no birthday
        // The value text is empty because the LastWeek condition uses only today.
        const MemberListQuery q =
            MemberLists::birthdays(db->dialect(), MemberLists::BirthdayCondition::LastWeek, QString(), today);
        QCOMPARE(cards(MemberLists::rows(*db, q)), expected);
    }

    void byCardNameOrIdNumber_data()
    {
        QTest::addColumn<int>("condition");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QStringList>("found");
        // setBirthday is never called in this test, yet card, name and ID number conditions still
        // find members, so they do not apply the week window.
        QTest::newRow("card number, whatever the birthday")
            << int(MemberLists::BirthdayCondition::CardNumber) << "1002" << QStringList{"1002"};
        // The name is matched whole and returns both namesakes in card order; the quote is taken
        // as part of the text.
        QTest::newRow("name as typed, with a quote") << int(MemberLists::BirthdayCondition::Name) << "O'Neil"
                                                     << QStringList{"1001", "1003"};
        // A lone % finds no one, so it is matched literally rather than as a pattern.
        QTest::newRow("a % is no wildcard") << int(MemberLists::BirthdayCondition::Name) << "%" << QStringList{};
        QTest::newRow("ID number") << int(MemberLists::BirthdayCondition::IdNumber) << "ID1003" << QStringList{"1003"};
    }

    void byCardNameOrIdNumber()
    {
        QFETCH_GLOBAL(QString, engine);
        QFETCH(int, condition);
        QFETCH(QString, value);
        QFETCH(QStringList, found);
        auto db = TestDb::fresh(engine);
        addMember(*db, "1001", "1", QString(), "O'Neil");
        addMember(*db, "1002", "1", QString(), "张三");
        addMember(*db, "1003", "1", QString(), "O'Neil");
        const MemberListQuery q = MemberLists::birthdays(db->dialect(), MemberLists::BirthdayCondition(condition), value,
                                                         QDate(2026, 5, 20));
        QCOMPARE(cards(MemberLists::rows(*db, q)), found);
    }

    // A grid reads the list page by page, each page after the last id shown.
    void pagesByKeyset()
    {
        QFETCH_GLOBAL(QString, engine);
        auto db = TestDb::fresh(engine);
        for (int i = 0; i < 7; ++i) {
            const qint64 id = addMember(*db, QString::number(2001 + i));
            // Even i gets 20 May (today, in the window) and odd i gets 1 May (outside), so cards
            // 2001, 2003, 2005 and 2007 are listed.
            setBirthday(*db, id, QDate(1990 + i, 5, i % 2 ? 1 : 20)); // every other one this week
        }
        const MemberListQuery q =
            MemberLists::birthdays(db->dialect(), MemberLists::BirthdayCondition::LastWeek, QString(), QDate(2026, 5, 20));
        QStringList all;
        // Keyset start: 0 precedes every id, so the first page starts at the beginning.
        qint64 after = 0;
        for (;;) {
            // Pages of two after the last id: {2001, 2003}, then {2005, 2007}, then an empty page
            // that ends the loop.
            const QList<MemberListRow> page = MemberLists::rows(*db, q, after, 2);
            if (page.isEmpty())
                break;
            QVERIFY(page.size() <= 2);
            all += cards(page);
            after = page.last().id;
        }
        QCOMPARE(all, QStringList({"2001", "2003", "2005", "2007"}));
        const QList<MemberListRow> rows = MemberLists::rows(*db, q);
        // Without paging, the first row is 2001, born 20 May 1990 (i = 0).
        QCOMPARE(rows.first().birthday, QDate(1990, 5, 20));
        // Each column has exactly one title.
        QCOMPARE(MemberLists::titles().size(), MemberLists::columns().size());
    }
};


QTEST_MAIN(Tst_MemberLists)
#include "tst_member_lists.moc"
