// Transactions through the program's statement layer against the same
// statements in the same transactions sent by the engine's own client
// (sqlite3 reading a script; pgbench -M prepared), and two programs running
// read-then-write transactions on one SQLite file.
//
//   build/bench/bench_transactions [sqlite|postgres] [transactions per round]
//
// PostgreSQL uses the MEMBERCARD_TEST_PG_* variables of the test command (the
// database mc_bench_tx is created when missing). Not part of ctest.
#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>
#include <algorithm>
#include <functional>

namespace {

const QString kCard = QStringLiteral("B1");

// Builds settings for PostgreSQL from the MEMBERCARD_TEST_PG_* variables, with host and port
// joined as "host:port" and split again where a client needs them; for any other engine only the
// database file is set and the driver keeps the ConnectionSettings default.
ConnectionSettings settingsFor(const QString &engine, const QString &sqliteFile)
{
    ConnectionSettings c;
    if (engine == QLatin1String("postgres")) {
        c.driver = QStringLiteral("PSQL");
        c.serverName = qEnvironmentVariable("MEMBERCARD_TEST_PG_HOST", QStringLiteral("127.0.0.1")) + QLatin1Char(':')
                       + qEnvironmentVariable("MEMBERCARD_TEST_PG_PORT", QStringLiteral("5432"));
        c.logId = qEnvironmentVariable("MEMBERCARD_TEST_PG_USER", QStringLiteral("membercard"));
        c.logPass = qEnvironmentVariable("MEMBERCARD_TEST_PG_PASSWORD", QStringLiteral("membercard"));
        c.database = QStringLiteral("mc_bench_tx");
    } else {
        c.database = sqliteFile;
    }
    return c;
}

// Connects to the server's postgres database under its own connection name, creates mc_bench_tx
// only when pg_database does not list it, then closes and removes that connection so it does not
// stay registered.
void createPostgresDatabase(const ConnectionSettings &c)
{
    const QString name = QStringLiteral("bench_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        const QStringList hp = c.serverName.split(QLatin1Char(':'));
        db.setHostName(hp.value(0));
        db.setPort(hp.value(1).toInt());
        db.setUserName(c.logId);
        db.setPassword(c.logPass);
        db.setDatabaseName(QStringLiteral("postgres"));
        // A failed login is thrown as DbError, which main catches, prints and turns into exit code
        // 1.
        if (!db.open())
            throw DbError(QStringLiteral("server"), db.lastError());
        QSqlQuery q(db);
        q.exec(QStringLiteral("select 1 from pg_database where datname = 'mc_bench_tx'"));
        if (!q.next())
            q.exec(QStringLiteral("create database mc_bench_tx encoding 'UTF8' template template0"));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// The transactions measured. One row: a ledger row. Ten statements: read the
// balance, update it, eight ledger rows (a settlement's shape).
void oneRow(Database &db, int i)
{
    Transaction tx(db);
    // With i = 7 the amount is Money::fromUnits(10007) and m_bz is "7"; with the warm-up call's i
    // = -1, C++ remainder gives -1, so the amount is fromUnits(9999).
    Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_bcck, m_czy, m_bz) values (?, ?, ?, ?)"),
              {kCard, Money::fromUnits(10000 + i % 100).toSql(), QStringLiteral("admin"), QString::number(i)});
    tx.commit();
}

void tenStatements(Database &db, int i)
{
    Transaction tx(db);
    Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where m_id = ?"), {kCard});
    // The balance update uses the dialect's money expression, so the engine rounds the same way
    // the client script does by hand.
    Sql::execAffected(db, QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = ?").arg(db.dialect().money(QStringLiteral("m_ckye + ?"))),
                      {Money::fromUnits(100).toSql(), kCard});
    for (int k = 0; k < 8; ++k)
        Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_bcck, m_czy, m_bz) values (?, ?, ?, ?)"),
                  {kCard, Money::fromUnits(10000 + k).toSql(), QStringLiteral("admin"), QString::number(i)});
    tx.commit();
}

