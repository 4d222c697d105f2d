// The Debian package: built from this build folder with CPack (or taken from
// MEMBERCARD_PACKAGE when that names a built one), checked for its files and
// dependencies, unpacked into a clean folder with dpkg -x, and the unpacked
// program started offscreen until its login window shows, on each engine.

#include "app/config.h"

#include "test_db.h"

#include <QtTest>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct Run
{
    int exitCode = -1;
    bool finished = false;
    QString out;
};

Run run(const QString &program, const QStringList &args, int timeoutMs,
        const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
        const QString &workDir = QString())
{
    QProcess p;
    p.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // A group of its own, so that a run past its time is ended with whatever
    // it started.
    p.setChildProcessModifier([] {
        setpgid(0, 0);
        prctl(PR_SET_PDEATHSIG, SIGKILL); // and ends with this test
    });
    p.start(program, args);
    Run r;
    r.finished = p.waitForStarted(10000) && p.waitForFinished(timeoutMs);
    if (!r.finished) {
        if (p.processId() > 0)
            ::kill(-pid_t(p.processId()), SIGKILL);
        p.kill();
        p.waitForFinished(5000);
    }
    r.exitCode = p.exitCode();
    r.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (!err.trimmed().isEmpty())
        r.out += QStringLiteral("\n[stderr]\n") + err;
    return r;
}

QString which(const QString &name)
{
    return QStandardPaths::findExecutable(name);
}

} // namespace

class Tst_Package : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();

    void packageFilesAndDependencies();
    void installedProgramShowsLogin();
    void configLocation_data();
    void configLocation();

private:
    QTemporaryDir m_dir;
    QString m_deb;
    QString m_root; // where the package is unpacked
};

void Tst_Package::initTestCase_data()
{
    TestDb::addEngineRows();
}

void Tst_Package::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (which(QStringLiteral("dpkg-deb")).isEmpty())
        QSKIP("dpkg-deb is missing: the Debian package cannot be unpacked here");

    m_deb = qEnvironmentVariable("MEMBERCARD_PACKAGE");
    if (m_deb.isEmpty()) {
        const QString out = m_dir.filePath(QStringLiteral("cpack"));
        const Run r = run(QStringLiteral(MEMBERCARD_CPACK),
                          {QStringLiteral("-G"), QStringLiteral("DEB"), QStringLiteral("--config"),
                           QStringLiteral(MEMBERCARD_BINARY_DIR "/CPackConfig.cmake"), QStringLiteral("-B"), out},
                          240000);
        QVERIFY2(r.finished && r.exitCode == 0, qPrintable(r.out));
        const QStringList debs = QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files);
        QCOMPARE(debs.size(), 1);
        m_deb = QDir(out).filePath(debs.first());
    }
    QVERIFY2(QFileInfo::exists(m_deb), qPrintable(m_deb));
    QCOMPARE(QFileInfo(m_deb).fileName(),
             QStringLiteral("membercard_%1_amd64.deb").arg(QStringLiteral(MEMBERCARD_VERSION)));

    m_root = m_dir.filePath(QStringLiteral("root"));
    const Run x = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, m_root}, 60000);
    QVERIFY2(x.finished && x.exitCode == 0, qPrintable(x.out));
}

