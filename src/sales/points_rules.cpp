/*
 * Writes and checks member-class points rules: a bulk default import for one class, and the check
 * of a single standard.
 */
#include "sales/points_rules.h"

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "db/transaction.h"

int PointsRules::importDefaults(Database &db, const QString &classId)
{
    Transaction tx(db);
    Sql::exec(db, QStringLiteral("delete from m_memzk where m_memclass_id = ?"), {classId});
    // Writes one rule per m_promsg row in id order; the casts give the bound values a type inside
    // the select list.
    const int written = Sql::execAffected(
        db,
        QStringLiteral("insert into m_memzk (m_memclass_id, m_proid, m_proname, m_zk, m_zkfs, m_jfbz, m_fz) "
                       "select cast(? as text), m_code, m_name, cast(? as numeric), cast(? as text), "
                       "cast(? as numeric), cast(? as numeric) from m_promsg order by id"),
        {classId, 100, byAmount(), 1, 1});
    tx.commit();
    return written;
}

QString PointsRules::standardProblem(const QVariant &standard)
{
    const bool empty = standard.isNull() || standard.toString().trimmed().isEmpty();
    // Null, blank text such as "  ", and a value that Money reads as zero all give the same
    // refusal.
    if (empty || Money::fromVariant(standard).isZero())
        return QStringLiteral("积分标准(元)不能为空或0：结算时积分按金额（或数量）除以积分标准计算。");
    return {};
}
