// Measures what the reports and the sales windows lean on: filling a ledger,
// an exact total over it, and a card-prefix lookup that must use the index.
//
//   build/bench/bench_ledger [rows] [sqlite|postgres]
//
// PostgreSQL uses the MEMBERCARD_TEST_PG_* variables of the test command.
#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <cstdio>

// A row count that is not a number parses as 0, so the insert loop does nothing and the timings
// cover an empty ledger.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 200000;
    // Any engine name other than "postgres" falls through to SQLite.
    const QString engine = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("sqlite");

    // The directory lives until main returns, so the SQLite file inside it lasts through every
    // measurement and is removed at exit.
    QTemporaryDir dir;
    ConnectionSettings c;
    if (engine == QLatin1String("postgres")) {
        c.driver = QStringLiteral("PSQL");
        c.serverName = qEnvironmentVariable("MEMBERCARD_TEST_PG_HOST", QStringLiteral("127.0.0.1")) + QLatin1Char(':')
                       + qEnvironmentVariable("MEMBERCARD_TEST_PG_PORT", QStringLiteral("5432"));
        c.logId = qEnvironmentVariable("MEMBERCARD_TEST_PG_USER", QStringLiteral("membercard"));
        c.logPass = qEnvironmentVariable("MEMBERCARD_TEST_PG_PASSWORD", QStringLiteral("membercard"));
        c.database = QStringLiteral("mc_bench_ledger");
    } else {
        c.database = dir.filePath(QStringLiteral("bench.db"));
    }
    Database db(c);
    db.reopen();
    // The table is emptied so that the database's total covers only the rows inserted below and
    // can equal expected exactly, even when the PostgreSQL database kept rows from an earlier run.
    Sql::exec(db, QStringLiteral("delete from m_memproxf"));

    QTextStream out(stdout);
    QElapsedTimer t;
    t.start();
    Money expected;
    {
        // All inserts share one transaction, so the time covers a single commit rather than one
        // per row.
        Transaction tx(db);
        QSqlQuery q(db.sql());
        q.prepare(QStringLiteral("insert into m_memproxf(m_memid, m_proid, m_count, m_dj, m_je, m_xfrq) values (?, '001', 1, ?, ?, ?)"));
        for (int i = 0; i < rows; ++i) {
            // The offset stays below 990000, so amounts run from 1000 units; i = 1 gives 1000 +
            // 7919 = 8919 units.
            const Money amount = Money::fromUnits(1000 + (qint64(i) * 7919) % 990000); // 0.1 .. 99.1
            expected += amount;
            // Card numbers cycle over 100000..104999, so each of the 5000 cards gets about rows /
            // 5000 ledger rows.
            q.addBindValue(QString::number(100000 + i % 5000));
            q.addBindValue(amount.toSql());
            q.addBindValue(amount.toSql());
            // Dates cycle through 365 consecutive days and go through the dialect's bind
            // conversion.
            q.addBindValue(db.dialect().bindValue(QDate(2026, 1, 1).addDays(i % 365)));
            q.exec();
        }
        tx.commit();
    }
    out << engine << ": inserted " << rows << " ledger rows in " << t.elapsed() << " ms\n";

    t.restart();
    // The dialect builds the exact sum expression for its engine, and the result is compared with
    // expected.
    const QVariant total = Sql::scalar(db, QStringLiteral("select ") + db.dialect().moneySum(QStringLiteral("m_je"))
                                               + QStringLiteral(" from m_memproxf"));
    out << "exact total " << Money::fromVariant(total).toString() << " (expected " << expected.toString() << ") in "
        << t.elapsed() << " ms\n";

    t.restart();
    const int loops = 200;
    int found = 0;
    for (int i = 0; i < loops; ++i) {
        const QString prefix = QString::number(10000 + i % 50); // 100 cards per prefix
        found += Sql::scalar(db, QStringLiteral("select count(*) from m_memproxf where ") + db.dialect().prefixRange(QStringLiteral("m_memid")),
                             {prefix, prefixUpperBound(prefix)})
                     .toInt();
    }
    // Nanoseconds divided by loops and by 1e6 give milliseconds per lookup, and found / loops is
    // an integer average.
    out << "card-prefix count: " << double(t.nsecsElapsed()) / loops / 1e6 << " ms per lookup (" << found / loops
        << " rows each)\n";
    return 0;
}
