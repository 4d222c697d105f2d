#include "db/date_math.h"

// QDate::addMonths already clamps to the last day of the target month and
// QDateTime::addMonths keeps the time of day; these names fix that behaviour
// as the one the system relies on (the tests hold it).

QDate addMonths(const QDate &date, int months)
{
    return date.addMonths(months);
}

QDateTime addMonths(const QDateTime &dateTime, int months)
{
    return dateTime.addMonths(months);
}

QDate sameDayLastMonth(const QDate &date)
{
    return date.addMonths(-1);
}
