#pragma once

#include "app/config.h"
#include "db/dialect.h"

#include <QSqlDatabase>
#include <QString>
#include <memory>

// The one database connection of the process. Every window and every domain
// operation works on it; the login window closes and reopens it.
class Database {
public:
    static constexpr const char *kConnectionName = "membercard";

    explicit Database(const Config &config, const QString &connectionName = QLatin1String(kConnectionName));
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // Closes the connection if it is open, then opens it with the values read at
    // start-up, and creates the schema on an empty database. Throws DbError.
    void reopen();
    void close();
    bool isOpen() const;

    QSqlDatabase sql() const;
    const Dialect &dialect() const { return *dialect_; }
    const Config &config() const { return config_; }

    // Name of the database as the operator knows it ("demo"), used in backup names.
    QString databaseName() const;
    // For SQLite: the file behind the database.
    QString sqliteFile() const;

    // Transaction nesting: the outermost Transaction really begins and commits.
    int transactionDepth() const { return depth_; }

private:
    friend class Transaction;
    Config config_;
    QString connectionName_;
    std::unique_ptr<Dialect> dialect_;
    int depth_ = 0;
};

// Folder in which an embedded database named without a path is kept.
QString defaultDataFolder();
