#pragma once

#include "db/connection_settings.h"
#include "db/dialect.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <memory>

class Database;
namespace Sql {
QSqlQuery exec(const Database &db, const QString &statement, const QVariantList &values);
}

// The one database connection of the process. Every window and every domain
// operation works on it; the login window closes and reopens it.
class Database {
public:
    static constexpr const char *kConnectionName = "membercard";

    explicit Database(const ConnectionSettings &settings, const QString &connectionName = QLatin1String(kConnectionName));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Closes the connection if it is open, then opens it with the values read at
    // start-up, and creates the schema on an empty database (or brings an older
    // one up to date). Throws DbError.
    void reopen();
    // Closes the connection (SQLite: after PRAGMA optimize keeps the planner's
    // statistics current) and forgets the statements prepared on it.
    void close();
    bool isOpen() const;

    QSqlDatabase sql() const;
    const Dialect &dialect() const { return *dialect_; }
    // The values the connection was made with.
    const ConnectionSettings &config() const { return config_; }

    // Name of the database as the operator knows it ("demo"), used in backup names.
    QString databaseName() const;
    // For SQLite: the file behind the database.
    QString sqliteFile() const;

    // The columns of a table as the driver describes them (names and types;
    // empty when the table is missing). Read from the catalogue once per
    // connection: the schema changes only when the connection is (re)opened,
    // and on PostgreSQL the catalogue query costs more than reading a page of
    // rows. A missing table is asked for again next time.
    QSqlRecord tableRecord(const QString &table) const;

    // Transaction nesting: the outermost Transaction really begins and commits.
    int transactionDepth() const { return depth_; }

    // Statements this connection has sent to the engine through the statement
    // layer (Sql::exec and friends, Transaction's begin, commit and rollback).
    // On PostgreSQL each is one network round trip: a bound statement costs one
    // once it is prepared (two the first time), a transaction of n statements
    // n + 2. For tests and benchmarks.
    qint64 roundTrips() const { return roundTrips_; }
    // Statements kept prepared on this connection (PostgreSQL; 0 on SQLite). A
    // statement text built with varying content would prepare a new statement
    // each time: past kMaxPreparedStatements the connection forgets them all.
    int preparedStatements() const { return int(prepared_.size()); }
    static constexpr int kMaxPreparedStatements = 500;

private:
    friend class Transaction;
    friend QSqlQuery Sql::exec(const Database &db, const QString &statement, const QVariantList &values);

    void beginTransaction();
    bool commitTransaction(QSqlError *error);
    void rollbackTransaction();
    bool execPlain(const QString &statement, QSqlError *error = nullptr);

    ConnectionSettings config_;
    QString connectionName_;
    std::unique_ptr<Dialect> dialect_;
    int depth_ = 0;
    // Statement text → name of the server-side prepared statement (PostgreSQL).
    mutable QHash<QString, QString> prepared_;
    mutable QHash<QString, QSqlRecord> tableRecords_;
    mutable int nextStatement_ = 0;
    mutable qint64 roundTrips_ = 0;
};

// Folder in which an embedded database named without a path is kept.
QString defaultDataFolder();
