/*
 * Tests CardOperations once for each database engine row that TestDb adds: reporting a card lost,
 * changing a password, withdrawal, transfer, reissue to a new card number and class upgrade, plus
 * the parsing of fee amounts. Each test builds a fresh database with the MemberFixture helpers,
 * runs one operation and reads back member rows, fee rows or a whole-database snapshot. Refusals
 * go through expectRefused, which needs both a DbError with a given message part and an unchanged
 * snapshot. FailOn installs a trigger that aborts one table's writes, so allOrNothing can check
 * that each charging operation rolls back both its member update and its fee row. A two-thread
 * test races two reissues to one card number.
 */
#include "members/card_operations.h"
#include "members/member_lookup.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "member_fixture.h"
#include "test_db.h"

#include <QtTest>
#include <QThread>
#include <functional>
#include <latch>
#include <thread>

using namespace MemberFixture;

namespace {

// Operator passed to every CardOperations here; the expected fee rows carry it in their seventh
// field, after the fee kind.
const QString kOperator = QStringLiteral("收银员甲");

QString today()
{
    // Fee rows record the day of the operation as YYYY-MM-DD text, and the expected rows are built
    // with this value.
    return QDate::currentDate().toString(Qt::ISODate);
}

CardOperations::Fee fee(const char *due, const char *received, const char *remark = "")
{
    // Goes through CardOperations::fee, so a bad amount throws here before any operation runs. The
    // remark defaults to empty, which shows as an empty fifth field, as in 1001|30|30|0||.
    return CardOperations::fee(QString::fromUtf8(due), QString::fromUtf8(received), QString::fromUtf8(remark));
}

// Runs an operation that must be refused: it throws DbError with a message
// containing `expected`, and the database is as before.
void expectRefused(Database &db, const std::function<void()> &operation, const QString &expected)
{
    // Taken before the call so the comparison after the catch proves the refused operation wrote
    // nothing, not even part of a row.
    const QString before = snapshot(db);
    try {
        operation();
        // Reached only if the operation returned normally; QFAIL returns from this helper, so the
        // snapshot check is skipped.
        QFAIL("the operation was not refused");
    } catch (const DbError &e) {
        // The actual message goes into the failure output, so a different refusal is easy to tell
        // apart.
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
    }
    QCOMPARE(snapshot(db), before);
}

// Makes every insert into `table` (or every update of it) fail in the database
// while it lives. (A PostgreSQL test database keeps its triggers between runs.)
struct FailOn {
    FailOn(Database &db, const QString &engine, const QString &table, const QString &event);
    // SQLite drops a trigger by its name alone, while PostgreSQL needs "on <table>" after it;
    // onTable holds that suffix and is empty for SQLite.
    ~FailOn() { TestDb::exec(db, QStringLiteral("drop trigger if exists %1%2").arg(name, onTable)); }
    Database &db;
    QString name;
    QString onTable;
};

// The trigger is named fail_<table>_<event>, for example fail_m_memsxf_insert, so each injected
// failure has its own trigger.
FailOn::FailOn(Database &db, const QString &engine, const QString &table, const QString &event)
    : db(db), name(QStringLiteral("fail_%1_%2").arg(table, event)),
      onTable(engine == QLatin1String("sqlite") ? QString() : QStringLiteral(" on ") + table)
{
    // raise(abort, ...) in a BEFORE trigger stops the statement with the text 'injected', which
    // allOrNothing looks for in the DbError message.
    if (engine == QLatin1String("sqlite")) {
        TestDb::exec(db, QStringLiteral("create trigger %1 before %2 on %3 begin select raise(abort, 'injected'); end")
                             .arg(name, event, table));
    } else {
        // A PostgreSQL trigger must call a function; "create or replace" lets every FailOn reuse
        // the one function fail_injected.
        TestDb::exec(db, QStringLiteral("create or replace function fail_injected() returns trigger language plpgsql "
                                        "as $$ begin raise exception 'injected'; end $$"));
        TestDb::exec(db, QStringLiteral("create trigger %1 before %2 on %3 for each row execute function fail_injected()")
                             .arg(name, event, table));
    }
}

} // namespace

