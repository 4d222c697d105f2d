#include "db/date_math.h"
#include "db/gbk.h"
#include "db/number_text.h"

#include <QtTest>

#include <limits>

class Tst_TextHelpers : public QObject
{
    Q_OBJECT

private slots:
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
    QTest::newRow("surrogate pair is one character") << QStringLiteral("𠀀a") << 3;
}

void Tst_TextHelpers::gbkWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(Gbk::width(text), width);
}

void Tst_TextHelpers::gbkCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QString>("expected");

    QTest::newRow("operator name to 8") << QStringLiteral("张三李四王") << 8 << QStringLiteral("张三李四");
    QTest::newRow("fits exactly") << QStringLiteral("张三李四") << 8 << QStringLiteral("张三李四");
    QTest::newRow("shorter untouched") << QStringLiteral("ab") << 8 << QStringLiteral("ab");
    QTest::newRow("never half a character") << QStringLiteral("a张三") << 4 << QStringLiteral("a张");
    QTest::newRow("ascii") << QStringLiteral("abcdefghij") << 8 << QStringLiteral("abcdefgh");
    QTest::newRow("zero") << QStringLiteral("张") << 0 << QString();
    QTest::newRow("one byte, two-byte char") << QStringLiteral("张") << 1 << QString();
    QTest::newRow("surrogate pair not split") << QStringLiteral("a𠀀") << 2 << QStringLiteral("a");
}

void Tst_TextHelpers::gbkCut()
{
    QFETCH(QString, text);
    QFETCH(int, maxBytes);
    QFETCH(QString, expected);
    const QString cut = Gbk::cut(text, maxBytes);
    QCOMPARE(cut, expected);
    QVERIFY(Gbk::width(cut) <= maxBytes);
}

void Tst_TextHelpers::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("integer") << 50.0 << QStringLiteral("50");
    QTest::newRow("one decimal") << 12.5 << QStringLiteral("12.5");
    QTest::newRow("two decimals") << 3.75 << QStringLiteral("3.75");
    QTest::newRow("0.1 + 0.2") << (0.1 + 0.2) << QStringLiteral("0.3");
    QTest::newRow("negative") << -2.0 << QStringLiteral("-2");
    QTest::newRow("zero") << 0.0 << QStringLiteral("0");
    QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
    QTest::newRow("large amount") << 123456789012.5 << QStringLiteral("123456789012.5");
    QTest::newRow("15 digits") << 999999999999999.0 << QStringLiteral("999999999999999");
    QTest::newRow("rounds up to 1e15") << 999999999999999.5 << QStringLiteral("1000000000000000");
    QTest::newRow("money precision") << 0.0001 << QStringLiteral("0.0001");
    QTest::newRow("below 1e-4") << 0.00005 << QStringLiteral("0.00005");
    QTest::newRow("negative below 1e-4") << -0.00001 << QStringLiteral("-0.00001");
    QTest::newRow("floating-point dust") << (0.3 - 0.1 - 0.2) << QStringLiteral("0");
    QTest::newRow("1e15 keeps exponent") << 1e15 << QStringLiteral("1e+15");
}

void Tst_TextHelpers::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::numberText(value), expected);
}

void Tst_TextHelpers::addMonths_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDateTime>("expected");

    const QTime t(13, 45, 10);
    QTest::newRow("31 Jan + 1, leap year")
        << QDateTime(QDate(2024, 1, 31), t) << 1 << QDateTime(QDate(2024, 2, 29), t);
    QTest::newRow("31 Jan + 1, common year")
        << QDateTime(QDate(2023, 1, 31), t) << 1 << QDateTime(QDate(2023, 2, 28), t);
    QTest::newRow("29 Feb + 12") << QDateTime(QDate(2024, 2, 29), t) << 12
                                 << QDateTime(QDate(2025, 2, 28), t);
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
    QTest::newRow("invalid stays invalid") << QDate() << QDate();
}

void Tst_TextHelpers::sameDayLastMonth()
{
    QFETCH(QDate, date);
    QFETCH(QDate, expected);
    QCOMPARE(::sameDayLastMonth(date), expected);
}

QTEST_GUILESS_MAIN(Tst_TextHelpers)
#include "tst_text_helpers.moc"
