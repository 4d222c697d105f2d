#pragma once

#include <QString>

class Database;

// The maintenance procedures that the main window calls by name.
namespace Procedures {

// Empties the business data (members, ledgers, staging lines) in one
// transaction; operators, classes, catalogue, rules, company and staff stay.
void delete_all(Database &db);

// Write a consistent copy of the whole database into the folder `pt` (a default
// folder when empty) under "<database>_<yyyyMMdd_HHmmss>[_csh].<ext>".
// Return the file written; throw DbError on failure.
QString backup_file(Database &db, const QString &pt);
QString backup_file_csh(Database &db, const QString &pt);

// Folder used when the backup path is empty.
QString defaultBackupFolder(const Database &db);

} // namespace Procedures
