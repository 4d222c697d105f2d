#pragma once

#include "db/money.h"

#include <QDate>
#include <QString>

class Database;

// Giving a member vouchers: the grant record in m_djcz (remark "普通赠送")
// and the member's voucher balance raised, in one transaction.
class VoucherGrant {
public:
    static QString remark() { return QStringLiteral("普通赠送"); }
    static QString doneText() { return QStringLiteral("充值成功！"); }

    // Returns the voucher balance after the grant. Refused (DbError, nothing
    // written) when the amount is not a number or not above 0, the valid-until
    // date is missing, or no member has the card number (any status may
    // receive vouchers). Four statements with BEGIN and COMMIT.
    static Money grant(Database &db, const QString &card, const QString &amountText, const QDate &validUntil,
                       const QString &operatorName, const QDate &day);
};
