#pragma once

class Database;
class Session;
class CardReader;
class QWidget;

// What every window is handed at construction: the one connection, the
// operator session, the card reader, and the main window that child windows
// disable while they are shown.
struct AppContext {
    Database &db;
    Session &session;
    CardReader *cardReader = nullptr;
    QWidget *mainWindow = nullptr;
};
