// The counter's work over a million members and a large consumption ledger,
// beside the bare statements doing the same work: the member lookup by card
// and password, the item lookup by initials, settling a bill of ten lines
// (beside the same statements in one bare transaction and one by one in
// autocommit), the daily closing of one day; the round trips of each and the
// memory all of it takes above an empty database.
//
//   build/bench/bench_sales [sqlite|postgres] [members] [ledger lines] [bills]
//
// Defaults: 1,000,000 members (no photos), 10,000,000 consumption lines and
// 1,000,000 bills, in the database that bench_reports uses (generated once,
// see bench/support). Everything the benchmark writes carries the operator
// "bench" and is deleted at the end, and the members it settles for get their
// balances back, so repeated runs (and bench_reports) find the data as it was.
#include "bench_env.h"

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/bill_line.h"
#include "sales/bill_lines.h"
#include "sales/daily_closing.h"
#include "sales/item_lookup.h"
#include "sales/sales_member.h"
#include "sales/settlement.h"

#include <QCoreApplication>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>

namespace {

// Every row the benchmark writes is tagged with this operator, which is how cleanUp finds it
// again.
const QString kOperator = QStringLiteral("bench");
// Every member lookup passes this password along with the card.
const QString kPassword = QStringLiteral("1234");
// Ten lines per bill: the settlement section looks up items XM01 to XM10 for each class.
const int kLines = 10;

// A member in use, picked from all over the table.
struct Probe {
    // id is the row key that restore and fund update by; card is the member's m_id, which the
    // counter's statements use.
    qint64 id = 0;
    QString card, classId;
    QVariantList balances; // m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count as found
};

// probes reads these columns at positions 3 to 9 and restore binds them in this same order, so all
// three must keep the same order.
const QString kBalanceColumns = QStringLiteral("m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count");

// Picks up to count members in normal status. Cards step through the table by 104729, so with
// 1,000,000 members k = 1 gives 10104730 and k = 2 gives 10209459; after 10 * count tries it
// stops, even with fewer members found.
QList<Probe> probes(Database &db, int members, int count)
{
    QList<Probe> list;
    for (int k = 1; list.size() < count && k < 10 * count; ++k) {
        // k is widened to 64 bits before the multiplication so the product cannot overflow an int.
        const QString card = QString::number(10000001 + (qint64(k) * 104729) % members);
        // The subquery turns the member's class name into the smallest matching m_memclass id,
        // which is the class id that item lookups take.
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select m.id, m.m_id, (select min(c.m_id) from m_memclass c where c.m_name = m.m_class), ")
                                    + kBalanceColumns + QStringLiteral(" from m_memmsg m where m.m_id = ? and m.m_zt = ?"),
                                {card, SalesMember::normalStatus()});
        // A card that does not exist or is not in normal status is skipped, so the list can come
        // back shorter than count.
        if (!q.next())
            continue;
        // The balances are left empty here and filled from columns 3 to 9 just below.
        Probe p{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), {}};
        for (int c = 3; c < 10; ++c)
            p.balances << q.value(c);
        list << p;
    }
    return list;
}

// Writes back the balances found when the members were picked, undoing what fund and the
// settlements changed.
void restore(Database &db, const QList<Probe> &list)
{
    for (const Probe &p : list) {
        QVariantList values = p.balances;
        // The id goes last to match the placeholder in "where id = ?".
        values << p.id;
        Sql::exec(db, QStringLiteral("update m_memmsg set m_ckye = ?, m_djye = ?, m_ljjf = ?, m_yxjf = ?, m_ljxfe = ?, "
                                     "m_yxxfe = ?, m_count = ? where id = ?"),
                  values);
    }
}

// Everything the benchmark wrote: the operator's ledger and staging rows and
// the points rules it added.
void cleanUp(Database &db)
{
    // The deletes from all tables are committed together in one transaction.
    Transaction tx(db);
    for (const char *table : {"m_memproxf", "m_memxfjzb", "m_memproxf_zcb"})
        Sql::exec(db, QStringLiteral("delete from %1 where m_czy = ?").arg(QLatin1String(table)), {kOperator});
    // The points rules are found by m_proname, since main inserts them with the operator as their
    // name.
    Sql::exec(db, QStringLiteral("delete from m_memzk where m_proname = ?"), {kOperator});
    tx.commit();
}

