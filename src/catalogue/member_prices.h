#pragma once

#include "db/money.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

// One member price of an item: what members of one member class pay for it.
struct MemberPrice {
    qint64 id = 0;
    QString memberClass;
    std::optional<Money> price; // empty when the row holds no price
};

// A member price as the operator typed it in the member-price window: the
// price of the item `code` for the member class `memberClass`. Edits are keyed
// by item and class, never by row id: saving an item rebuilds its prices as
// new rows.
struct MemberPriceEdit {
    QString code;
    QString memberClass;
    QString price;
};

// The member prices of the items (m_promsg_detail). Saving an item rebuilds
// its prices: one row per member class at the list price; prices that differ
// from the list price are set afterwards in the member-price window.
class MemberPrices {
public:
    // Replaces every member price of the item `code` by one row per member
    // class at `price` (none when no member class exists). Rows of other codes,
    // an item's old code included, stay. One transaction (joins an open one).
    static void rebuild(Database &db, const QString &code, const std::optional<Money> &price);

    // The member prices of the item `code`, in the order they were written.
    static QList<MemberPrice> ofItem(Database &db, const QString &code);

    // Writes the edited prices in one transaction, each on the rows of its
    // item and class. Every price must be a number, and every edit must find
    // its row (another workstation may have rebuilt the item's prices without
    // that class): otherwise nothing is written and DbError names the class.
    static void save(Database &db, const QList<MemberPriceEdit> &edits);
};
