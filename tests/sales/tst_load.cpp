// Several workstations at once: worker processes (this executable started with
// --load-worker) settle bills, deposit, withdraw, buy vouchers and reissue
// cards on shared members; the balances must still agree with the ledgers,
// also after a worker is killed mid-transaction and in a backup taken while
// they run. The long figures come from build/bench/bench_load.
#include "db/database.h"
#include "db/sql.h"
#include "load_run.h"
#include "members/card_money.h"
#include "sales/bill_lines.h"
#include "sales/settlement.h"
#include "test_db.h"

#include <QtTest>

namespace {

// The load runs and the single-process ledger check both build their target from the same engine
// configuration, so they work on the same database.
Load::Target targetFor(const QString &engine)
{
    return {engine, TestDb::configFor(engine).database};
}

Load::RunOptions options(const QString &engine, int processes, int seconds)
{
    // The workers run this same executable with --load-worker first, which main checks for before
    // starting QTest.
    Load::RunOptions o;
    o.target = targetFor(engine);
    o.processes = processes;
    o.seconds = seconds;
    o.program = QCoreApplication::applicationFilePath();
    o.workerArgs = {QStringLiteral("--load-worker")};
    // The backup folder comes from the sqlite configuration whichever engine is under test, so
    // every engine backs up next to the sqlite database file.
    o.backupFolder = QFileInfo(TestDb::configFor(QStringLiteral("sqlite")).database).absolutePath()
                     + QStringLiteral("/load-backup");
    o.restoreName = QStringLiteral("mc_tst_load_restored");
    return o;
}

} // namespace

class Tst_Load : public QObject
{
    Q_OBJECT

private slots:
    // Each test runs once per engine row and reads the engine with QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngineRows(); }

    void workersKeepBalancesAndLedgersTogether();
    void killedWorkerAndBackupUnderLoad();
    void checkFindsBrokenLedgers_data();
    void checkFindsBrokenLedgers();
};

void Tst_Load::workersKeepBalancesAndLedgersTogether()
{
    QFETCH_GLOBAL(QString, engine);
    // Three workers for three seconds must all finish with a clean report, and at least one settle
    // and one bill must exist, so a run that did no work does not pass.
    const Load::RunReport r = Load::run(options(engine, 3, 3));
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QCOMPARE(r.finished, 3);
    QVERIFY2(r.tally.done.value(QStringLiteral("settle")) > 0 && r.live.bills > 0, qPrintable(r.text()));
}

void Tst_Load::killedWorkerAndBackupUnderLoad()
{
    QFETCH_GLOBAL(QString, engine);
    Load::RunOptions o = options(engine, 3, 4);
    // One of the three workers is killed and a backup is taken and restored under load, so only
    // two finish and the restored copy must hold bills.
    o.killOne = true;
    o.backup = true;
    const Load::RunReport r = Load::run(o);
    QVERIFY2(r.ok(), qPrintable(r.text()));
    QVERIFY(r.killed);
    QCOMPARE(r.finished, 2);
    // The && tests that the restored figures are set before reading bills from them.
    QVERIFY2(r.restored && r.restored->bills > 0, qPrintable(r.text()));
}

