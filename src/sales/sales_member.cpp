/*
 * Reads one member row, together with the code of the class named in it, for the sales windows.
 * Both lookups share the kSelect statement and the row reader, so the column order and field
 * mapping live in one place. find appends password and status conditions.
 */
#include "sales/sales_member.h"

#include "db/database.h"
#include "db/sql.h"

namespace {

// class_id is the lowest m_memclass id among classes with the member's class name. It is null when
// none matches, and is then read as an empty string.
const char *const kSelect =
    "select m.m_id, m.m_name, m.m_class, m.m_zt, m.m_sfz, m.m_yxq, m.m_dqrq, m.m_ckye, m.m_djye, "
    "m.m_ljjf, m.m_yxjf, m.m_ljxfe, m.m_yxxfe, m.m_count, m.m_image, "
    "(select min(c.m_id) from m_memclass c where c.m_name = m.m_class) as class_id "
    "from m_memmsg m where m.m_id = ?";

// Reads only the first row; a query with no row gives nullopt.
std::optional<SalesMember> readOne(QSqlQuery &q)
{
    if (!q.next())
        return std::nullopt;
    SalesMember m;
    m.id = q.value(0).toString();
    m.name = q.value(1).toString();
    m.className = q.value(2).toString();
    m.status = q.value(3).toString();
    m.idCard = q.value(4).toString();
    m.validity = q.value(5);
    m.expiry = q.value(6).toDateTime();
    m.cardBalance = Money::fromVariant(q.value(7));
    m.voucherBalance = Money::fromVariant(q.value(8));
    m.totalPoints = Money::fromVariant(q.value(9));
    m.usablePoints = Money::fromVariant(q.value(10));
    m.totalConsumption = Money::fromVariant(q.value(11));
    m.usableConsumption = Money::fromVariant(q.value(12));
    m.count = q.value(13);
    m.image = q.value(14).toByteArray();
    m.classId = q.value(15).toString();
    return m;
}

} // namespace

std::optional<SalesMember> SalesMember::find(Database &db, const QString &card, const QString &password)
{
    // Parameters bind in order: the card for m.m_id, then the password and the 正常 status for the
    // appended conditions.
    QSqlQuery q = Sql::exec(db, QLatin1String(kSelect) + QStringLiteral(" and m.m_pwd = ? and m.m_zt = ?"),
                            {card, password, normalStatus()});
    return readOne(q);
}

std::optional<SalesMember> SalesMember::findByCard(Database &db, const QString &card)
{
    QSqlQuery q = Sql::exec(db, QLatin1String(kSelect), {card});
    return readOne(q);
}
