// The statement layer: round trips on PostgreSQL, one form for dates and
// times, transactions that take the write lock when they begin, and two
// programs writing to one database at once.
#include "db/database.h"
#include "db/db_error.h"
#include "db/dialect.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "test_db.h"

#include <QProcess>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QSqlQuery>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

// The first argument that makes main run writerMain instead of the tests.
// writesFromTwoProgramsAllCommit passes it when it starts each child copy of this executable.
const QString kWriterArg = QStringLiteral("--writer");

// One read-then-write transaction as a deposit makes it: read the balance,
// add to it, write the ledger row.
void deposit(Database &db, const QString &card, const Money &amount)
{
    // The Transaction begins before the balance is read, so on SQLite the write lock is held from
    // the read through the ledger insert. Leaving this scope without commit leaves the data as it
    // was, as transactionCostsItsStatementsPlusTwo checks.
    Transaction tx(db);
    // This value only becomes the ledger row's m_knye, the balance before the deposit. The new
    // balance below is computed in SQL from the column itself, not from this value.
    const Money before = Money::fromVariant(Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {card}));
    // The addition goes through the dialect's money wrapper so both engines keep the same money
    // form. An affected count other than one, such as an unknown card, throws before any ledger
    // row is written.
    if (Sql::execAffected(db, QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ?").arg(db.dialect().money(QStringLiteral("m_ckye + ?"))),
                          {amount.toSql(), card}) != 1)
        throw DbError(QStringLiteral("no member"));
    Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_knye, m_bcck, m_ckrq, m_czy) values (?, ?, ?, ?, ?)"),
              {card, before.toSql(), amount.toSql(), QDateTime::currentDateTime(), QStringLiteral("admin")});
    // Only this commit makes the update and the insert visible together. Any DbError before it
    // skips the commit.
    tx.commit();
}

// The second program of writesFromTwoProgramsAllCommit: the same executable
// started with --writer <engine> <sqlite file> <count>. Prints the failures.
int writerMain(int argc, char *argv[])
{
    // The application object must exist before arguments() is read. The arguments are 0 program, 1
    // --writer, 2 engine, 3 SQLite file, 4 count. A missing count reads as 0, so no deposits are
    // made.
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const QString engine = args.value(2);
    ConnectionSettings s = TestDb::configFor(engine);
    // Only SQLite takes the file from the parent, so both children write to the database the
    // parent created. On PostgreSQL the configured settings are used and the empty file argument
    // is ignored.
    if (engine == QLatin1String("sqlite"))
        s.database = args.value(3);
    const int count = args.value(4).toInt();
    // Counts the deposits that threw. Only the first message is printed, which keeps stderr short
    // when many deposits fail the same way.
    int failures = 0;
    try {
        Database db(s);
        db.reopen();
        for (int i = 0; i < count; ++i) {
            try {
                deposit(db, QStringLiteral("W1"), Money::fromUnits(10000));
            } catch (const DbError &e) {
                if (failures++ == 0)
                    std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
            }
        }
        db.close();
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 100;
    }
    std::printf("failures=%d\n", failures);
    // The exit code is 0 only when every deposit committed. The parent checks both this code and
    // the printed line.
    return failures == 0 ? 0 : 1;
}

} // namespace

// Each slot runs once per engine row added by TestDb::addEngineRows and reads the engine with
// QFETCH_GLOBAL. init gives each run a fresh database in db_.
class Tst_Statements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    // Releases the last connection before the test program exits.
    void cleanupTestCase() { db_.reset(); }

    void transactionCostsItsStatementsPlusTwo();
    void oneStatementReadTwiceAtOnce();
    void preparedStatementsAreBounded();
    void durableAndSelfMaintaining();
    void writeTransactionTakesTheLockWhenItBegins();
    void writesFromTwoProgramsAllCommit();
    void daysAreHalfOpenRanges();
    void datesComeBackInOneForm();
    void tableColumnsAreKeptUntilReopen();

private:
    std::unique_ptr<Database> db_;
};

