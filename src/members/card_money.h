#pragma once

#include "db/money.h"

#include <QList>
#include <QStringList>
#include <QVariantList>
#include <QString>
#include <optional>

class Database;

// A member as the deposit and withdrawal windows find him: by card number and
// card password, whatever the card's status.
struct CardAccount {
    qint64 rowId = 0;      // m_memmsg.id: every operation acts on this row
    QString card;          // m_id
    QString name;          // m_name
    QString idNumber;      // m_sfz
    QString remark;        // m_bz
    QString memberClass;   // m_class
    QString classId;       // m_memclass.m_id of the class he carries (empty when none)
    int months = 0;        // m_yxq
    Money cardBalance;     // m_ckye
    Money voucherBalance;  // m_djye
};

struct CardBalances {
    Money card;    // m_ckye
    Money voucher; // m_djye
};

// One band of m_xjdjdh: cash above `start` up to `end` buys `1 / rate`
// vouchers per yuan.
struct CashBand {
    qint64 id = 0;
    Money start;   // m_xjqsje
    Money end;     // m_xjzzje
    Money rate;    // m_dj: yuan of cash per yuan of vouchers
    int months = 0; // m_yxq: validity of the vouchers
    QString classId; // m_memclass

    bool matches(Money cash) const { return start < cash && cash <= end; }
};

// Cash exchanged for vouchers at a band.
struct CashExchange {
    CashBand band;
    Money vouchers; // cash / rate, to 0.0001
};

// The outcome of a withdrawal that reached the database.
struct Withdrawal {
    enum class Outcome { Done, OverBalance, NoMember };
    Outcome outcome = Outcome::NoMember;
    Money before; // Done: the balance held at the write
    Money after;  // Done: the balance left
    // "取款成功", "取款金额大于了卡内余额！" or "取款失败".
    QString message() const;
};

// Money into and out of a member's card: deposits (m_memck), cash exchanged
// for vouchers (m_djcz, remark "现金兑换") and withdrawals (m_memqk). Each
// operation is one transaction, acts on the member row found by the lookup,
// records the balances as the database holds them at the write and returns
// the balances after it; a refusal writes nothing (DbError).
class CardMoney {
public:
    // The member with this card number and password (none: empty).
    static std::optional<CardAccount> find(Database &db, const QString &card, const QString &password);
    // The same member read again by row (none when the row is gone).
    static std::optional<CardAccount> account(Database &db, qint64 rowId);

    // A deposit or withdrawal amount as typed: whole yuan, digits only, above
    // zero. Otherwise DbError naming the box (`caption`, e.g. "存款金额").
    static Money wholeYuan(const QString &text, const QString &caption);

    // Adds `amount` (whole yuan) to the card balance of the member row and
    // writes the deposit ledger row with the balances held before it.
    static CardBalances deposit(Database &db, qint64 rowId, Money amount, const QString &remark,
                                const QString &operatorName);

    // The cash bands of a class, in the order they were entered.
    static QList<CashBand> bands(Database &db, const QString &classId);
    // The band for `cash`: the last one with start < cash <= end (none: empty).
    static std::optional<CashBand> bandFor(const QList<CashBand> &bands, Money cash);
    // The vouchers `cash` buys at the band for it among `bands`. Refused
    // (DbError) when no band matches or the band's rate is not above zero.
    static CashExchange quote(const QList<CashBand> &bands, Money cash);

    // Sells vouchers for `cash` at the bands of the member's class as the
    // database holds it: adds them to the voucher balance and records the grant
    // in m_djcz ("现金兑换", valid for the band's months).
    static CardBalances exchangeCash(Database &db, qint64 rowId, Money cash, const QString &operatorName);

    // Takes `amount` (whole yuan) off the card balance if the balance in the
    // database covers it at the moment of the write, and writes the withdrawal
    // ledger row. `rowId` empty (the lookup found nobody) gives NoMember.
    static Withdrawal withdraw(Database &db, std::optional<qint64> rowId, Money amount, const QString &remark,
                               const QString &operatorName);

    // The record pages: the newest `limit` rows of a ledger, newest first,
    // with the columns (and their titles) the page shows.
    enum class Ledger { Deposits, Withdrawals };
    static QStringList ledgerColumns(Ledger ledger);
    static QStringList ledgerTitles(Ledger ledger);
    static QList<QVariantList> recentLedgerRows(Database &db, Ledger ledger, int limit = 500);
};
