#pragma once

#include "db/money.h"

#include <QList>
#include <QString>

class Database;

// An item as the counter sells it to one member class: the catalogue item with
// the member price of that class (a row of V_promsgjiage).
struct PricedItem {
    QString code;       // 项目编码
    QString name;       // 项目名称
    QString specs;       // 规格
    QString model;      // 型号
    Money price;        // 单价: the member price of the class
    Money listPrice;    // 原价
    bool voucherPayable = false; // 是否代金
};

// Finds the items the operator means by their pinyin initials.
class ItemLookup {
public:
    // Every item whose initials are the typed text (or the text in capitals)
    // and that has a member price for the class, ordered by item code: the
    // first is the one to take when the operator does not choose. Empty
    // initials or an empty class find nothing. One statement.
    static QList<PricedItem> byInitials(Database &db, const QString &initials, const QString &classId);
};