class Tst_CardOperations : public QObject {
    Q_OBJECT

private slots:
    // Adds the global engine column, so each test below runs once per engine and reads it with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void reportLostMarksOnlyThatMember();
    void passwordChange_data();
    void passwordChange();
    void withdrawal();
    void transfer();
    void reissueRules_data();
    void reissueRules();
    void reissuedCardWorksAtOnce();
    void twoWorkstationsReissuingToOneNewNumber();
    void upgrade_data();
    void upgrade();
    void feeTexts_data();
    void feeTexts();
    void allOrNothing_data();
    void allOrNothing();
};

void Tst_CardOperations::reportLostMarksOnlyThatMember()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    // The first two members share a name but not a card, so a report by key must touch only one of
    // them; the third starts withdrawn.
    const qint64 first = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    const qint64 namesake = addMember(*db, QStringLiteral("1002"), QStringLiteral("张三"), QStringLiteral("A2"));
    const qint64 withdrawn = addMember(*db, QStringLiteral("1003"), QStringLiteral("李四"), QStringLiteral("A3"),
                                       QStringLiteral("金卡"), QString(), QStringLiteral("停用"));
    CardOperations ops(*db, kOperator);

    ops.reportLost(first);
    QCOMPARE(row(*db, first).value("m_zt").toString(), QStringLiteral("挂失"));
    QCOMPARE(row(*db, namesake).value("m_zt").toString(), QStringLiteral("正常"));
    ops.reportLost(withdrawn); // a withdrawn card can be reported lost too
    QCOMPARE(row(*db, withdrawn).value("m_zt").toString(), QStringLiteral("挂失"));
    // Reporting a loss charges nothing: no fee row is written.
    QVERIFY(feeRows(*db).isEmpty());

    // Nobody shown, or a member deleted meanwhile: refused, nothing written.
    expectRefused(*db, [&] { ops.reportLost(0); }, QStringLiteral("请先查询"));
    // The row is deleted behind the CardOperations object, as another workstation could do;
    // reportLost must then refuse with a "does not exist" message and write nothing.
    TestDb::exec(*db, QStringLiteral("delete from m_memmsg where id = ?"), {namesake});
    expectRefused(*db, [&] { ops.reportLost(namesake); }, QStringLiteral("不存在"));
}

void Tst_CardOperations::passwordChange_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("old");
    QTest::addColumn<QString>("fresh");
    QTest::addColumn<QString>("confirmation");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("stored");

    // Both members start with password 1234 (checked for the other member below); stored is member
    // 1001's password afterwards.
    QTest::newRow("right") << "1001" << "1234" << "5678" << "5678" << true << "5678";
    QTest::newRow("wrong old password") << "1001" << "4321" << "5678" << "5678" << false << "1234";
    // The old password is compared exactly as typed: a trailing blank makes it wrong.
    QTest::newRow("old password with a blank") << "1001" << "1234 " << "5678" << "5678" << false << "1234";
    QTest::newRow("wrong card") << "1009" << "1234" << "5678" << "5678" << false << "1234";
    QTest::newRow("confirmation differs") << "1001" << "1234" << "5678" << "5679" << false << "1234";
    // New password and confirmation are compared trimmed ("5678 " matches "5678"), but the new
    // password is stored as typed, blank included.
    QTest::newRow("blank kept, compared trimmed") << "1001" << "1234" << "5678 " << "5678" << true << "5678 ";
    QTest::newRow("empty password") << "1001" << "1234" << "" << "" << true << "";
    // Quote, percent and underscore mean something in SQL literals and LIKE patterns; they must be
    // stored and compared literally.
    QTest::newRow("quote and percent") << "1001" << "1234" << "a'%_" << "a'%_" << true << "a'%_";
}

