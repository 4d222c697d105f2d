#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;

// Statement helpers: every value is bound, every failure throws DbError with
// the database's own text.
//
// exec(Database, ...) is the statement layer of the program: values go through
// Dialect::bindValue (dates and times in one form), and on PostgreSQL every
// bound statement text is prepared once per connection and then costs one
// round trip (Database::roundTrips() counts them). The returned query is the
// caller's alone; several may be read at once.
namespace Sql {

// A query on a bare connection, as Qt runs it (no preparing, no date forms):
// for connection set-up and test fixtures only.
QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values = {});
QSqlQuery exec(const Database &db, const QString &statement, const QVariantList &values = {});

// The first column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const Database &db, const QString &statement, const QVariantList &values = {});

// Number of rows the statement changed.
int execAffected(const Database &db, const QString &statement, const QVariantList &values = {});

// Reads a field of the current row of a query by name, whatever case the
// engine gave the column name.
QVariant field(const QSqlQuery &query, const QString &name);

} // namespace Sql