void Tst_Statements::init()
{
    QFETCH_GLOBAL(QString, engine);
    // The previous run's connection is dropped before TestDb::fresh builds the next one, so the
    // two never exist at once.
    db_.reset();
    db_ = TestDb::fresh(engine);
}

// Counts server round trips per transaction: one each for begin and commit, plus one per
// statement.
void Tst_Statements::transactionCostsItsStatementsPlusTwo()
{
    QFETCH_GLOBAL(QString, engine);
    const bool postgres = engine == QLatin1String("postgres");
    Database &db = *db_;
    Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id, m_name) values (?, ?)"), {QStringLiteral("R1"), QStringLiteral("甲")});

    auto threeStatements = [&db] {
        Transaction tx(db);
        Sql::execAffected(db, QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ?").arg(db.dialect().money(QStringLiteral("m_ckye + ?"))),
                          {Money::fromUnits(5000).toSql(), QStringLiteral("R1")});
        Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_bcck, m_ckrq, m_czy) values (?, ?, ?, ?)"),
                  {QStringLiteral("R1"), Money::fromUnits(5000).toSql(), QDateTime::currentDateTime(), QStringLiteral("admin")});
        Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {QStringLiteral("R1")});
        tx.commit();
    };

    qint64 before = db.roundTrips();
    // On the first run, PostgreSQL prepares each of the three statements and then executes it: 3 ×
    // 2 + 2 = 8 trips. SQLite takes 3 + 2 = 5.
    threeStatements();
    // The first time each statement is prepared once on PostgreSQL.
    QCOMPARE(db.roundTrips() - before, postgres ? 3 * 2 + 2 : 5);
    // Later runs reuse the prepared statements, so both engines take 5 trips. With the first run,
    // that makes eleven deposits of 5000 units, which the balance check below expects.
    for (int run = 0; run < 10; ++run) {
        before = db.roundTrips();
        threeStatements();
        QCOMPARE(db.roundTrips() - before, 5);
    }
    QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {QStringLiteral("R1")})),
             Money::fromUnits(11 * 5000));

    if (postgres) {
        // The server holds each statement once, not one per run.
        const int held = db.preparedStatements();
        // At least the three statements of the lambda are held. Earlier statements, such as the
        // insert above, may be held as well. The server's own count must match the layer's
        // counter.
        QVERIFY(held >= 3);
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from pg_prepared_statements")).toInt(), held);
        threeStatements();
        QCOMPARE(db.preparedStatements(), held);
        // A reopened connection starts afresh and prepares again.
        db.reopen();
        QCOMPARE(db.preparedStatements(), 0);
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from pg_prepared_statements")).toInt(), 0);
        threeStatements();
        // After reopen, one run prepares exactly its three statements again.
        QCOMPARE(db.preparedStatements(), 3);
    } else {
        QCOMPARE(db.preparedStatements(), 0);
    }

    // A statement that fails inside a transaction fails the transaction and
    // leaves the data as it was.
    const Money held = Money::fromVariant(Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {QStringLiteral("R1")}));
    {
        Transaction tx(db);
        Sql::exec(db, QStringLiteral("update m_memmsg set m_ckye = 0 where m_id = ?"), {QStringLiteral("R1")});
        // The update above has already run when this insert throws. tx then leaves its scope
        // uncommitted, and the balance must equal held again.
        QVERIFY_THROWS_EXCEPTION(DbError, Sql::exec(db, QStringLiteral("insert into no_such_table(a) values (?)"), {1}));
    }
    QCOMPARE(Money::fromVariant(Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {QStringLiteral("R1")})), held);
}

// Checks that running a statement again while its earlier result is still being read does not
// disturb that result. With C1..C3, the inner query for each outer row counts the cards from that
// row on, giving 3, 2 and 1.
void Tst_Statements::oneStatementReadTwiceAtOnce()
{
    Database &db = *db_;
    for (const char *card : {"C1", "C2", "C3"})
        Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id) values (?)"), {QString::fromLatin1(card)});
    const QString select = QStringLiteral("select m_id from m_memmsg where m_id >= ? order by m_id");

    QSqlQuery outer = Sql::exec(db, select, {QStringLiteral("C1")});
    QStringList rows;
    while (outer.next()) {
        // The same statement, run again while the outer result is being read.
        QSqlQuery inner = Sql::exec(db, select, {outer.value(0).toString()});
        int n = 0;
        while (inner.next())
            ++n;
        rows << outer.value(0).toString() + QLatin1Char('=') + QString::number(n);
    }
    QCOMPARE(rows, (QStringList{"C1=3", "C2=2", "C3=1"}));
}