void Tst_CardOperations::passwordChange()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, card);
    QFETCH(QString, old);
    QFETCH(QString, fresh);
    QFETCH(QString, confirmation);
    QFETCH(bool, changed);
    QFETCH(QString, stored);
    auto db = TestDb::fresh(engine);
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    const qint64 other = addMember(*db, QStringLiteral("1002"), QStringLiteral("李四"), QStringLiteral("A2"));

    // A temporary CardOperations is enough: changePassword is given the card number, not a member
    // key.
    const auto result = CardOperations(*db, kOperator).changePassword(card, old, fresh, confirmation);
    // Only Changed counts as success; every other result must leave the password as the stored
    // column says.
    QCOMPARE(result == CardOperations::PasswordChange::Changed, changed);
    QCOMPARE(row(*db, id).value("m_pwd").toString(), stored);
    // Whatever the row, the other member's password never changes.
    QCOMPARE(row(*db, other).value("m_pwd").toString(), QStringLiteral("1234"));
}

void Tst_CardOperations::withdrawal()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    CardOperations ops(*db, kOperator);
    // classFee returns an optional amount: the class added here yields 15 for withdrawal, a class
    // that does not exist yields none.
    QCOMPARE(ops.classFee(QStringLiteral("金卡"), CardOperations::FeeKind::Withdrawal)->toString(), QStringLiteral("15"));
    QVERIFY(!ops.classFee(QStringLiteral("铜卡"), CardOperations::FeeKind::Withdrawal));

    // Key 0 stands for no member shown; refused before any fee is taken.
    expectRefused(*db, [&] { ops.withdraw(0, fee("15", "15")); }, QStringLiteral("请先查询"));
    ops.withdraw(id, fee("15", "10", "搬家"));
    const QVariantMap m = row(*db, id);
    QCOMPARE(m.value("m_zt").toString(), QStringLiteral("停用"));
    QCOMPARE(m.value("m_ckye").toDouble(), 100.5); // nothing is refunded
    QCOMPARE(m.value("m_djye").toDouble(), 20.0);
    // Fee row fields: card, due, received, discount (15 - 10 = 5), remark, fee kind, operator,
    // date.
    QCOMPARE(feeRows(*db), QStringList{QStringLiteral("1001|15|10|5|搬家|退会手续费|%1|%2").arg(kOperator, today())});
    // A second withdrawal would charge the fee again: refused.
    expectRefused(*db, [&] { ops.withdraw(id, fee("15", "15")); }, QStringLiteral("已经退会"));
}

void Tst_CardOperations::transfer()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    CardOperations ops(*db, kOperator);
    const QVariantMap before = row(*db, id);

    // Nothing typed: only the fee row.
    ops.transfer(id, std::nullopt, fee("30", "30"));
    // With no holder given the member row is unchanged; only the fee row is added, with discount
    // 30 - 30 = 0.
    QCOMPARE(row(*db, id), before);
    QCOMPARE(feeRows(*db), QStringList{QStringLiteral("1001|30|30|0||资格转让手续费|%1|%2").arg(kOperator, today())});

    // The new holder's data replace the old; card, class, balances and password stay.
    MemberInfo holder = *MemberLookup(*db).byKey(id);
    holder.name = QStringLiteral("王五");
    holder.sex = QStringLiteral("女");
    holder.idNumber = QStringLiteral("B7");
    holder.employer = QStringLiteral("O'Neil & Co");
    holder.birthday = QDate(1985, 12, 31);
    holder.cardNumber = QStringLiteral("9999");      // not the transfer's to change
    holder.memberClass = QStringLiteral("银卡");     // nor this
    ops.transfer(id, holder, fee("30", "25"));
    // The expected row is the original with just the five holder fields replaced; the birthday
    // reads back as ISO text.
    QVariantMap after = before;
    after["m_name"] = QStringLiteral("王五");
    after["m_sex"] = QStringLiteral("女");
    after["m_sfz"] = QStringLiteral("B7");
    after["m_dw"] = QStringLiteral("O'Neil & Co");
    after["m_birthday"] = QStringLiteral("1985-12-31");
    QCOMPARE(row(*db, id), after);
    // The second fee row: 30 due, 25 received, discount 5.
    QCOMPARE(feeRows(*db).size(), 2);
    QVERIFY(feeRows(*db).last().startsWith(QStringLiteral("1001|30|25|5||资格转让手续费")));

    // Photo: stored as given; nothing to store is refused.
    const QByteArray bmp = picture(3, 3, "BMP");
    // The bytes are stored as given, here a 3x3 BMP from the fixture's picture helper.
    ops.storePhoto(id, bmp);
    QCOMPARE(MemberLookup(*db).photo(id), bmp);
    expectRefused(*db, [&] { ops.storePhoto(id, QByteArray()); }, QStringLiteral("没有照片"));
    expectRefused(*db, [&] { ops.transfer(0, std::nullopt, fee("30", "30")); }, QStringLiteral("请先查询"));
}

