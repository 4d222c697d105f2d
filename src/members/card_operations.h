#pragma once

#include "db/money.h"
#include "members/member_info.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The card operations of the front desk: report a card lost, change a card
// password, withdraw from membership, transfer a card to another holder,
// reissue a lost card under a new number, upgrade a member's class. Each names
// the member by his surrogate key (the member a window has shown), writes the
// member row and its fee row in m_memsxf (with operator and date) in one
// transaction, and checks that every write changed its row. A refusal or a
// failure throws DbError with the operator's message and writes nothing.
class CardOperations {
public:
    // The fee of one operation as its fee group holds it: amount due, amount
    // received, remark; the discount is due − received.
    struct Fee {
        Money due;
        Money received;
        QString remark;
        Money discount() const { return due - received; }
    };
    // The fee column of the class that an operation charges.
    enum class FeeKind { Transfer, Upgrade, Reissue, Withdrawal };

    CardOperations(Database &db, const QString &operatorName) : db_(db), operator_(operatorName) {}

    // The password a reissued card starts with: six digits, the same for every reissue.
    static QString initialPassword() { return QStringLiteral("888888"); }
    // Charge types written into m_memsxf.m_sxclass.
    static QString chargeType(FeeKind kind);

    // The fee group's texts as a fee; refuses amounts that are not numbers and a
    // negative amount received.
    static Fee fee(const QString &due, const QString &received, const QString &remark);

    // The class's fee of that kind; nothing when no class has that name (or the fee is empty).
    std::optional<Money> classFee(const QString &className, FeeKind kind) const;
    // The names of every class, in the order of their keys.
    QStringList classNames() const;

    // "挂失": marks the card of this member, and no other, as lost ("挂失").
    void reportLost(qint64 memberId);

    enum class PasswordChange { Changed, Refused };
    // "修改": sets the new password when card and old password match and the
    // new password equals its confirmation after trimming blanks (stored as typed).
    // Anything else is refused without a word and changes nothing.
    PasswordChange changePassword(const QString &cardNumber, const QString &oldPassword,
                                  const QString &newPassword, const QString &confirmation);

    // "退会": the withdrawal fee row under the member's card number and status "停用".
    void withdraw(qint64 memberId, const Fee &fee);

    // "转让": the new holder's personal data (when the panel was typed into;
    // nothing given keeps the row) and the transfer fee row. Card number, class,
    // balances and password stay.
    void transfer(qint64 memberId, const std::optional<MemberInfo> &newHolder, const Fee &fee);

    // Writes a new photo (BMP bytes) into the member's row.
    void storePhoto(qint64 memberId, const QByteArray &bmp);

    // "补办": the reissue fee row under the old number, then the new number,
    // status "正常" and the initial password; his open lines (staging tables)
    // move to the new number, his ledgers stay under the old. Refused unless the member's ID number
    // is non-empty and belongs to him alone, and the new number (trimmed) is
    // non-empty, within the card number width and held by nobody (his own
    // number included, so a second press cannot charge the fee twice).
    void reissue(qint64 memberId, const QString &newCardNumber, const Fee &fee);

    // "升级": the member's class (which must exist) and the upgrade fee row.
    void upgrade(qint64 memberId, const QString &newClass, const Fee &fee);

private:
    struct Current {
        QString cardNumber;
        QString idNumber;
        QString status;
    };
    // The member's row inside the running transaction; refuses when he is gone.
    Current lockMember(qint64 memberId) const;
    void insertFee(const QString &cardNumber, const Fee &fee, FeeKind kind);
    void updateOne(const QString &statement, const QVariantList &values);

    Database &db_;
    QString operator_;
};
