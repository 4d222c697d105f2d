#pragma once

#include <QStringList>

class Database;

// The name lists that windows offer in their pick lists, in the order the rows
// were added.
class CatalogueNames {
public:
    static QStringList itemClasses(Database &db); // m_proclass.m_name
    static QStringList giftClasses(Database &db); // m_prolpclass.m_name
    static QStringList departments(Database &db); // m_depart.m_depart
    static QStringList salesmen(Database &db);    // m_sail.m_name
    static QStringList memberClasses(Database &db); // m_memclass.m_name
};
