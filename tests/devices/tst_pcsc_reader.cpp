// The PC/SC driver against a real pcscd: the virtual reader of vsmartcard-vpcd
// with a card of our own (uid_card.py beside this file) that answers the
// GET DATA command for the UID. The service runs in the foreground with its
// own socket folder (a private mount over /run/pcscd), so a pcscd of the
// machine is neither used nor disturbed, and every process started here is
// ended here.

#include "devices/pcsc_card_reader.h"

#include <QtTest>

#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int kReadLimitMs = 2000;     // the driver's own bound on one read
constexpr int kReadBoundMs = 2800;     // what the window may wait at most
constexpr int kCardSettleMs = 10000;   // for the service to see a card come or go

QString python()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                  : QStringLiteral("python3");
}

QString cardScript()
{
    return QStringLiteral(MEMBERCARD_SOURCE_DIR "/tests/devices/uid_card.py");
}

// The service and the card end with this test even when it dies (a crash, a
// ctest time-out): they get SIGTERM when their parent goes.
void endWithParent(QProcess &process)
{
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
}

const char *const kVpcdDriver = "/usr/lib/pcsc/drivers/serial/libifdvpcd.so";

} // namespace

class Tst_PcscReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void cleanupTestCase();

    void readsChipNumber_data();
    void readsChipNumber();
    void cardThatRefusesGivesZero();
    void cardThatNeverAnswersDoesNotHang();
    void readerGoneGivesZero();
    void serviceNotRunningGivesZero();

private:
    bool startService(bool withReader, QString *why);
    void stopService();
    void putCard(const QString &arg);
    void takeCard();
    // Reads once and checks that the read returned within the bound.
    std::optional<quint32> timedRead(PcscCardReader &reader);
    // Reads until the answer is (or is not) nothing, or the settle time ends.
    std::optional<quint32> readUntil(PcscCardReader &reader, bool wantChip);

    QTemporaryDir m_dir;
    QProcess m_service;
    QProcess m_card;
    int m_port = 0;
};

void Tst_PcscReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString pcscd = QStandardPaths::findExecutable(
        QStringLiteral("pcscd"), {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
    if (pcscd.isEmpty())
        QSKIP("pcscd cannot run here: it is not installed (package pcscd)");
    if (!QFileInfo::exists(QString::fromLatin1(kVpcdDriver)))
        QSKIP("pcscd cannot run the virtual reader: vsmartcard-vpcd is not installed");
    if (geteuid() != 0)
        QSKIP("pcscd cannot run here: giving it a socket of its own needs root");
    if (QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty())
        QSKIP("pcscd cannot run here: unshare (util-linux) is missing");
    QProcess check;
    check.start(python(), {cardScript(), QStringLiteral("--check")});
    if (!check.waitForFinished(20000) || check.exitCode() != 0)
        QSKIP("the emulated card cannot run: python3-virtualsmartcard is not installed");

    // Our own ports and socket; the client library follows the variable. The
    // ports stay below the kernel's ephemeral range (32768 on), where the
    // database tests running beside this one leave connections behind.
    m_port = 20000 + int(getpid() % 6000) * 2;
    QDir(m_dir.path()).mkpath(QStringLiteral("run"));
    QDir(m_dir.path()).mkpath(QStringLiteral("readers"));
    QDir(m_dir.path()).mkpath(QStringLiteral("no-readers"));
    QFile conf(m_dir.filePath(QStringLiteral("readers/vpcd")));
    QVERIFY(conf.open(QIODevice::WriteOnly));
    const QByteArray channel = "0x" + QByteArray::number(m_port, 16);
    conf.write("FRIENDLYNAME \"Virtual PCD\"\nDEVICENAME /dev/null:" + channel + "\nLIBPATH "
               + QByteArray(kVpcdDriver) + "\nCHANNELID " + channel + "\n");
    conf.close();
    qputenv("PCSCLITE_CSOCK_NAME", QFile::encodeName(m_dir.filePath(QStringLiteral("run/pcscd.comm"))));

    QString why;
    if (!startService(true, &why))
        QSKIP(qPrintable(QStringLiteral("pcscd cannot run here: ") + why));
}

bool Tst_PcscReader::startService(bool withReader, QString *why)
{
    const QString runDir = m_dir.filePath(QStringLiteral("run"));
    const QString confDir = m_dir.filePath(withReader ? QStringLiteral("readers") : QStringLiteral("no-readers"));
    const QString socket = runDir + QStringLiteral("/pcscd.comm");
    QFile::remove(socket);
    m_service.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(m_service);
    // unshare and sh exec into pcscd: the process we hold is pcscd itself.
    m_service.start(QStringLiteral("unshare"),
                    {QStringLiteral("--mount"), QStringLiteral("--propagation"), QStringLiteral("private"),
                     QStringLiteral("sh"), QStringLiteral("-c"),
                     QStringLiteral("mkdir -p /run/pcscd && mount --bind \"$0\" /run/pcscd && exec pcscd --foreground -c \"$1\""),
                     runDir, confDir});
    if (!m_service.waitForStarted(5000)) {
        *why = m_service.errorString();
        return false;
    }
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        if (m_service.state() != QProcess::Running) {
            *why = QString::fromLocal8Bit(m_service.readAll()).trimmed();
            return false;
        }
        if (QFileInfo::exists(socket))
            return true;
        QTest::qWait(50);
    }
    *why = QStringLiteral("its socket did not appear within 10 s");
    stopService();
    return false;
}

