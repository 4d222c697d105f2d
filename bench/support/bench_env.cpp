/*
 * Shared support for the benchmarks: it opens a Database on either an SQLite file in a fixed
 * benchmark directory or a PostgreSQL database created on demand, and fills the member, class,
 * product and ledger tables with rows that the database computes from a running number. The fill
 * functions compare row counts with the requested sizes and regenerate a table only when they
 * differ, so a file or database kept between runs is reused. The ledger member ids are computed to
 * fall in the range ensureMembers numbers, 10000001 up to 10000000 + members, so ensureMembers
 * should run first with the same count. The rest reports durability settings and resident memory,
 * times callables as medians, and prints figures as a Markdown table.
 */
#include "bench_env.h"

#include "app/config.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <cstdio>

namespace Bench {

namespace {

// qEnvironmentVariable returns an empty string for an unset variable, so a variable set to empty
// also falls back.
QString env(const char *name, const QString &fallback)
{
    const QString v = qEnvironmentVariable(name);
    return v.isEmpty() ? fallback : v;
}


// The database name is bound in the lookup; the create statement is built as text and throws
// DbError when it fails.
void createPgDatabase(const QString &name)
{
    const QString admin = QStringLiteral("bench_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        db.setHostName(pgHost());
        db.setPort(pgPort().toInt());
        db.setUserName(pgUser());
        db.setPassword(pgPassword());
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw DbError(QStringLiteral("benchmark server"), db.lastError());
        {
            // The queries end before the connection closes.
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
            q.addBindValue(name);
            q.exec();
            if (!q.next()) {
                QSqlQuery create(db);
                // Names are fixed by the benchmarks ([a-z0-9_]); a name cannot be bound.
                if (!create.exec(QStringLiteral("create database ") + name + QStringLiteral(" encoding 'UTF8' template template0")))
                    throw DbError(QStringLiteral("create benchmark database"), create.lastError());
            }
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(admin);
}

} // namespace

QString pgHost() { return env("MEMBERCARD_TEST_PG_HOST", QStringLiteral("127.0.0.1")); }
QString pgPort() { return env("MEMBERCARD_TEST_PG_PORT", QStringLiteral("5432")); }
QString pgUser() { return env("MEMBERCARD_TEST_PG_USER", QStringLiteral("membercard")); }
QString pgPassword() { return env("MEMBERCARD_TEST_PG_PASSWORD", QStringLiteral("membercard")); }

// Reads every column of every row so the driver does the full fetch work a real caller would;
// returns the row count.
int drain(QSqlQuery &q)
{
    int rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            q.value(c);
        ++rows;
    }
    return rows;
}

// Runs a statement through Sql::exec with nothing else of the layer around it and drains it, for
// the bare SQL column of printTable.
int bare(Database &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = Sql::exec(db, statement, values);
    return drain(q);
}

// The directory is fixed, not temporary, so a generated database survives between runs;
// MEMBERCARD_BENCH_DIR overrides it and the directory is created when missing.
QString sqliteFile(const QString &name)
{
    const QString dir = env("MEMBERCARD_BENCH_DIR", QStringLiteral("/tmp/membercard-bench"));
    QDir().mkpath(dir);
    return QDir(dir).filePath(name + QStringLiteral(".db"));
}

// Host, port and user options for a PostgreSQL command-line client, with the database name last.
QStringList pgArgs(const QString &name)
{
    return {QStringLiteral("-h"), pgHost(), QStringLiteral("-p"), pgPort(), QStringLiteral("-U"), pgUser(), name};
}

// An empty connection name uses the constructor without one; the returned Database is already
// opened by reopen.
std::unique_ptr<Database> open(const QString &engine, const QString &name, const QString &connection)
{
    ConnectionSettings c;
    if (engine == QLatin1String("postgres")) {
        createPgDatabase(name);
        c.driver = QStringLiteral("PSQL");
        c.serverName = pgHost() + QLatin1Char(':') + pgPort();
        c.logId = pgUser();
        c.logPass = pgPassword();
        c.database = name;
    } else {
        c.driver = QStringLiteral("SQLITE");
        c.database = sqliteFile(name);
    }
    auto db = connection.isEmpty() ? std::make_unique<Database>(c) : std::make_unique<Database>(c, connection);
    db->reopen();
    return db;
}

// Regenerates members only when the count differs; it then deletes all members and classes, so a
// partly filled table is rebuilt from scratch.
void ensureMembers(Database &db, int members, int photoBytes)
{
    QTextStream out(stdout);
    const int have = Sql::scalar(db, QStringLiteral("select count(*) from m_memmsg")).toInt();
    if (have == members) {
        out << "  " << members << " members already there\n";
        out.flush();
        return;
    }
    out << "  generating " << members << " members with " << photoBytes << "-byte photos…\n";
    out.flush();
    QElapsedTimer t;
    t.start();
    Sql::exec(db, QStringLiteral("delete from m_memmsg"));
    Sql::exec(db, QStringLiteral("delete from m_memclass"));
    // Class ids are months / 12, so the three classes get ids "1", "2" and "3".
    for (const auto &[name, months, fee] : {std::tuple{"普通卡", 12, 100}, {"银卡", 24, 200}, {"金卡", 36, 500}})
        Sql::exec(db, QStringLiteral("insert into m_memclass(m_id, m_name, m_yxq, m_count, m_hfbz, m_bksxf, m_zgzrsxf, "
                                     "m_sjsxf, m_bbsxf, m_thsxf) values (?, ?, ?, 100, ?, 10, 20, 30, 40, 50)"),
                  {QString::number(months / 12), QString::fromUtf8(name), months, fee});
    const bool pg = db.dialect().engine() == Dialect::Engine::Postgres;
    // Every row's values are made by the database from its number i, so a
    // million rows need no round trip each. Surnames from a fixed list, given
    // names from the CJK block: names repeat about as often as real ones do.
    const QString surnames = QStringLiteral("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤");
    // Each batch is its own transaction: 250000 members give batches 1–100000, 100001–200000 and
    // 200001–250000.
    const int batch = 100000;
    if (pg) {
        // PostgreSQL builds 64 random photos of photoBytes bytes once in a temporary table, and
        // member i takes photo i % 64; SQLite instead makes a fresh randomblob for each row.
        Sql::exec(db, QStringLiteral("create temporary table bench_photo as select k, decode(string_agg(lpad(to_hex(floor(random()*256)::int), 2, '0'), ''), 'hex') as b "
                                     "from generate_series(0, 63) k, generate_series(1, %1) j group by k").arg(photoBytes));
    }
    for (int from = 1; from <= members; from += batch) {
        const int to = qMin(members, from + batch - 1);
        Transaction tx(db);
        if (pg) {
            // Ids are 10000000 + i; the birthday is 1950-01-01 plus (i * 37) % 20000 days, so i =
            // 1 gives 1950-02-07, and the same date goes into m_sfz after '110101' followed by i %
            // 10000 padded to four digits.
            Sql::exec(db, QStringLiteral(
                "insert into m_memmsg(m_id, m_pwd, m_name, m_sex, m_class, m_sfz, m_mobile, m_birthday, m_image, m_zcrq, m_yxq, "
                "m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count, m_zt) "
                "select (10000000 + i)::text, '1234', substr(?, (i % 100)::int + 1, 1) || chr((19968 + (i * 7919) % 20000)::int) || chr((19968 + (i * 104729) % 20000)::int), "
                "case when i % 2 = 0 then '男' else '女' end, case i % 3 when 0 then '普通卡' when 1 then '银卡' else '金卡' end, "
                "'110101' || to_char(date '1950-01-01' + ((i * 37) % 20000)::int, 'YYYYMMDD') || lpad((i % 10000)::text, 4, '0'), "
                "'13' || lpad(((i * 7919) % 1000000000)::text, 9, '0'), date '1950-01-01' + ((i * 37) % 20000)::int, "
                "(select b from bench_photo where k = i % 64), timestamp '2024-01-01' + (i % 730) * interval '1 day', 12, "
                "timestamp '2025-01-01 10:30' + (i % 1095) * interval '1 day', (i % 1000) + 0.5, i % 100, i % 5000, i % 5000, "
                "(i % 3000) + 0.25, (i % 3000) + 0.25, 50, case when i % 50 = 0 then '挂失' else '正常' end "
                "from generate_series(?::bigint, ?::bigint) i"),
                      {surnames, from, to});
        } else {
            // The recursive CTE counts from the batch start to its end; the bound values follow
            // the placeholder order, so the surnames come after from and to here but first in the
            // PostgreSQL statement.
            Sql::exec(db, QStringLiteral(
                "with recursive g(i) as (select ? union all select i + 1 from g where i < ?) "
                "insert into m_memmsg(m_id, m_pwd, m_name, m_sex, m_class, m_sfz, m_mobile, m_birthday, m_image, m_zcrq, m_yxq, "
                "m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count, m_zt) "
                "select cast(10000000 + i as text), '1234', substr(?, i % 100 + 1, 1) || char(19968 + (i * 7919) % 20000) || char(19968 + (i * 104729) % 20000), "
                "case when i % 2 = 0 then '男' else '女' end, case i % 3 when 0 then '普通卡' when 1 then '银卡' else '金卡' end, "
                "'110101' || strftime('%Y%m%d', date('1950-01-01', '+' || ((i * 37) % 20000) || ' days')) || printf('%04d', i % 10000), "
                "'13' || printf('%09d', (i * 7919) % 1000000000), date('1950-01-01', '+' || ((i * 37) % 20000) || ' days'), "
                "randomblob(?), datetime('2024-01-01', '+' || (i % 730) || ' days'), 12, "
                "datetime('2025-01-01 10:30:00', '+' || (i % 1095) || ' days'), (i % 1000) + 0.5, i % 100, i % 5000, i % 5000, "
                "(i % 3000) + 0.25, (i % 3000) + 0.25, 50, case when i % 50 = 0 then '挂失' else '正常' end from g"),
                      {from, to, surnames, photoBytes});
        }
        tx.commit();
        out << "    " << to << " rows, " << t.elapsed() / 1000 << " s\n";
        out.flush();
    }
    // Refreshes planner statistics after the bulk load so later timed queries plan against the new
    // row counts.
    Sql::exec(db, pg ? QStringLiteral("analyze") : QStringLiteral("analyze"));
    out << "  generated in " << t.elapsed() / 1000 << " s\n";
    out.flush();
}

void ensureLedger(Database &db, int members, qint64 lines, int bills)
{
    QTextStream out(stdout);
    const bool pg = db.dialect().engine() == Dialect::Engine::Postgres;
    // The 20-item product list and its per-class prices are rebuilt in one transaction whenever
    // the item count is not exactly 20.
    if (Sql::scalar(db, QStringLiteral("select count(*) from m_promsg")).toInt() != 20) {
        Transaction tx(db);
        Sql::exec(db, QStringLiteral("delete from m_promsg"));
        Sql::exec(db, QStringLiteral("delete from m_promsg_detail"));
        Sql::exec(db, QStringLiteral("delete from m_proclass"));
        Sql::exec(db, QStringLiteral("insert into m_proclass(m_id, m_name, m_jp) values ('1', '护理', 'HL')"));
        for (int i = 1; i <= 20; ++i) {
            // Item 7 gets code "007", unit price 70 and price 63 for each member class.
            const QString code = QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
            Sql::exec(db, QStringLiteral("insert into m_promsg(m_class, m_code, m_name, m_dw, m_xh, m_dj, m_jp, m_ordjxf) "
                                         "values ('护理', ?, ?, '次', '', ?, ?, ?)"),
                      {code, QStringLiteral("项目%1").arg(i), 10 * i, QStringLiteral("XM%1").arg(i, 2, 10, QLatin1Char('0')), i % 2 == 0});
            for (const char *cls : {"普通卡", "银卡", "金卡"})
                Sql::exec(db, QStringLiteral("insert into m_promsg_detail(m_code, m_memclass, m_money) values (?, ?, ?)"),
                          {code, QString::fromUtf8(cls), 9 * i});
        }
        tx.commit();
    }
    const qint64 haveLines = Sql::scalar(db, QStringLiteral("select count(*) from m_memproxf")).toLongLong();
    const int haveBills = Sql::scalar(db, QStringLiteral("select count(*) from m_memxfjzb")).toInt();
    QElapsedTimer t;
    t.start();
    if (haveLines != lines) {
        out << "  generating " << lines << " consumption lines…\n";
        out.flush();
        Sql::exec(db, QStringLiteral("delete from m_memproxf"));
        // Lines are written 500000 per transaction; the old lines are deleted before the first
        // batch, outside any batch transaction.
        const qint64 batch = 500000;
        for (qint64 from = 1; from <= lines; from += batch) {
            const qint64 to = qMin(lines, from + batch - 1);
            Transaction tx(db);
            if (pg)
                Sql::exec(db, QStringLiteral(
                    "insert into m_memproxf(m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, m_czy, m_xfrq, m_ordjxf) "
                    "select (10000001 + (i * 7919) % ?)::text, lpad((1 + i % 20)::text, 3, '0'), '项目' || (1 + i % 20), '次', '', "
                    "1 + i % 3, 9 * (1 + i % 20), (1 + i % 3) * 9 * (1 + i % 20), 10 * (1 + i % 20), "
                    "case i % 4 when 0 then 'admin' when 1 then '小王' when 2 then '小李' else '小张' end, "
                    "timestamp '2026-12-13 21:00' - (i % 730) * interval '1 day' - (i % 600) * interval '1 minute', i % 2 = 0 "
                    "from generate_series(?::bigint, ?::bigint) i"),
                          {members, from, to});
            else
                Sql::exec(db, QStringLiteral(
                    "with recursive g(i) as (select ? union all select i + 1 from g where i < ?) "
                    "insert into m_memproxf(m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, m_czy, m_xfrq, m_ordjxf) "
                    "select cast(10000001 + (i * 7919) % ? as text), printf('%03d', 1 + i % 20), '项目' || (1 + i % 20), '次', '', "
                    "1 + i % 3, 9 * (1 + i % 20), (1 + i % 3) * 9 * (1 + i % 20), 10 * (1 + i % 20), "
                    "case i % 4 when 0 then 'admin' when 1 then '小王' when 2 then '小李' else '小张' end, "
                    "datetime('2026-12-13 21:00:00', '-' || (i % 730) || ' days', '-' || (i % 600) || ' minutes'), i % 2 = 0 from g"),
                          {from, to, members});
            tx.commit();
            out << "    " << to << " lines, " << t.elapsed() / 1000 << " s\n";
            out.flush();
        }
    }
    // All bills go in one transaction; the delete before it runs outside that transaction.
    if (haveBills != bills) {
        out << "  generating " << bills << " bills…\n";
        out.flush();
        Sql::exec(db, QStringLiteral("delete from m_memxfjzb"));
        Transaction tx(db);
        if (pg)
            Sql::exec(db, QStringLiteral(
                "insert into m_memxfjzb(m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) "
                "select (10000001 + (i::bigint * 7919) % ?)::text, 100 + i % 400, 100 + i % 400, 0, 0, 0, 500, 100 + i % 400, 0, 0, 0, 'admin', "
                "timestamp '2026-12-13 21:00' - (i % 730) * interval '1 day' - (i % 600) * interval '1 minute', 'D' || lpad(i::text, 10, '0') "
                "from generate_series(1, ?) i"),
                      {members, bills});
        else
            Sql::exec(db, QStringLiteral(
                "with recursive g(i) as (select 1 union all select i + 1 from g where i < ?) "
                "insert into m_memxfjzb(m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) "
                "select cast(10000001 + (i * 7919) % ? as text), 100 + i % 400, 100 + i % 400, 0, 0, 0, 500, 100 + i % 400, 0, 0, 0, 'admin', "
                "datetime('2026-12-13 21:00:00', '-' || (i % 730) || ' days', '-' || (i % 600) || ' minutes'), 'D' || printf('%010d', i) from g"),
                      {bills, members});
        tx.commit();
    }
    // Statistics are refreshed only when lines or bills were regenerated; rebuilding the product
    // list alone does not trigger it.
    if (haveLines != lines || haveBills != bills) {
        Sql::exec(db, QStringLiteral("analyze"));
        out << "  ledgers generated in " << t.elapsed() / 1000 << " s\n";
        out.flush();
    }
}

// Returns the settings that decide how much a commit waits for the disk, as the engine reports
// them, for printing next to the figures.
QString durability(Database &db)
{
    if (db.dialect().engine() == Dialect::Engine::Postgres)
        return QStringLiteral("fsync=%1, synchronous_commit=%2")
            .arg(Sql::scalar(db, QStringLiteral("show fsync")).toString(),
                 Sql::scalar(db, QStringLiteral("show synchronous_commit")).toString());
    return QStringLiteral("journal_mode=%1, synchronous=%2")
        .arg(Sql::scalar(db, QStringLiteral("PRAGMA journal_mode")).toString(),
             Sql::scalar(db, QStringLiteral("PRAGMA synchronous")).toString());
}

// Reads the kB figure from the VmRSS line of the Linux status file: "VmRSS:    12345 kB" gives
// 12345; returns 0 when the file cannot be read or the line is missing.
qint64 rssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Times reps calls and returns the middle value after sorting; for an even count it takes the
// upper middle, index 2 of 4; reps must be at least one.
double medianMs(int reps, const std::function<void()> &f)
{
    std::vector<double> times;
    times.reserve(reps);
    for (int i = 0; i < reps; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        times.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Runs the functions in turn within each repetition, so a slow spell of the machine falls on all
// of them; setup runs untimed before every call, and the medians come back in the order of fs.
std::vector<double> interleavedMs(int reps, const std::vector<std::function<void()>> &fs,
                                  const std::function<void()> &setup)
{
    std::vector<std::vector<double>> times(fs.size());
    for (int i = 0; i < reps; ++i)
        for (size_t f = 0; f < fs.size(); ++f) {
            if (setup)
                setup();
            QElapsedTimer t;
            t.start();
            fs[f]();
            times[f].push_back(t.nsecsElapsed() / 1e6);
        }
    std::vector<double> medians;
    for (std::vector<double> &ts : times) {
        std::sort(ts.begin(), ts.end());
        medians.push_back(ts[ts.size() / 2]);
    }
    return medians;
}

// The ratio is ours over bare and is shown only when bare is positive; a row fails when the ratio
// exceeds limit or ours exceeds absLimit, each checked only when above zero, and the met column
// stays empty without a target: ours 3, bare 2 and limit 1.2 give 1.50x and **no**.
void printTable(const QString &title, const QList<Figure> &figures)
{
    QTextStream out(stdout);
    out << "\n### " << title << "\n\n";
    out << "| operation | ours ms | bare SQL ms | ratio | target | met |\n|---|---:|---:|---:|---|---|\n";
    for (const Figure &f : figures) {
        const double ratio = f.bare > 0 ? f.ours / f.bare : 0;
        bool met = true;
        if (f.limit > 0 && ratio > f.limit)
            met = false;
        if (f.absLimit > 0 && f.ours > f.absLimit)
            met = false;
        out << "| " << f.what << " | " << QString::number(f.ours, 'f', 3) << " | "
            << (f.bare > 0 ? QString::number(f.bare, 'f', 3) : QStringLiteral("–")) << " | "
            << (f.bare > 0 ? QString::number(ratio, 'f', 2) + QLatin1Char('x') : QStringLiteral("–")) << " | " << f.target
            << " | " << (f.target.isEmpty() ? QStringLiteral("") : (met ? QStringLiteral("yes") : QStringLiteral("**no**")))
            << " |\n";
    }
    out.flush();
}

} // namespace Bench
