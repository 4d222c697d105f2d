#pragma once

#include "db/money.h"
#include "reports/report_query.h"

#include <QList>
#include <QString>

class Database;

// Stored-value liability: what the business owes its members as of now —
// card balances (m_ckye), voucher balances (m_djye), usable points (m_yxjf)
// and usable consumption amount (m_yxxfe) — with the number of members, per
// member class and card status (正常/挂失/停用).
namespace Liability {

// One row per member class and card status: m_class, m_zt, members, m_ckye,
// m_djye, m_yxjf, m_yxxfe (exact sums), ordered by class and status.
ReportQuery byClassAndStatus(const Dialect &dialect);
// The grid's columns, with totals on the count and the four figures.
QList<QueryColumn> columns();

struct Figures {
    QString status; // empty for the grand total
    qint64 members = 0;
    Money cardBalance;
    Money voucherBalance;
    Money points;
    Money consumption;
};

// The figures per card status: 正常, 挂失, 停用 always (zero when no member
// has it), then any other status found; the last entry is the total.
QList<Figures> byStatus(Database &db);
// The same, folded from the rows per class and status (their `status` set).
QList<Figures> foldByStatus(const QList<Figures> &perClassAndStatus);

} // namespace Liability
