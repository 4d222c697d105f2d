/*
 * Data-driven Qt Test checks for the text and number helpers: GBK byte width and cutting, plain
 * number formatting, month arithmetic on dates, and parsing of money amounts. Each `_data` slot
 * declares columns and adds named rows. QtTest then runs the matching slot once per row, which
 * fetches the row with QFETCH and compares the helper's result. The slots share no state, so rows
 * can be added or removed independently. The rows pin edge cases such as surrogate pairs, rounding
 * at the fifth decimal, day-of-month clamping and 64-bit overflow.
 */
#include "db/date_math.h"
#include "db/gbk.h"
#include "db/money.h"
#include "db/number_text.h"

#include <QtTest>

#include <limits>

// QtTest pairs each test slot with the slot of the same name plus `_data`, which supplies its
// rows.
class Tst_TextHelpers : public QObject
{
    Q_OBJECT

private slots:
    void moneyParse_data();
    void moneyParse();
    void gbkWidth_data();
    void gbkWidth();
    void gbkCut_data();
    void gbkCut();
    void numberText_data();
    void numberText();
    void addMonths_data();
    void addMonths();
    void sameDayLastMonth_data();
    void sameDayLastMonth();
};

// Width counts one byte for each ASCII character and two for every other character, including
// those GBK cannot encode. For example, "VIP卡" is 3 + 2 = 5.
void Tst_TextHelpers::gbkWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");

    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("ascii") << QStringLiteral("VIP 8") << 5;
    QTest::newRow("chinese") << QStringLiteral("张三") << 4;
    QTest::newRow("mixed") << QStringLiteral("VIP卡") << 5;
    QTest::newRow("full-width sign") << QStringLiteral("（") << 2;
    QTest::newRow("GBK extension") << QStringLiteral("丂") << 2;
    QTest::newRow("outside GBK counts 2") << QStringLiteral("ÿ") << 2;
    // The supplementary character is two UTF-16 units but one character, so it counts 2, and "a"
    // adds 1, giving 3.
    QTest::newRow("surrogate pair is one character") << QStringLiteral("𠀀a") << 3;
}

void Tst_TextHelpers::gbkWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(Gbk::width(text), width);
}

// The cut keeps the longest prefix whose width fits maxBytes and never ends inside a character.
void Tst_TextHelpers::gbkCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("operator name to 8") << QStringLiteral("张三李四王") << 8 << QStringLiteral("张三李四");
    QTest::newRow("fits exactly") << QStringLiteral("张三李四") << 8 << QStringLiteral("张三李四");
    QTest::newRow("shorter untouched") << QStringLiteral("ab") << 8 << QStringLiteral("ab");
    // "a" (1) plus "张" (2) is 3. Adding "三" would make 5, which is over 4, so the cut stops at
    // "a张".
    QTest::newRow("never half a character") << QStringLiteral("a张三") << 4 << QStringLiteral("a张");
    QTest::newRow("ascii") << QStringLiteral("abcdefghij") << 8 << QStringLiteral("abcdefgh");
    QTest::newRow("zero") << QStringLiteral("张") << 0 << QString();
    QTest::newRow("one byte, two-byte char") << QStringLiteral("张") << 1 << QString();
    // "a" is 1 byte and the surrogate pair would add 2, making 3 against a limit of 2, so only "a"
    // remains and the pair is not split.
    QTest::newRow("surrogate pair not split") << QStringLiteral("a𠀀") << 2 << QStringLiteral("a");
}

void Tst_TextHelpers::gbkCut()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    const QString cut = Gbk::cut(text, maxBytes);
    QCOMPARE(cut, expected);
    // Besides the expected text, every cut is checked to fit its limit.
    QVERIFY(Gbk::width(cut) <= maxBytes);
}