void Tst_CardOperations::reissueRules_data()
{
    QTest::addColumn<QString>("idNumber");   // ID number of the member reissued
    QTest::addColumn<QString>("otherId");    // ID number of another member (card 2002)
    QTest::addColumn<QString>("newCard");
    QTest::addColumn<QString>("refusal");    // part of the message; empty: done
    QTest::addColumn<QString>("stored");     // card number afterwards

    // Member 1001 is lost and holds idNumber; member 2002 holds otherId. Every refused row keeps
    // card 1001.
    QTest::newRow("done") << "A1" << "B2" << "3003" << "" << "3003";
    QTest::newRow("new number trimmed") << "A1" << "B2" << " 3003 " << "" << "3003";
    // Twelve ASCII characters pass and thirteen fail, while six Chinese characters pass and seven
    // fail, so each Chinese character counts as two toward the limit of 12 (6 x 2 = 12, 7 x 2 =
    // 14).
    QTest::newRow("twelve characters") << "A1" << "B2" << "123456789012" << "" << "123456789012";
    QTest::newRow("six Chinese characters") << "A1" << "B2" << "卡卡卡卡卡卡" << "" << "卡卡卡卡卡卡";
    QTest::newRow("own number again") << "A1" << "B2" << "1001" << "卡号相同" << "1001";
    QTest::newRow("no ID number") << "" << "B2" << "3003" << "身份证号" << "1001";
    QTest::newRow("blank ID number") << "  " << "B2" << "3003" << "身份证号" << "1001";
    // Both members carry A1, so the ID number does not single out one member; the message names
    // the count of 2.
    QTest::newRow("ID number shared") << "A1" << "A1" << "3003" << "2 位会员" << "1001";
    QTest::newRow("empty new number") << "A1" << "B2" << "" << "新卡号" << "1001";
    QTest::newRow("blank new number") << "A1" << "B2" << "   " << "新卡号" << "1001";
    QTest::newRow("thirteen characters") << "A1" << "B2" << "1234567890123" << "超过 12" << "1001";
    QTest::newRow("seven Chinese characters") << "A1" << "B2" << "卡卡卡卡卡卡卡" << "超过 12" << "1001";
    // 2002 is already the other member's card.
    QTest::newRow("held by another") << "A1" << "B2" << "2002" << "其他会员" << "1001";
}

