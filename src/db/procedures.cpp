/*
 * Operations on the whole database: emptying the business tables in one transaction, and backing
 * up through the dialect into a file with a unique name.
 */
#include "db/procedures.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/schema.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace Procedures {

void delete_all(Database &db)
{
    // Every delete runs inside one transaction, and commit is only reached after all of them have
    // succeeded.
    Transaction tx(db);
    for (const QString &table : Schema::businessTables())
        Sql::exec(db, QStringLiteral("delete from ") + table);
    tx.commit();
}

QString defaultBackupFolder(const Database &)
{
    // The database argument is not used: backups go into the backup subfolder of the data folder.
    return QDir(defaultDataFolder()).filePath(QStringLiteral("backup"));
}

namespace {

QString backup(Database &db, const QString &pt, const QString &tag)
{
    const QString folder = pt.trimmed().isEmpty() ? defaultBackupFolder(db) : pt.trimmed();
    if (!QDir().mkpath(folder))
        throw DbError(QStringLiteral("无法创建备份文件夹：") + folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss"));
    // The name is the database name, a timestamp and a tag, e.g. "demo_<stamp>_csh.db".
    QString base = db.databaseName() + QLatin1Char('_') + stamp + tag;
    QString file = QDir(folder).filePath(base + QLatin1Char('.') + db.dialect().backupSuffix());
    // If a backup with that name already exists, a counter is added: "_2", then "_3", and so on.
    for (int n = 2; QFile::exists(file); ++n)
        file = QDir(folder).filePath(base + QLatin1Char('_') + QString::number(n) + QLatin1Char('.')
                                     + db.dialect().backupSuffix());
    db.dialect().backup(db, file);
    // Checked after the dialect has run, so an engine that reports success without writing a file
    // still fails here.
    if (!QFile::exists(file))
        throw DbError(QStringLiteral("备份失败：没有写出文件 ") + file);
    return file;
}

} // namespace

QString backup_file(Database &db, const QString &pt)
{
    return backup(db, pt, QString());
}

QString backup_file_csh(Database &db, const QString &pt)
{
    return backup(db, pt, QStringLiteral("_csh"));
}

} // namespace Procedures
