#include "app/app_context.h"
#include "app/config.h"
#include "app/login_window.h"
#include "app/main_window.h"
#include "app/qt_translations.h"
#include "app/session.h"
#include "db/database.h"
#include "devices/card_reader_factory.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("membercard"));
    // 1. The application title "会员管理系统" captions every message box
    // (Messages); it is not set as Qt's display name, which would append it to
    // every window's own title on Linux.
    // The application ends only when a window says so (never by the last
    // window being hidden).
    QApplication::setQuitOnLastWindowClosed(false);
    // Qt's standard dialogs (message boxes, file dialogs, the print preview)
    // speak Chinese like every caption of the program.
    if (!QtTranslations::install())
        qWarning("Qt's Chinese translations (qtbase_zh_CN.qm) were not found; standard dialogs stay in English");

    // orva.ini beside the executable: read once, used by every login.
    const Config config = Config::fromFile(Config::defaultPath());
    const auto reader = makeCardReader(config.cardReader);
    Session session;
    // The one connection, closed until a login window is shown (it is only an
    // object here; the login windows below open it).
    Database db(config);
    AppContext ctx{db, session, reader.get(), nullptr};
    const auto endApplication = [] { QCoreApplication::exit(0); };

    // 2. The start-up login window: closing it ends the application.
    LoginWindow login(db, session, LoginWindow::Role::StartUp);
    QObject::connect(&login, &LoginWindow::endApplication, &app, endApplication);

    // 3. The main window, hidden and maximised; it creates the handover login.
    MainWindow mainWindow(ctx);
    mainWindow.attachLogin(&login);
    QObject::connect(&mainWindow, &MainWindow::endApplication, &app, endApplication);

    // 5. The event loop shows the start-up login window, which opens the
    // connection and lists the operators.
    QTimer::singleShot(0, &login, &QWidget::show);
    return app.exec();
}
