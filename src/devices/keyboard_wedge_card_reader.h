#pragma once

#include "devices/card_reader.h"

// A reader attached as a keyboard: it types the card number into whichever box
// has the focus, so there is nothing for the program to read.
class KeyboardWedgeCardReader : public CardReader
{
public:
    std::optional<quint32> readChip() override;
    bool typesIntoFocus() const override { return true; }
};
