#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// A contactless card reader. The chip number of the card on the reader is the
// member's card number.
class CardReader
{
public:
    virtual ~CardReader() = default;

    // The chip number of the card on the reader, or nothing when there is no
    // reader, no card, or the read failed. Never blocks for long.
    virtual std::optional<quint32> readChip() = 0;

    // True for readers that type the number into the focused box themselves;
    // the window then leaves the card box as the reader filled it.
    virtual bool typesIntoFocus() const { return false; }

    // The chip number as unsigned decimal text without padding
    // ("7", "4294967295"); "0" when nothing was read.
    QString readCardText() { return QString::number(readChip().value_or(0u)); }
};