void Tst_CardOperations::reissueRules()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, idNumber);
    QFETCH(QString, otherId);
    QFETCH(QString, newCard);
    QFETCH(QString, refusal);
    QFETCH(QString, stored);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), idNumber,
                                QStringLiteral("金卡"), QString(), QStringLiteral("挂失"));
    addMember(*db, QStringLiteral("2002"), QStringLiteral("李四"), otherId);
    CardOperations ops(*db, kOperator);

    // An empty refusal marks a row that must succeed.
    if (refusal.isEmpty()) {
        ops.reissue(id, newCard, fee("20", "20"));
        QCOMPARE(feeRows(*db), QStringList{QStringLiteral("1001|20|20|0||补办手续费|%1|%2").arg(kOperator, today())});
        // A reissued card is in use again and its password is reset to the initial one.
        QCOMPARE(row(*db, id).value("m_zt").toString(), QStringLiteral("正常"));
        QCOMPARE(row(*db, id).value("m_pwd").toString(), CardOperations::initialPassword());
    } else {
        expectRefused(*db, [&] { ops.reissue(id, newCard, fee("20", "20")); }, refusal);
    }
    // Checked on both paths: success stores the trimmed new number, a refusal keeps 1001.
    QCOMPARE(row(*db, id).value("m_id").toString(), stored);
}

void Tst_CardOperations::reissuedCardWorksAtOnce()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    // Starts withdrawn, to show that reissue brings a withdrawn card back into use.
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"),
                                QStringLiteral("金卡"), QString(), QStringLiteral("停用"));
    // A ledger row in m_memck under the old number, which must stay there after the reissue.
    TestDb::exec(*db, QStringLiteral("insert into m_memck (m_id, m_bcck, m_czy) values ('1001', 50, 'x')"));
    // Open lines of every kind, his and another card's.
    const QStringList staging{"m_memproxf_zcb", "m_memxfexf_zcb", "m_memjfxf_zcb", "m_memzsxf_zcb"};
    // Each staging table gets a row for 1001 and then one for 2002, so ordering by id later lists
    // the old card first.
    for (const QString &table : staging)
        for (const char *card : {"1001", "2002"})
            TestDb::exec(*db, QStringLiteral("insert into %1 (m_memid, m_proid) values (?, 'P')").arg(table),
                         {QString::fromLatin1(card)});

    // The initial password is six digits; the reissued card is looked up below with it under the
    // new number.
    QCOMPARE(CardOperations::initialPassword().size(), 6);
    QVERIFY(std::all_of(CardOperations::initialPassword().cbegin(), CardOperations::initialPassword().cend(),
                        [](QChar c) { return c.isDigit(); }));
    // Fee with a remark: 20 due, 15 received, discount 5.
    CardOperations(*db, kOperator).reissue(id, QStringLiteral("5005"), fee("20", "15", "丢失"));

    const MemberLookup lookup(*db);
    const auto found = lookup.byCardAndPassword(QStringLiteral("5005"), CardOperations::initialPassword());
    QVERIFY(found);
    QCOMPARE(found->id, id);
    QCOMPARE(found->status, QStringLiteral("正常")); // a withdrawn card is in use again
    // The old number no longer finds anyone.
    QVERIFY(!lookup.byCard(QStringLiteral("1001")));
    // The ledgers stay under the old number, the reissue's fee row too.
    QCOMPARE(Sql::scalar(*db, QStringLiteral("select m_id from m_memck")).toString(), QStringLiteral("1001"));
    QCOMPARE(feeRows(*db), QStringList{QStringLiteral("1001|20|15|5|丢失|补办手续费|%1|%2").arg(kOperator, today())});
    // His open lines go with him to the new number: left under the old one,
    // nobody could settle them.
    for (const QString &table : staging) {
        QStringList cards;
        for (QSqlQuery q = Sql::exec(*db, QStringLiteral("select m_memid from %1 order by id").arg(table)); q.next();)
            cards << q.value(0).toString();
        // Only 1001's rows were renamed to 5005; 2002's rows are untouched and still second by id.
        QCOMPARE(cards, (QStringList{"5005", "2002"}));
    }
}

