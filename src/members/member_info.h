#pragma once

#include "db/money.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// One member as a window shows it: the row of m_memmsg found by a lookup,
// without the card password. The photo is read only when the lookup asks for it.
struct MemberInfo {
    qint64 id = 0;            // surrogate key of the row; every write names the member by it
    QString cardNumber;       // m_id
    QString name;             // m_name
    QString sex;              // m_sex
    QString memberClass;      // m_class
    QString education;        // m_xl
    QString idNumber;         // m_sfz
    QString occupation;       // m_zy
    QString email;            // m_email
    QString address;          // m_dz
    QString postCode;         // m_yb
    QString employer;         // m_dw
    QString phone;            // m_phone
    QString mobile;           // m_mobile
    QString salesman;         // m_ywy
    QString remark;           // m_bz
    QDate birthday;           // m_birthday (null when not given)
    QDateTime registered;     // m_zcrq
    int validityMonths = 0;   // m_yxq
    QDateTime expires;        // m_dqrq
    Money balance;            // m_ckye
    Money voucher;            // m_djye
    Money totalPoints;        // m_ljjf
    Money points;             // m_yxjf
    Money totalSpend;         // m_ljxfe
    Money spend;              // m_yxxfe
    int count = 0;            // m_count
    QString status;           // m_zt: "正常", "挂失", "停用"
    bool photoLoaded = false; // true when the lookup read m_image
    QByteArray photo;         // m_image: BMP bytes, empty when none (or not read)

    bool isValid() const { return id > 0; }
};
