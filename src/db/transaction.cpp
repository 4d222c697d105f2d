#include "db/transaction.h"

#include "db/database.h"
#include "db/db_error.h"

thread_local bool Transaction::innerFailed_ = false;

Transaction::Transaction(Database &db) : db_(db), outer_(db.depth_ == 0)
{
    if (outer_) {
        innerFailed_ = false;
        QSqlDatabase sql = db_.sql();
        if (!sql.transaction())
            throw DbError(QStringLiteral("无法开始数据库事务"), sql.lastError());
    }
    ++db_.depth_;
}

Transaction::~Transaction()
{
    if (done_)
        return;
    --db_.depth_;
    if (outer_) {
        db_.sql().rollback();
        innerFailed_ = false;
    } else {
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
    QSqlDatabase sql = db_.sql();
    if (innerFailed_) {
        sql.rollback();
        innerFailed_ = false;
        throw DbError(QStringLiteral("操作未完成，数据未改变"));
    }
    if (!sql.commit()) {
        const QSqlError err = sql.lastError();
        sql.rollback();
        throw DbError(QStringLiteral("保存失败，数据未改变"), err);
    }
}
