/*
 * Moves one member's staged return lines into the consumption ledger as negated rows inside a
 * single transaction and reports how many moved.
 */
#include "sales/member_return.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/bill_line.h"

int MemberReturn::save(Database &db, const QString &memberId)
{
    const QString kind = billKindText(BillKind::Return);
    Transaction tx(db);
    const int moved = Sql::execAffected(
        db,
        QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, m_yj, "
                       "m_czy, m_xfrq, m_ordjxf) select m_memid, m_proid, m_proname, m_gg, m_xh, -m_count, m_dj, "
                       "-m_je, m_yj, m_czy, m_xfrq, m_ordjxf from m_memproxf_zcb where m_memid = ? and m_djlx = ?"),
        {memberId, kind});
    const int removed = Sql::execAffected(
        db, QStringLiteral("delete from m_memproxf_zcb where m_memid = ? and m_djlx = ?"), {memberId, kind});
    // A line added or removed between the copy and the delete makes the two counts differ, and the
    // throw comes before commit.
    if (removed != moved)
        throw DbError(QStringLiteral("退货项目已改变，请重新保存"));
    tx.commit();
    return moved;
}
