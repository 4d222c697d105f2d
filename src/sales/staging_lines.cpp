/*
 * Stores open lines only under a card some member holds, by making the insert itself select from
 * that member's row. The dialect's lock clause on that row keeps the card number fixed while the
 * statement runs.
 */
#include "sales/staging_lines.h"

#include "db/database.h"
#include "db/sql.h"

namespace StagingLines {

std::optional<qint64> insertForHolder(Database &db, const QString &table, const QStringList &columns,
                                      QVariantList values, const QString &card)
{
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    // The card is bound last, for m_id. The select yields a row only when a member has that card,
    // so no row comes back and the result is nullopt.
    values << card;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("insert into %1 (%2) select %3 from m_memmsg where m_id = ?%4 returning id")
                                .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")),
                                     db.dialect().forKeyShare()),
                            values);
    if (!q.next())
        return std::nullopt;
    return q.value(0).toLongLong();
}

QString memberHolds(const Dialect &d)
{
    return QStringLiteral("exists (select 1 from m_memmsg where m_id = ?") + d.forKeyShare() + QStringLiteral(")");
}

QString noHolderText(const QString &what)
{
    return QStringLiteral("没有会员持有该卡号（可能已补办新卡），%1未能保存").arg(what);
}

} // namespace StagingLines
