/*
 * Completes a member's gift consumption with one guarded update, then moves the staged lines. The
 * update on m_memmsg succeeds only when every condition holds at once, and it returns the total
 * taken and the line count. The insert and delete that follow must each touch exactly that many
 * rows before commit. When the update matches no row, refusal reads the data again to name the
 * failed condition.
 */
#include "sales/redemption.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/sales_member.h"

QString Redemption::shortText(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("可用积分不足") : QStringLiteral("有效消费额不足");
}

Money Redemption::complete(Database &db, const QString &memberId, RedemptionKind kind)
{
    const QString staging = RedemptionLines::stagingTable(kind);
    const QString ledger = RedemptionLines::ledgerTable(kind);
    const QString perUnit = RedemptionLines::perUnitColumn(kind);
    const QString lineTotal = RedemptionLines::totalColumn(kind);
    const QString usable = RedemptionLines::usableColumn(kind);
    // The staged total and line count are subqueries rather than values read beforehand, so the
    // check and the deduction see the same rows.
    const QString total = QStringLiteral("(select %1 from %2 where m_memid = ?)")
                              .arg(db.dialect().money(QStringLiteral("coalesce(sum(%1), 0)").arg(lineTotal)), staging);
    const QString lineCount = QStringLiteral("(select count(*) from %1 where m_memid = ?)").arg(staging);

    bool written = false;
    Money taken;
    {
        Transaction tx(db);
        int count = 0;
        {
            // A row comes back only if the card has normal status, at least one staged line, no
            // negative line and a usable figure at least the total; the eight bound values follow
            // the placeholders in text order.
            QSqlQuery q = Sql::exec(
                db,
                QStringLiteral("update m_memmsg set m_count = m_count - 1, %1 = %2 where m_id = ? and m_zt = ? "
                               "and %3 > 0 and not exists (select 1 from %4 where m_memid = ? and (%5 < 0 or "
                               "m_count < 0)) and %1 >= %6 returning %6, %3")
                    .arg(usable, db.dialect().money(usable + QStringLiteral(" - ") + total), lineCount, staging,
                         lineTotal, total),
                {memberId, memberId, SalesMember::normalStatus(), memberId, memberId, memberId, memberId, memberId});
            if (q.next()) {
                written = true;
                taken = Money::fromVariant(q.value(0));
                count = q.value(1).toInt();
            }
            q.finish();
        }
        if (written) {
            const int moved = Sql::execAffected(
                db,
                QStringLiteral("insert into %1 (m_memid, m_proid, m_proname, m_dw, m_xh, m_count, %2, %3, m_bz, m_xfrq, "
                               "m_czy) select m_memid, m_proid, m_proname, m_dw, m_xh, m_count, %2, %3, m_bz, m_xfrq, "
                               "m_czy from %4 where m_memid = ?")
                    .arg(ledger, perUnit, lineTotal, staging),
                {memberId});
            const int removed = Sql::execAffected(
                db, QStringLiteral("delete from %1 where m_memid = ?").arg(staging), {memberId});
            // A line changed after the update makes a count differ, and the throw comes before
            // commit.
            if (moved != count || removed != count)
                throw DbError(QStringLiteral("礼品项目已改变，请重新完成"));
            tx.commit();
        }
    }
    // The refusal is worked out after the transaction block has closed.
    if (!written)
        throw DbError(refusal(db, memberId, kind));
    return taken;
}

QString Redemption::refusal(Database &db, const QString &memberId, RedemptionKind kind)
{
    const RedemptionLines lines(db, memberId, kind);
    const QList<RedemptionLine> all = lines.lines();
    if (all.isEmpty())
        return noLinesText();
    // Checks run in a fixed order: no lines, a negative line, a missing member, the status, then a
    // short usable figure; the first failing one names the refusal.
    for (const RedemptionLine &l : all)
        if (l.count < 0 || l.lineTotal.isNegative())
            return negativeText();
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select m_zt, %1 from m_memmsg where m_id = ?")
                                .arg(RedemptionLines::usableColumn(kind)),
                            {memberId});
    if (!q.next())
        return QStringLiteral("未找到该会员");
    if (q.value(0).toString() != SalesMember::normalStatus())
        return QStringLiteral("会员卡状态为“%1”，不能消费").arg(q.value(0).toString());
    const Money have = Money::fromVariant(q.value(1));
    const Money need = lines.total();
    // For example, 50 usable points against a total of 80 gives the short text followed by both
    // figures.
    if (have < need)
        return shortText(kind) + QStringLiteral("\n%1：%2，合计：%3")
                                     .arg(kind == RedemptionKind::Points ? QStringLiteral("可用积分")
                                                                         : QStringLiteral("有效消费额"),
                                          have.toString(), need.toString());
    // Every condition holds on this read, so the lines changed between the update and now.
    return QStringLiteral("礼品项目已改变，请重新完成");
}
