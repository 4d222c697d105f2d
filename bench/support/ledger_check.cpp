/*
 * Checks that each member's balances in m_memmsg agree with what the ledger tables moved them by,
 * and that no ledger holds rows no operation should write. members() reads every member row with
 * its held figures. moved() sums each ledger per card and resolves each card to a member row,
 * through the ownerOfCard callback first and then the current holder. opening() subtracts those
 * sums from the held figures to get a baseline. check() later recomputes the sums, adds them to
 * that baseline, compares with what is held, and runs the row-level checks, so opening() must run
 * before the ledgers grow.
 */
#include "ledger_check.h"

#include "db/database.h"
#include "db/sql.h"

#include <QMultiHash>
#include <QSqlQuery>
#include <functional>

namespace {

// Runs the statement through Sql::exec and hands `f` the query once for each row, already
// positioned on that row, so callers read values by column index.
void eachRow(const Database &db, const QString &statement, const QVariantList &values,
             const std::function<void(const QSqlQuery &)> &f)
{
    QSqlQuery q = Sql::exec(db, statement, values);
    while (q.next())
        f(q);
}

// One points rule of m_memzk. byAmount is true when m_zkfs names the amount mode; otherwise points
// follow the counted quantity. For example m_jfbz 10 and m_fz 1 give perUnit 0.1, so a line amount
// of 25.50 earns 2.55 points.
struct PointsRule {
    bool byAmount = false;
    double perUnit = 0; // m_fz / m_jfbz
};

} // namespace

// Subtracts field by field, including the count; opening() uses it to take the ledger movements
// off the held figures.
MemberFigures MemberFigures::operator-(const MemberFigures &o) const
{
    return {card - o.card,
            voucher - o.voucher,
            totalConsumption - o.totalConsumption,
            usableConsumption - o.usableConsumption,
            totalPoints - o.totalPoints,
            usablePoints - o.usablePoints,
            count - o.count};
}

// Adds one entry for each money figure or count that differs from `expected`, named after its
// column; an empty list means the two agree.
QStringList MemberFigures::differences(const MemberFigures &expected) const
{
    QStringList out;
    const auto money = [&](const char *column, Money held, Money want) {
        if (held != want)
            out << QStringLiteral("%1 %2 ≠ %3").arg(QLatin1String(column), held.toString(), want.toString());
    };
    money("m_ckye", card, expected.card);
    money("m_djye", voucher, expected.voucher);
    money("m_ljxfe", totalConsumption, expected.totalConsumption);
    money("m_yxxfe", usableConsumption, expected.usableConsumption);
    money("m_ljjf", totalPoints, expected.totalPoints);
    money("m_yxjf", usablePoints, expected.usablePoints);
    if (count != expected.count)
        out << QStringLiteral("m_count %1 ≠ %2").arg(count).arg(expected.count);
    return out;
}

LedgerCheck::LedgerCheck(Database &db, Owner ownerOfCard, Owner ownerOfTag, int tagPrefix)
    : db_(db), ownerOfCard_(std::move(ownerOfCard)), ownerOfTag_(std::move(ownerOfTag)), tagPrefix_(tagPrefix)
{
}

