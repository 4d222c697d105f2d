/*
 * Writes single rows by their surrogate key with bound values and turns the database's outcomes
 * into messages an operator can read. insert and update run their statement through
 * refusingDuplicates. It rewrites a unique-index violation, as the dialect recognises it, into the
 * duplicate message and rethrows any other DbError unchanged; remove does not go through it.
 * update and remove treat an affected-row count other than one as the row having vanished and
 * throw the gone message.
 */
#include "records/record_store.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"

namespace RecordStore {

QString goneMessage()
{
    return QStringLiteral("该记录已被其他工作站删除或修改，未保存");
}

QString duplicateMessage()
{
    return QStringLiteral("已有相同编号的记录（可能刚由其他工作站保存），未保存");
}

namespace {

// A unique index refused the row: the operator is told so, not the driver's text.
template <typename F>
auto refusingDuplicates(Database &db, F write)
{
    try {
        return write();
    } catch (const DbError &e) {
        // Only the dialect knows which native error code means a unique violation, so the check
        // goes through it rather than the message text.
        if (db.dialect().isUniqueViolation(e.nativeCode()))
            throw DbError(duplicateMessage());
        throw;
    }
}

} // namespace

qint64 insert(Database &db, const QString &table, const QStringList &fields, const QVariantList &values)
{
    QString statement;
    if (fields.isEmpty()) {
        statement = QStringLiteral("insert into %1 default values returning id").arg(table);
    } else {
        // One placeholder per field, in field order, so values must line up with fields; for
        // example fields {a, b} give "insert into t (a, b) values (?, ?) returning id".
        QStringList marks;
        for (qsizetype i = 0; i < fields.size(); ++i)
            marks << QStringLiteral("?");
        statement = QStringLiteral("insert into %1 (%2) values (%3) returning id")
                        .arg(table, fields.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    }
    const QVariant id = refusingDuplicates(db, [&] { return Sql::scalar(db, statement, values); });
    // A missing or null id means the insert handed back no key, and the caller gets an error
    // instead of a silent id of 0.
    if (!id.isValid() || id.isNull())
        throw DbError(QStringLiteral("保存失败：新记录没有得到编号"));
    return id.toLongLong();
}

void update(Database &db, const QString &table, qint64 id, const QStringList &fields, const QVariantList &values)
{
    QStringList sets;
    for (const QString &f : fields)
        sets << f + QStringLiteral(" = ?");
    QVariantList bound = values;
    // The id is bound last because its placeholder follows every set clause.
    bound << id;
    QString statement;
    if (sets.isEmpty()) // nothing to change: still make sure the row is there
        statement = QStringLiteral("update %1 set id = id where id = ?").arg(table);
    else
        statement = QStringLiteral("update %1 set %2 where id = ?").arg(table, sets.join(QStringLiteral(", ")));
    // Exactly one affected row is required: zero means another workstation removed the row since
    // it was read.
    if (refusingDuplicates(db, [&] { return Sql::execAffected(db, statement, bound); }) != 1)
        throw DbError(goneMessage());
}

void remove(Database &db, const QString &table, qint64 id)
{
    if (Sql::execAffected(db, QStringLiteral("delete from %1 where id = ?").arg(table), {id}) != 1)
        throw DbError(goneMessage());
}

} // namespace RecordStore