void Tst_Load::checkFindsBrokenLedgers_data()
{
    // An empty statement is the untouched baseline; every other row holds one statement that
    // breaks one rule, and a text the check's report must contain.
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("problem");
    QTest::newRow("untouched") << QString() << QString();
    QTest::newRow("card balance off by a cent")
        << QStringLiteral("update m_memmsg set m_ckye = m_ckye + 0.01 where m_id = '100000000000'")
        << QStringLiteral("m_ckye");
    QTest::newRow("deposit row lost") << QStringLiteral("delete from m_memck") << QStringLiteral("m_ckye");
    QTest::newRow("points not awarded")
        << QStringLiteral("update m_memmsg set m_ljjf = 0, m_yxjf = 0 where m_id = '100000000000'")
        << QStringLiteral("m_ljjf");
    QTest::newRow("line settled twice")
        << QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_gg, m_count, m_je) "
                          "select m_memid, m_proid, m_gg, m_count, m_je from m_memproxf")
        << QStringLiteral("settled 2 times");
    QTest::newRow("line both open and settled")
        << QStringLiteral("insert into m_memproxf_zcb (m_memid, m_proid, m_gg, m_count, m_je) "
                          "select m_memid, m_proid, m_gg, m_count, m_je from m_memproxf")
        << QStringLiteral("both open and settled");
    QTest::newRow("open line under a card nobody holds")
        << QStringLiteral("update m_memproxf_zcb set m_memid = '100999999999'") << QStringLiteral("which no member holds");
    QTest::newRow("open line under another member")
        << QStringLiteral("update m_memproxf_zcb set m_memid = '101000000000'") << QStringLiteral("lines of member");
    QTest::newRow("voucher balance below zero")
        << QStringLiteral("update m_memmsg set m_djye = -1 where m_id = '101000000000'") << QStringLiteral("below zero");
    QTest::newRow("bill paid short")
        << QStringLiteral("update m_memxfjzb set m_xjjs = m_xjjs - 1") << QStringLiteral("not paid in full");
}

// The check is only worth its runs if it sees what it is meant to see: one
// member with a deposit, a settled bill and an open line, then one fault.
void Tst_Load::checkFindsBrokenLedgers()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, statement);
    QFETCH(QString, problem);
    auto db = Load::createFresh(targetFor(engine));
    Load::fill(*db);
    // The opening figures are taken right after the fill, before the deposit and the bill, so the
    // check compares everything done below against them.
    const auto opening = Load::ledgerCheck(*db).opening();

    const QString card = Load::firstCard(0);
    // The member row id is looked up from the card number; account must be found before anything
    // is deposited.
    const auto account = CardMoney::account(*db, Sql::scalar(*db, QStringLiteral("select id from m_memmsg where m_id = ?"), {card}).toLongLong());
    QVERIFY(account);
    CardMoney::deposit(*db, account->rowId, Money::fromUnits(50 * Money::kScale), QString(), QStringLiteral("test"));
    BillLines bill(*db, card, BillKind::Bill);
    // Both lines are voucher-payable so the settlement can take part of the bill in vouchers.
    for (const auto &[code, tag, units] : {std::tuple{"P1", "100-T-1", 255000}, {"P2", "100-T-2", 800000}}) {
        BillLine l;
        l.itemCode = QLatin1String(code);
        l.specs = QLatin1String(tag);
        l.setPrice(Money::fromUnits(units));
        l.voucherPayable = true;
        bill.add(l);
    }
    Settlement s = Settlement::open(*db, card);
    SettlementInput in;
    in.voucher = QStringLiteral("20");
    in.card = QStringLiteral("30");
    // Voucher 20 plus card 30 make the 50 subtracted, so cash covers the rest and the three
    // together equal the receivable; the bill paid short row breaks exactly this by taking 1 off
    // the cash.
    in.cash = (s.amounts().receivable - Money::fromUnits(50 * Money::kScale)).toString();
    s.commit(in, QStringLiteral("test"), QDate::currentDate());
    BillLine open;
    open.itemCode = QStringLiteral("P3");
    open.specs = QStringLiteral("100-T-3");
    open.setPrice(Money::fromUnits(63000));
    // This line is added after the commit, so it stays open and gives the baseline its one open
    // line.
    bill.add(open);

    if (!statement.isEmpty())
        TestDb::exec(*db, statement);
    const LedgerCheck::Result r = Load::ledgerCheck(*db).check(opening);
    // Every row, broken or not, must still count the one settled bill.
    QCOMPARE(r.bills, qint64(1));
    if (problem.isEmpty()) {
        QVERIFY2(r.ok(), qPrintable(r.text()));
        QCOMPARE(r.settledLines, qint64(2));
        QCOMPARE(r.openLines, qint64(1));
    } else {
        QVERIFY2(r.text().contains(problem), qPrintable(r.text()));
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // mid(2) drops the program name and the --load-worker flag, and a worker returns without
    // running any test.
    if (argc > 1 && qstrcmp(argv[1], "--load-worker") == 0)
        return Load::workerMain(app.arguments().mid(2));
    Tst_Load test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_load.moc"
