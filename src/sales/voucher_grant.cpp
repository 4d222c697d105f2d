/*
 * Checks a voucher grant and applies it. The amount text must parse to a Money above zero and the
 * valid-until date must be valid; otherwise DbError is thrown before any statement runs. In one
 * Transaction the code raises m_djye of the member whose m_id equals the card. Only when that
 * update returns a row does it insert the m_djcz record and commit.
 */
#include "sales/voucher_grant.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"

Money VoucherGrant::grant(Database &db, const QString &card, const QString &amountText, const QDate &validUntil,
                          const QString &operatorName, const QDate &day)
{
    const auto amount = Money::parse(amountText);
    if (!amount)
        throw DbError(QStringLiteral("本次赠送金额不是有效的数字：") + amountText.trimmed());
    if (*amount <= Money())
        throw DbError(QStringLiteral("本次赠送金额必须大于0"));
    if (!validUntil.isValid())
        throw DbError(QStringLiteral("请选择有效期"));
    Money after;
    bool found = false;
    {
        Transaction tx(db);
        {
            QSqlQuery q = Sql::exec(db,
                                    QStringLiteral("update m_memmsg set m_djye = %1 where m_id = ? returning m_djye")
                                        .arg(db.dialect().money(QStringLiteral("m_djye + cast(? as numeric)"))),
                                    {amount->toSql(), card});
            if (q.next()) {
                found = true;
                after = Money::fromVariant(q.value(0));
            }
            q.finish();
        }
        if (found) {
            Sql::exec(db,
                      QStringLiteral("insert into m_djcz (m_id, m_zsdje, m_yxqz, m_zssj, m_czy, m_sm) "
                                     "values (?, ?, ?, ?, ?, ?)"),
                      {card, amount->toSql(), validUntil, day, Gbk::cut(operatorName, 12), remark()});
            tx.commit();
        }
    }
    // When no row matched, tx has already left scope without commit, and only then is the
    // not-found error thrown.
    if (!found)
        throw DbError(QStringLiteral("未找到该会员，请先输入正确的卡号"));
    return after;
}
