#pragma once

#include "devices/card_reader.h"

#include <deque>
#include <initializer_list>

// A reader that returns chip numbers given in code, one per read, for tests
// and demonstrations. Once they are used up every read finds no card; with no
// numbers at all it is the "no reader" driver.
class ScriptedCardReader : public CardReader
{
public:
    ScriptedCardReader() = default;
    ScriptedCardReader(std::initializer_list<std::optional<quint32>> chips);

    void push(std::optional<quint32> chip);
    int pending() const { return int(m_chips.size()); }

    std::optional<quint32> readChip() override;

private:
    std::deque<std::optional<quint32>> m_chips;
};
