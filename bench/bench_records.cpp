// The record mechanism and the statement layer over a million members, each
// with a photo, beside the bare SQL doing the same work.
//
//   build/bench/bench_records [sqlite|postgres] [members] [photo bytes]
//
// The generated database survives between runs (see bench/support). Also
// measures one-row and ten-statement transactions through the program's own
// statement layer against the engine's own client (sqlite3, pgbench), and two
// processes running read-then-write transactions on one SQLite file.
#include "bench_env.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "records/record_cursor.h"
#include "records/record_model.h"

#include <QApplication>
#include <QTableView>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>

namespace {

// The narrow columns that the bare grid page reads.
const QString kListColumns = QStringLiteral("id, m_id, m_name, m_sex, m_class, m_mobile, m_zt");
// Every column that a bare single-row read fetches. The photo column is not among them.
const QString kRowColumns = QStringLiteral(
    "id, m_id, m_pwd, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, m_dz, m_yb, m_dw, m_phone, m_mobile, m_ywy, "
    "m_bz, m_birthday, m_zcrq, m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count, m_zt");

// ---- bare SQL: what a cursor over m_memmsg has to do at the least ----------

QVariant bareRow(Database &db, const QString &where, const QVariantList &values, const QString &order)
{
    // where may be empty. order is "asc" or "desc", so the first or the last matching row is read.
    // Only column 0, the id, is returned, and the result is an invalid QVariant when no row
    // matches.
    QSqlQuery q = Sql::exec(db, QStringLiteral("select ") + kRowColumns + QStringLiteral(" from m_memmsg ") + where
                                    + QStringLiteral(" order by id ") + order + QStringLiteral(" limit 1"),
                            values);
    return q.next() ? q.value(0) : QVariant();
}

// Reads one page of the narrow columns and drains it, so fetching the rows is timed as well as
// running the statement.
void barePage(Database &db, int rows)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select ") + kListColumns + QStringLiteral(" from m_memmsg order by id limit ?"), {rows});
    while (q.next()) {
    }
}

// ---- transactions through the statement layer vs the engine's own client --

struct TxShape {
    // Caption used as the figure's row label.
    QString name;
    // Number of statements in one transaction. It is 1 or 10 in main.
    int statements;
};

// The statements of one transaction, with literal values for the engine's
// client and bound values for ours.
QStringList literalStatements(int statements, int member)
{
    QStringList s;
    for (int k = 0; k < statements; ++k) {
        // Even positions insert a ledger row and odd positions update the member. One statement is
        // a single insert, and ten are five inserts and five updates; member 1 gets card 10000001.
        if (k % 2 == 0)
            s << QStringLiteral("insert into m_memck(m_id, m_name, m_knye, m_bcck, m_ckrq, m_czy) values ('%1', 'bench', 0, 1, '2026-12-13 10:00:00', 'admin')")
                     .arg(10000000 + member);
        else
            s << QStringLiteral("update m_memmsg set m_bz = 'b%1' where id = %2").arg(k).arg(member);
    }
    return s;
}

// The same statements as literalStatements, with bound values, committed once through Transaction.
void ourTransaction(Database &db, int statements, int member)
{
    Transaction tx(db);
    for (int k = 0; k < statements; ++k) {
        if (k % 2 == 0)
            Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_name, m_knye, m_bcck, m_ckrq, m_czy) values (?, ?, 0, 1, ?, ?)"),
                      {QString::number(10000000 + member), QStringLiteral("bench"), QDateTime(QDate(2026, 12, 13), QTime(10, 0)),
                       QStringLiteral("admin")});
        else
            Sql::exec(db, QStringLiteral("update m_memmsg set m_bz = ? where id = ?"), {QStringLiteral("b%1").arg(k), member});
    }
    tx.commit();
}

