#pragma once

#include "app/app_context.h"
#include "app/session.h"
#include "db/database.h"
#include "devices/scripted_card_reader.h"

#include <QWidget>
#include <memory>

// What a window test needs: a fresh database of the engine under test, an
// operator session, a scripted card reader and a stand-in main window.
struct TestApp {
    explicit TestApp(const QString &engine);
    ~TestApp();

    std::unique_ptr<Database> db;
    Session session;
    ScriptedCardReader reader;
    QWidget mainWindow;
    std::unique_ptr<AppContext> ctx;
};
