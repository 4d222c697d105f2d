#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// Writes one row of a table by its surrogate key `id`; every value bound.
namespace RecordStore {

// Inserts a row with these columns (none: the database's defaults) and
// returns the id the insert itself gave it.
qint64 insert(Database &db, const QString &table, const QStringList &fields, const QVariantList &values);
// Updates only these columns of row `id`. Throws DbError when no row changed
// (another workstation deleted it).
void update(Database &db, const QString &table, qint64 id, const QStringList &fields, const QVariantList &values);
// Deletes row `id`. Throws DbError when no row was deleted.
void remove(Database &db, const QString &table, qint64 id);

// The text of a store or delete that found its row gone.
QString goneMessage();
// The text of a write a unique index refused (another row holds the same key,
// perhaps stored by another workstation a moment ago); nothing is written.
QString duplicateMessage();

} // namespace RecordStore