// Returns the client's milliseconds per transaction. For SQLite, the whole sqlite3 run is timed
// and divided by count. For PostgreSQL, pgbench's reported rate is converted.
double clientMsPerTransaction(const QString &engine, const QString &dbName, int statements, int count)
{
    QTemporaryDir dir;
    QProcess p;
    QElapsedTimer t;
    if (engine == QLatin1String("sqlite")) {
        QFile f(dir.filePath(QStringLiteral("tx.sql")));
        f.open(QIODevice::WriteOnly);
        QTextStream s(&f);
        // The busy timeout makes sqlite3 wait for a lock instead of failing. FULL synchronous
        // makes each commit reach the disk.
        s << "PRAGMA busy_timeout=10000;\nPRAGMA synchronous=FULL;\n";
        for (int i = 0; i < count; ++i) {
            // IMMEDIATE takes the write lock when the transaction begins.
            s << "BEGIN IMMEDIATE;\n";
            // Members cycle through 1..1000, the same as ourTransaction's 1 + i % 1000 in main.
            for (const QString &st : literalStatements(statements, 1 + i % 1000))
                s << st << ";\n";
            s << "COMMIT;\n";
        }
        s.flush();
        f.close();
        p.setStandardInputFile(f.fileName());
        t.start();
        // The timer starts before sqlite3 is launched, so process start-up and script parsing
        // count against the client.
        p.start(QStringLiteral("sqlite3"), {Bench::sqliteFile(dbName)});
        p.waitForFinished(-1);
        return t.nsecsElapsed() / 1e6 / count;
    }
    QFile f(dir.filePath(QStringLiteral("tx.sql")));
    f.open(QIODevice::WriteOnly);
    QTextStream s(&f);
    // pgbench draws a new m between 1 and 1000 for each transaction run of the script.
    s << "\\set m random(1, 1000)\nBEGIN;\n";
    for (QString st : literalStatements(statements, 1)) {
        // The statements are built for member 1, then its card number and id are turned into the
        // :m variable so that each transaction works on its own member.
        st.replace(QStringLiteral("10000001"), QStringLiteral(":m"));
        st.replace(QStringLiteral("id = 1"), QStringLiteral("id = :m"));
        s << st << ";\n";
    }
    s << "COMMIT;\n";
    s.flush();
    f.close();
    // -n skips pgbench's vacuum, -t runs count transactions, and -c 1 uses a single client, like
    // our serial loop.
    QStringList args{QStringLiteral("-n"), QStringLiteral("-f"), f.fileName(), QStringLiteral("-t"), QString::number(count),
                     QStringLiteral("-c"), QStringLiteral("1")};
    args += Bench::pgArgs(dbName);
    QProcessEnvironment pe = QProcessEnvironment::systemEnvironment();
    // pgbench reads the password from PGPASSWORD and gets the same value the test variables
    // supply.
    pe.insert(QStringLiteral("PGPASSWORD"), qEnvironmentVariable("MEMBERCARD_TEST_PG_PASSWORD", QStringLiteral("membercard")));
    p.setProcessEnvironment(pe);
    p.start(QStringLiteral("pgbench"), args);
    p.waitForFinished(-1);
    const QString outText = QString::fromLocal8Bit(p.readAllStandardOutput());
    const auto m = QRegularExpression(QStringLiteral("tps = ([0-9.]+)")).match(outText);
    // With no rate in pgbench's output, its output is shown on stderr and 0 is returned as the
    // client's time.
    if (!m.hasMatch()) {
        QTextStream(stderr) << "pgbench: " << outText << p.readAllStandardError() << "\n";
        return 0;
    }
    // Transactions per second become milliseconds per transaction: a rate of 500 gives 2 ms.
    return 1000.0 / m.captured(1).toDouble();
}

// ---- two processes, read-then-write on one SQLite file ---------------------