// These rows expect the shortest readable decimal, with no trailing zeros and no exponent below
// 1e15.
void Tst_TextHelpers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << 50.0 << QStringLiteral("50");
    QTest::newRow("one decimal") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("two decimals") << 3.75 << QStringLiteral("3.75");
    // The double sum is slightly above 0.3, yet the expected text is "0.3", so digits past double
    // precision must not show.
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("negative") << -2.0 << QStringLiteral("-2");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("large amount") << 123456789012.5 << QStringLiteral("123456789012.5");
    QTest::newRow("15 digits") << 999999999999999.0 << QStringLiteral("999999999999999");
    // This value stays below 1e15 but prints as 1000000000000000 without an exponent, while the
    // exact 1e15 row below keeps "1e+15".
    QTest::newRow("rounds up to 1e15") << 999999999999999.5 << QStringLiteral("1000000000000000");
    QTest::newRow("money precision") << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("below 1e-4") << 0.00005 << QStringLiteral("0.00005");
    QTest::newRow("negative below 1e-4") << -0.00001 << QStringLiteral("-0.00001");
    // The tiny nonzero remainder of the subtraction must print as "0", like negative zero.
    QTest::newRow("floating-point dust") << (0.3 - 0.1 - 0.2) << QStringLiteral("0");
    QTest::newRow("1e15 keeps exponent") << 1e15 << QStringLiteral("1e+15");
}

void Tst_TextHelpers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::numberText(value), expected);
}

// Adding months keeps the day of month where possible and clamps it to the last day of the target
// month.
void Tst_TextHelpers::addMonths_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDateTime>("expected");

    // The fixed time of day checks that the QDateTime overload changes only the date.
    const QTime t(13, 45, 10);
    QTest::newRow("31 Jan + 1, leap year")
        << QDateTime(QDate(2024, 1, 31), t) << 1 << QDateTime(QDate(2024, 2, 29), t);
    QTest::newRow("31 Jan + 1, common year")
        << QDateTime(QDate(2023, 1, 31), t) << 1 << QDateTime(QDate(2023, 2, 28), t);
    QTest::newRow("29 Feb + 12") << QDateTime(QDate(2024, 2, 29), t) << 12
                                 << QDateTime(QDate(2025, 2, 28), t);
    // 30 Nov 2023 plus 3 months lands on 30 Feb 2024, which does not exist, so the day clamps to
    // the 29th of the leap year.
    QTest::newRow("over the year end") << QDateTime(QDate(2023, 11, 30), t) << 3
                                       << QDateTime(QDate(2024, 2, 29), t);
    QTest::newRow("31 Mar + 1") << QDateTime(QDate(2024, 3, 31), t) << 1
                                << QDateTime(QDate(2024, 4, 30), t);
    QTest::newRow("backwards") << QDateTime(QDate(2024, 3, 31), t) << -1
                               << QDateTime(QDate(2024, 2, 29), t);
    QTest::newRow("zero months") << QDateTime(QDate(2024, 5, 17), t) << 0
                                 << QDateTime(QDate(2024, 5, 17), t);
}

void Tst_TextHelpers::addMonths()
{
    QFETCH(QDateTime, start);
    QFETCH(int, months);
    QFETCH(QDateTime, expected);
    QCOMPARE(::addMonths(start, months), expected);
    // The QDate overload must agree with the QDateTime overload on every row.
    QCOMPARE(::addMonths(start.date(), months), expected.date());
}

void Tst_TextHelpers::sameDayLastMonth_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QDate>("expected");

    QTest::newRow("31 Mar, leap year") << QDate(2024, 3, 31) << QDate(2024, 2, 29);
    QTest::newRow("31 Mar, common year") << QDate(2023, 3, 31) << QDate(2023, 2, 28);
    QTest::newRow("15 Jan") << QDate(2024, 1, 15) << QDate(2023, 12, 15);
    QTest::newRow("31 May") << QDate(2024, 5, 31) << QDate(2024, 4, 30);
    // An invalid date yields an invalid date rather than an arbitrary one.
    QTest::newRow("invalid stays invalid") << QDate() << QDate();
}

void Tst_TextHelpers::sameDayLastMonth()
{
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    QCOMPARE(::sameDayLastMonth(date), expected);
}

