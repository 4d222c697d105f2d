/*
 * Reads and writes the rows of m_promsg_detail, one per item code and member class. rebuild and
 * save each work inside a Transaction that is committed only at their end, while ofItem reads
 * without one. Every code goes through codeText, so a null code and an empty one select the same
 * rows.
 */
#include "catalogue/member_prices.h"

#include "catalogue/catalogue_names.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QStringList>
#include <QVariantList>

namespace {

// Codes are compared as texts: an item without a code keeps its prices under
// the empty code, so saving it again replaces them instead of adding more.
QString codeText(const QString &code)
{
    return code.isNull() ? QStringLiteral("") : code;
}

QVariant priceValue(const std::optional<Money> &price)
{
    return price ? price->toSql() : QVariant();
}

} // namespace

void MemberPrices::rebuild(Database &db, const QString &code, const std::optional<Money> &price)
{
    const QString c = codeText(code);
    Transaction tx(db);
    // The code's old rows are deleted first, so rebuilding twice never leaves duplicate rows.
    Sql::exec(db, QStringLiteral("delete from m_promsg_detail where m_code = ?"), {c});

    const QStringList classes = CatalogueNames::memberClasses(db);

    // With no member class the delete still runs, which leaves the item with no member prices.
    if (!classes.isEmpty()) {
        // One statement for all classes: placeholders only, every value bound.
        QStringList tuples;
        QVariantList values;
        const QVariant money = priceValue(price);
        for (const QString &cls : std::as_const(classes)) {
            tuples << QStringLiteral("(?, ?, ?)");
            values << c << cls << money;
        }
        // For three classes the statement ends in "(?, ?, ?), (?, ?, ?), (?, ?, ?)" and binds nine
        // values. Each class gets the same code and the same price, or a null price when none was
        // given.
        Sql::exec(db,
                  QStringLiteral("insert into m_promsg_detail (m_code, m_memclass, m_money) values ")
                      + tuples.join(QStringLiteral(", ")),
                  values);
    }
    tx.commit();
}

QList<MemberPrice> MemberPrices::ofItem(Database &db, const QString &code)
{
    QList<MemberPrice> rows;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select id, m_memclass, m_money from m_promsg_detail "
                                           "where m_code = ? order by id"),
                            {codeText(code)});
    while (q.next()) {
        MemberPrice p;
        p.id = q.value(0).toLongLong();
        p.memberClass = q.value(1).toString();
        // A null m_money leaves price empty, and the dialog shows that as an empty cell.
        if (!q.value(2).isNull())
            p.price = Money::fromVariant(q.value(2));
        rows << p;
    }
    return rows;
}

void MemberPrices::save(Database &db, const QList<MemberPriceEdit> &edits)
{
    QList<Money> prices;
    // Every price is parsed before the transaction opens, so a single bad text throws before any
    // row is touched.
    for (const MemberPriceEdit &e : edits) {
        const auto m = Money::parse(e.price);
        if (!m)
            throw DbError(QStringLiteral("“%1”的会员价（元）不是有效的数字：%2").arg(e.memberClass, e.price));
        prices << *m;
    }
    if (edits.isEmpty())
        return;
    Transaction tx(db);
    for (int i = 0; i < edits.size(); ++i) {
        const MemberPriceEdit &e = edits.at(i);
        const int changed = Sql::execAffected(
            db, QStringLiteral("update m_promsg_detail set m_money = ? where m_code = ? and m_memclass = ?"),
            {prices.at(i).toSql(), codeText(e.code), e.memberClass});
        // An update that matches no row throws inside the transaction, before commit, and the
        // remaining edits are not tried.
        if (changed < 1)
            throw DbError(QStringLiteral("项目“%1”已没有“%2”的会员价（可能已被删除或重建），会员价均未保存。")
                              .arg(codeText(e.code), e.memberClass));
    }
    tx.commit();
}
