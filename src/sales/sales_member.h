#pragma once

#include "db/money.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

class Database;

// A member as the sales windows find and show him: the member row with the
// code of his class (the m_memclass row whose name he carries; empty when no
// class has that name).
struct SalesMember {
    static QString normalStatus() { return QStringLiteral("正常"); }

    QString id;        // m_id, the card number
    QString name;      // m_name
    QString className; // m_class
    QString classId;   // m_memclass.m_id of that class, empty when none
    QString status;    // m_zt
    QString idCard;    // m_sfz
    QVariant validity; // m_yxq (months), may be null
    QDateTime expiry;  // m_dqrq, may be invalid
    Money cardBalance;       // m_ckye
    Money voucherBalance;    // m_djye
    Money totalPoints;       // m_ljjf
    Money usablePoints;      // m_yxjf
    Money totalConsumption;  // m_ljxfe
    Money usableConsumption; // m_yxxfe
    QVariant count;          // m_count, remaining consumptions; may be null
    QByteArray image;        // m_image

    // The counter lookup: card number and password as typed (not trimmed),
    // status "正常" only. One statement. Nothing found: nullopt, no message.
    static std::optional<SalesMember> find(Database &db, const QString &card, const QString &password);

    // By card number alone, whatever the status (the voucher gift). One statement.
    static std::optional<SalesMember> findByCard(Database &db, const QString &card);
};
