#include "reports/liability.h"

#include "db/database.h"
#include "db/sql.h"

namespace Liability {

ReportQuery byClassAndStatus(const Dialect &d)
{
    ReportQuery q;
    q.from = QStringLiteral(
                 "(select coalesce(m_class, '') as m_class, coalesce(m_zt, '') as m_zt, count(*) as members, "
                 "%1 as m_ckye, %2 as m_djye, %3 as m_yxjf, %4 as m_yxxfe "
                 "from m_memmsg group by coalesce(m_class, ''), coalesce(m_zt, '')) t")
                 .arg(ReportSql::exactSum(d, QStringLiteral("m_ckye")), ReportSql::exactSum(d, QStringLiteral("m_djye")),
                      ReportSql::exactSum(d, QStringLiteral("m_yxjf")), ReportSql::exactSum(d, QStringLiteral("m_yxxfe")));
    q.key = QStringLiteral("m_class, m_zt");
    return q;
}

QList<QueryColumn> columns()
{
    return {QueryColumn{QStringLiteral("会员类别"), QStringLiteral("m_class"), {}, false, 12},
            QueryColumn{QStringLiteral("状态"), QStringLiteral("m_zt"), {}, false, 6},
            QueryColumn{QStringLiteral("会员数"), QStringLiteral("members"), {}, true, 8},
            QueryColumn{QStringLiteral("卡上余额"), QStringLiteral("m_ckye"), {}, true, 14},
            QueryColumn{QStringLiteral("代金余额"), QStringLiteral("m_djye"), {}, true, 14},
            QueryColumn{QStringLiteral("可用积分"), QStringLiteral("m_yxjf"), {}, true, 12},
            QueryColumn{QStringLiteral("可用消费额"), QStringLiteral("m_yxxfe"), {}, true, 14}};
}

QList<Figures> byStatus(Database &db)
{
    const Dialect &d = db.dialect();
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select coalesce(m_zt, '') as m_zt, count(*) as members, %1, %2, %3, %4 from m_memmsg "
                           "group by coalesce(m_zt, '') order by coalesce(m_zt, '')")
                .arg(ReportSql::exactSum(d, QStringLiteral("m_ckye")), ReportSql::exactSum(d, QStringLiteral("m_djye")),
                     ReportSql::exactSum(d, QStringLiteral("m_yxjf")), ReportSql::exactSum(d, QStringLiteral("m_yxxfe"))));
    QList<Figures> out;
    for (const char *s : {"正常", "挂失", "停用"})
        out << Figures{QString::fromUtf8(s)};
    Figures total;
    while (q.next()) {
        Figures f{q.value(0).toString(), q.value(1).toLongLong(), Money::fromVariant(q.value(2)),
                  Money::fromVariant(q.value(3)), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5))};
        total.members += f.members;
        total.cardBalance += f.cardBalance;
        total.voucherBalance += f.voucherBalance;
        total.points += f.points;
        total.consumption += f.consumption;
        auto it = std::find_if(out.begin(), out.end(), [&](const Figures &o) { return o.status == f.status; });
        if (it != out.end())
            *it = f;
        else
            out << f;
    }
    out << total;
    return out;
}

} // namespace Liability