using Bench::bare;
using Bench::drain;

// A few runs first: PostgreSQL prepares each statement once and gives a
// prepared statement a plan of its own for its first five runs.
void warm(const std::function<void()> &f)
{
    // Six calls cover the five plan runs and one more, so the run that follows is planned as it
    // will be in the timing.
    for (int i = 0; i < 6; ++i)
        f();
}

// Counts the round trips that one call of f makes, as the difference of the database's counter
// before and after.
qint64 roundTripsOf(Database &db, const std::function<void()> &f)
{
    const qint64 before = db.roundTrips();
    f();
    return db.roundTrips() - before;
}

// ---- the settlement's statements, written out by hand ----------------------

QString pointsExpression()
{
    // A subquery correlated with the m_memmsg row being read or updated. With the rules main
    // inserts (m_fz 1, m_jfbz 10), a line of amount 50 under 按金额 earns 50 × 1/10 = 5 points and a
    // line of count 2 under 按数量 earns 0.2; m_jfbz <> 0 keeps rules that would divide by zero out,
    // and coalesce gives 0 when no rule applies.
    return QStringLiteral(
        "(select coalesce(sum(case when z.m_zkfs = '按金额' then l.m_je * (z.m_fz / z.m_jfbz) "
        "else l.m_count * (z.m_fz / z.m_jfbz) end), 0) "
        "from m_memproxf_zcb l join m_memzk z on z.m_proid = l.m_proid "
        "where l.m_memid = m_memmsg.m_id and l.m_djlx = '消费' and z.m_jfbz <> 0 "
        "and z.m_memclass_id in (select c.m_id from m_memclass c where c.m_name = m_memmsg.m_class))");
}

