#pragma once

#include "db/money.h"

#include <QDate>
#include <QList>
#include <QString>

class Database;
struct GiftItem;

// What gifts are paid with: the usable consumption amount (value-added
// consumption, m_memxfexf_zcb / m_memxfexf, m_yxxfe) or the usable points
// (points consumption, m_memjfxf_zcb / m_memjfxf, m_yxjf).
enum class RedemptionKind { ConsumptionAmount, Points };

// One gift line (a row of m_memxfexf_zcb or m_memjfxf_zcb).
struct RedemptionLine {
    qint64 id = 0;
    QString memberId;     // m_memid
    QString giftId;       // m_proid
    QString name;         // m_proname
    QString unit;         // m_dw
    QString model;        // m_xh
    double count = 1;     // m_count
    Money perUnit;        // m_xfe or m_jf
    Money lineTotal;      // m_hjxfe or m_hjjf
    QString mark;         // m_bz, "礼品"
    QDate date;           // m_xfrq
    QString operatorName; // m_czy

    static QString giftMark() { return QStringLiteral("礼品"); }
    static Money totalOf(double count, Money perUnit) { return Money::fromDouble(count * perUnit.toDouble()); }

    // The line a gift lookup gives: quantity 1, the gift's figure for the kind,
    // mark "礼品", the day and the operator.
    static RedemptionLine fromGift(const GiftItem &gift, RedemptionKind kind, const QString &operatorName,
                                   const QDate &day);
    // Quantity or figure typed: the line total follows.
    void setCount(double n) { count = n; lineTotal = totalOf(count, perUnit); }
    void setPerUnit(Money m) { perUnit = m; lineTotal = totalOf(count, perUnit); }
};

// The open gift lines of one member for one kind. Every read and write
// touches only his lines.
class RedemptionLines {
public:
    RedemptionLines(Database &db, const QString &memberId, RedemptionKind kind);

    const QString &memberId() const { return memberId_; }
    RedemptionKind kind() const { return kind_; }

    QList<RedemptionLine> lines() const;
    // Sum of the line totals (合计), by the database. One statement.
    Money total() const;
    // As in BillLines: add returns the stored line with its id; update and
    // remove throw DbError when the line is not one of this member's.
    RedemptionLine add(const RedemptionLine &line);
    void update(const RedemptionLine &line);
    void remove(qint64 id);

    // Table and column names of a kind.
    static QString stagingTable(RedemptionKind kind);
    static QString ledgerTable(RedemptionKind kind);
    static QString perUnitColumn(RedemptionKind kind);  // m_xfe / m_jf
    static QString totalColumn(RedemptionKind kind);    // m_hjxfe / m_hjjf
    static QString usableColumn(RedemptionKind kind);   // m_yxxfe / m_yxjf
    static int operatorWidth(RedemptionKind kind);      // 8 / 12

private:
    Database &db_;
    QString memberId_;
    RedemptionKind kind_;
};
