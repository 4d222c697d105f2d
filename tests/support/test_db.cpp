/*
 * Provides each test with its own database: configFor derives connection settings for SQLite or
 * PostgreSQL from environment variables, and fresh() prepares the target before opening it through
 * Database::reopen. For SQLite that means a new file name in a process-wide temporary directory.
 * For PostgreSQL, a database named after the test is created if absent, then either emptied and
 * refilled with the initial rows or, when that is not possible, given an empty public schema. A
 * separate admin connection does that work and is removed before the Database is built.
 */
#include "test_db.h"

#include "db/db_error.h"
#include "db/schema.h"
#include "db/sql.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace TestDb {

namespace {

QString env(const char *name, const QString &fallback = QString())
{
    const QByteArray v = qgetenv(name);
    return v.isEmpty() ? fallback : QString::fromLocal8Bit(v);
}

// Lower-cases the name and turns every character that is not a letter or digit into '_', so
// 'Tst-Voucher' becomes 'tst_voucher'; the result is pasted into a create database statement.
QString testName()
{
    QString n = env("MEMBERCARD_TEST_NAME", QCoreApplication::applicationName());
    n = n.toLower();
    for (QChar &c : n)
        if (!c.isLetterOrNumber())
            c = QLatin1Char('_');
    return n;
}

// Static so it lasts for the whole process; the SQLite files and the backup path live in it.
QTemporaryDir &tempDir()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

bool postgresConfigured()
{
    return !env("MEMBERCARD_TEST_PG_HOST").isEmpty();
}

void addEngineRows()
{
    QTest::addColumn<QString>("engine");
    QTest::newRow("sqlite") << QStringLiteral("sqlite");
    if (postgresConfigured())
        QTest::newRow("postgres") << QStringLiteral("postgres");
}

ConnectionSettings configFor(const QString &engine)
{
    ConnectionSettings c;
    if (engine == QLatin1String("postgres")) {
        c.driver = QStringLiteral("PSQL");
        c.serverName = env("MEMBERCARD_TEST_PG_HOST") + QLatin1Char(':') + env("MEMBERCARD_TEST_PG_PORT", QStringLiteral("5432"));
        c.logId = env("MEMBERCARD_TEST_PG_USER", QStringLiteral("membercard"));
        c.logPass = env("MEMBERCARD_TEST_PG_PASSWORD", QStringLiteral("membercard"));
        c.database = QStringLiteral("mc_") + testName();
    } else {
        c.driver = QStringLiteral("SQLITE");
        // The counter gives each call a new file name: test_1.db, test_2.db and so on.
        static int counter = 0;
        c.database = tempDir().filePath(QStringLiteral("test_%1.db").arg(++counter));
    }
    c.backpath = tempDir().filePath(QStringLiteral("backup"));
    return c;
}

namespace {

// Empties every table of an existing test database and puts the initial rows
// back: much faster than recreating the schema for every test.
bool emptyExisting(QSqlDatabase &db)
{
    // Only a database created at the current version (one version row; an
    // upgraded one has more) is emptied and used again.
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("select max(version), count(*) from m_schema_version")) || !q.next()
        || q.value(0).toInt() != Schema::kVersion || q.value(1).toInt() != 1)
        return false;
    QStringList tables;
    QSqlQuery t(db);
    t.exec(QStringLiteral("select table_name from information_schema.tables where table_schema = 'public' "
                          "and table_type = 'BASE TABLE' and table_name <> 'm_schema_version'"));
    while (t.next())
        tables << t.value(0).toString();
    if (tables.size() < 31)
        return false;
    QSqlQuery w(db);
    // One truncate covers all the tables, and restart identity resets the sequences so that ids
    // start again as in a new schema. The version table was left out of the list, so its single
    // row stays.
    if (!w.exec(QStringLiteral("truncate ") + tables.join(QStringLiteral(", ")) + QStringLiteral(" restart identity")))
        return false;
    const auto dialect = Dialect::forDriver(QStringLiteral("PSQL"));
    // Only the insert statements of the PostgreSQL schema script are run again, which restores the
    // initial rows without recreating tables.
    for (const QString &s : Schema::statements(Schema::script(*dialect)))
        if (s.startsWith(QLatin1String("insert"), Qt::CaseInsensitive) && !w.exec(s))
            return false;
    return true;
}

void preparePostgres(const ConnectionSettings &c)
{
    // A connection name of its own keeps this work off the process connection that Database opens.
    const QString admin = QStringLiteral("membercard_test_admin");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), admin);
        const QStringList hp = c.serverName.split(QLatin1Char(':'));
        db.setHostName(hp.value(0));
        // A serverName without ':' gets port 5432.
        db.setPort(hp.value(1, QStringLiteral("5432")).toInt());
        db.setUserName(c.logId);
        db.setPassword(c.logPass);
        // The check and the create run from the server's postgres database, since the test
        // database may not exist yet.
        db.setDatabaseName(QStringLiteral("postgres"));
        if (!db.open())
            throw DbError(QStringLiteral("test server"), db.lastError());
        {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("select 1 from pg_database where datname = ?"));
            q.addBindValue(c.database);
            q.exec();
            if (!q.next()) {
                QSqlQuery create(db);
                // A database name cannot be bound; it is made of [a-z0-9_] above.
                if (!create.exec(QStringLiteral("create database ") + c.database
                                 + QStringLiteral(" encoding 'UTF8' template template0")))
                    throw DbError(QStringLiteral("create test database"), create.lastError());
            }
        }
        db.close();
        db.setDatabaseName(c.database);
        if (!db.open())
            throw DbError(QStringLiteral("open test database"), db.lastError());
        // If the database cannot be emptied and reused, the whole public schema is dropped and
        // recreated empty.
        if (!emptyExisting(db)) {
            QSqlQuery drop(db);
            // Keeps the notices printed by the cascade drop out of the test output.
            drop.exec(QStringLiteral("set client_min_messages to warning"));
            if (!drop.exec(QStringLiteral("drop schema if exists public cascade"))
                || !drop.exec(QStringLiteral("create schema public")))
                throw DbError(QStringLiteral("reset test database"), drop.lastError());
        }
        db.close();
    }
    // The QSqlDatabase handle went out of scope in the block above, and removeDatabase is called
    // only after that.
    QSqlDatabase::removeDatabase(admin);
}

} // namespace

std::unique_ptr<Database> fresh(const QString &engine)
{
    const ConnectionSettings c = configFor(engine);
    if (engine == QLatin1String("postgres"))
        preparePostgres(c);
    else
        QFile::remove(c.database);
    auto db = std::make_unique<Database>(c);
    db->reopen();
    return db;
}

void exec(Database &db, const QString &statement, const QVariantList &values)
{
    Sql::exec(db, statement, values);
}

} // namespace TestDb