void Tst_Statements::preparedStatementsAreBounded()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("postgres"))
        QSKIP("SQLite keeps no statements prepared");
    Database &db = *db_;
    // Twenty more distinct statement texts than the bound. Each text differs by its literal %1. No
    // card is "x", so count(*) is 0 and each query returns i.
    const int texts = Database::kMaxPreparedStatements + 20;
    for (int i = 0; i < texts; ++i)
        QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) + %1 from m_memmsg where m_id = ?").arg(i), {QStringLiteral("x")}).toInt(), i);
    QVERIFY(db.preparedStatements() <= Database::kMaxPreparedStatements);
    QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from pg_prepared_statements")).toInt(), db.preparedStatements());
    // A statement forgotten on the way is prepared again.
    QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) + %1 from m_memmsg where m_id = ?").arg(0), {QStringLiteral("x")}).toInt(), 0);
}

void Tst_Statements::durableAndSelfMaintaining()
{
    QFETCH_GLOBAL(QString, engine);
    // Settings the database layer is expected to apply when it opens a connection.
    if (engine == QLatin1String("sqlite")) {
        QCOMPARE(Sql::scalar(*db_, QStringLiteral("PRAGMA journal_mode")).toString().toLower(), QStringLiteral("wal"));
        QCOMPARE(Sql::scalar(*db_, QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
    } else {
        QCOMPARE(Sql::scalar(*db_, QStringLiteral("show autovacuum")).toString(), QStringLiteral("on"));
    }
}

void Tst_Statements::writeTransactionTakesTheLockWhenItBegins()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("PostgreSQL locks rows, not the database");
    // Another connection that does not wait finds the database locked as soon
    // as a Transaction has begun, before it has written anything.
    const QString other = QStringLiteral("tst_statements_other");
    {
        // A plain Qt connection to the same file, outside Database. It is closed inside the block
        // so that no QSqlDatabase copy is alive when removeDatabase runs.
        QSqlDatabase o = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), other);
        o.setDatabaseName(db_->sqliteFile());
        QVERIFY(o.open());
        {
            Transaction tx(*db_);
            // Only a read has run inside tx, yet the lock is already held.
            Sql::scalar(*db_, QStringLiteral("select count(*) from m_memmsg"));
            QSqlQuery q(o);
            // BEGIN IMMEDIATE asks for the write lock. It must fail with a "locked" error while tx
            // is open.
            QVERIFY(!q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY2(q.lastError().text().contains(QLatin1String("locked")), qPrintable(q.lastError().text()));
        }
        // Once tx has left its scope uncommitted, the lock is free and the other connection can
        // take it. It rolls back at once.
        QSqlQuery q(o);
        QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
        q.exec(QStringLiteral("ROLLBACK"));
        o.close();
    }
    QSqlDatabase::removeDatabase(other);
}

