/*
 * Always reports no card, since the device types the number itself.
 */
#include "devices/keyboard_wedge_card_reader.h"

std::optional<quint32> KeyboardWedgeCardReader::readChip()
{
    return std::nullopt;
}
