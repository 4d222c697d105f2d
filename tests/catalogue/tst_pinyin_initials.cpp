/*
 * Checks, row by row, the text that PinyinInitials::of makes of a string. Each GB2312 level-1
 * character becomes the capital of its pinyin initial, and ASCII keeps its place and case. GBK
 * extension characters are kept whole. GB2312 symbols, level-2 characters and characters with no
 * GBK form add nothing. initials_data supplies the rows that initials reads through QFETCH, and
 * getJPIsTheSameRoutine checks one text through getJP.
 */
#include "catalogue/pinyin_initials.h"

#include <QtTest>

class Tst_PinyinInitials : public QObject
{
    Q_OBJECT

private slots:
    void initials_data();
    void initials();
    void getJPIsTheSameRoutine();
};

void Tst_PinyinInitials::initials_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("member card") << QStringLiteral("会员卡") << QStringLiteral("HYK");
    QTest::newRow("item class") << QStringLiteral("项目类别") << QStringLiteral("XMLB");
    QTest::newRow("person") << QStringLiteral("张三") << QStringLiteral("ZS");
    QTest::newRow("car wash") << QStringLiteral("洗车") << QStringLiteral("XC");
    // VIP is copied as it is and only 卡 turns into K, so ASCII letters are passed through, not
    // looked up.
    QTest::newRow("ascii kept, capitals") << QStringLiteral("VIP卡") << QStringLiteral("VIPK");
    QTest::newRow("space and digits kept in place")
        << QStringLiteral("足浴 60分钟") << QStringLiteral("ZY 60FZ");
    QTest::newRow("lower case stays lower case") << QStringLiteral("a1-洗") << QStringLiteral("a1-X");

    // Only GB2312 level-1 characters have an initial.
    QTest::newRow("level-2 character adds nothing") << QStringLiteral("鑫") << QString();
    QTest::newRow("full-width brackets add nothing")
        << QStringLiteral("（特价）") << QStringLiteral("TJ");
    QTest::newRow("full-width letter adds nothing") << QStringLiteral("Ａ") << QString();
    QTest::newRow("pinyin letter of zone 8 adds nothing") << QStringLiteral("é") << QString();

    // Edges of the letter table.
    QTest::newRow("first level-1 (1601)") << QStringLiteral("啊") << QStringLiteral("A");
    QTest::newRow("A/B boundary (1636, 1637)") << QStringLiteral("澳芭") << QStringLiteral("AB");
    QTest::newRow("Y/Z boundary (5248, 5249)") << QStringLiteral("孕匝") << QStringLiteral("YZ");
    QTest::newRow("last level-1 (5589)") << QStringLiteral("座") << QStringLiteral("Z");
    QTest::newRow("first level-2 (5601)") << QStringLiteral("亍") << QString();

    // Characters of the GBK extension are kept whole; characters GBK cannot
    // hold are dropped (neither may leave stray bytes or shift the rest).
    QTest::newRow("GBK extension kept") << QStringLiteral("丂a会") << QStringLiteral("丂aH");
    // 𠀀 takes two UTF-16 units in a QString. The expected HY shows that both units go together and
    // that 员 still gets its own letter.
    QTest::newRow("outside GBK dropped") << QStringLiteral("ÿ会𠀀员") << QStringLiteral("HY");
}

void Tst_PinyinInitials::initials()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The whole string is compared, so an extra or a missing character fails the row.
    QCOMPARE(PinyinInitials::of(text), expected);
}

void Tst_PinyinInitials::getJPIsTheSameRoutine()
{
    // Only one text: getJP must give the same HYK as the member card row.
    QCOMPARE(getJP(QStringLiteral("会员卡")), QStringLiteral("HYK"));
}

QTEST_GUILESS_MAIN(Tst_PinyinInitials)
#include "tst_pinyin_initials.moc"
