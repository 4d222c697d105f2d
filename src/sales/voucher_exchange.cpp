/*
 * Prices and records exchanges of a member's usable consumption amount or points for vouchers. The
 * kind chooses the table and column names. The class's bands from the database give the rate for
 * an amount. quote only computes figures for display. purchase re-reads the member and the bands,
 * then lowers the usable figure and writes the exchange row in one guarded transaction.
 */
#include "sales/voucher_exchange.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/sales_member.h"

namespace {

// Table and column names for one kind, plus its captions and the width the operator name is cut
// to.
struct KindNames {
    QString bandTable, startColumn, endColumn, rateColumn;
    QString ledger, perUnitColumn, totalColumn, itemName, model, usable, amountCaption, usableCaption;
    int operatorWidth;
};

KindNames namesOf(ExchangeKind kind)
{
    if (kind == ExchangeKind::Points)
        return {QStringLiteral("m_jfdjdh"), QStringLiteral("m_qsjfd"), QStringLiteral("m_zzjfd"), QStringLiteral("m_jf"),
                QStringLiteral("m_memjfxf"), QStringLiteral("m_jf"), QStringLiteral("m_hjjf"),
                QStringLiteral("积分代金兑换"), QStringLiteral("XFE"), QStringLiteral("m_yxjf"),
                QStringLiteral("兑换积分值"), QStringLiteral("可用积分"), 12};
    return {QStringLiteral("m_xfedjdh"), QStringLiteral("m_qsxfe"), QStringLiteral("m_zzxfe"), QStringLiteral("m_je"),
            QStringLiteral("m_memxfexf"), QStringLiteral("m_xfe"), QStringLiteral("m_hjxfe"),
            QStringLiteral("消费额代金兑换"), QStringLiteral("JF"), QStringLiteral("m_yxxfe"),
            QStringLiteral("兑换消费额"), QStringLiteral("有效消费额"), 8};
}

// Example: 500 at rate 10 gives 50. The division goes through double and back to Money.
Money voucherFor(Money amount, Money rate)
{
    return Money::fromDouble(amount.toDouble() / rate.toDouble());
}

} // namespace

QString VoucherExchange::overLimitText(ExchangeKind kind)
{
    return kind == ExchangeKind::Points ? QStringLiteral("兑换积分超出了有效积分")
                                        : QStringLiteral("兑换消费额超出了有效消费额");
}

QList<ExchangeBand> VoucherExchange::bands(Database &db, ExchangeKind kind, const QString &classId)
{
    const KindNames n = namesOf(kind);
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select %1, %2, %3 from %4 where m_memclassid = ? order by id")
                                .arg(n.startColumn, n.endColumn, n.rateColumn, n.bandTable),
                            {classId});
    QList<ExchangeBand> out;
    while (q.next())
        out << ExchangeBand{Money::fromVariant(q.value(0)), Money::fromVariant(q.value(1)),
                            Money::fromVariant(q.value(2))};
    return out;
}

// The start is exclusive and the end inclusive: band 0–100 matches 100 but not 0. A rate of 0 or
// below never matches, and with overlapping bands the last in table order wins.
std::optional<ExchangeBand> VoucherExchange::matchingBand(const QList<ExchangeBand> &bands, Money amount)
{
    std::optional<ExchangeBand> match;
    for (const ExchangeBand &b : bands)
        if (b.start < amount && amount <= b.end && b.rate > Money())
            match = b;
    return match;
}

// An unparseable amount returns an empty quote, so the window keeps its texts; an amount over
// usable returns only the message.
ExchangeQuote VoucherExchange::quote(ExchangeKind kind, const QList<ExchangeBand> &bands, const QString &amountText,
                                     Money usable)
{
    ExchangeQuote out;
    const auto amount = Money::parse(amountText);
    if (!amount)
        return out;
    if (*amount > usable) {
        out.message = overLimitText(kind);
        return out;
    }
    if (const auto band = matchingBand(bands, *amount)) {
        out.rate = band->rate;
        out.voucherAmount = voucherFor(*amount, band->rate);
    }
    return out;
}

ExchangeResult VoucherExchange::purchase(Database &db, ExchangeKind kind, const QString &memberId,
                                         const QString &amountText, const QString &operatorName, const QDate &day)
{
    const KindNames n = namesOf(kind);
    const auto amount = Money::parse(amountText);
    if (!amount)
        throw DbError(n.amountCaption + QStringLiteral("不是有效的数字：") + amountText.trimmed());
    if (*amount <= Money())
        throw DbError(n.amountCaption + QStringLiteral("必须大于0"));
    const auto member = SalesMember::findByCard(db, memberId);
    if (!member || member->status != SalesMember::normalStatus())
        throw DbError(QStringLiteral("未找到该会员，不能兑换"));
    // The rate comes from the member's class as now stored, not from any quote shown earlier.
    const auto band = matchingBand(bands(db, kind, member->classId), *amount);
    if (!band)
        throw DbError(noBandText());
    ExchangeResult result{*amount, band->rate, voucherFor(*amount, band->rate)};

    bool written = false;
    {
        Transaction tx(db);
        // The update changes the row only if the card is still normal and its usable figure covers
        // the amount. Binds in order: the amount subtracted, card, status, amount compared.
        const int changed = Sql::execAffected(
            db,
            QStringLiteral("update m_memmsg set m_count = m_count - 1, %1 = %2 where m_id = ? and m_zt = ? "
                           "and %1 >= cast(? as numeric)")
                .arg(n.usable, db.dialect().money(n.usable + QStringLiteral(" - cast(? as numeric)"))),
            {amount->toSql(), memberId, SalesMember::normalStatus(), amount->toSql()});
        // With no row changed, nothing is inserted and tx.commit is never reached.
        if (changed == 1) {
            Sql::exec(db,
                      QStringLiteral("insert into %1 (m_memid, m_proid, m_proname, m_dw, m_xh, m_count, %2, %3, m_bz, "
                                     "m_xfrq, m_czy) values (?, 'DJ', ?, '元', ?, ?, ?, ?, '代金', ?, ?)")
                          .arg(n.ledger, n.perUnitColumn, n.totalColumn),
                      {memberId, n.itemName, n.model, result.voucherAmount.toSql(), result.rate.toSql(),
                       amount->toSql(), day, Gbk::cut(operatorName, n.operatorWidth)});
            tx.commit();
            written = true;
        }
    }
    if (!written) {
        // The member is re-read to tell a missing or abnormal card apart from a short usable
        // figure, and to show the current figure.
        const auto fresh = SalesMember::findByCard(db, memberId);
        if (!fresh || fresh->status != SalesMember::normalStatus())
            throw DbError(QStringLiteral("未找到该会员，不能兑换"));
        const Money usable = kind == ExchangeKind::Points ? fresh->usablePoints : fresh->usableConsumption;
        throw DbError(overLimitText(kind) + QStringLiteral("\n当前%1：%2").arg(n.usableCaption, usable.toString()));
    }
    return result;
}
