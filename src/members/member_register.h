#pragma once

#include "db/money.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>

class Database;

// What choosing a member class puts into the register: the four fee boxes
// (as texts, in the general number form) and the validity and count copied
// into the member row. A name that no class has gives empty boxes and 0.
struct ClassTerms {
    bool found = false;
    QString cardFee;        // 应收手续费 and 实收手续费: the class's m_bksxf
    QString membershipFee;  // 应缴会费 and 实收会费: the class's m_hfbz
    int months = 0;         // m_yxq
    int count = 0;          // m_count
};

// The four fee boxes of the register as the operator left them.
struct RegistrationFeeTexts {
    QString cardFeeDue;            // 应收手续费 (db_yssxf)
    QString membershipFeeDue;      // 应缴会费 (db_yjhf)
    QString cardFeeReceived;       // 实收手续费 (db_sssxf)
    QString membershipFeeReceived; // 实收会费 (db_sshf)
};

// The fees of one registration, exact to 0.0001 yuan.
struct RegistrationFees {
    Money cardFeeDue;
    Money membershipFeeDue;
    Money cardFeeReceived;
    Money membershipFeeReceived;

    // 应收金额: card fee due + membership fee due.
    Money totalDue() const { return cardFeeDue + membershipFeeDue; }
    // 优惠金额: what is due less what was received, for the whole registration.
    Money discount() const { return totalDue() - cardFeeReceived - membershipFeeReceived; }

    // Reads the four boxes; a box that does not hold a number (an empty one
    // included) is refused with DbError naming the box.
    static RegistrationFees parse(const RegistrationFeeTexts &texts);
};

// The registration date (the day, no time) and the expiry (the moment of
// saving plus the validity in whole months, clamped to the month's end).
struct RegistrationDates {
    QDateTime registered; // m_zcrq
    QDateTime expires;    // m_dqrq
    static RegistrationDates at(const QDateTime &now, int months);
};

// The personal data of a member as the register holds it (the columns the
// register writes, the photo apart).
struct MemberDetails {
    QString card;       // m_id
    QString password;   // m_pwd
    QString name;       // m_name
    QString sex;        // m_sex
    QString memberClass; // m_class
    QString education;  // m_xl
    QString idNumber;   // m_sfz
    QString occupation; // m_zy
    QString email;      // m_email
    QString address;    // m_dz
    QString phone;      // m_phone
    QString mobile;     // m_mobile
    QString salesman;   // m_ywy
    QString remark;     // m_bz
    QDate birthday;     // m_birthday
    int months = 0;     // m_yxq, from the class
    int count = 0;      // m_count, from the class
};

// Registering a member and keeping the register's rules: the class terms, the
// fee totals, the registration dates, the checks before a row is stored and
// the two fee rows ("会费", "办卡手续费") written with it.
class MemberRegister {
public:
    // The terms of the class named `className` (the first class of that name).
    static ClassTerms classTerms(Database &db, const QString &className);

    // Refuses (DbError) a card number that is empty, wider than the card number
    // column (in GBK bytes) or held by another member than the row `rowId`
    // (empty for a new member).
    static void checkCard(Database &db, const QString &card, std::optional<qint64> rowId);

    // Refuses (DbError "密码不一致") a password that differs from its confirmation
    // (blanks around either are not counted).
    static void checkPassword(const QString &password, const QString &confirmation);

    // Every check made before a registration is stored, in the order the
    // operator reads the form: card number, password (when `confirmation` is
    // given: a new member, or a changed password), fee boxes. Returns the fees.
    static RegistrationFees check(Database &db, const QString &card, std::optional<qint64> rowId,
                                  const QString &password, const std::optional<QString> &confirmation,
                                  const RegistrationFeeTexts &fees);

    // The two fee rows of a registration under `card`: "会费" first, then
    // "办卡手续费", each with its due and received amount, the discount of the
    // whole registration, the member's remark, the operator and the day. Runs
    // inside the caller's transaction (a store's after-store work), or in one
    // of its own.
    static void writeRegistrationFees(Database &db, const QString &card, const RegistrationFees &fees,
                                      const QString &remark, const QString &operatorName, const QDate &day);

    // Stores a registration: checks as check() (the confirmation always, for a
    // new member; for a change when given), then in one transaction writes the
    // member row (new when `rowId` is empty, else that row) with the dates of
    // `now` and its two fee rows. Returns the row's id. Nothing is written
    // when a check refuses or a statement fails.
    static qint64 save(Database &db, const MemberDetails &member, std::optional<qint64> rowId,
                       const std::optional<QString> &confirmation, const RegistrationFeeTexts &fees,
                       const QString &operatorName, const QDateTime &now);
};
