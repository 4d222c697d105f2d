/*
 * Data-driven checks that InitialsSearch::firstMatch returns the index of the first list entry
 * equal to the typed text in any letter case, or -1 when no entry is equal.
 */
#include "catalogue/initials_search.h"
#include "catalogue/pinyin_initials.h"

#include <QtTest>

class Tst_InitialsSearch : public QObject
{
    Q_OBJECT

private slots:
    void firstMatch_data();
    void firstMatch();
};

void Tst_InitialsSearch::firstMatch_data()
{
    QTest::addColumn<QStringList>("initials");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");

    // Index 3 repeats the initials in lower case, so each expected 1 below also shows that the
    // earliest equal entry wins over a later one.
    const QStringList staff{QStringLiteral("LS"), getJP(QStringLiteral("张三")), QStringLiteral("ZSF"), QStringLiteral("zs")};
    QTest::newRow("lower case finds 张三") << staff << QStringLiteral("zs") << 1;
    QTest::newRow("upper case finds 张三") << staff << QStringLiteral("ZS") << 1;
    QTest::newRow("mixed case") << staff << QStringLiteral("zS") << 1;
    QTest::newRow("a prefix finds nothing") << staff << QStringLiteral("Z") << -1;
    // Index 1 would match "zs" as a prefix, so expecting 2 shows that only an entry of the same
    // length counts.
    QTest::newRow("a longer text finds only the whole match") << staff << QStringLiteral("zsf") << 2;
    QTest::newRow("no such initials") << staff << QStringLiteral("WW") << -1;
    // An empty text finds nothing, even though entry 0 is itself empty.
    QTest::newRow("empty text keeps the row") << QStringList{QString(), QStringLiteral("ZS")} << QString() << -1;
    // "Z%" skips "ZS" at index 0, so % is compared as a letter and not as a pattern.
    QTest::newRow("SQL wildcards are plain letters") << QStringList{QStringLiteral("ZS"), QStringLiteral("Z%")}
                                                     << QStringLiteral("Z%") << 1;
    QTest::newRow("empty list") << QStringList{} << QStringLiteral("ZS") << -1;
}

void Tst_InitialsSearch::firstMatch()
{
    QFETCH(QStringList, initials);
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(InitialsSearch::firstMatch(initials, text), expected);
}

QTEST_APPLESS_MAIN(Tst_InitialsSearch)
#include "tst_initials_search.moc"
