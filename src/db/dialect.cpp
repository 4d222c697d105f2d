/*
 * Implements the two dialects behind Dialect. The SQLite dialect binds dates as local text, rounds
 * money to 0.0001 inside the SQL and backs up with VACUUM INTO. The PostgreSQL dialect splits the
 * port off the server setting, leaves rounding to its numeric columns, adds row-lock suffixes and
 * backs up by running pg_dump. Dialect::forDriver picks one of them from the configured driver
 * key. Both dialects format date-times through dateTimeText, so either engine stores the same
 * wall-clock text. prefixUpperBound gives the second bound for Dialect::prefixRange.
 */
#include "db/dialect.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlError>
#include <QSqlQuery>

namespace {

QString dateTimeText(const QDateTime &dt)
{
    // The value is converted to the workstation's zone before formatting, so the stored text is
    // local wall-clock time whatever zone the QDateTime carried.
    return dt.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

class SqliteDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::Sqlite; }
    QString name() const override { return QStringLiteral("sqlite"); }
    QString qtDriver() const override { return QStringLiteral("QSQLITE"); }

    void applyConnectionSettings(QSqlDatabase &db, const QString &, const QString &, const QString &,
                                 const QString &database) const override
    {
        db.setDatabaseName(database);
        // Several processes on one machine may share the file: wait for a lock
        // instead of failing at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
        // Numbers come back as doubles; Money::fromVariant rounds them to the nearest 0.0001.
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }

    void configureConnection(QSqlDatabase &db) const override
    {
        // WAL lets readers go on while one writer commits.
        Sql::exec(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        // A committed deposit must survive a power failure: NORMAL in WAL mode
        // may lose the last commits.
        Sql::exec(db, QStringLiteral("PRAGMA synchronous=FULL"));
    }

    void beforeClose(QSqlDatabase &db) const override
    {
        // Keeps the planner's statistics current, as SQLite recommends for a
        // connection that is about to close; bounded so that it stays quick.
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA analysis_limit=400"));
        // Results are not read: close() goes on whatever these statements return.
        q.exec(QStringLiteral("PRAGMA optimize"));
    }

    QString beginStatement() const override { return QStringLiteral("BEGIN IMMEDIATE"); }

    QVariant bindValue(const QVariant &value) const override
    {
        if (value.isNull())
            return value;
        switch (value.typeId()) {
        case QMetaType::QDate:
            // A date is bound in the same text form as dayStart, so a date column compares
            // correctly with day-range bounds.
            return value.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
        case QMetaType::QDateTime:
            return dateTimeText(value.toDateTime());
        default:
            return value;
        }
    }

    QString money(const QString &expression) const override
    {
        // Rounding on every write keeps sums of fractions on the 0.0001 grid: 0.1 + 0.2 is stored
        // as 0.3, not 0.30000000000000004.
        return QStringLiteral("round(%1, 4)").arg(expression);
    }
    QString moneyAtLeast(const QString &column) const override
    {
        return QStringLiteral("round(%1, 4) >= round(?, 4)").arg(column);
    }
    QString moneySum(const QString &expression) const override
    {
        // Adds whole ten-thousandths as 64-bit integers: exact for any number of rows.
        return QStringLiteral("(sum(cast(round((%1) * 10000) as integer)) / 10000.0)").arg(expression);
    }
    QString monthDayOf(const QString &column) const override
    {
        // strftime on the stored text gives the month and day as four digits, e.g. "1013", and the
        // cast makes that 1013.
        return QStringLiteral("cast(strftime('%m%d', %1) as integer)").arg(column);
    }
    // No suffix: SQLite has no row locks, and BEGIN IMMEDIATE already holds the write lock until
    // the transaction ends.
    QString forUpdate() const override { return QString(); }
    QString forKeyShare() const override { return QString(); }
    // SQLITE_CONSTRAINT_UNIQUE and _PRIMARYKEY (extended codes), or the bare SQLITE_CONSTRAINT.
    bool isUniqueViolation(const QString &code) const override
    {
        return code == QLatin1String("2067") || code == QLatin1String("1555") || code == QLatin1String("19");
    }
    QString tableName(const QString &name) const override { return name; }

    void backup(Database &db, const QString &file) const override
    {
        // VACUUM INTO refuses an existing target file, so any old file of that name is removed
        // first.
        if (QFile::exists(file))
            QFile::remove(file);
        // VACUUM INTO writes a consistent snapshot; the file name is bound as a parameter, not
        // pasted into the SQL.
        Sql::exec(db, QStringLiteral("VACUUM INTO ?"), {file});
    }
    QString backupSuffix() const override { return QStringLiteral("db"); }
};

class PostgresDialect final : public Dialect {
public:
    Engine engine() const override { return Engine::Postgres; }
    QString name() const override { return QStringLiteral("postgres"); }
    QString qtDriver() const override { return QStringLiteral("QPSQL"); }

