#pragma once

#include "db/money.h"
#include "sales/bill_line.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

class Database;

// What the settlement shows when it opens, all read from the database.
struct SettlementAmounts {
    Money total;          // 消费金额合计: sum of the bill's line amounts
    Money receivable;     // 应收款: the total less the deduction of the last matching rounding rule
    Money discount;       // 优惠金额: what the rounding took off (0 when no rule matches)
    Money voucherBalance; // 代金余额
    Money cardBalance;    // 卡上余额
    Money voucherPayable; // 允许代金结算: sum of the bill's lines that vouchers may pay
    Money points;         // the points this bill earns by the rules of the member's class
    int lineCount = 0;
};

// The operator's figures, as typed into the settlement window.
struct SettlementInput {
    QString voucher = QStringLiteral("0"); // 代金结算
    QString card = QStringLiteral("0");    // 卡结算
    QString cash = QStringLiteral("0");    // 现金结算
    QString discount;                      // 优惠金额; empty: the computed discount
    QString change = QStringLiteral("0");  // 找零金额
    QString billNumber;                    // 自定义单号, may be empty
};

// The settlement of one member's open bill (his lines of kind "消费"):
// amounts when it opens, the warnings and change while the payments are
// typed, and the commit, which writes everything in one transaction or
// nothing.
class Settlement {
public:
    // Reads the member's balances, his bill lines, the rounding rule and the
    // points the bill earns. Throws DbError when the member does not exist.
    static Settlement open(Database &db, const QString &memberId);

    const QString &memberId() const { return memberId_; }
    const SettlementAmounts &amounts() const { return amounts_; }
    const QList<BillLine> &lines() const { return lines_; } // for the printed bill
    bool committed() const { return committed_; }

    // The warnings shown while typing (empty text: no warning).
    static QString voucherOverBalanceText() { return QStringLiteral("代金结算金额不能超过代金余额！"); }
    static QString cardOverBalanceText() { return QStringLiteral("卡结算金额不能超过卡上余额！"); }
    static QString voucherOverPayableText() { return QStringLiteral("代金结算金额不能超过允许代金结算金额！"); }
    static QString notCoveredText() { return QStringLiteral("代金、卡和现金结算合计不足应收款！"); }
    static QString changeTooLargeText() { return QStringLiteral("找零金额不能超过付款多于应收款的部分！"); }
    static QString emptyBillText() { return QStringLiteral("请添加消费项目"); }
    static QString alreadySettledText() { return QStringLiteral("本单已结算"); }
    static QString billChangedText()
    {
        return QStringLiteral("账单已改变（项目已增减或已在其他工作站结算），请关闭结算窗口后重新结算");
    }
    static QString doneText() { return QStringLiteral("结算完成"); }

    QString voucherWarning(const QString &voucherText) const;
    QString cardWarning(const QString &cardText) const;

    // The change rule: when the three payments are numbers, the voucher payment
    // is within the voucher balance and the voucher-payable amount, the card
    // payment within the card balance, and the payments cover the receivable,
    // the change is what they exceed it by; otherwise nullopt (the window
    // keeps the change text it had).
    std::optional<Money> change(const QString &voucher, const QString &card, const QString &cash) const;

    // Why the commit would be refused, checked on the figures read at open;
    // empty when it may go ahead.
    QString refusal(const SettlementInput &input) const;

    // Settles the bill in one transaction: the bill record (m_memxfjzb), the
    // lines to the ledger m_memproxf, the member's consumption amount, points,
    // voucher and card payments and count in one guarded update, the lines
    // taken out of the staging table. The balances are checked by the
    // database at the write; a bill whose lines changed since open, or were
    // settled elsewhere, is refused. Six statements with BEGIN and COMMIT,
    // whatever the number of lines (seven on PostgreSQL, which locks the
    // member row first). Throws DbError with the operator's text;
    // then nothing is written.
    void commit(const SettlementInput &input, const QString &operatorName, const QDate &day);

private:
    Settlement(Database &db, const QString &memberId) : db_(&db), memberId_(memberId) {}
    QString refusalAtWrite(Money voucher, Money card) const;

    Database *db_;
    QString memberId_;
    SettlementAmounts amounts_;
    QList<BillLine> lines_;
    bool committed_ = false;
};
