#pragma once

#include "devices/card_reader.h"

#include <QString>

#include <memory>

// The reader named by the configuration (case-insensitive):
// "PCSC" a PC/SC reader (also for an empty or unknown name),
// "KEYBOARD" a keyboard-wedge reader, "NONE" no reader (every read finds no card).
std::unique_ptr<CardReader> makeCardReader(const QString &driverName);