// The same transactions as a script for the engine's client.
QString clientScript(const QString &engine, bool ten, int count)
{
    // BEGIN IMMEDIATE makes SQLite take the write lock at the start, so the read at the top of the
    // ten-statement transaction cannot later fail to upgrade its lock.
    const QString begin = engine == QLatin1String("sqlite") ? QStringLiteral("BEGIN IMMEDIATE;\n") : QStringLiteral("BEGIN;\n");
    // The SQLite script rounds the new balance to four places by hand, standing in for the layer's
    // dialect expression.
    const QString money = engine == QLatin1String("sqlite") ? QStringLiteral("round(m_ckye + '0.01', 4)") : QStringLiteral("m_ckye + '0.01'");
    QString one = begin;
    if (ten) {
        one += QStringLiteral("select m_ckye from m_memmsg where m_id = 'B1';\n");
        one += QStringLiteral("update m_memmsg set m_ckye = %1 where m_id = 'B1';\n").arg(money);
        for (int k = 0; k < 8; ++k)
            one += QStringLiteral("insert into m_memck(m_id, m_bcck, m_czy, m_bz) values ('B1', '1.000%1', 'admin', '1');\n").arg(k);
    } else {
        one += QStringLiteral("insert into m_memck(m_id, m_bcck, m_czy, m_bz) values ('B1', '1.01', 'admin', '1');\n");
    }
    one += QStringLiteral("COMMIT;\n");
    // The same transaction text serves pgbench, whose -t option repeats the file count times.
    if (engine != QLatin1String("sqlite"))
        return one; // pgbench repeats the script
    // SQLite gets WAL and FULL synchronous first, then count copies of the transaction: for count
    // 2000, one script of 2000 BEGIN…COMMIT blocks.
    QString all = QStringLiteral("PRAGMA journal_mode=WAL;\nPRAGMA synchronous=FULL;\n");
    for (int i = 0; i < count; ++i)
        all += one;
    return all;
}

// Transactions per second of the engine's client running the script.
double clientRate(const QString &engine, const ConnectionSettings &c, bool ten, int count, const QString &dir)
{
    // The script is rewritten on every call, so a round uses a file that matches its own count and
    // shape.
    const QString script = dir + (ten ? QStringLiteral("/ten.sql") : QStringLiteral("/one.sql"));
    QFile f(script);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(clientScript(engine, ten, count).toUtf8());
    f.close();
    QProcess p;
    QElapsedTimer t;
    if (engine == QLatin1String("sqlite")) {
        p.setStandardInputFile(script);
        p.setStandardOutputFile(QProcess::nullDevice());
        t.start();
        p.start(QStringLiteral("sqlite3"), {c.database});
        p.waitForFinished(-1);
        // The time includes starting sqlite3 and opening the file; for 2000 transactions in 0.5 s
        // the result is 4000 tx/s.
        return count / (t.nsecsElapsed() / 1e9);
    }
    const QStringList hp = c.serverName.split(QLatin1Char(':'));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // pgbench reads the password from PGPASSWORD, so no prompt blocks the wait below.
    env.insert(QStringLiteral("PGPASSWORD"), c.logPass);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("pgbench"), {"-n", "-M", "prepared", "-c", "1", "-t", QString::number(count), "-f", script,
                                         "-h", hp.value(0), "-p", hp.value(1), "-U", c.logId, c.database});
    p.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(p.readAllStandardOutput());
    // Only pgbench's own tps figure is used; when that line is missing both output streams are
    // printed and the rate is 0, which main shows as a 0 ratio.
    const auto m = QRegularExpression(QStringLiteral("tps = ([0-9.]+) \\(without initial")).match(out);
    if (!m.hasMatch()) {
        std::fprintf(stderr, "pgbench: %s\n%s\n", qPrintable(out), qPrintable(QString::fromLocal8Bit(p.readAllStandardError())));
        return 0;
    }
    return m.captured(1).toDouble();
}

// Times count calls of tx with i from 0 to count - 1 and returns calls per second; the caller
// warms up first so preparing is not timed.
double layerRate(Database &db, const std::function<void(Database &, int)> &tx, int count)
{
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        tx(db, i);
    return count / (t.nsecsElapsed() / 1e9);
}

