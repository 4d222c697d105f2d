#pragma once

#include <QString>

// The values read from orva.ini beside the executable, section ORVA. Read once
// at start-up and never written back.
struct Config {
    QString serverName = QStringLiteral("127.0.0.1");
    QString logPass;
    QString logId = QStringLiteral("SA");
    QString database = QStringLiteral("demo");
    QString backpath;
    QString driver = QStringLiteral("SQLITE");   // SQLITE or PSQL
    QString cardReader = QStringLiteral("PCSC"); // PCSC, KEYBOARD or NONE

    // Reads an ini file: section and key names match without regard to case;
    // a missing file, section or key keeps the default; a key present with
    // nothing after '=' gives the empty text.
    static Config fromFile(const QString &path);
    static Config fromText(const QString &text);
    // orva.ini in the folder of the running executable.
    static QString defaultPath();
};