int worker(const QString &file, int transactions)
{
    // Each worker process opens its own connection to the shared file.
    ConnectionSettings c;
    c.driver = QStringLiteral("SQLITE");
    c.database = file;
    Database db(c);
    db.reopen();
    int failures = 0;
    for (int i = 0; i < transactions; ++i) {
        try {
            Transaction tx(db);
            // Both workers cycle over the same 100 members, so they keep touching the same rows.
            const int member = 1 + i % 100;
            // The balance is read before the update. Any DbError in the transaction counts as one
            // failure and the loop goes on to the next transaction.
            const double balance = Sql::scalar(db, QStringLiteral("select m_ckye from m_memmsg where id = ?"), {member}).toDouble();
            Sql::exec(db, QStringLiteral("update m_memmsg set m_ckye = ") + db.dialect().money(QStringLiteral("m_ckye + 1"))
                              + QStringLiteral(" where id = ?"), {member});
            // The ledger row records the balance read before the update.
            Sql::exec(db, QStringLiteral("insert into m_memck(m_id, m_knye, m_bcck, m_ckrq, m_czy) values (?, ?, 1, ?, 'bench')"),
                      {QString::number(10000000 + member), balance, QDateTime::currentDateTime()});
            tx.commit();
        } catch (const DbError &) {
            ++failures;
        }
    }
    // The failure count on stdout is the only result the parent reads. The exit code is 0 either
    // way.
    QTextStream(stdout) << failures << "\n";
    return 0;
}

// ---- the large-table cursor over m_memmsg ----------------------------------

