#pragma once

#include "db/money.h"

#include <QList>
#include <QString>

class Database;

// A gift (m_prolp) that usable consumption amount or points buy.
struct GiftItem {
    QString id;       // m_id
    QString name;     // m_name
    QString unit;     // m_dw
    QString model;    // m_xh
    Money consumptionAmount; // m_sxxfe: consumption amount needed per unit
    Money points;            // m_sxjf: points needed per unit
};

// A free item (m_promf) given away.
struct FreeItem {
    QString code; // m_procode
    QString name; // m_name
    QString specs; // m_gg
};

// Finds gifts and free items by their pinyin initials (the typed text or the
// text in capitals), in catalogue order: the first is the one to take when the
// operator does not choose. Empty initials find nothing. One statement each.
class GiftCatalogue {
public:
    static QList<GiftItem> giftsByInitials(Database &db, const QString &initials);
    static QList<FreeItem> freeItemsByInitials(Database &db, const QString &initials);
};
