#pragma once

#include "db/money.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// A member's figures: the balances of his row, or what the ledgers moved them by.
struct MemberFigures {
    Money card;              // m_ckye
    Money voucher;           // m_djye
    Money totalConsumption;  // m_ljxfe
    Money usableConsumption; // m_yxxfe
    Money totalPoints;       // m_ljjf
    Money usablePoints;      // m_yxjf
    qint64 count = 0;        // m_count

    MemberFigures operator-(const MemberFigures &o) const;
    bool operator==(const MemberFigures &o) const = default;
    // The figures that differ from `expected`, as "m_ckye 12.5 ≠ 13".
    QStringList differences(const MemberFigures &expected) const;
};

// Checks that every member's balances are what his ledgers say:
//
//   m_ckye  = opening + deposits (m_memck) − withdrawals (m_memqk) − card payments (m_memxfjzb.m_kjs)
//   m_djye  = opening + vouchers granted (m_djcz) − voucher payments (m_memxfjzb.m_djjs)
//   m_ljxfe = opening + bill totals (m_memxfjzb.m_xfjehj)
//   m_yxxfe = opening + bill totals − consumption exchanged (m_memxfexf.m_hjxfe)
//   m_ljjf  = opening + points of the settled lines (m_memproxf by the rules m_memzk of his class)
//   m_yxjf  = opening + those points − points exchanged (m_memjfxf.m_hjjf)
//   m_count = opening − bills − exchanges
//
// and that none of the balances is below zero, every bill's lines add up to its
// total, every bill was paid in full from balances that covered it, every
// settled line was settled once, and every open line lies under the card of the
// member it was entered for.
//
// Ledgers name a member by card number, and a reissue gives him a new one while
// his history stays under the old: `ownerOfCard` names the member row (m_memmsg.id)
// behind a card number no member holds now (0: unknown). Bill lines carry a tag
// in m_gg whose first `tagPrefix` characters name the member they were entered
// for (`ownerOfTag`; lines without a tag are not checked for it).
class LedgerCheck {
public:
    using Owner = std::function<qint64(const QString &)>;

    LedgerCheck(Database &db, Owner ownerOfCard, Owner ownerOfTag, int tagPrefix);

    // Each member's balances less what his ledgers moved them by: the figures he
    // held before the first ledger row. Take them before the ledgers grow; the
    // check compares with them.
    QHash<qint64, MemberFigures> opening() const;

    struct Result {
        int members = 0;
        qint64 bills = 0, settledLines = 0, openLines = 0;
        QStringList problems;
        bool ok() const { return problems.isEmpty(); }
        // One line when consistent, else the first problems, one a line.
        QString text() const;
    };
    Result check(const QHash<qint64, MemberFigures> &opening) const;

private:
    struct Member {
        QString card;
        QString classId;
        MemberFigures held;
    };
    QHash<qint64, Member> members() const;
    // What the ledgers moved each member's figures by; rows that belong to no
    // member are reported in `problems`.
    QHash<qint64, MemberFigures> moved(const QHash<qint64, Member> &members, Result *result) const;
    qint64 ownerOf(const QString &card, const QHash<QString, qint64> &holders) const;

    Database &db_;
    Owner ownerOfCard_;
    Owner ownerOfTag_;
    int tagPrefix_;
};
