#pragma once

#include "db/connection_settings.h"

#include <QString>
#include <QStringList>

// The values read from orva.ini, section ORVA. Read once at start-up and never
// written back. The file beside the executable counts when it is there;
// otherwise, for an installed program, /etc/membercard/orva.ini; otherwise
// the defaults. The connection values (Driver, ServerName, LogId, LogPass,
// Database, backpath) are the ConnectionSettings the database layer opens.
struct Config : ConnectionSettings {
    QString cardReader = QStringLiteral("PCSC"); // PCSC, KEYBOARD or NONE

    // Reads an ini file: section and key names match without regard to case;
    // a missing file, section or key keeps the default; a key present with
    // nothing after '=' gives the empty text.
    static Config fromFile(const QString &path);
    static Config fromText(const QString &text);
    // orva.ini in the folder of the running executable.
    static QString defaultPath();
    // The machine-wide file of an installed program.
    static QString systemPath();
    // The first of the given files that exists, empty when none does (the
    // program then runs on the defaults).
    static QString locate(const QStringList &candidates);
    // locate() over the file beside the executable and the machine-wide one.
    static QString locate();
};
