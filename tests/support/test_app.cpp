#include "test_app.h"

#include "test_db.h"

TestApp::TestApp(const QString &engine) : db(TestDb::fresh(engine))
{
    session.setOperatorName(QStringLiteral("admin"));
    ctx = std::make_unique<AppContext>(AppContext{*db, session, &reader, &mainWindow});
}

TestApp::~TestApp() = default;