// m_memmsg.m_class is looked up by class name, so the names are mapped to the smallest m_id
// carrying them; classId drives which points rules apply to the member.
QHash<qint64, LedgerCheck::Member> LedgerCheck::members() const
{
    QHash<QString, QString> classIds;
    eachRow(db_, QStringLiteral("select m_name, min(m_id) from m_memclass group by m_name"), {},
            [&](const QSqlQuery &q) { classIds.insert(q.value(0).toString(), q.value(1).toString()); });
    QHash<qint64, Member> out;
    // Keyset paging: each query asks for rows with id above the last one read, 500 at a time. A
    // page shorter than 500 ends the loop, so an exact multiple of 500 costs one extra empty
    // query.
    qint64 last = 0;
    for (;;) {
        int read = 0;
        eachRow(db_,
                QStringLiteral("select id, m_id, m_class, m_ckye, m_djye, m_ljxfe, m_yxxfe, m_ljjf, m_yxjf, m_count "
                               "from m_memmsg where id > ? order by id limit 500"),
                {last}, [&](const QSqlQuery &q) {
                    ++read;
                    last = q.value(0).toLongLong();
                    Member m;
                    m.card = q.value(1).toString();
                    // A class name with no m_memclass row gives an empty classId, which matches no
                    // points rule.
                    m.classId = classIds.value(q.value(2).toString());
                    m.held = {Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)),
                              Money::fromVariant(q.value(5)), Money::fromVariant(q.value(6)),
                              Money::fromVariant(q.value(7)), Money::fromVariant(q.value(8)),
                              q.value(9).toLongLong()};
                    // Members are keyed by row id, not card number, so a reissued card still lands
                    // on the same entry.
                    out.insert(last, m);
                });
        if (read < 500)
            return out;
    }
}

// The callback wins when it names a row, even for a card someone holds now; otherwise the current
// holder, and 0 when neither knows the card.
qint64 LedgerCheck::ownerOf(const QString &card, const QHash<QString, qint64> &holders) const
{
    const qint64 named = ownerOfCard_ ? ownerOfCard_(card) : 0;
    return named != 0 ? named : holders.value(card);
}

