#pragma once

#include "db/database.h"

#include <QString>
#include <QVariantList>
#include <memory>

// Databases for tests: a fresh SQLite file always, and a fresh PostgreSQL
// database when MEMBERCARD_TEST_PG_HOST names a server (the test command
// starts one). Each test gets empty tables with the initial rows.
namespace TestDb {

// Adds the column "engine" and one row per configured engine; call it from
// initTestCase_data() and read it with QFETCH_GLOBAL(QString, engine).
void addEngineRows();

bool postgresConfigured();

// The configuration that reaches the engine's test database.
ConnectionSettings configFor(const QString &engine);

// A new, empty database with the schema and initial rows, opened on the
// process connection. Destroy the previous one first.
std::unique_ptr<Database> fresh(const QString &engine);

// Runs a statement on the test database outside domain code (fixtures).
void exec(Database &db, const QString &statement, const QVariantList &values = {});

} // namespace TestDb
