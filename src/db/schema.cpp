/*
 * Loads the engine's schema and migration scripts from compiled-in resources, splits them into
 * statements and applies them through ensure. ensure reads the recorded version and opens one
 * transaction; on PostgreSQL it also locks the version table exclusively. It then runs either the
 * full script on an empty database or each migration in turn. The version is checked twice, once
 * cheaply before the transaction and again inside it, because another workstation may have
 * finished the work while this one waited for the lock.
 */
#include "db/schema.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>

// The schema files (and the other resources) are compiled into the static
// core library; a static library must register them explicitly.
static void initResources()
{
    Q_INIT_RESOURCE(membercard);
}

namespace Schema {

QStringList statements(const QString &scriptText)
{
    QStringList out;
    QString current;
    const QStringList lines = scriptText.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        // The raw line is kept so the statement keeps its indentation, while blank and "--" lines
        // are dropped even inside a statement. Example: "create table t (", "  a int", ");" give
        // "create table t (\n  a int\n)" once the trailing ';' is chopped.
        current += raw;
        current += QLatin1Char('\n');
        if (line.endsWith(QLatin1Char(';'))) {
            QString stmt = current.trimmed();
            stmt.chop(1);
            // A line holding only ";" yields an empty statement, which is skipped.
            if (!stmt.trimmed().isEmpty())
                out << stmt;
            current.clear();
        }
    }
    // Text after the last ';' still counts as a statement, so a script whose final line lacks a
    // ';' loses nothing.
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

QStringList businessTables()
{
    return {QStringLiteral("m_memmsg"),       QStringLiteral("m_memproxf_zcb"), QStringLiteral("m_memproxf"),
            QStringLiteral("m_memxfexf_zcb"), QStringLiteral("m_memxfexf"),     QStringLiteral("m_memjfxf_zcb"),
            QStringLiteral("m_memjfxf"),      QStringLiteral("m_memzsxf_zcb"),  QStringLiteral("m_memzsxf"),
            QStringLiteral("m_memxfjzb"),     QStringLiteral("m_memsxf"),       QStringLiteral("m_memck"),
            QStringLiteral("m_memqk"),        QStringLiteral("m_djcz")};
}

namespace {

QString resource(const QString &path)
{
    initResources();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("找不到数据库结构文件 %1").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

} // namespace

QString script(const Dialect &dialect)
{
    return resource(dialect.schemaResource());
}

QString migrationScript(const Dialect &dialect, int toVersion)
{
    return resource(QStringLiteral(":/sql/%1/migrate_%2.sql").arg(dialect.name()).arg(toVersion));
}

int version(Database &db)
{
    // A database without the version table counts as version 0, which ensure treats as empty and
    // gives the full script.
    if (!db.sql().tables().contains(QStringLiteral("m_schema_version"), Qt::CaseInsensitive))
        return 0;
    return Sql::scalar(db, QStringLiteral("select max(version) from m_schema_version")).toInt();
}

void ensure(Database &db)
{
    if (version(db) >= kVersion)
        return;
    // One transaction; a second workstation starting at the same time waits for
    // it (SQLite: the write lock; PostgreSQL: the version table's lock) and then
    // finds the work done.
    Transaction tx(db);
    if (db.dialect().engine() == Dialect::Engine::Postgres
        && db.sql().tables().contains(QStringLiteral("m_schema_version"), Qt::CaseInsensitive))
        Sql::exec(db, QStringLiteral("lock table m_schema_version in exclusive mode"));
    // Read again under the transaction and lock, since the first check ran before either was held.
    const int current = version(db);
    if (current >= kVersion)
        return;
    if (current == 0) {
        for (const QString &s : statements(script(db.dialect())))
            Sql::exec(db, s);
        // A fresh database is recorded directly at kVersion, with no rows for the intermediate
        // versions.
        Sql::exec(db, QStringLiteral("insert into m_schema_version(version) values (?)"), {kVersion});
    } else {
        // Example: current 1 with kVersion 2 runs migrate_2.sql and records 2. Each version row
        // follows its own script, so max(version) tracks the steps.
        for (int v = current + 1; v <= kVersion; ++v) {
            for (const QString &s : statements(migrationScript(db.dialect(), v)))
                Sql::exec(db, s);
            Sql::exec(db, QStringLiteral("insert into m_schema_version(version) values (?)"), {v});
        }
    }
    // If any statement throws, tx leaves scope uncommitted and everything rolls back to the old
    // version.
    tx.commit();
}

} // namespace Schema
