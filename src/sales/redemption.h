#pragma once

#include "db/money.h"
#include "sales/redemption_lines.h"

#include <QString>

class Database;

// Completing a value-added or points consumption: the member's gift lines of
// that kind go to the ledger and their total comes off his usable figure, one
// consumption is counted off, all in one transaction. The usable figure is
// checked by the database at the write.
class Redemption {
public:
    // "可用积分不足" for points, "有效消费额不足" for consumption amount.
    static QString shortText(RedemptionKind kind);
    static QString noLinesText() { return QStringLiteral("没有要完成的礼品项目，请先添加礼品"); }
    static QString negativeText() { return QStringLiteral("礼品项目的数量和合计不能为负数"); }
    static QString doneText() { return QStringLiteral("完成"); }

    // Returns the total taken off. Refused (DbError, nothing written) when the
    // member has no lines of that kind, a line is negative, the usable figure
    // in the database is short of the total, or the card is not "正常".
    // Five statements with BEGIN and COMMIT.
    static Money complete(Database &db, const QString &memberId, RedemptionKind kind);

private:
    static QString refusal(Database &db, const QString &memberId, RedemptionKind kind);
};
