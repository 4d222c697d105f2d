// Several workstations at once on one database: worker processes, each with
// its own connection, settle bills, deposit, withdraw, buy vouchers and reissue
// cards on 100 shared members for a fixed time; afterwards every balance is
// checked against the ledgers.
//
//   build/bench/bench_load [sqlite|postgres] [processes] [seconds] [database] [--kill] [--backup]
//
// Runs one process, then `processes` processes (default 8 on PostgreSQL, 4 on
// SQLite, 30 s each) and prints throughput, refusals by reason and the check.
// --kill adds a run in which one worker is killed with SIGKILL half-way;
// --backup adds a run in which the program's own backup is taken while the
// workers run, restored into a fresh database and checked too.
// SQLite: one file shared by all processes ($MEMBERCARD_BENCH_DIR/load.db);
// PostgreSQL: the server of the MEMBERCARD_TEST_PG_* variables, database mc_load.
#include "bench_env.h"
#include "load_run.h"

#include "db/db_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("worker"))
        return Load::workerMain(args.mid(1));

    const bool kill = args.removeAll(QStringLiteral("--kill")) > 0;
    const bool backup = args.removeAll(QStringLiteral("--backup")) > 0;
    const QString engine = args.value(0, QStringLiteral("sqlite"));
    const bool pg = engine == QLatin1String("postgres");
    const int processes = args.value(1, pg ? QStringLiteral("8") : QStringLiteral("4")).toInt();
    const int seconds = args.value(2, QStringLiteral("30")).toInt();
    const QString database = args.value(3, pg ? QStringLiteral("mc_load") : Bench::sqliteFile(QStringLiteral("load")));

    QTextStream out(stdout);
    Load::RunOptions o;
    o.target = {engine, database};
    o.seconds = seconds;
    o.program = QCoreApplication::applicationFilePath();
    o.workerArgs = {QStringLiteral("worker")};
    o.backupFolder = QDir(QFileInfo(Bench::sqliteFile(QStringLiteral("load"))).absolutePath()).filePath(QStringLiteral("load-backup"));
    o.restoreName = QStringLiteral("mc_load_restored");

    struct Run {
        QString title;
        int processes;
        bool kill, backup;
    };
    QList<Run> runs{{QStringLiteral("one workstation"), 1, false, false},
                    {QStringLiteral("%1 workstations").arg(processes), processes, false, false}};
    if (kill || backup)
        runs << Run{QStringLiteral("%1 workstations%2%3")
                        .arg(processes)
                        .arg(kill ? QStringLiteral(", one killed with SIGKILL half-way") : QString())
                        .arg(backup ? QStringLiteral(", backup a third of the way") : QString()),
                    processes, kill, backup};
    bool allOk = true;
    for (const Run &r : runs) {
        o.processes = r.processes;
        o.killOne = r.kill;
        o.backup = r.backup;
        out << "\n## " << engine << ": " << r.title << ", " << seconds << " s\n\n";
        out.flush();
        try {
            const Load::RunReport report = Load::run(o);
            out << report.text();
            allOk = allOk && report.ok();
        } catch (const DbError &e) {
            out << "FAILED: " << e.message() << "\n";
            allOk = false;
        }
        out.flush();
    }
    out << (allOk ? "\nall checks passed\n" : "\nCHECKS FAILED\n");
    return allOk ? 0 : 1;
}
