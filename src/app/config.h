#pragma once

#include "db/connection_settings.h"

#include <QString>

// The values read from orva.ini beside the executable, section ORVA. Read once
// at start-up and never written back.
// The connection values (Driver, ServerName, LogId, LogPass, Database,
// backpath) are the ConnectionSettings the database layer opens.
struct Config : ConnectionSettings {
    QString cardReader = QStringLiteral("PCSC"); // PCSC, KEYBOARD or NONE

    // Reads an ini file: section and key names match without regard to case;
    // a missing file, section or key keeps the default; a key present with
    // nothing after '=' gives the empty text.
    static Config fromFile(const QString &path);
    static Config fromText(const QString &text);
    // orva.ini in the folder of the running executable.
    static QString defaultPath();
};
