#pragma once

#include <QString>
#include <QVariant>

// Turns the text typed into a number field or cell into the value stored, or
// says why it cannot be stored. Money, points and rates keep 4 decimals; a
// whole-number column (months, counts) keeps none and holds a 32-bit
// integer; "-0" is 0. A value is never
// rounded or cut silently: what the operator sees after "保存" is what is stored.
namespace NumberInput {

struct Result {
    QVariant value;  // null for an empty text
    QString problem; // empty when the text is a number the column holds
};

Result convert(const QString &text, bool wholeNumber, const QString &caption);

} // namespace NumberInput
