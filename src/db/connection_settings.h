#pragma once

#include <QString>

// What the database layer needs to reach the database: the engine and the
// values that locate it. The program's configuration (app/config.h) is one.
struct ConnectionSettings {
    QString driver = QStringLiteral("SQLITE");    // SQLITE or PSQL
    QString serverName = QStringLiteral("127.0.0.1"); // PostgreSQL host[:port]
    QString logId = QStringLiteral("SA");         // PostgreSQL login
    QString logPass;                              // PostgreSQL password
    QString database = QStringLiteral("demo");    // SQLite file name or path; PostgreSQL database
    QString backpath;                             // folder for backups (empty: the default one)
};