QHash<qint64, MemberFigures> LedgerCheck::moved(const QHash<qint64, Member> &members, Result *result) const
{
    // Cards map to rows so each grouped ledger row can be charged to its member; card numbers are
    // assumed unique among current holders, since a later insert would overwrite an earlier one.
    const Dialect &d = db_.dialect();
    QHash<QString, qint64> holders;
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        holders.insert(it->card, it.key());

    QHash<qint64, MemberFigures> out;
    QHash<qint64, Money> billTotals, lineTotals;
    QHash<qint64, double> points;
    QStringList &problems = result->problems;
    // The member behind a ledger row's card; rows of no member are a problem.
    const auto owner = [&](const QString &table, const QString &card, qint64 rows) -> MemberFigures * {
        const qint64 id = ownerOf(card, holders);
        if (id == 0 || !members.contains(id)) {
            problems << QStringLiteral("%1: %2 rows under card %3, which no member holds").arg(table).arg(rows).arg(card);
            return nullptr;
        }
        return &out[id];
    };

    eachRow(db_,
            QStringLiteral("select m_memid, count(*), %1, %2, %3 from m_memxfjzb group by m_memid")
                .arg(d.moneySum(QStringLiteral("m_xfjehj")), d.moneySum(QStringLiteral("m_djjs")),
                     d.moneySum(QStringLiteral("m_kjs"))),
            {}, [&](const QSqlQuery &q) {
                // Bills are counted before the ownership test, so the total includes bills under
                // cards no member can be found for.
                result->bills += q.value(1).toLongLong();
                if (MemberFigures *m = owner(QStringLiteral("m_memxfjzb"), q.value(0).toString(), q.value(1).toLongLong())) {
                    const Money total = Money::fromVariant(q.value(2));
                    // A bill raises both total and usable consumption by its total, lowers
                    // vouchers and card by what it paid from each, and lowers m_count by one for
                    // each bill.
                    m->totalConsumption += total;
                    m->usableConsumption += total;
                    m->voucher -= Money::fromVariant(q.value(3));
                    m->card -= Money::fromVariant(q.value(4));
                    m->count -= q.value(1).toLongLong();
                    // ownerOf is called again with the same card and holders, so it yields the
                    // same row that owner() returned; billTotals later checks the bills against
                    // their lines.
                    billTotals[ownerOf(q.value(0).toString(), holders)] += total;
                }
            });
    // Shared path for ledgers with one amount column: groups the table by its card column (named
    // m_id in some tables and m_memid in others), sums the amount and hands the sum and row count
    // to `apply`.
    const auto single = [&](const QString &table, const QString &card, const QString &amount,
                            const std::function<void(MemberFigures &, Money, qint64)> &apply) {
        eachRow(db_, QStringLiteral("select %1, count(*), %2 from %3 group by %1").arg(card, d.moneySum(amount), table), {},
                [&](const QSqlQuery &q) {
                    if (MemberFigures *m = owner(table, q.value(0).toString(), q.value(1).toLongLong()))
                        apply(*m, Money::fromVariant(q.value(2)), q.value(1).toLongLong());
                });
    };
    single(QStringLiteral("m_memck"), QStringLiteral("m_id"), QStringLiteral("m_bcck"),
           [](MemberFigures &m, Money a, qint64) { m.card += a; });
    single(QStringLiteral("m_memqk"), QStringLiteral("m_id"), QStringLiteral("m_qkje"),
           [](MemberFigures &m, Money a, qint64) { m.card -= a; });
    single(QStringLiteral("m_djcz"), QStringLiteral("m_id"), QStringLiteral("m_zsdje"),
           [](MemberFigures &m, Money a, qint64) { m.voucher += a; });
    single(QStringLiteral("m_memxfexf"), QStringLiteral("m_memid"), QStringLiteral("m_hjxfe"),
           [](MemberFigures &m, Money a, qint64 n) { m.usableConsumption -= a; m.count -= n; });
    single(QStringLiteral("m_memjfxf"), QStringLiteral("m_memid"), QStringLiteral("m_hjjf"),
           [](MemberFigures &m, Money a, qint64 n) { m.usablePoints -= a; m.count -= n; });

    // Points of the settled lines, by the rules of each member's class.
    QMultiHash<QPair<QString, QString>, PointsRule> rules;
    // The m_jfbz filter keeps the division that builds perUnit away from zero. A multi-hash is
    // used because one class and item may carry several rules, whose points add up.
    eachRow(db_, QStringLiteral("select m_memclass_id, m_proid, m_zkfs, m_jfbz, m_fz from m_memzk where m_jfbz <> 0"), {},
            [&](const QSqlQuery &q) {
                rules.insert({q.value(0).toString(), q.value(1).toString()},
                             PointsRule{q.value(2).toString() == QStringLiteral("按金额"),
                                        q.value(4).toDouble() / q.value(3).toDouble()});
            });
    eachRow(db_,
            QStringLiteral("select m_memid, m_proid, count(*), %1, sum(m_count) from m_memproxf group by m_memid, m_proid")
                .arg(d.moneySum(QStringLiteral("m_je"))),
            {}, [&](const QSqlQuery &q) {
                // Settled lines are counted before the ownership test, as bills are above.
                result->settledLines += q.value(2).toLongLong();
                if (!owner(QStringLiteral("m_memproxf"), q.value(0).toString(), q.value(2).toLongLong()))
                    return;
                const qint64 id = ownerOf(q.value(0).toString(), holders);
                const Money amount = Money::fromVariant(q.value(3));
                lineTotals[id] += amount;
                // For example a class rule on P2 by quantity with m_jfbz 1 and m_fz 2 gives 2
                // points per unit, so 3 units sold earn 6 points, while a rule by amount
                // multiplies the summed m_je instead.
                const auto range = rules.equal_range({members.value(id).classId, q.value(1).toString()});
                for (auto r = range.first; r != range.second; ++r)
                    points[id] += (r->byAmount ? amount.toDouble() : q.value(4).toDouble()) * r->perUnit;
            });
    // Points build up as a double per member and become Money once, so rounding applies to each
    // member's total rather than to each item group.
    for (auto it = points.cbegin(); it != points.cend(); ++it) {
        const Money p = Money::fromDouble(it.value());
        out[it.key()].totalPoints += p;
        out[it.key()].usablePoints += p;
    }
    // Compares each member's summed bill totals with his summed line amounts, not bill by bill; a
    // member with neither has zero on both sides and passes.
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        if (billTotals.value(it.key()) != lineTotals.value(it.key()))
            problems << QStringLiteral("member %1: bills total %2, their settled lines %3")
                            .arg(it.key())
                            .arg(billTotals.value(it.key()).toString(), lineTotals.value(it.key()).toString());
    return out;
}

