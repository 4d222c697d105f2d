#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <optional>

class Database;
class Dialect;

// What every kind of open line (a bill, a return, free items, gifts) shares:
// a line is stored only under a card that a member holds. A card reissued
// meanwhile on another workstation would otherwise leave the line under a
// number nobody has; the member row keeps its card number while the statement
// runs, so a reissue at the same time either waits for the line (and takes it
// along to the new number) or has changed the number first (and no line is
// stored).
namespace StagingLines {

// Inserts one line into `table`: `values` in the order of `columns`. The new
// line's id, or nothing when no member holds `card`. One statement.
std::optional<qint64> insertForHolder(Database &db, const QString &table, const QStringList &columns,
                                      QVariantList values, const QString &card);

// The condition "a member holds the card" (bind the card number), which keeps
// his card number, and waits for a settlement of his bill under way.
QString memberHolds(const Dialect &d);

// "没有会员持有该卡号（可能已补办新卡），<what>未能保存"
QString noHolderText(const QString &what);

} // namespace StagingLines
