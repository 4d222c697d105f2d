/*
 * Tests Config parsing of INI text and of a missing file. keys_data holds one text per row with
 * the expected server, password, user, database, backup path and driver, and keys compares each
 * field of Config::fromText with them. The rows cover text without the ORVA section, every key
 * set, key and section names in other case, keys present but empty, the same key in other
 * sections, and CRLF line ends with a comment and spaces around a value.
 */
#include "app/config.h"

#include <QTemporaryDir>
#include <QTest>

class Tst_Config : public QObject {
    Q_OBJECT
private slots:
    void keys_data();
    void keys();
    void missingFileGivesDefaults();
};

void Tst_Config::keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("backpath");
    QTest::addColumn<QString>("driver");

    QTest::newRow("no section") << "[OTHER]\nServerName=x\n"
                                << "127.0.0.1" << "" << "SA" << "demo" << "" << "SQLITE";
    QTest::newRow("all keys") << "[ORVA]\nServerName=db1:5433\nLogPass=p;w\nLogId=front\nDatabase=shop\nbackpath=/srv/bak\nDriver=PSQL\n"
                              << "db1:5433" << "p;w" << "front" << "shop" << "/srv/bak" << "PSQL";
    QTest::newRow("case of names ignored") << "[orva]\nservername=h\nLOGID=u\ndatabase=d\n"
                                           << "h" << "" << "u" << "d" << "" << "SQLITE";
    // A key present with no value gives an empty field, while keys left out, such as Database
    // here, keep their defaults.
    QTest::newRow("present but empty is empty") << "[ORVA]\nServerName=\nLogId=\n"
                                                << "" << "" << "" << "demo" << "" << "SQLITE";
    QTest::newRow("other sections ignored") << "[A]\nDatabase=a\n[ORVA]\nDatabase=b\n[C]\nDatabase=c\n"
                                            << "127.0.0.1" << "" << "SA" << "b" << "" << "SQLITE";
    QTest::newRow("crlf and comments") << "; settings\r\n[ORVA]\r\nDatabase = 会员库 \r\n"
                                       << "127.0.0.1" << "" << "SA" << "会员库" << "" << "SQLITE";
}

void Tst_Config::keys()
{
    QFETCH(QString, text);
    const Config c = Config::fromText(text);
    QTEST(c.serverName, "server");
    QTEST(c.logPass, "pass");
    QTEST(c.logId, "user");
    QTEST(c.database, "database");
    QTEST(c.backpath, "backpath");
    QTEST(c.driver, "driver");
}

void Tst_Config::missingFileGivesDefaults()
{
    QTemporaryDir dir;
    const Config c = Config::fromFile(dir.filePath(QStringLiteral("orva.ini")));
    QCOMPARE(c.serverName, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.logId, QStringLiteral("SA"));
    QCOMPARE(c.database, QStringLiteral("demo"));
    QVERIFY(c.logPass.isEmpty());
    QVERIFY(c.backpath.isEmpty());
}

QTEST_GUILESS_MAIN(Tst_Config)
#include "tst_config.moc"