QList<Bench::Figure> cursorFigures(Database &db, const QList<Bench::Figure> &bare, qint64 *memoryKb)
{
    const int reps = 21;
    // Looks up a bare figure by its caption and returns 0 when none matches, so these captions
    // must stay equal to the ones built in main.
    auto bareOf = [&](const QString &what) {
        for (const Bench::Figure &f : bare)
            if (f.what == what)
                return f.ours;
        return 0.0;
    };
    QList<Bench::Figure> figs;
    // The resident size before the cursor work, so that memoryKb holds only what these operations
    // add.
    const qint64 before = Bench::rssKb();
    // Each repetition builds the cursor and grid and destroys them, so every run is a fresh open.
    figs << Bench::Figure{QStringLiteral("open cursor + list grid (first page)"), Bench::medianMs(reps, [&] {
                              RecordCursor c(db, QStringLiteral("m_memmsg"), true, nullptr);
                              QTableView view;
                              view.setModel(c.model());
                              c.open();
                          }),
                          bareOf(QStringLiteral("first row + first grid page")), QStringLiteral("<= 50 ms"), 0, 50};
    RecordCursor cursor(db, QStringLiteral("m_memmsg"), true, nullptr);
    QTableView view;
    view.setModel(cursor.model());
    cursor.open();
    // Moving to last is timed after first(), and the time of first() alone is subtracted. Only the
    // move itself counts, while each repetition still starts from the same place.
    figs << Bench::Figure{QStringLiteral("last"), Bench::medianMs(reps, [&] { cursor.first(); cursor.last(); }) -
                                                     Bench::medianMs(reps, [&] { cursor.first(); }),
                          bareOf(QStringLiteral("last")), QStringLiteral("<= 1.5x, <= 5 ms"), 1.5, 5};
    // The same subtraction as for last, with the directions swapped.
    figs << Bench::Figure{QStringLiteral("first"), Bench::medianMs(reps, [&] { cursor.last(); cursor.first(); }) -
                                                      Bench::medianMs(reps, [&] { cursor.last(); }),
                          bareOf(QStringLiteral("first")), QStringLiteral("<= 1.5x, <= 5 ms"), 1.5, 5};
    // Each repetition starts with first(), so all 100 moves cover the same rows every time.
    figs << Bench::Figure{QStringLiteral("100 next"), Bench::medianMs(reps, [&] {
                              cursor.first();
                              for (int i = 0; i < 100; ++i)
                                  cursor.next();
                          }),
                          bareOf(QStringLiteral("100 next")), QStringLiteral("<= 1.5x"), 1.5};
    int probe = 0;
    figs << Bench::Figure{QStringLiteral("find by card, move there"), Bench::medianMs(reps, [&] {
                              // A different member every time, so each move really moves.
                              const QString card = QString::number(10000001 + (++probe * 104729) % 999000);
                              const QVariant id = Sql::scalar(db, QStringLiteral("select id from m_memmsg where m_id = ?"), {card});
                              cursor.moveToId(id.toLongLong());
                          }),
                          bareOf(QStringLiteral("find by card, read row")), QStringLiteral("<= 1.5x, <= 5 ms"), 1.5, 5};
    int k = 0;
    // k grows on every run, so each save stores a value that really changed.
    figs << Bench::Figure{QStringLiteral("store one changed field"), Bench::medianMs(reps, [&] {
                              cursor.setValue(QStringLiteral("m_bz"), QStringLiteral("c%1").arg(++k));
                              cursor.save();
                          }),
                          bareOf(QStringLiteral("store one changed field")), QStringLiteral("<= 1.5x, <= 5 ms"), 1.5, 5};
    // Appended members get ids starting with B, which the delete below removes.
    figs << Bench::Figure{QStringLiteral("append and store one member"), Bench::medianMs(reps, [&] {
                              cursor.add();
                              cursor.setValue(QStringLiteral("m_id"), QStringLiteral("B%1").arg(++k));
                              cursor.setValue(QStringLiteral("m_name"), QStringLiteral("新会员"));
                              cursor.save();
                          }),
                          bareOf(QStringLiteral("insert one member")), QStringLiteral("<= 1.5x, <= 5 ms"), 1.5, 5};
    *memoryKb = Bench::rssKb() - before;
    Sql::exec(db, QStringLiteral("delete from m_memmsg where m_id like 'B%' or m_id like 'I%'"));
    return figs;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // The child branch that main starts twice for the two-process SQLite test.
    if (args.value(1) == QLatin1String("--rw-worker"))
        return worker(args.value(2), args.value(3).toInt());

    const QString engine = args.value(1, QStringLiteral("sqlite"));
    const int members = args.value(2, QStringLiteral("1000000")).toInt();
    const int photo = args.value(3, QStringLiteral("20480")).toInt();
    // The database name also locates the SQLite file for sqlite3 and the workers, and names the
    // PostgreSQL database for pgbench.
    const QString name = QStringLiteral("mc_bench_members");
    QTextStream out(stdout);
    out << "# bench_records: " << engine << ", " << members << " members, " << photo << "-byte photos\n";
    out.flush();

    // Memory above an empty database: the same cursor and grid over an empty
    // member table first, so what Qt itself takes is not counted.
    qint64 emptyKb = 0;
    {
        auto empty = Bench::open(engine, QStringLiteral("mc_bench_empty"), QStringLiteral("bench_empty"));
        Sql::exec(*empty, QStringLiteral("delete from m_memmsg"));
        RecordCursor c(*empty, QStringLiteral("m_memmsg"), true, nullptr);
        QTableView view;
        view.setModel(c.model());
        c.open();
        // One add and save on the empty table, so the baseline includes what a save brings in as
        // well as what an open does.
        c.add();
        c.setValue(QStringLiteral("m_id"), QStringLiteral("E1"));
        c.save();
        emptyKb = Bench::rssKb();
    }
    auto db = Bench::open(engine, name);
    Bench::ensureMembers(*db, members, photo);
    // lastId / 2 picks a member from the middle of the table for the bare field update; 1,000,000
    // members give id 500000.
    const qint64 lastId = Sql::scalar(*db, QStringLiteral("select max(id) from m_memmsg")).toLongLong();
    const int reps = 21;

    QList<Bench::Figure> bare;
    // cursorFigures finds these captions through bareOf. Renaming one without the other makes its
    // bare figure 0.
    bare << Bench::Figure{QStringLiteral("first row + first grid page"),
                          Bench::medianMs(reps, [&] { bareRow(*db, QString(), {}, QStringLiteral("asc")); barePage(*db, 200); })};
    bare << Bench::Figure{QStringLiteral("first"), Bench::medianMs(reps, [&] { bareRow(*db, QString(), {}, QStringLiteral("asc")); })};
    bare << Bench::Figure{QStringLiteral("last"), Bench::medianMs(reps, [&] { bareRow(*db, QString(), {}, QStringLiteral("desc")); })};
    bare << Bench::Figure{QStringLiteral("100 next"), Bench::medianMs(reps, [&] {
                              // Each bare next reads the first row whose id is above the previous
                              // one, starting below every id.
                              QVariant id = 0;
                              for (int i = 0; i < 100; ++i)
                                  id = bareRow(*db, QStringLiteral("where id > ?"), {id}, QStringLiteral("asc"));
                          })};
    int probe = 0;
    bare << Bench::Figure{QStringLiteral("find by card, read row"), Bench::medianMs(reps, [&] {
                              const QString card = QString::number(10000001 + (++probe * 104729) % 999000);
                              const QVariant id = Sql::scalar(*db, QStringLiteral("select id from m_memmsg where m_id = ?"), {card});
                              bareRow(*db, QStringLiteral("where id = ?"), {id}, QStringLiteral("asc"));
                          })};
    int k = 0;
    bare << Bench::Figure{QStringLiteral("store one changed field"), Bench::medianMs(reps, [&] {
                              Transaction tx(*db);
                              Sql::exec(*db, QStringLiteral("update m_memmsg set m_bz = ? where id = ?"), {QStringLiteral("x%1").arg(++k), lastId / 2});
                              tx.commit();
                          })};
    bare << Bench::Figure{QStringLiteral("insert one member"), Bench::medianMs(reps, [&] {
                              Transaction tx(*db);
                              // scalar reads the id that the insert returns, so the row is
                              // inserted and its id fetched in one statement.
                              Sql::scalar(*db, QStringLiteral("insert into m_memmsg(m_id, m_name) values (?, ?) returning id"),
                                          {QStringLiteral("I%1").arg(++k), QStringLiteral("新会员")});
                              tx.commit();
                          })};
    // Removes the bare inserts before the cursor measurements, so they start over the generated
    // members alone.
    Sql::exec(*db, QStringLiteral("delete from m_memmsg where m_id like 'I%'"));
    Bench::printTable(QStringLiteral("bare statements, ") + engine, bare);

    qint64 cursorKb = 0;
    const QList<Bench::Figure> cursorFigs = cursorFigures(*db, bare, &cursorKb);
    Bench::printTable(QStringLiteral("large-table cursor over m_memmsg, ") + engine, cursorFigs);
    // Integer division by 1024 truncates both amounts to whole megabytes.
    out << "\nmemory: " << (Bench::rssKb() - emptyKb) / 1024 << " MB above the same cursor and grid over an empty database "
        << "(target <= 30 MB); the cursor's operations themselves added " << cursorKb / 1024 << " MB\n";
    out.flush();

    // Transactions: ours vs the engine's own client.
    QList<Bench::Figure> txs;
    for (const TxShape &shape : {TxShape{QStringLiteral("one-row transaction"), 1}, TxShape{QStringLiteral("ten-statement transaction"), 10}}) {
        // Both our loop and the client run 300 transactions, over members 1..1000 on our side.
        const int count = 300;
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i)
            ourTransaction(*db, shape.statements, 1 + i % 1000);
        // Wall time of our loop divided by count, in milliseconds per transaction.
        const double ours = t.nsecsElapsed() / 1e6 / count;
        const double client = clientMsPerTransaction(engine, name, shape.statements, count);
        // The target is a throughput ratio: ours/bare time <= 1/0.8.
        txs << Bench::Figure{shape.name, ours, client, QStringLiteral(">= 0.8x the client's rate"), 1.25};
    }
    Bench::printTable(QStringLiteral("transactions through the statement layer vs ") +
                          (engine == QLatin1String("sqlite") ? QStringLiteral("sqlite3") : QStringLiteral("pgbench")),
                      txs);

    // The two-process test runs only on SQLite, where both processes share one file.
    if (engine == QLatin1String("sqlite")) {
        const int perProcess = 500;
        QProcess a, b;
        const QStringList wa{QStringLiteral("--rw-worker"), Bench::sqliteFile(name), QString::number(perProcess)};
        // Both workers start before either is waited for, so their transactions overlap on the
        // same members.
        a.start(app.applicationFilePath(), wa);
        b.start(app.applicationFilePath(), wa);
        a.waitForFinished(-1);
        b.waitForFinished(-1);
        // Each worker prints its failure count on stdout, and the two counts are added. Empty
        // output converts to 0.
        const int failures = a.readAllStandardOutput().trimmed().toInt() + b.readAllStandardOutput().trimmed().toInt();
        out << "\ntwo processes, " << perProcess << " read-then-write transactions each on one SQLite file: " << failures
            << " failures (target 0)\n";
    }
    return 0;
}
