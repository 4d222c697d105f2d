// Creates a sample database for trying the program out: opens the database an
// orva.ini names (creating the schema when it is empty) and fills it with the
// sample business. Used by tools/demo.sh.
//
//   demo_seed <path/to/orva.ini>
#include "app/config.h"
#include "db/database.h"
#include "db/db_error.h"
#include "app/demo_data.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2 || !QFileInfo::exists(args.at(1))) {
        std::fprintf(stderr, "usage: demo_seed <orva.ini>\n");
        return 2;
    }
    try {
        Database db(Config::fromFile(args.at(1)));
        db.reopen();
        DemoData::fill(db);
        db.close();
    } catch (const DbError &e) {
        std::fprintf(stderr, "demo_seed: %s\n", e.message().toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
