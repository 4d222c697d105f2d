/*
 * Looks up gifts in m_prolp and free items in m_promf by their m_jp initials, matching the text as
 * typed or in capitals, and returns them in id order with one query per call.
 */
#include "sales/gift_catalogue.h"

#include "db/database.h"
#include "db/sql.h"

QList<GiftItem> GiftCatalogue::giftsByInitials(Database &db, const QString &initials)
{
    QList<GiftItem> out;
    // Empty initials return an empty list without querying.
    if (initials.isEmpty())
        return out;
    // Both forms are bound, so typing "ab" matches initials stored as "ab" or "AB".
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select m_id, m_name, m_dw, m_xh, m_sxxfe, m_sxjf from m_prolp "
                                           "where m_jp in (?, ?) order by id"),
                            {initials, initials.toUpper()});
    while (q.next())
        out << GiftItem{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                        q.value(3).toString(), Money::fromVariant(q.value(4)), Money::fromVariant(q.value(5))};
    return out;
}

QList<FreeItem> GiftCatalogue::freeItemsByInitials(Database &db, const QString &initials)
{
    QList<FreeItem> out;
    if (initials.isEmpty())
        return out;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select m_procode, m_name, m_gg from m_promf where m_jp in (?, ?) order by id"),
                            {initials, initials.toUpper()});
    while (q.next())
        out << FreeItem{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
    return out;
}