// Two workstations give the same new card number to two members at once: the
// second is refused with the operator's message, not the database's words, and
// writes nothing.
void Tst_CardOperations::twoWorkstationsReissuingToOneNewNumber()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    const qint64 first = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    const qint64 second = addMember(*db, QStringLiteral("2002"), QStringLiteral("李四"), QStringLiteral("B2"));
    // The settings are copied so the thread can open a connection of its own to the same database.
    const ConnectionSettings config = db->config();

    // connected: both connections are open before a begins. reissuing: b starts its reissue only
    // after a's uncommitted writes exist.
    std::latch connected(2), reissuing(2);
    // Written only by thread b and read after join.
    QString refusal;
    std::thread b([&] {
        // Workstation b uses its own connection, named workstation_b, opened before the first
        // latch.
        Database own(config, QStringLiteral("workstation_b"));
        own.reopen();
        connected.arrive_and_wait();
        reissuing.arrive_and_wait();
        try {
            // If this does not throw, refusal stays empty and the comparison below fails.
            CardOperations(own, kOperator).reissue(second, QStringLiteral("5005"), fee("20", "20"));
        } catch (const DbError &e) {
            refusal = e.message();
        }
    });
    connected.arrive_and_wait();
    {
        Transaction a(*db); // workstation a's reissue, not yet committed while b checks the number
        CardOperations(*db, kOperator).reissue(first, QStringLiteral("5005"), fee("20", "20"));
        reissuing.arrive_and_wait();
        // Keeps a's transaction open for 300 ms after b has started, so b's reissue overlaps a's
        // uncommitted change.
        QThread::msleep(300);
        a.commit();
    }
    b.join();
    // The exact operator's message with the number, not the wording of a database error.
    QCOMPARE(refusal, QStringLiteral("卡号“5005”已被其他会员使用，不能补办。"));
    QCOMPARE(row(*db, first).value("m_id").toString(), QStringLiteral("5005"));
    QCOMPARE(row(*db, second).value("m_id").toString(), QStringLiteral("2002"));
    // Only a's fee row exists; b's refused reissue wrote none.
    QCOMPARE(feeRows(*db).size(), 1);
}

void Tst_CardOperations::upgrade_data()
{
    QTest::addColumn<QString>("toClass");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("feeRow");

    // The member starts in 银卡; due is the target class's upgrade fee, 80 for 金卡, so 80 - 60 gives
    // a discount of 20.
    QTest::newRow("to gold, 80 due, 60 received") << "金卡" << "60" << "" << "1001|80|60|20||升级手续费";
    // Upgrading to the class already held is accepted and charges 0.
    QTest::newRow("the same class") << "银卡" << "0" << "" << "1001|0|0|0||升级手续费";
    QTest::newRow("unknown class") << "铜卡" << "0" << "没有名为" << "";
    // A blank class name is refused with a request to choose one.
    QTest::newRow("no class") << " " << "0" << "请选择" << "";
}

void Tst_CardOperations::upgrade()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, toClass);
    QFETCH(QString, received);
    QFETCH(QString, refusal);
    QFETCH(QString, feeRow);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"), 80);
    addClass(*db, QStringLiteral("银卡"), 0);
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"),
                                QStringLiteral("银卡"));
    // Expiry, validity months and count are set directly, so the test can show that an upgrade
    // leaves them alone.
    TestDb::exec(*db, QStringLiteral("update m_memmsg set m_dqrq = ?, m_yxq = 3, m_count = 4 where id = ?"),
                 {QDateTime(QDate(2027, 2, 28), QTime(10, 30)), id});
    CardOperations ops(*db, kOperator);
    // Due is the upgrade fee of the trimmed class name, or a default Money when the class has
    // none.
    const QString due = ops.classFee(toClass.trimmed(), CardOperations::FeeKind::Upgrade).value_or(Money()).toString();

    if (!refusal.isEmpty()) {
        // Refused rows pass the name untrimmed, so " " reaches upgrade as typed.
        expectRefused(*db, [&] { ops.upgrade(id, toClass, CardOperations::fee(due, received, QString())); }, refusal);
        return;
    }
    ops.upgrade(id, toClass, CardOperations::fee(due, received, QString()));
    const auto m = MemberLookup(*db).byKey(id);
    QCOMPARE(m->memberClass, toClass);
    // Validity, expiry and count stay those of the registration.
    QCOMPARE(m->validityMonths, 3);
    QCOMPARE(m->count, 4);
    QCOMPARE(m->expires, QDateTime(QDate(2027, 2, 28), QTime(10, 30)));
    QCOMPARE(feeRows(*db), QStringList{feeRow + QStringLiteral("|%1|%2").arg(kOperator, today())});
}

