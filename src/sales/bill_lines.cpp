/*
 * Reads and writes the staging rows of m_memproxf_zcb for one member and one bill kind. Every
 * statement filters on m_memid and on m_djlx as given by billKindText. update and remove also add
 * StagingLines::memberHolds. add goes through StagingLines::insertForHolder, which reports when no
 * member holds the card number. Texts are cut to GBK byte widths by columnValues, whose value
 * order matches both column lists.
 */
#include "sales/bill_lines.h"

#include "sales/staging_lines.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"

namespace {

// Eleven values in the order m_proid … m_ordjxf, shared by the insert and the update lists. An
// invalid date is stored as a typed null QDate.
QVariantList columnValues(const BillLine &l)
{
    return {Gbk::cut(l.itemCode, BillLines::kCodeWidth), Gbk::cut(l.itemName, BillLines::kNameWidth),
            Gbk::cut(l.specs, BillLines::kSpecWidth),     Gbk::cut(l.model, BillLines::kModelWidth),
            l.count,                                     l.price.toSql(),
            l.amount.toSql(),                            l.listPrice.toSql(),
            l.date.isValid() ? QVariant(l.date) : QVariant(QMetaType(QMetaType::QDate)),
            Gbk::cut(l.operatorName, BillLines::kOperatorWidth), l.voucherPayable};
}

} // namespace

QString BillLines::noMemberText()
{
    return StagingLines::noHolderText(QStringLiteral("消费项目"));
}

BillLines::BillLines(Database &db, const QString &memberId, BillKind kind)
    : db_(db), memberId_(memberId), kind_(kind)
{
}

QList<BillLine> BillLines::lines() const
{
    // The value indexes below follow this select list. Ordering by id gives the lines in the order
    // they were added.
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select id, m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, "
                                           "m_yj, m_xfrq, m_czy, m_ordjxf from m_memproxf_zcb "
                                           "where m_memid = ? and m_djlx = ? order by id"),
                            {memberId_, billKindText(kind_)});
    QList<BillLine> out;
    while (q.next()) {
        BillLine l;
        l.id = q.value(0).toLongLong();
        l.memberId = q.value(1).toString();
        l.itemCode = q.value(2).toString();
        l.itemName = q.value(3).toString();
        l.specs = q.value(4).toString();
        l.model = q.value(5).toString();
        l.count = q.value(6).toInt();
        l.price = Money::fromVariant(q.value(7));
        l.amount = Money::fromVariant(q.value(8));
        l.listPrice = Money::fromVariant(q.value(9));
        l.date = q.value(10).toDate();
        l.operatorName = q.value(11).toString();
        l.voucherPayable = q.value(12).toBool();
        out << l;
    }
    return out;
}

BillLine BillLines::add(const BillLine &line)
{
    // Thirteen values: m_memid, the eleven columns, then m_djlx, matching the column list below
    // one to one.
    QVariantList values{memberId_};
    values << columnValues(line) << billKindText(kind_);
    const std::optional<qint64> id = StagingLines::insertForHolder(
        db_, QStringLiteral("m_memproxf_zcb"),
        {QStringLiteral("m_memid"), QStringLiteral("m_proid"), QStringLiteral("m_proname"), QStringLiteral("m_gg"),
         QStringLiteral("m_xh"), QStringLiteral("m_count"), QStringLiteral("m_dj"), QStringLiteral("m_je"),
         QStringLiteral("m_yj"), QStringLiteral("m_xfrq"), QStringLiteral("m_czy"), QStringLiteral("m_ordjxf"),
         QStringLiteral("m_djlx")},
        values, memberId_);
    // No id means insertForHolder found no member holding this card number, for example after a
    // reissue.
    if (!id)
        throw DbError(noMemberText());
    BillLine stored = line;
    stored.id = *id;
    stored.memberId = memberId_;
    // Texts are copied back from values so the returned line matches the cut texts in the row,
    // e.g. a 30-byte name comes back as its first 20 GBK bytes.
    stored.itemCode = values.at(1).toString();
    stored.itemName = values.at(2).toString();
    stored.specs = values.at(3).toString();
    stored.model = values.at(4).toString();
    stored.operatorName = values.at(10).toString();
    return stored;
}

void BillLines::update(const BillLine &line)
{
    QVariantList values = columnValues(line);
    // After the eleven set values come id, member and kind. The second memberId goes with the
    // memberHolds condition appended to the where clause.
    values << line.id << memberId_ << billKindText(kind_) << memberId_;
    const int changed = Sql::execAffected(
        db_,
        QStringLiteral("update m_memproxf_zcb set m_proid = ?, m_proname = ?, m_gg = ?, m_xh = ?, m_count = ?, "
                       "m_dj = ?, m_je = ?, m_yj = ?, m_xfrq = ?, m_czy = ?, m_ordjxf = ? "
                       "where id = ? and m_memid = ? and m_djlx = ? and ")
            + StagingLines::memberHolds(db_.dialect()),
        values);
    // Zero rows changed means the id is gone or belongs to another member or kind, e.g. it was
    // settled meanwhile.
    if (changed != 1)
        throw DbError(QStringLiteral("该消费项目已不在本单中（可能已结算），未能保存"));
}

void BillLines::remove(qint64 id)
{
    // Same guards as update, so a line of another bill or a settled line is never deleted.
    const int changed = Sql::execAffected(
        db_, QStringLiteral("delete from m_memproxf_zcb where id = ? and m_memid = ? and m_djlx = ? and ") + StagingLines::memberHolds(db_.dialect()),
        {id, memberId_, billKindText(kind_), memberId_});
    if (changed != 1)
        throw DbError(QStringLiteral("该消费项目已不在本单中（可能已结算），未能删除"));
}
