#pragma once

#include <QDate>
#include <QList>
#include <QString>

class Database;
struct FreeItem;

// One free item given to a member (a row of m_memzsxf_zcb).
struct FreeItemLine {
    qint64 id = 0;
    QString memberId;     // m_memid
    QString itemCode;     // m_proid (m_promf.m_procode)
    QString name;         // m_proname
    QString specs;         // m_gg
    int count = 1;        // m_count
    QDate date;           // m_zsrq
    QString operatorName; // m_czy (8 bytes)

    // The line a free-item lookup gives (quantity 1, the day, the operator);
    // with no item found the item columns stay empty.
    static FreeItemLine fromItem(const FreeItem *item, const QString &operatorName, const QDate &day);
};

// The open free-item gifts of one member. Every read and write touches only
// his lines.
class FreeItemLines {
public:
    FreeItemLines(Database &db, const QString &memberId);

    const QString &memberId() const { return memberId_; }

    QList<FreeItemLine> lines() const;
    FreeItemLine add(const FreeItemLine &line); // stored at once, returns it with its id
    void update(const FreeItemLine &line);       // DbError when not one of his lines
    void remove(qint64 id);                      // DbError when not one of his lines

    // "保存...": moves his lines to the gift ledger m_memzsxf and out of the
    // staging table in one transaction; returns how many (0: nothing written).
    int moveToLedger();

private:
    Database &db_;
    QString memberId_;
};
