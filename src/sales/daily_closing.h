#pragma once

#include "db/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Database;

// One settled bill as the daily closing lists it (a row of v_qtrj).
struct DailyClosingRow {
    QDateTime settledOn;  // m_jsrq
    QString memberName;   // 姓名
    Money receivable;     // 应收金额 (caption 应收)
    Money cashReceived;   // 实收金额 (实收现金)
    Money card;           // 卡结算 (卡结)
    Money voucher;        // 代金结算 (代结)
    Money change;         // 找零金额 (抹零)
    Money discount;       // 优惠金额 (优惠)
};

// The footer: the sums of 应收金额, 实收金额, 卡结算 and 代金结算.
struct DailyClosingTotals {
    Money receivable;
    Money cashReceived;
    Money card;
    Money voucher;
};

// The settled bills of one day (every day when no day is given), read from
// v_qtrj; a day is the half-open range from its start to the next day's start.
// Reads only.
class DailyClosing {
public:
    static QList<DailyClosingRow> rows(Database &db, const std::optional<QDate> &day);
    // The statement behind rows() and its bound values, for a report that
    // streams every row (all days may be a large ledger).
    static QString statement(const std::optional<QDate> &day, QVariantList *values);
    // Computed by the database. One statement.
    static DailyClosingTotals totals(Database &db, const std::optional<QDate> &day);
    // The number format of the amount columns.
    static QString numberFormat() { return QStringLiteral("0.00;-,0.00"); }
};
