// The report grids over a large ledger beside the bare SQL doing the same
// work: 会员消费情况 and 会员消费项目 opened with a one-month filter (first
// page and footer totals), a sort by a column, and the liability report;
// plus the memory the open grids take.
//
//   build/bench/bench_reports [sqlite|postgres] [members] [ledger lines] [bills]
//
// Defaults: 1,000,000 members, 10,000,000 consumption lines, 1,000,000 bills.
// The generated database survives between runs (see bench/support).
#include "bench_env.h"

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "reports/liability.h"
#include "reports/query_page_model.h"
#include "reports/report_queries.h"
#include "reports/report_windows.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

// The bare statements: the same page and totals, written out by hand, every
// value of every row read as the grid reads them.
void bare(Database &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db.sql());
    // A forward-only query lets Qt hand rows over one at a time instead of keeping them so it can
    // seek back, which is also how a grid page is read once.
    q.setForwardOnly(true);
    q.prepare(statement);
    for (const QVariant &v : values)
        q.addBindValue(db.dialect().bindValue(v));
    // If exec fails, next() below returns false at once and the loop reads nothing.
    q.exec();
    // The column count is taken once from the record, not asked for again on every row.
    const int columns = q.record().count();
    while (q.next())
        for (int c = 0; c < columns; ++c)
            q.value(c);
}

} // namespace

