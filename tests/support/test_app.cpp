/*
 * Builds the window-test harness from a fresh database of the given engine, installs translations,
 * names the operator 'admin' and ties them into an AppContext.
 */
#include "test_app.h"

#include "test_db.h"

#include "app/qt_translations.h"

TestApp::TestApp(const QString &engine) : db(TestDb::fresh(engine))
{
    QtTranslations::install(); // as the program does at start-up
    session.setOperatorName(QStringLiteral("admin"));
    ctx = std::make_unique<AppContext>(AppContext{*db, session, &reader, &mainWindow});
}

TestApp::~TestApp() = default;
