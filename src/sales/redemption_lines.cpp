/*
 * Stores the open gift lines of one member for one redemption kind in that kind's staging table,
 * and builds a new line from a catalogue gift. Every query picks its table and figure columns
 * through the static kind helpers: points lines use m_jf and m_hjjf in m_memjfxf_zcb, and
 * value-added lines use m_xfe and m_hjxfe in m_memxfexf_zcb. Writes go through columnValues, which
 * cuts the text before binding, and add copies those cut values back so the returned line matches
 * the stored row. update and remove filter by both id and member, and throw DbError unless exactly
 * one row changed.
 */
#include "sales/redemption_lines.h"

#include "sales/staging_lines.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "sales/gift_catalogue.h"

// The per-unit figure is the gift's points for Points and its consumption amount otherwise. With
// quantity 1 the line total equals it, so a gift of 300 points gives perUnit 300 and lineTotal
// 300. The line has no id or memberId yet; add assigns both.
RedemptionLine RedemptionLine::fromGift(const GiftItem &gift, RedemptionKind kind, const QString &operatorName,
                                        const QDate &day)
{
    RedemptionLine l;
    l.giftId = gift.id;
    l.name = gift.name;
    l.unit = gift.unit;
    l.model = gift.model;
    l.count = 1;
    l.perUnit = kind == RedemptionKind::Points ? gift.points : gift.consumptionAmount;
    l.lineTotal = l.perUnit;
    l.mark = giftMark();
    l.date = day;
    l.operatorName = operatorName;
    return l;
}

QString RedemptionLines::stagingTable(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("m_memjfxf_zcb") : QStringLiteral("m_memxfexf_zcb");
}
QString RedemptionLines::ledgerTable(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("m_memjfxf") : QStringLiteral("m_memxfexf");
}
QString RedemptionLines::perUnitColumn(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("m_jf") : QStringLiteral("m_xfe");
}
QString RedemptionLines::totalColumn(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("m_hjjf") : QStringLiteral("m_hjxfe");
}
QString RedemptionLines::usableColumn(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? QStringLiteral("m_yxjf") : QStringLiteral("m_yxxfe");
}
// The width passed to Gbk::cut for the operator name in columnValues: 12 for points lines and 8
// for value-added lines.
int RedemptionLines::operatorWidth(RedemptionKind kind)
{
    return kind == RedemptionKind::Points ? 12 : 8;
}

namespace {

// Gives the ten values that follow m_memid, in the column order add and update name: gift id,
// name, unit, model, count, per-unit figure, total, mark, date and operator. Text is cut with
// Gbk::cut to 12, 20, 8, 8 and 8, and the operator to the kind's width. The count is passed
// through Money before binding. An invalid date binds as a typed null QDate.
QVariantList columnValues(const RedemptionLine &l, RedemptionKind kind)
{
    return {Gbk::cut(l.giftId, 12), Gbk::cut(l.name, 20), Gbk::cut(l.unit, 8), Gbk::cut(l.model, 8),
            Money::fromDouble(l.count).toSql(), l.perUnit.toSql(), l.lineTotal.toSql(), Gbk::cut(l.mark, 8),
            l.date.isValid() ? QVariant(l.date) : QVariant(QMetaType(QMetaType::QDate)),
            Gbk::cut(l.operatorName, RedemptionLines::operatorWidth(kind))};
}

} // namespace

RedemptionLines::RedemptionLines(Database &db, const QString &memberId, RedemptionKind kind)
    : db_(db), memberId_(memberId), kind_(kind)
{
}

