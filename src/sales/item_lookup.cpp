/*
 * Finds the items one member class may be sold by their initials, reading the view V_promsgjiage
 * with one query per call.
 */
#include "sales/item_lookup.h"

#include "db/database.h"
#include "db/sql.h"

QList<PricedItem> ItemLookup::byInitials(Database &db, const QString &initials, const QString &classId)
{
    QList<PricedItem> items;
    // Either empty argument returns an empty list without querying.
    if (initials.isEmpty() || classId.isEmpty())
        return items;
    // Rows are filtered by 简拼 in typed or capital form and by 会员级别, and sorted by 项目编码 so the
    // first match is the same on each call.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select \"项目编码\", \"项目名称\", \"规格\", \"型号\", \"单价\", \"原价\", "
                                           "\"是否代金\" from V_promsgjiage "
                                           "where \"简拼\" in (?, ?) and \"会员级别\" = ? order by \"项目编码\""),
                            {initials, initials.toUpper(), classId});
    while (q.next()) {
        PricedItem it;
        it.code = q.value(0).toString();
        it.name = q.value(1).toString();
        it.specs = q.value(2).toString();
        it.model = q.value(3).toString();
        it.price = Money::fromVariant(q.value(4));
        it.listPrice = Money::fromVariant(q.value(5));
        // 是否代金 is read through QVariant::toBool.
        it.voucherPayable = q.value(6).toBool();
        items << it;
    }
    return items;
}
