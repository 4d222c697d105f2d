/*
 * Reads the name lists that windows offer in their pick lists. Each function runs one fixed select
 * and returns the first column of every row, ordered by id.
 */
#include "catalogue/catalogue_names.h"

#include "db/database.h"
#include "db/sql.h"

namespace {

QStringList names(Database &db, const QString &statement)
{
    QStringList out;
    QSqlQuery q = Sql::exec(db, statement);
    // A null column value comes back as an empty string; it is not skipped.
    while (q.next())
        out << q.value(0).toString();
    return out;
}

} // namespace

QStringList CatalogueNames::itemClasses(Database &db)
{
    return names(db, QStringLiteral("select m_name from m_proclass order by id"));
}

QStringList CatalogueNames::giftClasses(Database &db)
{
    return names(db, QStringLiteral("select m_name from m_prolpclass order by id"));
}

// Departments read the m_depart column of m_depart, where the other lists read m_name.
QStringList CatalogueNames::departments(Database &db)
{
    return names(db, QStringLiteral("select m_depart from m_depart order by id"));
}

QStringList CatalogueNames::salesmen(Database &db)
{
    return names(db, QStringLiteral("select m_name from m_sail order by id"));
}

QStringList CatalogueNames::memberClasses(Database &db)
{
    return names(db, QStringLiteral("select m_name from m_memclass order by id"));
}