    void applyConnectionSettings(QSqlDatabase &db, const QString &server, const QString &user,
                                 const QString &password, const QString &database) const override
    {
        QString host = server;
        int port = 5432;
        // An optional ":port" suffix: "dbhost:5433" gives host dbhost and port 5433. A non-numeric
        // suffix, or a colon in first position, leaves the whole text as the host with port 5432.
        const qsizetype colon = server.lastIndexOf(QLatin1Char(':'));
        if (colon > 0) {
            bool ok = false;
            const int p = server.mid(colon + 1).toInt(&ok);
            if (ok) {
                port = p;
                host = server.left(colon);
            }
        }
        db.setHostName(host);
        db.setPort(port);
        db.setUserName(user);
        db.setPassword(password);
        db.setDatabaseName(database);
        db.setConnectOptions(QStringLiteral("connect_timeout=10"));
        db.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
    }

    void configureConnection(QSqlDatabase &db) const override
    {
        // Keeps the server's notices off the connection; only warnings and errors are sent.
        Sql::exec(db, QStringLiteral("SET client_min_messages TO warning"));
    }

    // The server keeps its statistics itself (autovacuum, on by default).
    void beforeClose(QSqlDatabase &) const override {}

    // A plain BEGIN is enough: writers wait on the rows they lock with forUpdate or forKeyShare.
    QString beginStatement() const override { return QStringLiteral("BEGIN"); }

    QVariant bindValue(const QVariant &value) const override
    {
        // Qt would send a QDateTime as a UTC time with zone, which the server
        // turns into its own zone's wall-clock time; the columns hold the
        // workstation's wall-clock time, as on SQLite.
        if (!value.isNull() && value.typeId() == QMetaType::QDateTime)
            return dateTimeText(value.toDateTime());
        // A QDate is bound unchanged; the date type takes it as a calendar day.
        return value;
    }

    // No rounding in SQL: the numeric(19,4) columns keep exact decimals.
    QString money(const QString &expression) const override { return expression; }
    QString moneyAtLeast(const QString &column) const override { return QStringLiteral("%1 >= ?").arg(column); }
    QString moneySum(const QString &expression) const override { return QStringLiteral("sum(%1)").arg(expression); }
    QString monthDayOf(const QString &column) const override
    {
        // extract() on a date is immutable, so it can be indexed (to_char cannot).
        return QStringLiteral("(extract(month from %1) * 100 + extract(day from %1))").arg(column);
    }
    QString forUpdate() const override { return QStringLiteral(" for update"); }
    QString forKeyShare() const override { return QStringLiteral(" for key share"); }
    // 23505 is the SQLSTATE for unique_violation.
    bool isUniqueViolation(const QString &code) const override { return code == QLatin1String("23505"); }
    QString tableName(const QString &name) const override { return name.toLower(); }

    void backup(Database &db, const QString &file) const override
    {
        // pg_dump connects with the same host, port, user and database as the open connection.
        const QSqlDatabase sql = db.sql();
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The password goes through the environment so that pg_dump does not prompt for it.
        env.insert(QStringLiteral("PGPASSWORD"), sql.password());
        p.setProcessEnvironment(env);
        // Without owners and privileges the dump can be restored under another user.
        const QStringList args{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                               QStringLiteral("-h"), sql.hostName(),
                               QStringLiteral("-p"), QString::number(sql.port()),
                               QStringLiteral("-U"), sql.userName(),
                               QStringLiteral("-f"), file,
                               sql.databaseName()};
        p.start(QStringLiteral("pg_dump"), args);
        if (!p.waitForStarted(10000))
            throw DbError(QStringLiteral("无法启动 pg_dump，请确认已安装 PostgreSQL 客户端"));
        // No time limit: a large database may take long to dump.
        p.waitForFinished(-1);
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            // A partly written file is removed, so the caller never finds a broken backup.
            QFile::remove(file);
            throw DbError(QStringLiteral("备份失败：") + QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        }
    }
    QString backupSuffix() const override { return QStringLiteral("sql"); }
};

} // namespace

std::unique_ptr<Dialect> Dialect::forDriver(const QString &driverKey)
{
    // Case and surrounding spaces are ignored (" qpsql " is PostgreSQL); any other key, the empty
    // key included, gives SQLite.
    const QString k = driverKey.trimmed().toUpper();
    if (k == QLatin1String("PSQL") || k == QLatin1String("POSTGRES") || k == QLatin1String("POSTGRESQL")
        || k == QLatin1String("QPSQL"))
        return std::make_unique<PostgresDialect>();
    return std::make_unique<SqliteDialect>();
}

QString prefixUpperBound(const QString &prefix)
{
    // An empty prefix gives an empty bound.
    if (prefix.isEmpty())
        return QString();
    QString upper = prefix;
    // Only the last character is raised: "AB12" gives "AB13", so the range covers every text that
    // begins with "AB12".
    upper[upper.size() - 1] = QChar(upper.at(upper.size() - 1).unicode() + 1);
    return upper;
}