// Money counts ten-thousandths: units are the amount times 10000, rounded at the fifth decimal.
void Tst_TextHelpers::moneyParse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("units");

    // For example, 50 is 50 × 10000 = 500000 units.
    QTest::newRow("whole") << "50" << true << qint64(500000);
    QTest::newRow("spaces around") << " 12.5 " << true << qint64(125000);
    QTest::newRow("plus sign") << "+3.75" << true << qint64(37500);
    QTest::newRow("minus sign") << "-0.01" << true << qint64(-100);
    QTest::newRow("-0 is 0") << "-0" << true << qint64(0);
    QTest::newRow("-0.00004 rounds to 0") << "-0.00004" << true << qint64(0);
    QTest::newRow("no whole digits") << ".5" << true << qint64(5000);
    QTest::newRow("no decimals after point") << "5." << true << qint64(50000);
    QTest::newRow("4 decimals") << "0.1234" << true << qint64(1234);
    // 0.12345 is 1234.5 units, which rounds up to 1235. The negative row below rounds to -1235, so
    // halves round away from zero.
    QTest::newRow("5th decimal rounds up") << "0.12345" << true << qint64(1235);
    QTest::newRow("5th decimal rounds down") << "0.12344" << true << qint64(1234);
    QTest::newRow("negative 5th decimal") << "-0.12345" << true << qint64(-1235);
    QTest::newRow("exponent") << "1e3" << true << qint64(10000000);
    QTest::newRow("negative exponent") << "25E-1" << true << qint64(25000);
    // 99999999999.9999 is 999999999999999 units, the largest accepted magnitude in either sign.
    QTest::newRow("largest") << "99999999999.9999" << true << Money::kMaxUnits;
    QTest::newRow("largest negative") << "-99999999999.9999" << true << -Money::kMaxUnits;
    // Leading zeros beyond the allowed digit count are still accepted, because only the value is
    // bounded.
    QTest::newRow("leading zeros") << "000000000000000000000012" << true << qint64(120000);

    QTest::newRow("empty") << "" << false << qint64(0);
    QTest::newRow("blank") << "   " << false << qint64(0);
    QTest::newRow("sign alone") << "-" << false << qint64(0);
    QTest::newRow("point alone") << "." << false << qint64(0);
    QTest::newRow("two signs") << "--5" << false << qint64(0);
    QTest::newRow("letters") << "abc" << false << qint64(0);
    QTest::newRow("trailing letters") << "12abc" << false << qint64(0);
    QTest::newRow("thousands separator") << "1,000" << false << qint64(0);
    QTest::newRow("decimal comma") << "1,5" << false << qint64(0);
    QTest::newRow("inner space") << "1 000" << false << qint64(0);
    QTest::newRow("two points") << "1.2.3" << false << qint64(0);
    QTest::newRow("infinity") << "inf" << false << qint64(0);
    QTest::newRow("not a number") << "nan" << false << qint64(0);
    QTest::newRow("hexadecimal") << "0x10" << false << qint64(0);
    // Text the double reading overflows is rejected, not read as infinity.
    QTest::newRow("exponent beyond double") << "1e400" << false << qint64(0);
    // 1e11 is 100000000000, one unit of the whole part past the largest amount.
    QTest::newRow("exponent beyond the limit") << "1e11" << false << qint64(0);
    QTest::newRow("one more than the largest") << "100000000000" << false << qint64(0);
    // The fifth decimal rounds this up to 1000000000000000 units, past kMaxUnits, so rounding
    // happens before the limit check.
    QTest::newRow("largest rounded up past the limit") << "99999999999.99995" << false << qint64(0);
    // Beyond 64 bits of ten-thousandths: once read as a negative amount.
    QTest::newRow("922,337,203,685,478") << "922337203685478" << false << qint64(0);
    QTest::newRow("20 digits") << "12345678901234567890" << false << qint64(0);
    QTest::newRow("negative 20 digits") << "-12345678901234567890" << false << qint64(0);
}

void Tst_TextHelpers::moneyParse()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(qint64, units);

    const std::optional<Money> m = Money::parse(text);
    QCOMPARE(m.has_value(), valid);
    // Invalid rows carry 0 units only as filler, and those units are never compared.
    if (valid) {
        QCOMPARE(m->units(), units);
        // What is shown is read back as the same amount.
        QCOMPARE(Money::parse(m->toString())->units(), units);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(Tst_TextHelpers)
#include "tst_text_helpers.moc"
