#pragma once

#include <QStringList>

class Database;

// The name lists that the catalogue windows offer in their class fields, in
// the order the rows were added.
class CatalogueNames {
public:
    static QStringList itemClasses(Database &db); // m_proclass.m_name
    static QStringList giftClasses(Database &db); // m_prolpclass.m_name
};
