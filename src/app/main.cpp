#include "app/config.h"
#include "app/messages.h"
#include "db/database.h"
#include "db/db_error.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("membercard"));
    QApplication::setApplicationDisplayName(Messages::appTitle());
    const Config config = Config::fromFile(Config::defaultPath());
    Database db(config);
    try {
        db.reopen();
    } catch (const DbError &) {
        QMessageBox::critical(nullptr, Messages::appTitle(),
                              QStringLiteral("数据库未能正确连接或程序出故障,请与管理员联系"));
        return 1;
    }
    QLabel window(QStringLiteral("会员管理系统"));
    window.show();
    return app.exec();
}
