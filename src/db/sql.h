#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Database;

// Statement helpers: every value is bound, every failure throws DbError with
// the database's own text.
namespace Sql {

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
