#pragma once

#include <QStringList>

class Database;

// Every member-price row as "code|class|price" (a missing price reads 0), in
// the order the rows were written.
QStringList priceRows(Database &db);
