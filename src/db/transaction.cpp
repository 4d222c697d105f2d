/*
 * Nests transactions over one Database. depth_ counts the open scopes, and only the outermost
 * scope begins, commits or rolls back. A per-thread flag records that an inner scope ended
 * uncommitted.
 */
#include "db/transaction.h"

#include "db/database.h"
#include "db/db_error.h"

#include <QSqlError>

thread_local bool Transaction::innerFailed_ = false;

Transaction::Transaction(Database &db) : db_(db), outer_(db.depth_ == 0)
{
    if (outer_) {
        innerFailed_ = false;
        db_.beginTransaction();
    }
    ++db_.depth_;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    --db_.depth_;
    if (outer_) {
        db_.rollbackTransaction();
        innerFailed_ = false;
    } else {
        // Inner scopes only mark failure; the outer commit sees the flag and rolls back instead.
        innerFailed_ = true;
    }
}

void Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    --db_.depth_;
    if (!outer_)
        return;
    if (innerFailed_) {
        db_.rollbackTransaction();
        innerFailed_ = false;
        throw DbError(QStringLiteral("操作未完成，数据未改变"));
    }
    QSqlError err;
    if (!db_.commitTransaction(&err)) {
        db_.rollbackTransaction();
        throw DbError(QStringLiteral("保存失败，数据未改变"), err);
    }
}