// Second program for the two-writer run: --writer <file> <count>.
int writer(const QString &file, int count)
{
    int failures = 0;
    Database db(settingsFor(QStringLiteral("sqlite"), file));
    db.reopen();
    for (int i = 0; i < count; ++i) {
        try {
            tenStatements(db, i);
        } catch (const DbError &) {
            ++failures;
        }
    }
    db.close();
    std::printf("%d\n", failures);
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Started again by main itself as one of the two writer processes.
    if (args.value(1) == QLatin1String("--writer"))
        return writer(args.value(2), args.value(3).toInt());
    const QString engine = args.value(1, QStringLiteral("sqlite"));
    const int count = args.value(2, QStringLiteral("2000")).toInt();

    QTemporaryDir dir;
    // The SQLite file lives in a temporary directory that is removed on exit, so every run starts
    // from an empty file.
    const ConnectionSettings c = settingsFor(engine, dir.filePath(QStringLiteral("bench.db")));
    QTextStream out(stdout);
    try {
        if (engine == QLatin1String("postgres"))
            createPostgresDatabase(c);
        Database db(c);
        db.reopen();
        Sql::exec(db, QStringLiteral("delete from m_memck"));
        Sql::exec(db, QStringLiteral("delete from m_memmsg"));
        // Every measured transaction works on this single member row B1, so the update and all
        // ledger rows contend on the same card.
        Sql::exec(db, QStringLiteral("insert into m_memmsg(m_id) values (?)"), {kCard});

        struct Row { const char *name; bool ten; std::function<void(Database &, int)> tx; };
        const Row rows[] = {{"one-row transaction", false, oneRow}, {"ten-statement transaction", true, tenStatements}};
        out << engine << ", " << count << " transactions each\n";
        out << "                              layer tx/s   client tx/s   ratio   round trips per tx\n";
        // Rounds alternate between the layer and the client, best of each: the
        // machine may be busy with other work.
        const int rounds = 3;
        for (const Row &r : rows) {
            r.tx(db, -1); // statements prepared once
            double mine = 0, theirs = 0, perTx = 0;
            for (int round = 0; round < rounds; ++round) {
                // The round trips counted over one timed round are divided by count: 24000 trips
                // over 2000 transactions prints 12.0.
                const qint64 before = db.roundTrips();
                // Each rate keeps the best of three rounds, for both the layer and the client.
                mine = std::max(mine, layerRate(db, r.tx, count));
                perTx = double(db.roundTrips() - before) / count;
                db.close(); // the client has the database to itself
                theirs = std::max(theirs, clientRate(engine, c, r.ten, count, dir.path()));
                db.reopen();
                // After reopening, the warm-up runs again so the next timed round also starts with
                // its statements already run once.
                r.tx(db, -1);
            }
            out << QStringLiteral("%1 %2 %3 %4   %5\n")
                       .arg(QString::fromLatin1(r.name), -28)
                       .arg(mine, 10, 'f', 0)
                       .arg(theirs, 13, 'f', 0)
                       .arg(theirs > 0 ? mine / theirs : 0, 7, 'f', 2)
                       .arg(perTx, 0, 'f', 1);
            out.flush();
        }
        db.close();

        // The two-writer run is for SQLite only, since both processes open the same file.
        if (engine == QLatin1String("sqlite")) {
            QProcess a, b;
            // Each writer gets half the transactions, so count 2000 gives two runs of 1000 on the
            // same row at the same time.
            const QStringList wargs{QStringLiteral("--writer"), c.database, QString::number(count / 2)};
            QElapsedTimer t;
            t.start();
            a.start(QCoreApplication::applicationFilePath(), wargs);
            b.start(QCoreApplication::applicationFilePath(), wargs);
            a.waitForFinished(-1);
            b.waitForFinished(-1);
            // Each writer prints only its failure count, so the two outputs are trimmed and added.
            const int failures = a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt();
            out << "two programs, " << count << " read-then-write transactions on one file: " << failures << " failures, "
                << qRound(count / (t.nsecsElapsed() / 1e9)) << " tx/s together\n";
        }
    } catch (const DbError &e) {
        std::fprintf(stderr, "%s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