// Opens and settles the member's bill, paid by card, with the same statements
// as the program. Nothing checks the outcome: the figures compare work.
void bareSettlement(Database &db, const QString &card)
{
    const Dialect &d = db.dialect();
    const QString kind = billKindText(BillKind::Bill);
    // The voucher balance, card balance and points are read and drained only for the work they
    // take, as the settlement reads them when it opens.
    QSqlQuery m = Sql::exec(db, QStringLiteral("select m_djye, m_ckye, ") + d.money(pointsExpression())
                                    + QStringLiteral(" from m_memmsg where m_id = ?"),
                            {card});
    drain(m);
    // finish releases the result, so the connection holds no open statement when the next one
    // runs.
    m.finish();
    // The total is the sum of m_je, column 8, over the staging lines in id order; the lines are
    // also counted for the guard in the update.
    QSqlQuery l = Sql::exec(db, QStringLiteral("select id, m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, "
                                               "m_yj, m_xfrq, m_czy, m_ordjxf from m_memproxf_zcb "
                                               "where m_memid = ? and m_djlx = ? order by id"),
                            {card, kind});
    Money total;
    int lines = 0;
    while (l.next()) {
        total += Money::fromVariant(l.value(8));
        ++lines;
    }
    l.finish();
    // Finds the row whose range holds the total, m_qs < total <= m_zz: a total of 120 falls in a
    // row from 100 to 200, and order by id desc takes the newest such row.
    bare(db, QStringLiteral("select m_jq from m_ml where m_qs < ? and ? <= m_zz order by id desc limit 1"),
         {total.toSql(), total.toSql()});
    const Money zero;
    // One guarded update. It matches only if the member is still in normal status, the card
    // balance covers the total, and the staging lines still number and sum to what was read. The
    // points come from the staging lines, which is why they are deleted last. The thirteen values
    // follow the placeholders in order: two totals for the consumption sums, zero off the voucher,
    // the total off the card, then the guard's values.
    QSqlQuery u = Sql::exec(
        db,
        QStringLiteral("update m_memmsg set m_ljxfe = %1, m_yxxfe = %2, m_ljjf = %3, m_yxjf = %4, m_djye = %5, m_ckye = %6, "
                       "m_count = m_count - 1 where m_id = ? and m_zt = ? and m_ckye >= cast(? as numeric) "
                       "and (select count(*) from m_memproxf_zcb where m_memid = ? and m_djlx = ?) = ? and (select ")
                .arg(d.money(QStringLiteral("m_ljxfe + cast(? as numeric)")), d.money(QStringLiteral("m_yxxfe + cast(? as numeric)")),
                     d.money(QStringLiteral("m_ljjf + ") + pointsExpression()), d.money(QStringLiteral("m_yxjf + ") + pointsExpression()),
                     d.money(QStringLiteral("m_djye - cast(? as numeric)")), d.money(QStringLiteral("m_ckye - cast(? as numeric)")))
            + d.money(QStringLiteral("coalesce(sum(m_je), 0)"))
            + QStringLiteral(" from m_memproxf_zcb where m_memid = ? and m_djlx = ?) = cast(? as numeric) returning m_djye, m_ckye"),
        {total.toSql(), total.toSql(), zero.toSql(), total.toSql(), card, SalesMember::normalStatus(), total.toSql(), card,
         kind, lines, card, kind, total.toSql()});
    u.next();
    // RETURNING hands back the balances after the update, so no further select is needed for the
    // bill row.
    const Money voucherAfter = Money::fromVariant(u.value(0)), cardAfter = Money::fromVariant(u.value(1));
    u.finish();
    // m_ksye is the card balance before paying: 10000 before and a total of 300 give cardAfter
    // 9700, and 9700 + 300 writes 10000 back; m_kjs records the whole total as paid by card.
    Sql::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, m_xjjs, "
                                 "m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {card, total.toSql(), total.toSql(), voucherAfter.toSql(), zero.toSql(), zero.toSql(), (cardAfter + total).toSql(),
               zero.toSql(), total.toSql(), zero.toSql(), zero.toSql(), kOperator, QDate::currentDate(), QString()});
    // The staging lines are copied into the ledger with one insert … select, not one statement per
    // line.
    Sql::exec(db, QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, m_czy, "
                                 "m_xfrq, m_ordjxf) select m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, "
                                 "m_czy, m_xfrq, m_ordjxf from m_memproxf_zcb where m_memid = ? and m_djlx = ?"),
              {card, kind});
    Sql::exec(db, QStringLiteral("delete from m_memproxf_zcb where m_memid = ? and m_djlx = ?"), {card, kind});
}

