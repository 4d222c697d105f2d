#include "devices/card_reader_factory.h"
#include "devices/keyboard_wedge_card_reader.h"
#include "devices/pcsc_card_reader.h"
#include "devices/scripted_card_reader.h"

#include <QtTest>

class Tst_CardReader : public QObject
{
    Q_OBJECT

private slots:
    void cardText();
    void factory_data();
    void factory();
    void pcscWithoutCardGivesZero();
};

// Each read takes the next scripted chip; the text is the unsigned decimal
// number, and "0" when no card was read.
void Tst_CardReader::cardText()
{
    ScriptedCardReader reader{4294967295u, 7u, std::nullopt, 0u};
    QCOMPARE(reader.readCardText(), QStringLiteral("4294967295"));
    QCOMPARE(reader.readCardText(), QStringLiteral("7"));
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));
    QCOMPARE(reader.pending(), 0);
    QCOMPARE(reader.readCardText(), QStringLiteral("0"));

    reader.push(123456u);
    QCOMPARE(reader.readChip(), std::optional<quint32>(123456u));
    QCOMPARE(reader.readChip(), std::nullopt);
}

enum class Kind { Pcsc, Keyboard, None };

void Tst_CardReader::factory_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kind");

    QTest::newRow("PCSC") << QStringLiteral("PCSC") << int(Kind::Pcsc);
    QTest::newRow("pcsc lower case") << QStringLiteral("pcsc") << int(Kind::Pcsc);
    QTest::newRow("empty is PCSC") << QString() << int(Kind::Pcsc);
    QTest::newRow("unknown is PCSC") << QStringLiteral("DCRF32") << int(Kind::Pcsc);
    QTest::newRow("KEYBOARD") << QStringLiteral("KEYBOARD") << int(Kind::Keyboard);
    QTest::newRow("Keyboard mixed case") << QStringLiteral("Keyboard") << int(Kind::Keyboard);
    QTest::newRow("NONE") << QStringLiteral("NONE") << int(Kind::None);
    QTest::newRow("none lower case") << QStringLiteral("none") << int(Kind::None);
}

void Tst_CardReader::factory()
{
    QFETCH(QString, name);
    QFETCH(int, kind);

    const std::unique_ptr<CardReader> reader = makeCardReader(name);
    QVERIFY(reader);
    switch (Kind(kind)) {
    case Kind::Pcsc:
        QVERIFY(dynamic_cast<PcscCardReader *>(reader.get()));
        QVERIFY(!reader->typesIntoFocus());
        break;
    case Kind::Keyboard:
        QVERIFY(dynamic_cast<KeyboardWedgeCardReader *>(reader.get()));
        QVERIFY(reader->typesIntoFocus());
        QCOMPARE(reader->readChip(), std::nullopt);
        break;
    case Kind::None:
        QVERIFY(!reader->typesIntoFocus());
        for (int i = 0; i < 3; ++i)
            QCOMPARE(reader->readCardText(), QStringLiteral("0"));
        break;
    }
}

// A test machine has no card on a reader (usually no reader and no pcscd at
// all): every read answers "0" and returns; repeated reads behave the same,
// so nothing is left held from the previous one.
void Tst_CardReader::pcscWithoutCardGivesZero()
{
    PcscCardReader reader;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 3; ++i)
        QCOMPARE(reader.readCardText(), QStringLiteral("0"));
    qInfo("three PC/SC reads took %lld ms", timer.elapsed());
}

QTEST_GUILESS_MAIN(Tst_CardReader)
#include "tst_card_reader.moc"