// The files an administrator expects, and the dependencies: those dpkg-shlibdeps
// computed from the executable (versioned, e.g. libqt6core6 (>= 6.x)) and the
// ones loaded at run time that are declared.
void Tst_Package::packageFilesAndDependencies()
{
    QFETCH_GLOBAL(QString, engine);
    if (engine != QLatin1String("sqlite"))
        QSKIP("the package itself does not depend on the engine");

    const Run c = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb}, 60000);
    QVERIFY2(c.finished && c.exitCode == 0, qPrintable(c.out));
    for (const char *path : {"./usr/bin/membercard", "./usr/share/membercard/rpt/jiezhangdan.rmf",
                             "./usr/share/membercard/rpt/qtrj.rmf", "./usr/share/applications/membercard.desktop",
                             "./usr/share/icons/hicolor/scalable/apps/membercard.svg",
                             "./usr/share/doc/membercard/orva.ini.example"}) {
        QVERIFY2(c.out.contains(QLatin1String(path)), path);
    }
    // Every template of the source tree is shipped.
    const QStringList templates = QDir(QStringLiteral(MEMBERCARD_SOURCE_DIR "/rpt")).entryList({QStringLiteral("*.rmf")});
    QVERIFY(!templates.isEmpty());
    for (const QString &t : templates)
        QVERIFY2(QFileInfo::exists(m_root + QStringLiteral("/usr/share/membercard/rpt/") + t), qPrintable(t));

    const Run f = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, QStringLiteral("Depends"),
                                                   QStringLiteral("Recommends")}, 60000);
    QVERIFY2(f.finished && f.exitCode == 0, qPrintable(f.out));
    qInfo().noquote() << f.out.trimmed();
    const auto depends = [&](const QString &pattern) {
        return f.out.contains(QRegularExpression(QStringLiteral("^Depends:.*") + pattern,
                                                 QRegularExpression::MultilineOption));
    };
    const auto recommends = [&](const QString &pattern) {
        return f.out.contains(QRegularExpression(QStringLiteral("^Recommends:.*") + pattern,
                                                 QRegularExpression::MultilineOption));
    };
    // Computed: versioned library packages, never named by hand.
    for (const char *lib : {"libc6 \\(>=", "libqt6core6 \\(>=", "libqt6widgets6 \\(>=", "libqt6sql6 \\(>=",
                            "libpcsclite1 \\(>=", "libxlsxwriter"})
        QVERIFY2(depends(QString::fromLatin1(lib)), lib);
    // Declared: loaded at run time.
    for (const char *pkg : {"libqt6sql6-sqlite", "libqt6sql6-psql", "qt6-translations-l10n"})
        QVERIFY2(depends(QString::fromLatin1(pkg)), pkg);
    for (const char *pkg : {"pcscd", "postgresql-client", "fonts-noto-cjk \\| fonts-wqy-microhei"})
        QVERIFY2(recommends(QString::fromLatin1(pkg)), pkg);

    QFile desktop(m_root + QStringLiteral("/usr/share/applications/membercard.desktop"));
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    const QString entry = QString::fromUtf8(desktop.readAll());
    QVERIFY(entry.contains(QStringLiteral("\nCategories=Office;Finance;\n")));
    QVERIFY(entry.contains(QStringLiteral("\nExec=membercard\n")));
    QVERIFY(entry.contains(QStringLiteral("\nIcon=membercard\n")));
    if (!which(QStringLiteral("desktop-file-validate")).isEmpty()) {
        const Run v = run(QStringLiteral("desktop-file-validate"), {desktop.fileName()}, 30000);
        QVERIFY2(v.finished && v.exitCode == 0, qPrintable(v.out));
    }
}

