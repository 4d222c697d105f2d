#include "db/sql.h"

#include "db/database.h"
#include "db/db_error.h"

#include <QSqlError>
#include <QSqlRecord>

namespace Sql {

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
    return exec(db.sql(), statement, values);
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