// Two child processes each make 150 deposits to the same card W1. Each deposit reads and then
// writes. A lost update shows as a wrong balance, and a lock failure shows as a failures line that
// is not 0.
void Tst_Statements::writesFromTwoProgramsAllCommit()
{
    QFETCH_GLOBAL(QString, engine);
    Sql::exec(*db_, QStringLiteral("insert into m_memmsg(m_id, m_name) values (?, ?)"), {QStringLiteral("W1"), QStringLiteral("甲")});
    const QString file = engine == QLatin1String("sqlite") ? db_->sqliteFile() : QString();
    // Expected totals: 2 × 150 = 300 ledger rows and a balance of 10000 × 300 units.
    const int each = 150;

    std::vector<std::unique_ptr<QProcess>> programs;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->start(QCoreApplication::applicationFilePath(), {kWriterArg, engine, file, QString::number(each)});
        programs.push_back(std::move(p));
    }
    for (auto &p : programs) {
        // Waits up to 300000 ms, five minutes, for each child.
        QVERIFY(p->waitForFinished(300000));
        // stdout and stderr are joined, so any error message printed by the child makes the
        // comparison with "failures=0" fail.
        const QString out = QString::fromLocal8Bit(p->readAllStandardOutput()).trimmed()
                            + QString::fromLocal8Bit(p->readAllStandardError()).trimmed();
        QVERIFY2(p->exitStatus() == QProcess::NormalExit && p->exitCode() == 0, qPrintable(out));
        QCOMPARE(out, QStringLiteral("failures=0"));
    }
    QCOMPARE(Money::fromVariant(Sql::scalar(*db_, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {QStringLiteral("W1")})),
             Money::fromUnits(10000) * (2 * each));
    QCOMPARE(Sql::scalar(*db_, QStringLiteral("select count(*) from m_memck where m_id = ?"), {QStringLiteral("W1")}).toInt(), 2 * each);
}

// Rows sit just around 2026-10-13: the last second of the day before, the day's midnight, the day
// bound as a QDate, noon with milliseconds, the day's last second and the next midnight.
void Tst_Statements::daysAreHalfOpenRanges()
{
    Database &db = *db_;
    const QDate day(2026, 10, 13);
    const QString insert = QStringLiteral("insert into m_memck(m_id, m_ckrq) values (?, ?)");
    Sql::exec(db, insert, {QStringLiteral("before"), QDateTime(day.addDays(-1), QTime(23, 59, 59))});
    Sql::exec(db, insert, {QStringLiteral("midnight"), QDateTime(day, QTime(0, 0))});
    Sql::exec(db, insert, {QStringLiteral("bound as a day"), day});
    Sql::exec(db, insert, {QStringLiteral("noon"), QDateTime(day, QTime(12, 0, 0, 999))});
    Sql::exec(db, insert, {QStringLiteral("last second"), QDateTime(day, QTime(23, 59, 59))});
    Sql::exec(db, insert, {QStringLiteral("next day"), QDateTime(day.addDays(1), QTime(0, 0))});

    auto ids = [&db](const QString &where, const QVariantList &values) {
        // Ordering by id after m_ckrq keeps the insertion order for "midnight" and "bound as a
        // day", which hold the same time.
        QSqlQuery q = Sql::exec(db, QStringLiteral("select m_id from m_memck where %1 order by m_ckrq, id").arg(where), values);
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    };
    const Dialect &d = db.dialect();
    // One day takes the four rows from its midnight up to, but not including, the next midnight.
    // "next day" falls out of the result.
    QCOMPARE(ids(d.dayRange(QStringLiteral("m_ckrq")), Dialect::dayRangeValues(day)),
             (QStringList{"midnight", "bound as a day", "noon", "last second"}));
    // With two days, the end day is included whole. "before" joins the result, and "next day" is
    // still left out.
    QCOMPARE(ids(d.dayRange(QStringLiteral("m_ckrq")), Dialect::dayRangeValues(day.addDays(-1), day)),
             (QStringList{"before", "midnight", "bound as a day", "noon", "last second"}));
    // A day bound alone compares with the day's 00:00:00 on both engines.
    QCOMPARE(ids(QStringLiteral("m_ckrq <= ?"), {day}), (QStringList{"before", "midnight", "bound as a day"}));
    // Equality with a bound day matches only the rows stored at exactly 00:00:00.
    QCOMPARE(ids(QStringLiteral("m_ckrq = ?"), {day}), (QStringList{"midnight", "bound as a day"}));
    // A date-only column compares the same way.
    Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id, m_birthday, m_dqrq) values (?, ?, ?)"),
              {QStringLiteral("B1"), day, QDateTime(day, QTime(0, 0))});
    // m_birthday holds a date only, and m_dqrq holds the day's midnight. Both conditions hold for
    // B1, so the count is 1.
    QCOMPARE(Sql::scalar(db, QStringLiteral("select count(*) from m_memmsg where %1 and m_dqrq <= ?").arg(d.dayRange(QStringLiteral("m_birthday"))),
                         Dialect::dayRangeValues(day) << day)
                 .toInt(),
             1);
}

