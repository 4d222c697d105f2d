#pragma once

#include <QString>
#include <QVariant>

class Database;

// The points rules of the member classes (m_memzk): for a class and an item,
// how a settled bill line earns points, (amount or quantity) x m_fz / m_jfbz.
class PointsRules {
public:
    static QString byAmount() { return QStringLiteral("按金额"); }
    static QString byQuantity() { return QStringLiteral("按数量"); }

    // Replaces every rule of the class with one default rule per catalogue
    // item: discount 100, by amount, standard 1, value 1 (one point per yuan).
    // One transaction; returns the number of rules written. Throws DbError.
    static int importDefaults(Database &db, const QString &classId);

    // Why a points standard (积分标准) cannot be stored, or an empty text when
    // it can: settlement divides by it, so empty and 0 are refused.
    static QString standardProblem(const QVariant &standard);
};