QHash<qint64, MemberFigures> LedgerCheck::opening() const
{
    const QHash<qint64, Member> all = members();
    Result ignored;
    // Problems found while taking the baseline are dropped; only check() reports them.
    const QHash<qint64, MemberFigures> movedBy = moved(all, &ignored);
    QHash<qint64, MemberFigures> out;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        out.insert(it.key(), it->held - movedBy.value(it.key()));
    return out;
}

LedgerCheck::Result LedgerCheck::check(const QHash<qint64, MemberFigures> &opening) const
{
    Result r;
    const QHash<qint64, Member> all = members();
    r.members = int(all.size());
    const QHash<qint64, MemberFigures> movedBy = moved(all, &r);

    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const MemberFigures &held = it->held;
        // A member created after the baseline has no opening figures to compare with, so he is
        // reported and skipped.
        if (!opening.contains(it.key())) {
            r.problems << QStringLiteral("member %1 (card %2) was not there at the opening").arg(it.key()).arg(it->card);
            continue;
        }
        const MemberFigures &m = movedBy.value(it.key());
        const MemberFigures &o = opening.value(it.key());
        // Expected figures are the opening plus the movements; count works the same way because
        // moved() already holds the bill and exchange counts negated.
        const MemberFigures expected{o.card + m.card,
                                     o.voucher + m.voucher,
                                     o.totalConsumption + m.totalConsumption,
                                     o.usableConsumption + m.usableConsumption,
                                     o.totalPoints + m.totalPoints,
                                     o.usablePoints + m.usablePoints,
                                     o.count + m.count};
        const QStringList diff = held.differences(expected);
        if (!diff.isEmpty())
            r.problems << QStringLiteral("member %1 (card %2): %3 (held ≠ by the ledgers)")
                              .arg(it.key())
                              .arg(it->card, diff.join(QStringLiteral(", ")));
        // Only the four spendable balances are checked for going below zero; the running totals
        // and the count are not.
        for (const auto &[column, value] : {std::pair{"m_ckye", held.card}, {"m_djye", held.voucher},
                                            {"m_yxxfe", held.usableConsumption}, {"m_yxjf", held.usablePoints}})
            if (value.isNegative())
                r.problems << QStringLiteral("member %1 (card %2): %3 below zero: %4")
                                  .arg(it.key())
                                  .arg(it->card, QLatin1String(column), value.toString());
    }
    // A row present at the opening but now missing is reported on its own, since the loop above
    // only visits current members.
    for (auto it = opening.cbegin(); it != opening.cend(); ++it)
        if (!all.contains(it.key()))
            r.problems << QStringLiteral("member %1 is gone").arg(it.key());

    // Rows that no operation may write.
    const Dialect &d = db_.dialect();
    const auto count = [&](const QString &statement, const QVariantList &values = {}) {
        return Sql::scalar(db_, statement, values).toLongLong();
    };
    // Any non-zero count of rows matching `where` becomes one problem line giving that count.
    const auto rowsWhere = [&](const QString &problem, const QString &table, const QString &where) {
        if (const qint64 n = count(QStringLiteral("select count(*) from %1 where %2").arg(table, where)))
            r.problems << QStringLiteral("%1: %2 rows").arg(problem).arg(n);
    };
    // A bill is short when what it took in voucher, card and cash, less change, falls below what
    // was receivable; the expression goes through the dialect's money handling before it is
    // compared with zero.
    rowsWhere(QStringLiteral("bills not paid in full"), QStringLiteral("m_memxfjzb"),
              d.money(QStringLiteral("m_djjs + m_kjs + m_xjjs - m_zlje - m_ysk")) + QStringLiteral(" < 0"));
    // m_yxdjjs and m_djye are the limits the bill itself records, so this needs no history from
    // other tables.
    rowsWhere(QStringLiteral("bills paying more vouchers than the bill allows or the balance held"),
              QStringLiteral("m_memxfjzb"), QStringLiteral("m_djjs > m_yxdjjs or m_djjs > m_djye"));
    rowsWhere(QStringLiteral("bills paying more from the card than it held"), QStringLiteral("m_memxfjzb"),
              QStringLiteral("m_kjs > m_ksye"));
    rowsWhere(QStringLiteral("withdrawals above the balance held"), QStringLiteral("m_memqk"),
              QStringLiteral("m_qkje > m_knye"));

    // Every line settled once; open lines under a member's card, not settled too.
    QSqlQuery dup = Sql::exec(db_, QStringLiteral("select m_gg, count(*) from m_memproxf where coalesce(m_gg, '') <> '' "
                                                  "group by m_gg having count(*) > 1 order by m_gg limit 20"));
    while (dup.next())
        r.problems << QStringLiteral("line %1 settled %2 times").arg(dup.value(0).toString()).arg(dup.value(1).toLongLong());
    // A tag found both among the open lines and among the settled ones means the line was settled
    // without leaving the open table.
    if (const qint64 n = count(QStringLiteral("select count(*) from m_memproxf_zcb s where coalesce(s.m_gg, '') <> '' "
                                              "and exists (select 1 from m_memproxf l where l.m_gg = s.m_gg)")))
        r.problems << QStringLiteral("%1 lines both open and settled").arg(n);

    QHash<QString, qint64> holders;
    for (auto it = all.cbegin(); it != all.cend(); ++it)
        holders.insert(it->card, it.key());
    // Groups a line table by card and by the first tagPrefix characters of the tag, then checks
    // that the member the tag names is the member behind the card.
    const auto tagged = [&](const QString &table, bool open) {
        eachRow(db_,
                QStringLiteral("select m_memid, substr(coalesce(m_gg, ''), 1, ?), count(*) from %1 group by 1, 2").arg(table),
                {tagPrefix_}, [&](const QSqlQuery &q) {
                    const QString card = q.value(0).toString();
                    const qint64 n = q.value(2).toLongLong();
                    // Open lines must sit under a card someone holds now. Settled lines may sit
                    // under an old card, so they resolve through ownerOf and its callback.
                    if (open) {
                        r.openLines += n;
                        if (!holders.contains(card))
                            r.problems << QStringLiteral("%1 open lines under card %2, which no member holds")
                                              .arg(n)
                                              .arg(card);
                    }
                    const qint64 enteredFor = ownerOfTag_ ? ownerOfTag_(q.value(1).toString()) : 0;
                    const qint64 under = open ? holders.value(card) : ownerOf(card, holders);
                    // When the tag or the card resolves to no member (0), the comparison is
                    // skipped rather than reported.
                    if (enteredFor != 0 && under != 0 && enteredFor != under)
                        r.problems << QStringLiteral("%1 %2 lines of member %3 under card %4 of member %5")
                                          .arg(n)
                                          .arg(open ? QStringLiteral("open") : QStringLiteral("settled"))
                                          .arg(enteredFor)
                                          .arg(card)
                                          .arg(under);
                });
    };
    tagged(QStringLiteral("m_memproxf_zcb"), true);
    tagged(QStringLiteral("m_memproxf"), false);
    return r;
}

QString LedgerCheck::Result::text() const
{
    const QString head = QStringLiteral("%1 members, %2 bills, %3 settled lines, %4 open lines: ")
                             .arg(members)
                             .arg(bills)
                             .arg(settledLines)
                             .arg(openLines);
    if (ok())
        return head + QStringLiteral("balances agree with the ledgers, none below zero, every line settled once");
    // Lists at most the first 20 problems and sums up the rest in one trailing line.
    QStringList shown = problems.mid(0, 20);
    if (problems.size() > shown.size())
        shown << QStringLiteral("… and %1 more").arg(problems.size() - shown.size());
    return head + QStringLiteral("%1 PROBLEMS\n  ").arg(problems.size()) + shown.join(QStringLiteral("\n  "));
}
