/*
 * Builds the stored-value liability report: one grouped statement that sums four balance columns
 * per member class and card status, the grid columns that show its rows, and a fold of those rows
 * into one set of figures per status plus a grand total. byStatus runs the grouped statement in
 * full and passes its rows to foldByStatus. The window also calls foldByStatus on rows it already
 * holds, so both paths give a list of the same shape.
 */
#include "reports/liability.h"

#include "db/database.h"
#include "db/sql.h"

namespace Liability {

ReportQuery byClassAndStatus(const Dialect &d)
{
    // coalesce turns a null class or status into '' in both the select list and the group by, so
    // null and empty values fall into one group. Each figure is summed with ReportSql::exactSum
    // for the given dialect, and the grouped result becomes the derived table t set as the query's
    // source.
    ReportQuery q;
    q.from = QStringLiteral(
                 "(select coalesce(m_class, '') as m_class, coalesce(m_zt, '') as m_zt, count(*) as members, "
                 "%1 as m_ckye, %2 as m_djye, %3 as m_yxjf, %4 as m_yxxfe "
                 "from m_memmsg group by coalesce(m_class, ''), coalesce(m_zt, '')) t")
                 .arg(ReportSql::exactSum(d, QStringLiteral("m_ckye")), ReportSql::exactSum(d, QStringLiteral("m_djye")),
                      ReportSql::exactSum(d, QStringLiteral("m_yxjf")), ReportSql::exactSum(d, QStringLiteral("m_yxxfe")));
    // The pair (class, status) is unique per grouped row, so it gives every row a fixed place in
    // any ordering.
    q.key = QStringLiteral("m_class, m_zt");
    return q;
}

QList<QueryColumn> columns()
{
    // The fourth field marks the count and the four figures as totalled; the last number is the
    // column width.
    return {QueryColumn{QStringLiteral("会员类别"), QStringLiteral("m_class"), {}, false, 12},
            QueryColumn{QStringLiteral("状态"), QStringLiteral("m_zt"), {}, false, 6},
            QueryColumn{QStringLiteral("会员数"), QStringLiteral("members"), {}, true, 8},
            QueryColumn{QStringLiteral("卡上余额"), QStringLiteral("m_ckye"), {}, true, 14},
            QueryColumn{QStringLiteral("代金余额"), QStringLiteral("m_djye"), {}, true, 14},
            QueryColumn{QStringLiteral("可用积分"), QStringLiteral("m_yxjf"), {}, true, 12},
            QueryColumn{QStringLiteral("可用消费额"), QStringLiteral("m_yxxfe"), {}, true, 14}};
}

QList<Figures> foldByStatus(const QList<Figures> &rows)
{
    QList<Figures> out;
    // The three known statuses are seeded first, in this order and with zero figures, so they
    // appear even when no member has them.
    for (const char *s : {"正常", "挂失", "停用"}) {
        Figures f;
        f.status = QString::fromUtf8(s);
        out << f;
    }
    Figures total;
    for (const Figures &f : rows) {
        // Linear search by status text. A status outside the three is appended in the order it is
        // first met. For example, rows 正常/A, 冻结/B, 正常/B give 正常, 挂失, 停用, 冻结, and then the total.
        auto it = std::find_if(out.begin(), out.end(), [&](const Figures &o) { return o.status == f.status; });
        if (it == out.end()) {
            Figures other;
            other.status = f.status;
            out << other;
            it = out.end() - 1;
        }
        // Each row's figures are added twice, once to its status entry and once to the running
        // total.
        for (Figures *x : {&*it, &total}) {
            x->members += f.members;
            x->cardBalance += f.cardBalance;
            x->voucherBalance += f.voucherBalance;
            x->points += f.points;
            x->consumption += f.consumption;
        }
    }
    // The total goes last with an empty status. A group whose m_zt was null or empty also has an
    // empty status, so only the position tells the total apart.
    out << total;
    return out;
}

QList<Figures> byStatus(Database &db)
{
    // Runs the grouped statement as built, without page limits, and reads every row.
    const ReportQuery q = byClassAndStatus(db.dialect());
    QSqlQuery rows = Sql::exec(db, q.statement(), q.values);
    QList<Figures> perClass;
    while (rows.next())
        perClass << Figures{Sql::field(rows, QStringLiteral("m_zt")).toString(),
                            Sql::field(rows, QStringLiteral("members")).toLongLong(),
                            Money::fromVariant(Sql::field(rows, QStringLiteral("m_ckye"))),
                            Money::fromVariant(Sql::field(rows, QStringLiteral("m_djye"))),
                            Money::fromVariant(Sql::field(rows, QStringLiteral("m_yxjf"))),
                            Money::fromVariant(Sql::field(rows, QStringLiteral("m_yxxfe")))};
    return foldByStatus(perClass);
}

} // namespace Liability
