/*
 * Wraps one named Qt SQL connection, whose engine-specific behaviour comes from the Dialect chosen
 * by the configured driver. The constructor registers the connection and the destructor removes
 * it. reopen closes the connection, points it at the SQLite file or the PostgreSQL database, opens
 * it and runs Schema::ensure. close clears the per-connection caches, so statements and table
 * records are fetched again after a reopen.
 */
#include "db/database.h"

#include "db/db_error.h"
#include "db/schema.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>

QString defaultDataFolder()
{
    // A non-empty MEMBERCARD_DATA_DIR sets the folder. Otherwise the folder is membercard under
    // the platform's data location, or under the home folder when there is no such location.
    const QByteArray env = qgetenv("MEMBERCARD_DATA_DIR");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dir.isEmpty())
        dir = QDir::homePath();
    return QDir(dir).filePath(QStringLiteral("membercard"));
}

Database::Database(const ConnectionSettings &settings, const QString &connectionName)
    : config_(settings), connectionName_(connectionName), dialect_(Dialect::forDriver(settings.driver))
{
    QSqlDatabase::addDatabase(dialect_->qtDriver(), connectionName_);
}

Database::~Database()
{
    close();
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase Database::sql() const
{
    // Passing false fetches the connection without opening it.
    return QSqlDatabase::database(connectionName_, false);
}

bool Database::isOpen() const
{
    return sql().isOpen();
}

void Database::close()
{
    QSqlDatabase db = sql();
    if (db.isOpen()) {
        if (depth_ == 0)
            dialect_->beforeClose(db);
        db.close();
    }
    // These are reset even when the connection was already closed, because the prepared statements
    // and records belong to the closed connection.
    depth_ = 0;
    prepared_.clear();
    tableRecords_.clear();
}

QSqlRecord Database::tableRecord(const QString &table) const
{
    const auto cached = tableRecords_.constFind(table);
    if (cached != tableRecords_.constEnd())
        return *cached;
    const QSqlRecord record = sql().record(table);
    // Only non-empty records are cached, so a table that does not exist yet is asked for again on
    // the next call.
    if (!record.isEmpty())
        tableRecords_.insert(table, record);
    return record;
}

bool Database::execPlain(const QString &statement, QSqlError *error)
{
    QSqlQuery q(sql());
    // The count goes up before the statement runs, so failed statements are counted too.
    ++roundTrips_;
    if (q.exec(statement))
        return true;
    if (error)
        *error = q.lastError();
    return false;
}

void Database::beginTransaction()
{
    // SQLite: BEGIN IMMEDIATE takes the write lock now (waiting for it under
    // the busy timeout), so a transaction that reads before it writes cannot
    // fail later with "database is locked" because another program wrote.
    QSqlError err;
    if (!execPlain(dialect_->beginStatement(), &err))
        throw DbError(QStringLiteral("无法开始数据库事务"), err);
}

bool Database::commitTransaction(QSqlError *error)
{
    return execPlain(QStringLiteral("COMMIT"), error);
}

void Database::rollbackTransaction()
{
    // A failed rollback is ignored.
    execPlain(QStringLiteral("ROLLBACK"));
}

QString Database::sqliteFile() const
{
    QString name = config_.database;
    if (name.isEmpty())
        name = QStringLiteral("demo");
    // A bare name goes into the default data folder with .db added: "shop" becomes
    // <folder>/shop.db, and "shop.DB" keeps its suffix. A name with a slash or a backslash is used
    // as given.
    if (!name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))) {
        if (!name.endsWith(QLatin1String(".db"), Qt::CaseInsensitive))
            name += QStringLiteral(".db");
        return QDir(defaultDataFolder()).filePath(name);
    }
    return name;
}

QString Database::databaseName() const
{
    if (dialect_->engine() == Dialect::Engine::Sqlite)
        return QFileInfo(sqliteFile()).completeBaseName();
    return config_.database;
}

void Database::reopen()
{
    close();
    QSqlDatabase db = sql();
    if (dialect_->engine() == Dialect::Engine::Sqlite) {
        const QString file = sqliteFile();
        // The folder is created first, because SQLite creates the database file but not its
        // folder.
        QDir().mkpath(QFileInfo(file).absolutePath());
        dialect_->applyConnectionSettings(db, config_.serverName, config_.logId, config_.logPass, file);
    } else {
        dialect_->applyConnectionSettings(db, config_.serverName, config_.logId, config_.logPass,
                                          config_.database);
    }
    if (!db.open())
        throw DbError(QStringLiteral("数据库未能打开"), db.lastError());
    dialect_->configureConnection(db);
    Schema::ensure(*this);
}