int main(int argc, char *argv[])
{
    // Qt's SQL drivers are loaded as plugins, which needs an application object before the
    // database is opened.
    QCoreApplication app(argc, argv);
    // The arguments are positional: "bench_reports postgres 1000" gives 1000 members with the
    // default lines and bills, and a non-numeric count turns into 0 through toInt.
    const QString engine = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("sqlite");
    const int members = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 1000000;
    const qint64 lines = argc > 3 ? QString::fromLocal8Bit(argv[3]).toLongLong() : 10000000;
    const int bills = argc > 4 ? QString::fromLocal8Bit(argv[4]).toInt() : 1000000;

    // The database name is the one bench_sales opens too, so both benchmarks work over the same
    // generated data.
    auto db = Bench::open(engine, QStringLiteral("mc_bench_reports"));
    Bench::ensureMembers(*db, members, 0);
    Bench::ensureLedger(*db, members, lines, bills);
    // The dialect is kept for exactSum, which writes each total in the engine's own form.
    const Dialect &d = db->dialect();

    ReportFilter f;
    f.to = QDate(2026, 12, 13);
    f.from = f.to.addMonths(-1);
    // The bare statements take a half-open range: from 2026-11-13 and to 2026-12-13 give m_jsrq >=
    // 2026-11-14 and < 2026-12-14, which takes in the whole of the last day whatever its time.
    const QDate after = f.from.addDays(1), until = f.to.addDays(1);
    // Each figure is the median of five timed runs.
    const int reps = 5;
    QList<Bench::Figure> figures;
    // The memory reported at the end is the growth from here, so it counts only what the open
    // grids and their queries add.
    const qint64 rssBefore = Bench::rssKb();

    // 会员消费情况: the first page and the eight totals.
    const QList<QueryColumn> settleCols = ReportWindows::memberSettlements().pages.first().columns;
    // The grid is built from the columns of the window's first page, the same columns the bare
    // statement reads with select *.
    QueryPageModel settle(*db, settleCols);
    const ReportQuery sq = ReportQueries::settlements(&f);
    QStringList sums;
    // These eight columns are wrapped in exactSum for the same dialect and joined into the one
    // totals statement below.
    for (const char *c : {"m_ysk", "m_xfjehj", "m_djye", "m_yxdjjs", "m_djjs", "m_ksye", "m_xjjs", "m_kjs"})
        sums << ReportSql::exactSum(d, QString::fromLatin1(c));
    // A Figure holds the label, the grid's time, the bare time, the target text and the ratio that
    // the grid's time may reach against the bare time.
    figures << Bench::Figure{QStringLiteral("会员消费情况: first page + totals, one month"),
                             Bench::medianMs(reps, [&] { settle.open(sq); }),
                             Bench::medianMs(reps, [&] {
                                 // Two hundred rows stand in for the first page; the order by
                                 // date, then id, is the grid's own order.
                                 bare(*db, QStringLiteral("select * from memqk where m_jsrq >= ? and m_jsrq < ? order by m_jsrq, id limit 200"),
                                      {after, until});
                                 // The totals read the whole month with no order or limit, so this
                                 // is the costly half of the bare work.
                                 bare(*db, QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                                               + QStringLiteral(" from memqk where m_jsrq >= ? and m_jsrq < ?"),
                                      {after, until});
                             }),
                             QStringLiteral("<= 1.2x"), 1.2};

    // 会员消费项目: the first page of item lines.
    QueryPageModel items(*db, ReportWindows::itemsConsumed().pages.first().columns);
    const ReportQuery iq = ReportQueries::itemLines(&f);
    figures << Bench::Figure{QStringLiteral("会员消费项目: first page, one month"),
                             Bench::medianMs(reps, [&] { items.open(iq); }),
                             Bench::medianMs(reps, [&] {
                                 // The outer join keeps lines whose member id has no row in
                                 // m_memmsg; their m_name comes back null.
                                 bare(*db, QStringLiteral("select x.*, m.m_name from m_memproxf x left outer join m_memmsg m on m.m_id = x.m_memid "
                                                "where x.m_xfrq >= ? and x.m_xfrq < ? order by x.m_xfrq, x.id limit 200"),
                                      {after, until});
                             }),
                             QStringLiteral("<= 1.2x"), 1.2};

    // Sorting 会员消费情况 by 应收款, largest first: the whole month in the database.
    const int ysk = settle.columnOf(QStringLiteral("m_ysk"));
    // Flipping desc before each sort means no two runs in a row ask for the same order: runs 1, 3
    // and 5 sort largest first, runs 2 and 4 smallest first.
    bool desc = false;
    figures << Bench::Figure{QStringLiteral("会员消费情况: sort by 应收款"),
                             Bench::medianMs(reps, [&] {
                                 desc = !desc;
                                 // This sorts the settle grid that the first figure's runs left
                                 // open on the month query, so that figure has to be timed first.
                                 settle.sort(ysk, desc ? Qt::DescendingOrder : Qt::AscendingOrder);
                             }),
                             Bench::medianMs(reps, [&] {
                                 // The bare statement always sorts largest first, with id breaking
                                 // ties between equal amounts.
                                 bare(*db, QStringLiteral("select * from memqk where m_jsrq >= ? and m_jsrq < ? "
                                                          "order by m_ysk desc, id limit 200"),
                                      {after, until});
                             }),
                             QStringLiteral("<= 1.2x"), 1.2};

    // The liability report.
    QueryPageModel liability(*db, Liability::columns());
    figures << Bench::Figure{QStringLiteral("储值负债: per class and status, and per status"),
                             Bench::medianMs(reps, [&] {
                                 // As the window does: the grid, then the lines per status folded from it.
                                 liability.open(Liability::byClassAndStatus(d));
                                 // Each row is rebuilt from the grid's own values by column name,
                                 // as the window folds them.
                                 QList<Liability::Figures> rows;
                                 for (int r = 0; r < liability.rowCount(); ++r)
                                     rows << Liability::Figures{liability.value(r, QStringLiteral("m_zt")).toString(),
                                                                liability.value(r, QStringLiteral("members")).toLongLong(),
                                                                Money::fromVariant(liability.value(r, QStringLiteral("m_ckye")))};
                                 // The folded result is discarded; only the time of the fold
                                 // counts here.
                                 Liability::foldByStatus(rows);
                             }),
                             Bench::medianMs(reps, [&] {
                                 // The same exact sums, grouped once.
                                 bare(*db, QStringLiteral("select m_class, m_zt, count(*), %1, %2, %3, %4 from m_memmsg "
                                                          "group by m_class, m_zt")
                                               .arg(ReportSql::exactSum(d, QStringLiteral("m_ckye")),
                                                    ReportSql::exactSum(d, QStringLiteral("m_djye")),
                                                    ReportSql::exactSum(d, QStringLiteral("m_yxjf")),
                                                    ReportSql::exactSum(d, QStringLiteral("m_yxxfe"))),
                                      {});
                             }),
                             QStringLiteral("<= 1.2x"), 1.2};

    // Scrolling: ten further pages of 会员消费情况 in its own order (date, then id).
    QueryPageModel scrolled(*db, settleCols);
    figures << Bench::Figure{QStringLiteral("会员消费情况: first page + totals, then ten more pages"),
                             Bench::medianMs(reps, [&] {
                                 // Reopening on each run starts every run again from the first
                                 // page and its totals.
                                 scrolled.open(sq);
                                 // The loop stops early once the model has nothing more to fetch,
                                 // so a short month gives fewer than eleven pages.
                                 for (int i = 0; i < 10 && scrolled.canFetchMore(); ++i)
                                     scrolled.fetchMore();
                             }),
                             Bench::medianMs(reps, [&] {
                                 // The totals are read once, as the grid reads them when it opens.
                                 bare(*db, QStringLiteral("select ") + sums.join(QStringLiteral(", "))
                                               + QStringLiteral(" from memqk where m_jsrq >= ? and m_jsrq < ?"),
                                      {after, until});
                                 // i runs from 0 to 10, which is eleven pages: the first and ten
                                 // more, with offsets 0, 200, … 2000.
                                 for (int i = 0; i <= 10; ++i)
                                     bare(*db, QStringLiteral("select * from memqk where m_jsrq >= ? and m_jsrq < ? "
                                                              "order by m_jsrq, id limit 200 offset %1").arg(i * 200),
                                          {after, until});
                             }),
                             QStringLiteral("<= 1.2x"), 1.2};

    // The heading repeats the engine and the sizes the data was generated with.
    Bench::printTable(QStringLiteral("Report grids, %1: %2 members, %3 consumption lines, %4 bills")
                          .arg(engine).arg(members).arg(lines).arg(bills),
                      figures);
    // rssKb is in kilobytes, so the growth is divided by 1024 to give megabytes; all four grids
    // are still open at this point.
    QTextStream(stdout) << "Memory of the open grids above the database: "
                        << (Bench::rssKb() - rssBefore) / 1024.0 << " MB (target <= 30 MB)\n";
    return 0;
}
