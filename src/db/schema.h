#pragma once

#include <QString>
#include <QStringList>

class Database;
class Dialect;

// Creates the tables, views and initial rows on an empty database, in one
// transaction, and records the schema version for later migrations.
namespace Schema {

constexpr int kVersion = 1;

void ensure(Database &db);
int version(Database &db); // 0 when the database is empty

// The schema script of an engine (tables, indexes, views, initial rows).
QString script(const Dialect &dialect);

// Splits a schema file into statements (';' at the end of a line ends one).
QStringList statements(const QString &scriptText);

// Tables that hold business data (members, ledgers, staging), emptied by data
// initialisation; the rest is configuration that stays.
QStringList businessTables();

} // namespace Schema
