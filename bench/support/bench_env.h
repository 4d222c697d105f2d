#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

class Database;
class QSqlQuery;

// What every benchmark needs: a database on either engine that survives
// between runs (generating a million members takes minutes), generated data,
// timings, the process's memory and a table of figures beside the bare SQL.
//
// SQLite files live in $MEMBERCARD_BENCH_DIR (default /tmp/membercard-bench);
// PostgreSQL uses the MEMBERCARD_TEST_PG_* variables of the test command.
namespace Bench {

// Opens (creating if needed) the benchmark database `name` on `engine`
// ("sqlite" or "postgres"), with the program's schema.
std::unique_ptr<Database> open(const QString &engine, const QString &name, const QString &connection = QString());
// The PostgreSQL server of the benchmarks: the MEMBERCARD_TEST_PG_* variables
// of the test command, or a local default.
QString pgHost();
QString pgPort();
QString pgUser();
QString pgPassword();

// Reads every value of every row of a result, as a window would; the rows read.
int drain(QSqlQuery &q);
// Runs a statement through the statement layer and drains its result.
int bare(Database &db, const QString &statement, const QVariantList &values = {});

// Path of the SQLite file behind `name`.
QString sqliteFile(const QString &name);
// psql/pgbench connection arguments for the PostgreSQL database `name`.
QStringList pgArgs(const QString &name);

// Makes sure m_memmsg holds exactly `members` generated members (card numbers
// 10000001…, names from a small pool, mobile, ID number, class, birthday,
// expiry, balances) each with a photo of `photoBytes` bytes; regenerates only
// when the count differs. Prints what it did.
void ensureMembers(Database &db, int members, int photoBytes);

// Makes sure the consumption ledger holds `lines` generated lines and the
// bill ledger `bills` settled bills, spread over the members' card numbers and
// the 730 days before 2026-12-13, with 20 items in the catalogue (initials
// "XM01"… ) priced for every member class. Regenerates only when a count differs.
void ensureLedger(Database &db, int members, qint64 lines, int bills);

// How durable a commit is on this database ("synchronous=2" on SQLite,
// "fsync=on, synchronous_commit=on" on PostgreSQL): a server run with fsync
// off makes a commit cost one round trip, no flush, and timings of
// autocommit against one transaction say only how many statements were sent.
QString durability(Database &db);

// Resident memory of this process in KiB.
qint64 rssKb();

// Median wall time in milliseconds of `reps` runs of f.
double medianMs(int reps, const std::function<void()> &f);

// Median wall times in ms of `reps` rounds in which every function runs once,
// in turn (each after `setup`, untimed, when one is given): a machine that
// gets busier or quieter meanwhile touches every figure alike, so their
// ratios hold.
std::vector<double> interleavedMs(int reps, const std::vector<std::function<void()>> &fs,
                                  const std::function<void()> &setup = {});

struct Figure {
    QString what;
    double ours = 0;   // ms
    double bare = 0;   // ms, the bare statements doing the same work
    QString target;    // e.g. "<= 1.5x"
    double limit = 0;  // ratio limit, 0: none
    double absLimit = 0; // ms limit on ours, 0: none
};

// Prints a markdown table: what, ours, bare, ratio, target, met.
void printTable(const QString &title, const QList<Figure> &figures);

} // namespace Bench
