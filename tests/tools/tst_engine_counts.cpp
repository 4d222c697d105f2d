// tools/test.sh ends with tools/engine_counts.sh: a run set up for SQLite and
// PostgreSQL must fail when no test passed on one of them.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class Tst_EngineCounts : public QObject
{
    Q_OBJECT

private slots:
    void failsWhenAnEngineHasNoPass_data();
    void failsWhenAnEngineHasNoPass();
};

// Each row gives the log text, the exit code expected from the script and a line that its standard
// output must contain.
void Tst_EngineCounts::failsWhenAnEngineHasNoPass_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");

    const QString sqlite = QStringLiteral("PASS   : Tst_Schema::tablesAndViews(sqlite)\n"
                                          "PASS   : Tst_Schema::columnDefaults(sqlite:fee day)\n");
    const QString postgres = QStringLiteral("PASS   : Tst_Schema::tablesAndViews(postgres)\n");
    const QString skipped = QStringLiteral("SKIP   : Tst_Schema::tablesAndViews(postgres) no server\n");
    // The data row tagged 'sqlite:fee day' counts as a sqlite pass, giving two functions for
    // sqlite.
    QTest::newRow("both engines ran") << sqlite + postgres << 0 << "sqlite: 2 test functions passed\npostgres: 1 test functions passed";
    // A SKIP line is not a pass, so postgres reports 0 and the run fails.
    QTest::newRow("postgres never ran") << sqlite + skipped << 1 << "postgres: 0 test functions passed";
    QTest::newRow("sqlite never ran") << postgres << 1 << "sqlite: 0 test functions passed";
    // With an empty log, the output must still report 0 for sqlite.
    QTest::newRow("empty log") << QString() << 1 << "sqlite: 0 test functions passed";
}

void Tst_EngineCounts::failsWhenAnEngineHasNoPass()
{
    QFETCH(QString, log);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);

    QTemporaryDir dir;
    // The log is written as LastTest.log in a temporary directory that is removed when the
    // function ends.
    QFile f(dir.filePath(QStringLiteral("LastTest.log")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(log.toUtf8());
    f.close();

    QProcess p;
    // The script gets the log path and then the engines that must each have a pass; its path is
    // joined to MEMBERCARD_SOURCE_DIR at compile time.
    p.start(QStringLiteral("bash"), {QStringLiteral(MEMBERCARD_SOURCE_DIR "/tools/engine_counts.sh"), f.fileName(),
                                     QStringLiteral("sqlite"), QStringLiteral("postgres")});
    // The process gets 30 seconds before the test fails.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), exitCode);
    QVERIFY2(QString::fromUtf8(p.readAllStandardOutput()).contains(printed), qPrintable(printed));
    // A failing run must also print FAILED on standard error.
    if (exitCode != 0)
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QLatin1String("FAILED")));
}

QTEST_GUILESS_MAIN(Tst_EngineCounts)
#include "tst_engine_counts.moc"
