/*
 * Maps the configured driver name, trimmed and compared case-insensitively, to a reader: KEYBOARD
 * gives the keyboard-wedge reader, NONE an empty scripted reader, and anything else PC/SC.
 */
#include "devices/card_reader_factory.h"

#include "devices/keyboard_wedge_card_reader.h"
#include "devices/pcsc_card_reader.h"
#include "devices/scripted_card_reader.h"

std::unique_ptr<CardReader> makeCardReader(const QString &driverName)
{
    const QString name = driverName.trimmed();
    if (name.compare(QLatin1String("KEYBOARD"), Qt::CaseInsensitive) == 0)
        return std::make_unique<KeyboardWedgeCardReader>();
    if (name.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return std::make_unique<ScriptedCardReader>();
    return std::make_unique<PcscCardReader>();
}
