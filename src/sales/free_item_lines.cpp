/*
 * Reads and writes one member's open free-item lines in the staging table m_memzsxf_zcb and moves
 * them to the ledger m_memzsxf. Every statement filters on the member id the object holds, so
 * update and remove reach only that member's rows and treat any row count other than one as a
 * DbError. add inserts through StagingLines::insertForHolder with text columns cut to their GBK
 * widths. moveToLedger copies and deletes inside one Transaction and commits only when both counts
 * agree.
 */
#include "sales/free_item_lines.h"

#include "sales/staging_lines.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/gift_catalogue.h"

// The count is set to 1 and the date and operator are filled even when item is null. Id and member
// id keep their defaults for the caller to set.
FreeItemLine FreeItemLine::fromItem(const FreeItem *item, const QString &operatorName, const QDate &day)
{
    FreeItemLine l;
    if (item) {
        l.itemCode = item->code;
        l.name = item->name;
        l.specs = item->specs;
    }
    l.count = 1;
    l.date = day;
    l.operatorName = operatorName;
    return l;
}

namespace {

// Returns values in the order of the column lists used by add and update: code, name, specs,
// count, date, operator. Text is cut to 12, 20, 8 and 8 GBK bytes, and an invalid date becomes a
// null QDate variant so the column is written as null.
QVariantList columnValues(const FreeItemLine &l)
{
    return {Gbk::cut(l.itemCode, 12), Gbk::cut(l.name, 20), Gbk::cut(l.specs, 8), l.count,
            l.date.isValid() ? QVariant(l.date) : QVariant(QMetaType(QMetaType::QDate)), Gbk::cut(l.operatorName, 8)};
}

} // namespace

FreeItemLines::FreeItemLines(Database &db, const QString &memberId) : db_(db), memberId_(memberId) {}

QList<FreeItemLine> FreeItemLines::lines() const
{
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select id, m_memid, m_proid, m_proname, m_gg, m_count, m_zsrq, m_czy "
                                           "from m_memzsxf_zcb where m_memid = ? order by id"),
                            {memberId_});
    QList<FreeItemLine> out;
    while (q.next()) {
        FreeItemLine l;
        l.id = q.value(0).toLongLong();
        l.memberId = q.value(1).toString();
        l.itemCode = q.value(2).toString();
        l.name = q.value(3).toString();
        l.specs = q.value(4).toString();
        l.count = q.value(5).toInt();
        l.date = q.value(6).toDate();
        l.operatorName = q.value(7).toString();
        out << l;
    }
    return out;
}

FreeItemLine FreeItemLines::add(const FreeItemLine &line)
{
    // The member id goes first so the values line up with the column list; indices 1, 2, 3 and 6
    // then hold the cut code, name, specs and operator read back below.
    QVariantList values{memberId_};
    values << columnValues(line);
    const std::optional<qint64> id = StagingLines::insertForHolder(
        db_, QStringLiteral("m_memzsxf_zcb"),
        {QStringLiteral("m_memid"), QStringLiteral("m_proid"), QStringLiteral("m_proname"), QStringLiteral("m_gg"),
         QStringLiteral("m_count"), QStringLiteral("m_zsrq"), QStringLiteral("m_czy")},
        values, memberId_);
    // An empty id from insertForHolder becomes a DbError carrying the noHolderText message.
    if (!id)
        throw DbError(StagingLines::noHolderText(QStringLiteral("赠送项目")));
    // The returned line carries the new id and the cut text, so the grid shows what the table
    // holds rather than what was typed.
    FreeItemLine stored = line;
    stored.id = *id;
    stored.memberId = memberId_;
    stored.itemCode = values.at(1).toString();
    stored.name = values.at(2).toString();
    stored.specs = values.at(3).toString();
    stored.operatorName = values.at(6).toString();
    return stored;
}

void FreeItemLines::update(const FreeItemLine &line)
{
    QVariantList values = columnValues(line);
    // The id and member id fill the two where placeholders that follow the six set values.
    values << line.id << memberId_;
    const int changed = Sql::execAffected(
        db_,
        QStringLiteral("update m_memzsxf_zcb set m_proid = ?, m_proname = ?, m_gg = ?, m_count = ?, m_zsrq = ?, "
                       "m_czy = ? where id = ? and m_memid = ?"),
        values);
    // A count of 0 means the row is no longer among this member's staging rows, for instance after
    // 保存... moved it.
    if (changed != 1)
        throw DbError(QStringLiteral("该赠送项目已不在本单中（可能已保存），未能修改"));
}

void FreeItemLines::remove(qint64 id)
{
    const int changed = Sql::execAffected(db_, QStringLiteral("delete from m_memzsxf_zcb where id = ? and m_memid = ?"),
                                          {id, memberId_});
    if (changed != 1)
        throw DbError(QStringLiteral("该赠送项目已不在本单中（可能已保存），未能删除"));
}

int FreeItemLines::moveToLedger()
{
    Transaction tx(db_);
    // Copies every staging row of the member to the ledger; the delete below then removes the same
    // rows.
    const int moved = Sql::execAffected(
        db_,
        QStringLiteral("insert into m_memzsxf (m_memid, m_proid, m_proname, m_gg, m_count, m_zsrq, m_czy) "
                       "select m_memid, m_proid, m_proname, m_gg, m_count, m_zsrq, m_czy from m_memzsxf_zcb "
                       "where m_memid = ?"),
        {memberId_});
    const int removed = Sql::execAffected(db_, QStringLiteral("delete from m_memzsxf_zcb where m_memid = ?"),
                                          {memberId_});
    // Differing counts mean a row appeared or vanished between the two statements; throwing here
    // skips the commit.
    if (moved != removed)
        throw DbError(QStringLiteral("赠送项目已改变，请重新保存"));
    tx.commit();
    // Returns 0 when the member had no staging lines.
    return moved;
}
