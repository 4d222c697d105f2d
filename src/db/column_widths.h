#pragma once

#include <QString>

// The widths the system gives its text columns, counted in GBK bytes (a Chinese
// character takes two). Every field or grid cell bound to such a column, and
// every domain operation that writes one, holds its text to this width.
namespace ColumnWidths {

// Width of `table`.`column` in GBK bytes; 0 when the system fixes none.
// Names are matched without regard to letter case.
int of(const QString &table, const QString &column);

// Width of a card number wherever it is stored.
constexpr int kCardNumber = 12;

} // namespace ColumnWidths
