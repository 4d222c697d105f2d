#pragma once

#include <QDate>
#include <QDateTime>

// Calendar months: a day that does not exist in the target month becomes that
// month's last day (31 January + 1 month is 28 or 29 February). The time of
// day is kept. An invalid date stays invalid.
QDate addMonths(const QDate &date, int months);
QDateTime addMonths(const QDateTime &dateTime, int months);

// The same day one month earlier, clamped to the end of that month
// (31 March gives 28 or 29 February; 15 January gives 15 December before).
QDate sameDayLastMonth(const QDate &date);
