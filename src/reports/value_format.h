#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// How a report or a workbook writes one value.
namespace ValueFormat {

// Formats `value` with `format`:
// - a number format of sections "positive;negative;zero" made of the digit
//   placeholders 0 (always a digit) and # (a digit when needed), a decimal
//   point and a thousands comma, other characters and "quoted" texts as they
//   stand ("0.00;-,0.00": 1234.5 → 1234.50, -1234.5 → -1,234.50);
//   a negative value with only one section gets a leading minus;
// - a date format (yyyy, MM, dd, HH, mm, ss as QDateTime writes them);
// - no format: numbers in general form (50, 12.5), dates as yyyy-MM-dd and
//   date-times as yyyy-MM-dd HH:mm:ss (or just the day at midnight),
//   true/false as 是/否, everything else as its text.
// A value that does not suit the format (text under a number format) is
// written as with no format. Null is empty.
QString format(const QVariant &value, const QString &format = {});

bool isNumberFormat(const QString &format);
// The sections of a number format, split at the semicolons outside quotes.
QStringList sections(const QString &format);
bool isDateFormat(const QString &format);

// The value as a number: numeric types, and texts that hold a decimal number.
std::optional<double> toNumber(const QVariant &value);
// The value as a date-time: QDate/QDateTime, and ISO texts
// ("2026-10-13", "2026-10-13 08:30:00", "2026-10-13T08:30:00.000").
std::optional<QDateTime> toDateTime(const QVariant &value);
bool isNumericType(const QVariant &value);

} // namespace ValueFormat