// The counter's old way of settling: the same work as statements run one
// after another, each committed by itself (a bill row, the lines copied, the
// consumption amount, the points rules read, the staging lines removed, the
// points, the payments, the count).
void bareOneByOne(Database &db, const QString &card)
{
    const Dialect &d = db.dialect();
    const QString kind = billKindText(BillKind::Bill);
    Money total;
    {
        // The block closes the query before the writes begin.
        QSqlQuery l = Sql::exec(db, QStringLiteral("select m_je from m_memproxf_zcb where m_memid = ? and m_djlx = ?"), {card, kind});
        while (l.next())
            total += Money::fromVariant(l.value(0));
    }
    const Money zero;
    // Unlike bareSettlement, this bill row writes zero for the voucher balance and the total as
    // m_ksye, since no balance was read back.
    Sql::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, m_xjjs, "
                                 "m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              {card, total.toSql(), total.toSql(), zero.toSql(), zero.toSql(), zero.toSql(), total.toSql(), zero.toSql(),
               total.toSql(), zero.toSql(), zero.toSql(), kOperator, QDate::currentDate(), QString()});
    Sql::exec(db, QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, m_czy, "
                                 "m_xfrq, m_ordjxf) select m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, "
                                 "m_czy, m_xfrq, m_ordjxf from m_memproxf_zcb where m_memid = ? and m_djlx = ?"),
              {card, kind});
    Sql::exec(db, QStringLiteral("update m_memmsg set m_ljxfe = ") + d.money(QStringLiteral("m_ljxfe + cast(? as numeric)"))
                      + QStringLiteral(", m_yxxfe = ") + d.money(QStringLiteral("m_yxxfe + cast(? as numeric)"))
                      + QStringLiteral(" where m_id = ?"),
              {total.toSql(), total.toSql(), card});
    // Reads the member's points rules for the bill's lines, joined through the class name; nothing
    // is computed from the rows, and the points update below adds zero.
    bare(db, QStringLiteral("select z.m_fz, z.m_jfbz, z.m_zkfs, l.m_proid, z.m_memclass_id, l.m_je, l.m_count "
                            "from m_memzk z join m_memproxf_zcb l on z.m_proid = l.m_proid "
                            "join m_memclass c on z.m_memclass_id = c.m_id "
                            "where c.m_name = (select m_class from m_memmsg where m_id = ?) and l.m_memid = ? and l.m_djlx = ?"),
         {card, card, kind});
    // Here the staging lines go before the points and payment updates, each of which runs as a
    // statement of its own.
    Sql::exec(db, QStringLiteral("delete from m_memproxf_zcb where m_memid = ? and m_djlx = ?"), {card, kind});
    Sql::exec(db, QStringLiteral("update m_memmsg set m_ljjf = ") + d.money(QStringLiteral("m_ljjf + cast(? as numeric)"))
                      + QStringLiteral(", m_yxjf = ") + d.money(QStringLiteral("m_yxjf + cast(? as numeric)"))
                      + QStringLiteral(" where m_id = ?"),
              {zero.toSql(), zero.toSql(), card});
    Sql::exec(db, QStringLiteral("update m_memmsg set m_djye = ") + d.money(QStringLiteral("m_djye - cast(? as numeric)"))
                      + QStringLiteral(", m_ckye = ") + d.money(QStringLiteral("m_ckye - cast(? as numeric)"))
                      + QStringLiteral(" where m_id = ?"),
              {zero.toSql(), total.toSql(), card});
    Sql::exec(db, QStringLiteral("update m_memmsg set m_count = m_count - 1 where m_id = ?"), {card});
}

// What the counter keeps of its work: a member, the items of his class, his
// bill and its settlement, the closing of a day.
struct CounterWork {
    std::optional<SalesMember> member;
    QList<PricedItem> items;
    QList<DailyClosingRow> closing;
    DailyClosingTotals totals;

