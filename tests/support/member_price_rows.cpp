/*
 * Reads every row of m_promsg_detail in id order and formats each as code|class|price, the price
 * going through Money::fromVariant before it is printed.
 */
#include "member_price_rows.h"

#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"

#include <QSqlQuery>

QStringList priceRows(Database &db)
{
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_code, m_memclass, m_money from m_promsg_detail order by id"));
    while (q.next())
        rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(),
                                               Money::fromVariant(q.value(2)).toString());
    return rows;
}
