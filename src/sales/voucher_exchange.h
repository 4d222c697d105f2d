#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// What is exchanged to vouchers: usable consumption amount (m_xfedjdh bands,
// ledger m_memxfexf) or usable points (m_jfdjdh bands, ledger m_memjfxf).
enum class ExchangeKind { ConsumptionAmount, Points };

// One exchange band of a member class: an amount A with start < A <= end buys
// A / rate yuan of vouchers.
struct ExchangeBand {
    Money start;
    Money end;
    Money rate;
};

// While the operator types: the over-limit message, or the rate and voucher
// amount of the last matching band (both nullopt: the window keeps its texts).
struct ExchangeQuote {
    QString message;
    std::optional<Money> rate;
    std::optional<Money> voucherAmount;
};

// What a purchase wrote.
struct ExchangeResult {
    Money amount;        // consumption amount or points taken off
    Money rate;
    Money voucherAmount; // recorded in the exchange row's quantity column
};

class VoucherExchange {
public:
    // "兑换消费额超出了有效消费额" / "兑换积分超出了有效积分".
    static QString overLimitText(ExchangeKind kind);
    static QString noBandText() { return QStringLiteral("兑换额不在本会员级别的任何兑换范围内，不能兑换"); }
    static QString doneText() { return QStringLiteral("购买完成"); }

    // The bands of a member class in table order. One statement.
    static QList<ExchangeBand> bands(Database &db, ExchangeKind kind, const QString &classId);
    // The last band with start < amount <= end and a rate above 0.
    static std::optional<ExchangeBand> matchingBand(const QList<ExchangeBand> &bands, Money amount);
    // The figures shown while typing the amount, against the usable figure shown.
    static ExchangeQuote quote(ExchangeKind kind, const QList<ExchangeBand> &bands, const QString &amountText,
                               Money usable);

    // "购买代金": the exchange row and the member's usable figure and count in
    // one transaction. The rate comes from the bands of the member's class in
    // the database. Refused (DbError, nothing written) when the amount is not
    // a number or not above 0, no band matches, the card is not "正常", or the
    // usable figure in the database at the write is short of the amount.
    static ExchangeResult purchase(Database &db, ExchangeKind kind, const QString &memberId,
                                   const QString &amountText, const QString &operatorName, const QDate &day);
};