// Reads only this member's rows, ordered by id, so the grid gets them in a stable order. The
// per-unit and total columns are chosen by kind and read back into perUnit and lineTotal.
QList<RedemptionLine> RedemptionLines::lines() const
{
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select id, m_memid, m_proid, m_proname, m_dw, m_xh, m_count, %1, %2, m_bz, "
                                           "m_xfrq, m_czy from %3 where m_memid = ? order by id")
                                .arg(perUnitColumn(kind_), totalColumn(kind_), stagingTable(kind_)),
                            {memberId_});
    QList<RedemptionLine> out;
    while (q.next()) {
        RedemptionLine l;
        l.id = q.value(0).toLongLong();
        l.memberId = q.value(1).toString();
        l.giftId = q.value(2).toString();
        l.name = q.value(3).toString();
        l.unit = q.value(4).toString();
        l.model = q.value(5).toString();
        // m_count is read through Money, the same way columnValues writes it.
        l.count = Money::fromVariant(q.value(6)).toDouble();
        l.perUnit = Money::fromVariant(q.value(7));
        l.lineTotal = Money::fromVariant(q.value(8));
        l.mark = q.value(9).toString();
        l.date = q.value(10).toDate();
        l.operatorName = q.value(11).toString();
        out << l;
    }
    return out;
}

// The sum is taken in the database. coalesce makes a member with no lines give 0 instead of null,
// and the sum is wrapped in the dialect's money expression.
Money RedemptionLines::total() const
{
    return Money::fromVariant(Sql::scalar(
        db_,
        QStringLiteral("select %1 from %2 where m_memid = ?")
            .arg(db_.dialect().money(QStringLiteral("coalesce(sum(%1), 0)").arg(totalColumn(kind_))),
                 stagingTable(kind_)),
        {memberId_}));
}

// values starts with memberId_, so index 0 is m_memid and indices 1 to 10 follow columnValues. The
// reads below at 1, 2, 3, 4, 8 and 10 pick up the cut gift id, name, unit, model, mark and
// operator.
RedemptionLine RedemptionLines::add(const RedemptionLine &line)
{
    QVariantList values{memberId_};
    values << columnValues(line, kind_);
    const std::optional<qint64> id = StagingLines::insertForHolder(
        db_, stagingTable(kind_),
        {QStringLiteral("m_memid"), QStringLiteral("m_proid"), QStringLiteral("m_proname"), QStringLiteral("m_dw"),
         QStringLiteral("m_xh"), QStringLiteral("m_count"), perUnitColumn(kind_), totalColumn(kind_),
         QStringLiteral("m_bz"), QStringLiteral("m_xfrq"), QStringLiteral("m_czy")},
        values, memberId_);
    // An empty id from insertForHolder becomes a DbError with StagingLines' no-holder text for
    // 礼品项目.
    if (!id)
        throw DbError(StagingLines::noHolderText(QStringLiteral("礼品项目")));
    // The returned line keeps the caller's count, figures and date, but carries the new id, the
    // member and the cut text, so the grid shows what the row holds.
    RedemptionLine stored = line;
    stored.id = *id;
    stored.memberId = memberId_;
    stored.giftId = values.at(1).toString();
    stored.name = values.at(2).toString();
    stored.unit = values.at(3).toString();
    stored.model = values.at(4).toString();
    stored.mark = values.at(8).toString();
    stored.operatorName = values.at(10).toString();
    return stored;
}

// Binds the ten columns, then id and member for the where clause. Exactly one row must change, so
// a line that is already completed, deleted or another member's throws instead of being lost
// without notice.
void RedemptionLines::update(const RedemptionLine &line)
{
    QVariantList values = columnValues(line, kind_);
    values << line.id << memberId_;
    const int changed = Sql::execAffected(
        db_,
        QStringLiteral("update %1 set m_proid = ?, m_proname = ?, m_dw = ?, m_xh = ?, m_count = ?, %2 = ?, %3 = ?, "
                       "m_bz = ?, m_xfrq = ?, m_czy = ? where id = ? and m_memid = ?")
            .arg(stagingTable(kind_), perUnitColumn(kind_), totalColumn(kind_)),
        values);
    if (changed != 1)
        throw DbError(QStringLiteral("该礼品项目已不在本单中（可能已完成），未能保存"));
}

// The same rule as update applies: the id must be one of this member's staged lines, or the
// removal throws.
void RedemptionLines::remove(qint64 id)
{
    const int changed = Sql::execAffected(
        db_, QStringLiteral("delete from %1 where id = ? and m_memid = ?").arg(stagingTable(kind_)), {id, memberId_});
    if (changed != 1)
        throw DbError(QStringLiteral("该礼品项目已不在本单中（可能已完成），未能删除"));
}