void Tst_CardOperations::feeTexts_data()
{
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("received");
    QTest::addColumn<QString>("discount"); // empty: refused

    QTest::newRow("80 - 60") << "80" << "60" << "20";
    // In binary floating point 0.3 - 0.1 is 0.19999999999999998; the expected text 0.2 needs the
    // amounts subtracted exactly.
    QTest::newRow("fractions exact") << "0.3" << "0.1" << "0.2";
    // Receiving more than is due is accepted and gives a negative discount.
    QTest::newRow("more received than due") << "20" << "25" << "-5";
    QTest::newRow("received empty") << "20" << "" << "";
    QTest::newRow("received not a number") << "20" << "abc" << "";
    QTest::newRow("due empty") << "" << "0" << "";
    // A negative received amount is refused.
    QTest::newRow("negative received") << "20" << "-1" << "";
}

void Tst_CardOperations::feeTexts()
{
    // No database here: fee only parses text, so the engine column is not read.
    QFETCH(QString, due);
    QFETCH(QString, received);
    QFETCH(QString, discount);
    try {
        const auto f = CardOperations::fee(due, received, QString());
        QCOMPARE(f.discount().toString(), discount);
    } catch (const DbError &e) {
        // A throw is expected only for rows with an empty discount, and its message must mention
        // the fee.
        QVERIFY2(discount.isEmpty(), qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("手续费")));
    }
}

void Tst_CardOperations::allOrNothing_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("event");
    // Each of the four charging operations gets two rows: the fee-row insert fails, or the
    // member-row update fails; eight rows for each engine.
    for (const char *op : {"withdraw", "transfer", "reissue", "upgrade"}) {
        QTest::addRow("%s, fee row fails", op) << op << "m_memsxf" << "insert";
        QTest::addRow("%s, member row fails", op) << op << "m_memmsg" << "update";
    }
}

void Tst_CardOperations::allOrNothing()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, operation);
    QFETCH(QString, table);
    QFETCH(QString, event);
    auto db = TestDb::fresh(engine);
    addClass(*db, QStringLiteral("金卡"));
    addClass(*db, QStringLiteral("银卡"));
    const qint64 id = addMember(*db, QStringLiteral("1001"), QStringLiteral("张三"), QStringLiteral("A1"));
    // The trigger exists from here on and is dropped when failure leaves scope at the end of the
    // test.
    const FailOn failure(*db, engine, table, event);
    CardOperations ops(*db, kOperator);
    MemberInfo holder = *MemberLookup(*db).byKey(id);
    holder.name = QStringLiteral("王五");

    // Taken after the setup, so only the operation's own writes are compared.
    const QString before = snapshot(*db);
    try {
        if (operation == QLatin1String("withdraw"))
            ops.withdraw(id, fee("15", "15"));
        else if (operation == QLatin1String("transfer"))
            ops.transfer(id, holder, fee("30", "30"));
        else if (operation == QLatin1String("reissue"))
            ops.reissue(id, QStringLiteral("3003"), fee("20", "20"));
        else
            ops.upgrade(id, QStringLiteral("银卡"), fee("80", "80"));
        QFAIL("the injected failure did not stop the operation");
    } catch (const DbError &e) {
        QVERIFY2(e.message().contains(QStringLiteral("injected")), qPrintable(e.message()));
    }
    // Whichever write fails, neither the member change nor the fee row remains.
    QCOMPARE(snapshot(*db), before);
    // No transaction may be left open on the connection after the failure.
    QCOMPARE(db->transactionDepth(), 0);
}

QTEST_MAIN(Tst_CardOperations)
#include "tst_card_operations.moc"
