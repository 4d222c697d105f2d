#include "db/sql.h"

#include "db/database.h"
#include "db/db_error.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>

namespace Sql {

namespace {

// PostgreSQL numbers its parameters: '?' outside quotes becomes $1, $2 ...
QString numberedPlaceholders(const QString &statement)
{
    QString out;
    out.reserve(statement.size() + 16);
    QChar quote;
    int n = 0;
    for (const QChar c : statement) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    return out;
}

// The EXECUTE argument list, each value in the driver's own literal form (what
// Qt's driver sends for a bound value, too).
QString executeArguments(const QSqlDriver *driver, const QVariantList &values)
{
    QStringList args;
    args.reserve(values.size());
    for (const QVariant &v : values) {
        QSqlField f;
        f.setMetaType(v.metaType());
        if (v.isNull())
            f.clear();
        else
            f.setValue(v);
        args << driver->formatValue(f);
    }
    return args.join(QStringLiteral(", "));
}

bool isStalePreparedStatement(const QSqlError &error)
{
    // 26000: the prepared statement is gone (the session was reset);
    // 0A000: its cached plan no longer fits the tables (columns changed).
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("26000") || code == QLatin1String("0A000");
}

} // namespace

QSqlQuery exec(const QSqlDatabase &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (values.isEmpty()) {
        // Nothing to bind: run the text as it is (PostgreSQL cannot prepare
        // every kind of statement, e.g. SET or DDL).
        if (!q.exec(statement))
            throw DbError(QStringLiteral("数据库操作失败"), q.lastError());
        return q;
    }
    if (!q.prepare(statement))
        throw DbError(QStringLiteral("数据库语句错误"), q.lastError());
    for (const QVariant &v : values)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(QStringLiteral("数据库操作失败"), q.lastError());
    return q;
}

QSqlQuery exec(const Database &db, const QString &statement, const QVariantList &values)
{
    const Dialect &dialect = db.dialect();
    QVariantList bound;
    bound.reserve(values.size());
    for (const QVariant &v : values)
        bound << dialect.bindValue(v);

    if (dialect.engine() != Dialect::Engine::Postgres) {
        ++db.roundTrips_;
        return exec(db.sql(), statement, bound);
    }
    const QSqlDatabase sql = db.sql();
    if (bound.isEmpty()) {
        ++db.roundTrips_;
        QSqlQuery q(sql);
        if (!q.exec(statement))
            throw DbError(QStringLiteral("数据库操作失败"), q.lastError());
        return q;
    }

    // PostgreSQL: Qt's driver would PREPARE, EXECUTE and DEALLOCATE every bound
    // statement (three round trips). The connection keeps each statement text
    // prepared once and runs it with EXECUTE: one round trip. The server keeps
    // the statement, not a QSqlQuery, so any number of results of one statement
    // may be read at the same time.
    const QString arguments = executeArguments(sql.driver(), bound);
    for (int attempt = 0;; ++attempt) {
        QString name = db.prepared_.value(statement);
        if (name.isEmpty()) {
            if (db.prepared_.size() >= Database::kMaxPreparedStatements) {
                ++db.roundTrips_;
                QSqlQuery forget(sql);
                if (forget.exec(QStringLiteral("DEALLOCATE ALL")))
                    db.prepared_.clear();
            }
            name = QStringLiteral("mc_stmt_%1").arg(++db.nextStatement_);
            QSqlQuery prepare(sql);
            ++db.roundTrips_;
            if (!prepare.exec(QStringLiteral("PREPARE %1 AS %2").arg(name, numberedPlaceholders(statement))))
                throw DbError(QStringLiteral("数据库语句错误"), prepare.lastError());
            db.prepared_.insert(statement, name);
        }
        // Not forward-only: Qt's driver would stream a forward-only result row
        // by row and lose it when another statement runs before it is read to
        // the end. The whole result arrives with the one round trip; lists that
        // may be long are read in pages (keyset queries with a limit).
        QSqlQuery q(sql);
        ++db.roundTrips_;
        if (q.exec(QStringLiteral("EXECUTE %1 (%2)").arg(name, arguments)))
            return q;
        const QSqlError error = q.lastError();
        if (isStalePreparedStatement(error)) {
            db.prepared_.remove(statement);
            // Outside a transaction the statement can be prepared anew and run
            // again; inside one the server has already failed the transaction.
            if (attempt == 0 && db.transactionDepth() == 0) {
                QSqlQuery(sql).exec(QStringLiteral("DEALLOCATE ") + name);
                continue;
            }
        }
        throw DbError(QStringLiteral("数据库操作失败"), error);
    }
}

QVariant scalar(const Database &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = exec(db, statement, values);
    if (q.next())
        return q.value(0);
    return {};
}

int execAffected(const Database &db, const QString &statement, const QVariantList &values)
{
    QSqlQuery q = exec(db, statement, values);
    return q.numRowsAffected();
}

QVariant field(const QSqlQuery &query, const QString &name)
{
    const QSqlRecord rec = query.record();
    int i = rec.indexOf(name);
    if (i < 0) {
        for (int k = 0; k < rec.count(); ++k)
            if (rec.fieldName(k).compare(name, Qt::CaseInsensitive) == 0) {
                i = k;
                break;
            }
    }
    return i < 0 ? QVariant() : query.value(i);
}

} // namespace Sql