    void run(Database &db, const QString &card, const QString &classId, const QDate &day)
    {
        // Looks the member up by card and the shared password.
        member = SalesMember::find(db, card, kPassword);
        // Item lookup by "xm05" at the given class's price.
        items = ItemLookup::byInitials(db, QStringLiteral("xm05"), classId);
        closing = DailyClosing::rows(db, day);
        totals = DailyClosing::totals(db, day);
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // Arguments are taken by position, and args.value falls back to the default when one is
    // missing.
    const QStringList args = app.arguments();
    const QString engine = args.value(1, QStringLiteral("sqlite"));
    const int members = args.value(2, QStringLiteral("1000000")).toInt();
    const qint64 lines = args.value(3, QStringLiteral("10000000")).toLongLong();
    const int bills = args.value(4, QStringLiteral("1000000")).toInt();
    // The daily closing is timed over this day of the ledger.
    const QDate closingDay(2026, 12, 12); // a day of the generated ledger
    QTextStream out(stdout);
    out << "# bench_sales: " << engine << ", " << members << " members, " << lines << " consumption lines, " << bills << " bills\n";
    out.flush();

    // The baseline: the same counter work over an empty database, measured while that work is
    // still held and then dropped with the scope, so the final figure shows only what the large
    // data adds.
    qint64 emptyKb = 0;
    {
        auto empty = Bench::open(engine, QStringLiteral("mc_bench_sales_empty"), QStringLiteral("bench_empty"));
        CounterWork work;
        // Card 10000001 and class "1" are simply passed to the empty database.
        work.run(*empty, QStringLiteral("10000001"), QStringLiteral("1"), closingDay);
        emptyKb = Bench::rssKb();
    }

    auto db = Bench::open(engine, QStringLiteral("mc_bench_reports"));
    // Runs before the data checks, so rows an interrupted run tagged with the operator are gone
    // before anything is timed.
    cleanUp(*db); // what an interrupted run may have left
    Bench::ensureMembers(*db, members, 0);
    Bench::ensureLedger(*db, members, lines, bills);
    out << "  commits: " << Bench::durability(*db) << "\n";
    out.flush();

    // Twenty-one settlement runs per path, each after its own setup.
    const int reps = 21;        // settlements: each one enters its ten lines first
    const int lookupReps = 51;  // lookups take a fraction of a millisecond
    // With reps = 21 this asks for 66 members; next() wraps around, so later picks reuse them in
    // turn.
    const QList<Probe> probe = probes(*db, members, 3 * reps + 3);
    if (probe.size() < 3 * reps + 3) {
        out << "too few members to pick from\n";
        return 1;
    }
    int k = 0;
    // Every lookup and setup takes the next member, so runs spread over different cards and
    // classes.
    auto next = [&]() -> const Probe & { return probe.at(k++ % probe.size()); };
    QList<Bench::Figure> figures;

    // ---- the counter's lookups (TF_memxf) ------------------------------------
    {
        auto ours = [&] {
            const Probe &p = next();
            SalesMember::find(*db, p.card, kPassword);
        };
        auto bareFind = [&] {
            bare(*db, QStringLiteral("select m.m_id, m.m_name, m.m_class, m.m_zt, m.m_sfz, m.m_yxq, m.m_dqrq, m.m_ckye, m.m_djye, "
                                     "m.m_ljjf, m.m_yxjf, m.m_ljxfe, m.m_yxxfe, m.m_count, m.m_image, "
                                     "(select min(c.m_id) from m_memclass c where c.m_name = m.m_class) as class_id "
                                     "from m_memmsg m where m.m_id = ? and m.m_pwd = ? and m.m_zt = ?"),
                 {next().card, kPassword, SalesMember::normalStatus()});
        };
        warm(ours);
        warm(bareFind);
        // Round trips are counted on one extra run after warming, when each statement is already
        // prepared.
        const qint64 n = roundTripsOf(*db, ours);
        // The two paths are timed side by side, and the times come back in the order the functions
        // are given.
        const std::vector<double> ms = Bench::interleavedMs(lookupReps, {ours, bareFind});
        // The label says "1 round trip" for n == 1 and "round trips" otherwise.
        figures << Bench::Figure{QStringLiteral("member by card and password [%1 round trip%2, target 1]").arg(n).arg(n == 1 ? "" : "s"),
                                 ms[0], ms[1], QStringLiteral("<= 1.5x"), 1.5};
        out << "member lookup round trips: " << n << " (target 1)\n";
    }
    {
        // Mixed case on purpose: the bare statement passes both the typed text and its upper case,
        // so "xm03" searches ('xm03', 'XM03') and "XM07" searches ('XM07', 'XM07').
        const QStringList initials{QStringLiteral("xm03"), QStringLiteral("XM07"), QStringLiteral("xm12"), QStringLiteral("XM19")};
        int i = 0;
        // i is shared with bareItems, so the two paths carry on through the same cycle of
        // initials.
        auto ours = [&] { ItemLookup::byInitials(*db, initials.at(i++ % initials.size()), next().classId); };
        auto bareItems = [&] {
            const QString typed = initials.at(i++ % initials.size());
            bare(*db, QStringLiteral("select \"项目编码\", \"项目名称\", \"规格\", \"型号\", \"单价\", \"原价\", \"是否代金\" "
                                     "from V_promsgjiage where \"简拼\" in (?, ?) and \"会员级别\" = ? order by \"项目编码\""),
                 {typed, typed.toUpper(), next().classId});
        };
        warm(ours);
        warm(bareItems);
        const qint64 n = roundTripsOf(*db, ours);
        const std::vector<double> ms = Bench::interleavedMs(lookupReps, {ours, bareItems});
        figures << Bench::Figure{QStringLiteral("item by initials at the class price [%1 round trip%2]").arg(n).arg(n == 1 ? "" : "s"),
                                 ms[0], ms[1], QStringLiteral("<= 1.5x"), 1.5};
    }

    // ---- settling a bill of ten lines (TF_memxf, TF_jiesuan) -----------------
    {
        const Dialect &d = db->dialect();
        // Points rules for every item and class, so that the settlement computes points.
        {
            // Twenty rules per class, for items 001 to 020: odd numbers count by amount, even ones
            // by quantity, all with m_jfbz 10 and m_fz 1, and all named by the operator so cleanUp
            // removes them. The class ids are read out in full before any insert runs.
            Transaction tx(*db);
            QSqlQuery classes = Sql::exec(*db, QStringLiteral("select m_id from m_memclass"));
            QStringList classIds;
            while (classes.next())
                classIds << classes.value(0).toString();
            for (const QString &c : classIds)
                for (int i = 1; i <= 20; ++i)
                    Sql::exec(*db, QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_zk, m_zkfs, m_jfbz, m_fz) "
                                                  "values (?, ?, ?, 1, ?, 10, 1)"),
                              {c, QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')), kOperator,
                               i % 2 ? QStringLiteral("按金额") : QStringLiteral("按数量")});
            tx.commit();
        }
        // Items for each class are looked up once here, outside the timing; += joins every match
        // of XM01 to XM10 into that class's list.
        QHash<QString, QList<PricedItem>> itemsOf;
        for (const Probe &p : probe)
            if (!itemsOf.contains(p.classId)) {
                QList<PricedItem> items;
                for (int i = 1; i <= kLines; ++i)
                    items += ItemLookup::byInitials(*db, QStringLiteral("XM%1").arg(i, 2, 10, QLatin1Char('0')), p.classId);
                itemsOf.insert(p.classId, items);
            }
        const QDate today = QDate::currentDate();
        // The bill's lines as the counter stores them, one statement each.
        auto enterLines = [&](const Probe &p) {
            BillLines bill(*db, p.card, BillKind::Bill);
            for (const PricedItem &item : itemsOf.value(p.classId))
                bill.add(BillLine::fromItem(item, kOperator, today));
        };
        // The card pays the bill: the untimed part gives it the money first.
        const Money cover = Money::fromUnits(10000 * Money::kScale);
        auto fund = [&](const Probe &p) {
            // m_count goes up by one because every settlement path takes one off, so the count
            // ends where it started.
            Sql::exec(*db, QStringLiteral("update m_memmsg set m_ckye = ") + d.money(QStringLiteral("m_ckye + ?"))
                               + QStringLiteral(", m_count = m_count + 1 where id = ?"),
                      {cover.toSql(), p.id});
        };
        // Set by setup and read by the timed paths, so setup has to run before each of them.
        const Probe *current = nullptr;
        auto setup = [&] {
            current = &next();
            fund(*current);
            enterLines(*current);
        };
        auto ours = [&] {
            Settlement s = Settlement::open(*db, current->card);
            SettlementInput input;
            // The card pays the whole receivable, taken as text from the opened settlement.
            input.card = s.amounts().receivable.toString();
            s.commit(input, kOperator, today);
        };
        // bareTx and bareAutocommit run the same statements, one inside a transaction and one
        // without, so their gap is the cost of committing each statement.
        auto bareTx = [&] {
            Transaction tx(*db);
            bareSettlement(*db, current->card);
            tx.commit();
        };
        auto bareAutocommit = [&] { bareSettlement(*db, current->card); };