void Tst_PcscReader::stopService()
{
    if (m_service.state() == QProcess::NotRunning)
        return;
    m_service.terminate();
    if (!m_service.waitForFinished(5000)) {
        m_service.kill();
        m_service.waitForFinished(5000);
    }
}

void Tst_PcscReader::putCard(const QString &arg)
{
    m_card.setProcessChannelMode(QProcess::MergedChannels);
    endWithParent(m_card);
    m_card.start(python(), {cardScript(), QString::number(m_port), arg});
    QVERIFY2(m_card.waitForStarted(5000), qPrintable(m_card.errorString()));
    QElapsedTimer timer;
    timer.start();
    while (!m_card.canReadLine() && m_card.state() == QProcess::Running && timer.elapsed() < 15000)
        m_card.waitForReadyRead(200);
    const QByteArray line = m_card.readLine().trimmed();
    QVERIFY2(line == "on reader", (line + m_card.readAll()).constData());
}

void Tst_PcscReader::takeCard()
{
    if (m_card.state() == QProcess::NotRunning)
        return;
    m_card.terminate();
    if (!m_card.waitForFinished(5000)) {
        m_card.kill();
        m_card.waitForFinished(5000);
    }
}

void Tst_PcscReader::cleanup()
{
    takeCard();
}

void Tst_PcscReader::cleanupTestCase()
{
    takeCard();
    stopService();
}

std::optional<quint32> Tst_PcscReader::timedRead(PcscCardReader &reader)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<quint32> chip = reader.readChip();
    const qint64 took = timer.elapsed();
    if (took > kReadBoundMs)
        QTest::qFail(qPrintable(QStringLiteral("a read took %1 ms").arg(took)), __FILE__, __LINE__);
    return chip;
}

std::optional<quint32> Tst_PcscReader::readUntil(PcscCardReader &reader, bool wantChip)
{
    QElapsedTimer timer;
    timer.start();
    std::optional<quint32> chip;
    do {
        chip = timedRead(reader);
        if (chip.has_value() == wantChip)
            break;
        QTest::qWait(100);
    } while (timer.elapsed() < kCardSettleMs);
    return chip;
}

// The first four UID bytes, little-endian, are the chip number; its text is
// the unsigned decimal without padding. Taking the card away gives "0".
void Tst_PcscReader::readsChipNumber_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<quint32>("chip");
    QTest::addColumn<QString>("text");

    QTest::newRow("01 02 03 04") << QStringLiteral("01020304") << quint32(0x04030201) << QStringLiteral("67305985");
    QTest::newRow("all bits set") << QStringLiteral("FFFFFFFF") << quint32(0xFFFFFFFF) << QStringLiteral("4294967295");
    QTest::newRow("seven, no padding") << QStringLiteral("07000000") << quint32(7) << QStringLiteral("7");
    QTest::newRow("top byte set") << QStringLiteral("04A1B2C3") << quint32(0xC3B2A104) << QStringLiteral("3283263748");
    QTest::newRow("seven-byte UID") << QStringLiteral("04112233445566") << quint32(0x33221104)
                                    << QStringLiteral("857870596");
}

void Tst_PcscReader::readsChipNumber()
{
    QFETCH(QString, uid);
    QFETCH(quint32, chip);
    QFETCH(QString, text);

    PcscCardReader reader(300, kReadLimitMs);
    putCard(uid);
    QCOMPARE(readUntil(reader, true), std::optional<quint32>(chip));
    QCOMPARE(reader.readCardText(), text);

    takeCard();
    QElapsedTimer gone;
    gone.start();
    QCOMPARE(readUntil(reader, false), std::nullopt);
    qInfo("the card was seen gone after %lld ms", gone.elapsed());
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
}

void Tst_PcscReader::cardThatRefusesGivesZero()
{
    PcscCardReader reader(300, kReadLimitMs);
    putCard(QStringLiteral("--refuse"));
    // The card is seen (a connect works) but its answer is no UID.
    QTest::qWait(1500);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(timedRead(reader), std::nullopt);
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
}

// PC/SC puts no time limit on a command: a card that never answers would hold
// the window for good. The read gives "0" within its limit, a second read
// while the first is still stuck returns at once, and once the card is gone
// the same reader reads the next card.
void Tst_PcscReader::cardThatNeverAnswersDoesNotHang()
{
    PcscCardReader reader(300, kReadLimitMs);
    putCard(QStringLiteral("--mute"));
    QTest::qWait(1500);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
    QVERIFY2(timer.elapsed() <= kReadBoundMs, qPrintable(QString::number(timer.elapsed())));
    timer.restart();
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
    QVERIFY2(timer.elapsed() < 500, qPrintable(QString::number(timer.elapsed())));

    takeCard();
    putCard(QStringLiteral("2A000000"));
    QCOMPARE(readUntil(reader, true), std::optional<quint32>(42));
}

void Tst_PcscReader::readerGoneGivesZero()
{
    stopService();
    QString why;
    QVERIFY2(startService(false, &why), qPrintable(why));
    PcscCardReader reader(300, kReadLimitMs);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(timedRead(reader), std::nullopt);
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
}

void Tst_PcscReader::serviceNotRunningGivesZero()
{
    stopService();
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("run/pcscd.comm"))));
    PcscCardReader reader(300, kReadLimitMs);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(timedRead(reader), std::nullopt);
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(Tst_PcscReader)
#include "tst_pcsc_reader.moc"
