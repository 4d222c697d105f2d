/*
 * Plays back a queue of chip results in order: push appends, each readChip removes the front, and
 * an empty queue reads as no card.
 */
#include "devices/scripted_card_reader.h"

ScriptedCardReader::ScriptedCardReader(std::initializer_list<std::optional<quint32>> chips)
    : m_chips(chips)
{
}

void ScriptedCardReader::push(std::optional<quint32> chip)
{
    m_chips.push_back(chip);
}

std::optional<quint32> ScriptedCardReader::readChip()
{
    if (m_chips.empty())
        return std::nullopt;
    const std::optional<quint32> chip = m_chips.front();
    m_chips.pop_front();
    return chip;
}