        // Warm up every path once (PostgreSQL prepares each statement once) and count.
        setup();
        ours();
        setup();
        const qint64 settleN = roundTripsOf(*db, ours);
        const Probe *counted = &next();
        fund(*counted);
        // The member is funded outside the count, so linesN covers entering the ten lines plus the
        // settlement.
        const qint64 linesN = roundTripsOf(*db, [&] {
            enterLines(*counted);
            current = counted;
            ours();
        });
        setup();
        bareTx();
        setup();
        const qint64 bareTxN = roundTripsOf(*db, bareTx);
        setup();
        bareAutocommit();
        setup();
        const qint64 autocommitN = roundTripsOf(*db, bareAutocommit);
        auto oneByOne = [&] { bareOneByOne(*db, current->card); };
        setup();
        oneByOne();
        setup();
        const qint64 oneByOneN = roundTripsOf(*db, oneByOne);

        // setup runs before each timed call, and its time is left out of the figures.
        const std::vector<double> ms = Bench::interleavedMs(reps, {ours, bareTx, bareAutocommit, oneByOne}, setup);
        const double oursMs = ms[0], bareTxMs = ms[1], autocommitMs = ms[2], oneByOneMs = ms[3];
        const bool pg = d.engine() == Dialect::Engine::Postgres;
        figures << Bench::Figure{QStringLiteral("settle a 10-line bill, one commit, vs the same in one bare transaction [%1 vs %2 statements]")
                                     .arg(settleN).arg(bareTxN),
                                 oursMs, bareTxMs, QStringLiteral("<= 1.3x"), 1.3};
        figures << Bench::Figure{QStringLiteral("settle a 10-line bill, one commit, vs our statements in autocommit [%1 vs %2 statements]")
                                     .arg(settleN).arg(autocommitN),
                                 oursMs, autocommitMs, QString(), 0};
        figures << Bench::Figure{QStringLiteral("settle a 10-line bill, one commit, vs the work as statements each committed by itself [%1 vs %2 statements]")
                                     .arg(settleN).arg(oneByOneN),
                                 oursMs, oneByOneMs, pg ? QStringLiteral(">= 1.5x faster") : QStringLiteral(">= 5x faster"),
                                 pg ? 1 / 1.5 : 1 / 5.0};
        out << "settlement round trips: " << settleN << " for open + commit (target <= 12), " << linesN
            << " with the 10 lines entered\n";
    }

    // ---- the daily closing of one day (TF_qtrj) ------------------------------
    {
        int rows = 0;
        auto ours = [&] {
            // The bill count of the last run goes into the figure's label.
            rows = int(DailyClosing::rows(*db, closingDay).size());
            DailyClosing::totals(*db, closingDay);
        };
        auto bareClosing = [&] {
            // The day is the half-open range [closingDay, closingDay + 1), which takes in every
            // time on that day.
            const QVariantList day{closingDay, closingDay.addDays(1)};
            bare(*db, QStringLiteral("select m_jsrq, \"姓名\", \"应收金额\", \"实收金额\", \"卡结算\", \"代金结算\", \"找零金额\", \"优惠金额\" "
                                     "from v_qtrj where m_jsrq >= ? and m_jsrq < ? order by m_jsrq"),
                 day);
            const Dialect &d = db->dialect();
            QStringList sums;
            // coalesce turns the sum of an empty day into 0, not null.
            for (const char *c : {"应收金额", "实收金额", "卡结算", "代金结算"})
                sums << QStringLiteral("coalesce(%1, 0)").arg(d.moneySum(QStringLiteral("\"%1\"").arg(QString::fromUtf8(c))));
            bare(*db, QStringLiteral("select ") + sums.join(QStringLiteral(", ")) + QStringLiteral(" from v_qtrj where m_jsrq >= ? and m_jsrq < ?"),
                 day);
        };
        warm(ours);
        warm(bareClosing);
        const qint64 n = roundTripsOf(*db, ours);
        const std::vector<double> ms = Bench::interleavedMs(lookupReps, {ours, bareClosing});
        figures << Bench::Figure{QStringLiteral("daily closing of %1: %2 bills and the totals [%3 round trips]")
                                     .arg(closingDay.toString(Qt::ISODate)).arg(rows).arg(n),
                                 ms[0], ms[1], QStringLiteral("<= 1.5x"), 1.5};
    }

    // Balances are put back before the tagged rows are deleted, so the next run and bench_reports
    // find the data as it was.
    restore(*db, probe);
    cleanUp(*db);
    Bench::printTable(QStringLiteral("Counter, %1: %2 members, %3 consumption lines, %4 bills").arg(engine).arg(members).arg(lines).arg(bills),
                      figures);

    CounterWork work;
    // The work is run once more over the large data, and what it keeps is measured against
    // emptyKb.
    work.run(*db, probe.first().card, probe.first().classId, closingDay);
    out << "\nmemory: " << (Bench::rssKb() - emptyKb) / 1024.0 << " MB above the same work over an empty database (target <= 30 MB)\n";
    return 0;
}