// Dates and times read back in one form on both engines.
void Tst_Statements::datesComeBackInOneForm()
{
    QFETCH_GLOBAL(QString, engine);
    Database &db = *db_;
    const QDateTime at(QDate(2026, 10, 13), QTime(8, 30, 15, 250));
    Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id, m_birthday, m_zcrq) values (?, ?, ?)"),
              {QStringLiteral("D1"), QDate(1990, 2, 28), at});
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_birthday, m_zcrq from m_memmsg where m_id = ?"), {QStringLiteral("D1")});
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toDate(), QDate(1990, 2, 28));
    // The 250 ms are not kept, so the time reads back as 08:30:15.
    QCOMPARE(q.value(1).toDateTime(), QDateTime(at.date(), QTime(8, 30, 15)));
    // The fee day's default and the bound values share one text form.
    Sql::exec(db, QStringLiteral("insert into m_memsxf(m_id) values (?)"), {QStringLiteral("D1")});
    const QDate today = QDate::currentDate();
    // The column default for m_xfrq must equal Dialect::dayStart of today, the same value a bound
    // day produces.
    QCOMPARE(Sql::scalar(db, QStringLiteral("select m_xfrq from m_memsxf where m_id = ?"), {QStringLiteral("D1")}).toDateTime(),
             Dialect::dayStart(today));
    if (engine == QLatin1String("sqlite")) {
        // SQLite stores text. Times are stored as "yyyy-MM-dd HH:mm:ss", and a date is stored with
        // 00:00:00 appended.
        QCOMPARE(q.value(1).toString(), QStringLiteral("2026-10-13 08:30:15"));
        QCOMPARE(q.value(0).toString(), QStringLiteral("1990-02-28 00:00:00"));
        QCOMPARE(Sql::scalar(db, QStringLiteral("select m_xfrq from m_memsxf where m_id = ?"), {QStringLiteral("D1")}).toString(),
                 today.toString(QStringLiteral("yyyy-MM-dd 00:00:00")));
    }
}

// tableRecord keeps a table's columns once it has found them. An empty result for a missing table
// is not kept.
void Tst_Statements::tableColumnsAreKeptUntilReopen()
{
    Database &db = *db_;
    // tableRecord is asked with the dialect's form of the name, while the SQL uses the lower-case
    // name.
    const QString table = db.dialect().tableName(QStringLiteral("t_Columns"));
    Sql::exec(db, QStringLiteral("drop table if exists t_columns")); // a server database outlives the test
    // A table that does not exist yet is asked for again once it does.
    QVERIFY(db.tableRecord(table).isEmpty());
    Sql::exec(db, QStringLiteral("create table t_columns (id integer, m_image %1)")
                      .arg(db.dialect().engine() == Dialect::Engine::Postgres ? QStringLiteral("bytea") : QStringLiteral("blob")));
    QSqlRecord columns = db.tableRecord(table);
    QCOMPARE(columns.count(), 2);
    // bytea and blob both report a QByteArray field.
    QCOMPARE(columns.field(QStringLiteral("m_image")).metaType().id(), int(QMetaType::QByteArray));
    // A schema changed (as an upgrade changes it) is read again when the connection reopens.
    Sql::exec(db, QStringLiteral("alter table t_columns add column m_extra text"));
    // The added column is seen only after reopen, which reads the columns again.
    db.reopen();
    columns = db.tableRecord(table);
    QCOMPARE(columns.count(), 3);
    QVERIFY(columns.contains(QStringLiteral("m_extra")));
}

// A custom main lets the same executable act as the writer child. argv is checked before any
// application object exists, because writerMain builds its own.
int main(int argc, char *argv[])
{
    if (argc > 1 && QString::fromLocal8Bit(argv[1]) == kWriterArg)
        return writerMain(argc, argv);
    QCoreApplication app(argc, argv);
    Tst_Statements test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_statements.moc"
