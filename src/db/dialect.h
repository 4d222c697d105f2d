#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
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
    // Work done on an open connection just before it closes (no transaction open).
    virtual void beforeClose(QSqlDatabase &db) const = 0;
    // The statement that begins a transaction (SQLite: BEGIN IMMEDIATE, which
    // takes the write lock at once and waits for it under the busy timeout).
    virtual QString beginStatement() const = 0;

    // The form in which the statement layer binds a value. Dates and times are
    // bound as local wall-clock text "yyyy-MM-dd HH:mm:ss" (a QDate as its day's
    // 00:00:00 on SQLite), never in Qt's default forms; on SQLite every date and
    // time column holds that one text form, so text comparison orders them.
    // Every other value is returned as it is.
    virtual QVariant bindValue(const QVariant &value) const = 0;
    // Connection parameters from the configuration values.
    virtual void applyConnectionSettings(QSqlDatabase &db, const QString &server, const QString &user,
                                         const QString &password, const QString &database) const = 0;

    // A money expression as stored: exact to 0.0001 yuan. Every write of a money
    // column goes through it: "set m_ckye = " + money("m_ckye - ?").
    virtual QString money(const QString &expression) const = 0;
    // A balance guard: "<column> >= ?" comparing the stored amount rounded to
    // 0.0001 with the bound amount (on SQLite a REAL built from fractions may be
    // 9.999999999999998 where 10 was meant). Bind Money::toSql().
    virtual QString moneyAtLeast(const QString &column) const = 0;
    // The exact total of a money expression over a group (no floating-point
    // tail on SQLite, whose sum() adds plain doubles); null when no row.
    virtual QString moneySum(const QString &expression) const = 0;
    // Month and day of a date column as a whole number month * 100 + day
    // (13 October → 1013). The schema's birthday index is on this expression:
    // lists by birthday compare it with bound numbers to use the index.
    virtual QString monthDayOf(const QString &column) const = 0;
    // Row lock suffix for a select that is followed by an update of the same rows.
    virtual QString forUpdate() const = 0;
    // Row lock suffix for a select that needs the row to keep its key (card
    // number) until the transaction ends, without waiting for updates of other
    // columns (balances): waits only for a change of the key or a delete.
    virtual QString forKeyShare() const = 0;
    // Whether an engine's error code (DbError::nativeCode) says a unique index
    // refused a value.
    virtual bool isUniqueViolation(const QString &nativeCode) const = 0;
    // Name under which QSqlTableModel::setTable finds a table or view.
    virtual QString tableName(const QString &name) const = 0;
    // A prefix match on a text column that can use an index: "<column> >= ? and <column> < ?".
    // Bind the prefix and prefixUpperBound(prefix). Both engines need binary
    // (code point) order for it: SQLite's default collation, and a PostgreSQL
    // database created with the C or C.UTF-8 collation.
    QString prefixRange(const QString &column) const
    {
        return QStringLiteral("(%1 >= ? and %1 < ?)").arg(column);
    }
    // Days as a half-open range: "(<column> >= ? and <column> < ?)"; bind
    // dayRangeValues(first, last), i.e. the first day's 00:00:00 and the 00:00:00
    // of the day after the last. A row at 23:59:59 of the last day is in, one at
    // 00:00:00 of the next day is out, on both engines and for date and
    // date-time columns alike.
    QString dayRange(const QString &column) const
    {
        return QStringLiteral("(%1 >= ? and %1 < ?)").arg(column);
    }
    static QVariantList dayRangeValues(const QDate &first, const QDate &last)
    {
        return {dayStart(first), dayStart(last.addDays(1))};
    }
    static QVariantList dayRangeValues(const QDate &day) { return dayRangeValues(day, day); }
    // 00:00:00 of a day, as a value to bind.
    static QDateTime dayStart(const QDate &day) { return QDateTime(day, QTime(0, 0)); }

    // Writes a consistent copy of the whole database into `file`.
    virtual void backup(Database &db, const QString &file) const = 0;
    // File name extension of a backup ("db" or "sql").
    virtual QString backupSuffix() const = 0;

    static std::unique_ptr<Dialect> forDriver(const QString &driverKey);
};

// Upper bound for a prefix range: the prefix with its last character raised by one.
QString prefixUpperBound(const QString &prefix);
