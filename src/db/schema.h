#pragma once

#include <QString>
#include <QStringList>

class Database;
class Dialect;

// Creates the tables, views and initial rows on an empty database, in one
// transaction, and records the schema version. A database made by an older
// version is brought up to date by the migration scripts
// sql/<engine>/migrate_<n>.sql (n = its version + 1 … kVersion), in one
// transaction, each recording its version.
namespace Schema {

// 1: the first schema. 2: one date/time text form on SQLite, indexes for
// names, mobile numbers, birthdays and ledgers by day and by operator.
constexpr int kVersion = 2;

void ensure(Database &db);
int version(Database &db); // 0 when the database is empty

// The schema script of an engine (tables, indexes, views, initial rows).
QString script(const Dialect &dialect);
// The script that brings a database of version toVersion - 1 to toVersion.
QString migrationScript(const Dialect &dialect, int toVersion);

// Splits a schema file into statements (';' at the end of a line ends one).
QStringList statements(const QString &scriptText);

// Tables that hold business data (members, ledgers, staging), emptied by data
// initialisation; the rest is configuration that stays.
QStringList businessTables();

} // namespace Schema
