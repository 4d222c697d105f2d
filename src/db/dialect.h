#pragma once

#include <QSqlDatabase>
#include <QString>
#include <memory>

class Database;

// Everything that differs between the embedded SQLite database and a shared
// PostgreSQL server lives here; the rest of the program asks the dialect.
class Dialect {
public:
    enum class Engine { Sqlite, Postgres };

    virtual ~Dialect() = default;
    virtual Engine engine() const = 0;
    virtual QString name() const = 0;        // "sqlite" or "postgres"
    virtual QString qtDriver() const = 0;    // QSQLITE or QPSQL

    // Folder of the schema files in the resources and under sql/.
    QString schemaResource() const { return QStringLiteral(":/sql/") + name() + QStringLiteral("/schema.sql"); }

    // Settings applied right after the connection opens.
    virtual void configureConnection(QSqlDatabase &db) const = 0;
    // Connection parameters from the configuration values.
    virtual void applyConnectionSettings(QSqlDatabase &db, const QString &server, const QString &user,
                                         const QString &password, const QString &database) const = 0;

    // A money expression as stored: exact to 0.0001 yuan.
    virtual QString money(const QString &expression) const = 0;
    // Row lock suffix for a select that is followed by an update of the same rows.
    virtual QString forUpdate() const = 0;
    // Name under which QSqlTableModel::setTable finds a table or view.
    virtual QString tableName(const QString &name) const = 0;
    // A prefix match on a text column that can use an index: "<column> >= ? and <column> < ?".
    QString prefixRange(const QString &column) const
    {
        return QStringLiteral("(%1 >= ? and %1 < ?)").arg(column);
    }

    // Writes a consistent copy of the whole database into `file`.
    virtual void backup(Database &db, const QString &file) const = 0;
    // File name extension of a backup ("db" or "sql").
    virtual QString backupSuffix() const = 0;

    static std::unique_ptr<Dialect> forDriver(const QString &driverKey);
};

// Upper bound for a prefix range: the prefix with its last character raised by one.
QString prefixUpperBound(const QString &prefix);
