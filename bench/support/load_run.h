#pragma once

#include "db/connection_settings.h"
#include "ledger_check.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class Database;

// Several workstations at once: worker processes, each with its own
// connection, run the front desk's operations on a shared set of members for a
// fixed time; the driver starts them, may kill one (SIGKILL) or take a backup
// through the program's own backup while they run, and checks afterwards that
// the balances agree with the ledgers.
namespace Load {

constexpr int kMembers = 100;
// Lines are tagged in m_gg: the first kTagPrefix characters are the card
// prefix of the member they were entered for.
constexpr int kTagPrefix = 3;

// Where the load runs: SQLite (a file path) or PostgreSQL (a database on the
// server the MEMBERCARD_TEST_PG_* variables name).
struct Target {
    QString engine;   // "sqlite" or "postgres"
    QString database; // file path or database name
};

ConnectionSettings settingsFor(const Target &target);
// Opens the target with the program's schema.
std::unique_ptr<Database> open(const Target &target, const QString &connection = QString());
// An empty target: the SQLite file removed, the PostgreSQL database dropped and
// created again. Then opened with the schema.
std::unique_ptr<Database> createFresh(const Target &target, const QString &connection = QString());
// Loads a backup written by Procedures::backup_file into a new database and
// opens it: SQLite opens the backup file itself; PostgreSQL creates `pgName`
// (dropped first if it exists) and runs the dump script with psql.
std::unique_ptr<Database> restore(const Target &live, const QString &backupFile, const QString &pgName,
                                  const QString &connection);

// The shared business: one member class with points rules, cash, consumption
// and points bands, and kMembers members with card and voucher balances.
void fill(Database &db);
// Member i's first card number; every later one keeps its first three characters.
QString firstCard(int member);
// The member index a card number or a line tag names (-1: none).
int memberOf(const QString &cardOrTag);
// The check, knowing the load's card numbers.
LedgerCheck ledgerCheck(Database &db);

// What a worker did: operations done and refused (by reason), per kind.
struct Tally {
    QMap<QString, qint64> done;    // "settle", "deposit", … → count
    QMap<QString, qint64> refused; // reason → count
    QStringList samples;           // texts of refusals of no known reason
    double seconds = 0;

    qint64 doneCount() const;
    qint64 refusedCount() const;
    void merge(const Tally &o);
    QString toLine() const; // one line of JSON
    static std::optional<Tally> fromLine(const QString &line);
};

// The reason under which a refusal's text is counted: "balance short",
// "card not found", "bill changed", "lock wait / deadlock", … or "other".
QString reasonOf(const QString &message);

// One worker: runs the operations on `target` for `seconds`; worker number and
// seed make its card numbers and choices its own.
Tally work(const Target &target, int seconds, int worker, quint32 seed);
// The worker process: args = engine, database, seconds, worker, seed. Prints
// "LOAD-TALLY <json>" at the end.
int workerMain(const QStringList &args);

struct RunOptions {
    Target target;
    int processes = 2;
    int seconds = 3;
    bool killOne = false; // SIGKILL one worker half-way
    bool backup = false;  // take a backup a third of the way and check the restored copy
    QString backupFolder; // where the backup goes
    QString restoreName;  // PostgreSQL database for the restored copy
    QString program;      // the executable that runs workers
    QStringList workerArgs; // its arguments before the worker's own
};

struct RunReport {
    Tally tally;              // the workers that finished
    int processes = 0;
    int finished = 0;
    bool killed = false;
    double seconds = 0;
    LedgerCheck::Result live;
    QString backupFile;
    std::optional<LedgerCheck::Result> restored;
    QStringList countProblems; // ledger rows that do not match the operations reported done
    QString text() const;      // the printed table
    bool ok() const;
};

// Fills a fresh target, runs the workers, checks. The target must be fresh.
RunReport run(const RunOptions &options);

} // namespace Load