// The unpacked program finds its templates in the package's data folder, reads
// orva.ini beside itself when one is there (on PostgreSQL, pointing at the test
// server) and otherwise runs on the embedded default, opens its database and
// shows the login window.
void Tst_Package::installedProgramShowsLogin()
{
    QFETCH_GLOBAL(QString, engine);
    const QString bin = m_root + QStringLiteral("/usr/bin");
    const QString besideIni = bin + QStringLiteral("/orva.ini");
    QFile::remove(besideIni);
    QTemporaryDir home;
    QVERIFY(home.isValid());

    QString expectedIni;
    if (engine == QLatin1String("postgres")) {
        TestDb::fresh(engine).reset(); // an empty test database with its schema
        const ConnectionSettings c = TestDb::configFor(engine);
        QFile ini(besideIni);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(QStringLiteral("[ORVA]\nDriver=PSQL\nServerName=%1\nLogId=%2\nLogPass=%3\nDatabase=%4\nCardReader=NONE\n")
                      .arg(c.serverName, c.logId, c.logPass, c.database)
                      .toUtf8());
        ini.close();
        expectedIni = besideIni;
    } else {
        const QString system = Config::systemPath();
        expectedIni = QFileInfo(system).isFile() ? system : QStringLiteral("(embedded default)");
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("MEMBERCARD_INSTALL_CHECK"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("MEMBERCARD_DATA_DIR"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("PCSCLITE_CSOCK_NAME"), home.filePath(QStringLiteral("no-pcscd.comm")));
    // Started from elsewhere: the current folder plays no part.
    const Run r = run(bin + QStringLiteral("/membercard"), {}, 45000, env, home.path());
    QFile::remove(besideIni);
    QVERIFY2(r.finished, qPrintable(QStringLiteral("the program did not end by itself:\n") + r.out));
    QVERIFY2(r.exitCode == 0, qPrintable(r.out));
    const QStringList lines = r.out.split(QLatin1Char('\n'));
    QVERIFY2(lines.contains(QStringLiteral("orva.ini: ") + QDir::cleanPath(expectedIni)), qPrintable(r.out));
    QVERIFY2(lines.contains(QStringLiteral("templates: ")
                            + QDir::cleanPath(m_root + QStringLiteral("/usr/share/membercard/rpt"))),
             qPrintable(r.out));
    // The login window alone (no message that the database cannot be
    // connected), listing the initial operator read from the database.
    QCOMPARE(lines.filter(QRegularExpression(QStringLiteral("^shown: "))), QStringList{QStringLiteral("shown: TF_login")});
    QVERIFY2(lines.contains(QStringLiteral("operators: 1")), qPrintable(r.out));
    if (engine == QLatin1String("sqlite") && !QFileInfo(Config::systemPath()).isFile())
        QVERIFY2(QFileInfo::exists(home.filePath(QStringLiteral("data/demo.db"))), qPrintable(r.out));
}

// Beside the executable first, then the machine-wide file, else none (the
// program then runs on its defaults). A folder of that name is no file.
void Tst_Package::configLocation_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<bool>("besideIsFolder");
    QTest::addColumn<bool>("system");
    QTest::addColumn<QString>("expected");

    QTest::newRow("both: beside wins") << true << false << true << QStringLiteral("beside");
    QTest::newRow("only beside") << true << false << false << QStringLiteral("beside");
    QTest::newRow("only machine-wide") << false << false << true << QStringLiteral("system");
    QTest::newRow("folder beside, machine-wide") << false << true << true << QStringLiteral("system");
    QTest::newRow("neither") << false << false << false << QString();
}

void Tst_Package::configLocation()
{
    QFETCH(bool, beside);
    QFETCH(bool, besideIsFolder);
    QFETCH(bool, system);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QDir(dir.path()).mkpath(QStringLiteral("bin"));
    QDir(dir.path()).mkpath(QStringLiteral("etc"));
    const QString besidePath = dir.filePath(QStringLiteral("bin/orva.ini"));
    const QString systemPath = dir.filePath(QStringLiteral("etc/orva.ini"));
    const auto write = [](const QString &path, const QByteArray &text) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    if (beside)
        write(besidePath, "[ORVA]\nDatabase=beside\n");
    if (besideIsFolder)
        QVERIFY(QDir().mkpath(besidePath));
    if (system)
        write(systemPath, "[ORVA]\nDatabase=system\n");

    const QString found = Config::locate({besidePath, systemPath});
    if (expected.isEmpty()) {
        QVERIFY(found.isEmpty());
        QCOMPARE(Config::fromFile(found).database, QStringLiteral("demo"));
    } else {
        QCOMPARE(found, expected == QLatin1String("beside") ? besidePath : systemPath);
        QCOMPARE(Config::fromFile(found).database, expected);
    }
    QCOMPARE(Config::systemPath(), QStringLiteral("/etc/membercard/orva.ini"));
}

QTEST_MAIN(Tst_Package)
#include "tst_package.moc"
