/*
 * Tests completing a gift redemption paid either with consumption amount (value-added) or with
 * points, and the staging lines it consumes. Each test builds a fresh database, adds three gifts
 * with addGifts and a member through SalesFixture, then stages lines with addLines.
 * Redemption::complete moves the member's staged lines of one kind to that kind's ledger and
 * lowers the usable figure and count. A refusal comes back as a DbError message, collected by
 * refusalOf. After a refusal or an injected failure the database snapshot must equal the one taken
 * before.
 */
#include "db/db_error.h"
#include "sales/gift_catalogue.h"
#include "sales/redemption.h"
#include "sales/redemption_lines.h"
#include "sales_fixture.h"

#include <QtTest>

using namespace SalesFixture;

// Declared so RedemptionKind can be a QTest data column; the windows test declares it again for
// its own executable.
Q_DECLARE_METATYPE(RedemptionKind)

using GiftCounts = QList<std::pair<QString, double>>;

namespace {

const QString kCard = QStringLiteral("10000001");
const QString kOther = QStringLiteral("10000002");

void addGifts(Database &db)
{
    // Each gift carries a consumption amount price (m_sxxfe) and a points price (m_sxjf); L01 and
    // L03 share the initials YS so a lookup can return two gifts.
    TestDb::exec(db, QStringLiteral("insert into m_prolp (m_id, m_name, m_dw, m_xh, m_jp, m_sxxfe, m_sxjf) values "
                                    "('L01', '雨伞', '把', 'S', 'YS', 30, 250), ('L02', '毛巾', '条', 'M', 'MJ', 40, 12.5), "
                                    "('L03', '牙刷', '支', 'Y', 'YS', 5, 20)"));
}

// Lines as "count x per unit" of a gift found by its initials.
void addLines(Database &db, const QString &card, RedemptionKind kind, const GiftCounts &lines)
{
    RedemptionLines staging(db, card, kind);
    for (const auto &[initials, count] : lines) {
        // The first gift found is taken, so YS stages L01 (雨伞), never L03.
        RedemptionLine l = RedemptionLine::fromGift(GiftCatalogue::giftsByInitials(db, initials).first(), kind,
                                                    QStringLiteral("收银员"), kDay);
        // The count is set as given, including -1 in the negative line row, so validation is left
        // to completion.
        l.setCount(count);
        staging.add(l);
    }
}

QString refusalOf(Database &db, const QString &card, RedemptionKind kind)
{
    try {
        // Only DbError is caught; any other exception leaves the test, and an accepted completion
        // returns an empty text.
        Redemption::complete(db, card, kind);
    } catch (const DbError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class Tst_Redemption : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }

    void giftLookup();
    void completion_data();
    void completion();
    void otherMembersLinesStay();
    void failureLeavesDatabaseAsBefore_data();
    void failureLeavesDatabaseAsBefore();
};

void Tst_Redemption::giftLookup()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addGifts(*db);
    // Lower-case initials find both YS gifts, and the result is ordered L01 then L03.
    const QList<GiftItem> found = GiftCatalogue::giftsByInitials(*db, "ys");
    QCOMPARE(found.size(), 2);
    QCOMPARE(found[0].id, QStringLiteral("L01"));
    QCOMPARE(found[1].id, QStringLiteral("L03"));
    const RedemptionLine l = RedemptionLine::fromGift(found[0], RedemptionKind::Points, "收银员", kDay);
    // For the points kind the per-unit figure is the points price, 250 for 雨伞, and every line
    // built from a gift is marked 礼品.
    QCOMPARE(l.perUnit.toString(), QStringLiteral("250"));
    QCOMPARE(l.mark, QStringLiteral("礼品"));
    QVERIFY(GiftCatalogue::giftsByInitials(*db, "XX").isEmpty());
}

void Tst_Redemption::completion_data()
{
    QTest::addColumn<RedemptionKind>("kind");
    QTest::addColumn<double>("usable");
    QTest::addColumn<GiftCounts>("lines");
    // The last column is the usable figure after the attempt, as Money text.
    QTest::addColumn<QString>("refusal"); // empty: accepted
    QTest::addColumn<QString>("usableAfter");
    using L = GiftCounts;
    const auto value = RedemptionKind::ConsumptionAmount;
    const auto points = RedemptionKind::Points;
    // 2 x 30 for 雨伞 plus 1 x 40 for 毛巾 is 100, equal to the usable 100, so it is accepted and
    // leaves 0.
    QTest::newRow("value-added: equal to the usable amount") << value << 100.0 << L{{"YS", 2}, {"MJ", 1}} << "" << "0";
    // The same 100 against 99.5 is refused; the message gives both figures and the usable amount
    // stays 99.5.
    QTest::newRow("value-added: short") << value << 99.5 << L{{"YS", 2}, {"MJ", 1}}
                                        << "有效消费额不足\n有效消费额：99.5，合计：100" << "99.5";
    QTest::newRow("points: 2 x 250 of 500") << points << 500.0 << L{{"YS", 2}} << "" << "0";
    QTest::newRow("points: 499") << points << 499.0 << L{{"YS", 2}} << "可用积分不足\n可用积分：499，合计：500" << "499";
    // 毛巾 costs 12.5 points against 12.75 usable, leaving 0.25.
    QTest::newRow("points: fractions compare as numbers") << points << 12.75 << L{{"MJ", 1}} << "" << "0.25";
    QTest::newRow("no lines") << points << 100.0 << L{} << Redemption::noLinesText() << "100";
    // The total 30 - 40 = -10 is within the usable 100, yet any negative line refuses the whole
    // completion.
    QTest::newRow("negative line") << value << 100.0 << L{{"YS", 1}, {"MJ", -1}} << Redemption::negativeText() << "100";
}

void Tst_Redemption::completion()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(RedemptionKind, kind);
    QFETCH(double, usable);
    QFETCH(GiftCounts, lines);
    QFETCH(QString, refusal);
    QFETCH(QString, usableAfter);
    auto db = TestDb::fresh(engine);
    addGifts(*db);
    // One value serves as both usable figures, and the member starts with a count of 5.
    addMember(*db, {.card = kCard, .usableConsumption = usable, .usablePoints = usable, .count = 5});
    addLines(*db, kCard, kind, lines);
    const QString usableColumn = RedemptionLines::usableColumn(kind);
    const QString totalColumn = kind == RedemptionKind::Points ? QStringLiteral("m_ljjf") : QStringLiteral("m_ljxfe");
    const QStringList before = snapshot(*db);
    // The staged total is read before completion, since completion empties the staging lines.
    const Money total = RedemptionLines(*db, kCard, kind).total();

    QCOMPARE(refusalOf(*db, kCard, kind), refusal);
    QCOMPARE(memberMoney(*db, kCard, usableColumn).toString(), usableAfter);
    if (!refusal.isEmpty()) {
        QCOMPARE(snapshot(*db), before);
        return;
    }
    // Completion must leave the cumulative figure at usable, lower only the usable one, and take
    // the count from 5 to 4.
    QCOMPARE(memberMoney(*db, kCard, totalColumn), Money::fromDouble(usable)); // cumulative figure unchanged
    QCOMPARE(memberCount(*db, kCard), 4);
    QVERIFY(RedemptionLines(*db, kCard, kind).lines().isEmpty());
    const QString ledger = RedemptionLines::ledgerTable(kind);
    // Each staged line becomes one ledger row, and the ledger rows add up to the staged total.
    QCOMPARE(rowCount(*db, ledger), int(lines.size()));
    QCOMPARE(Money::fromVariant(Sql::scalar(*db, QStringLiteral("select sum(%1) from %2")
                                                     .arg(RedemptionLines::totalColumn(kind), ledger))),
             total);
}

void Tst_Redemption::otherMembersLinesStay()
{
    QFETCH_GLOBAL(QString, engine);
    auto db = TestDb::fresh(engine);
    addGifts(*db);
    addMember(*db, {.card = kCard, .usableConsumption = 100, .usablePoints = 100});
    addMember(*db, {.card = kOther, .usableConsumption = 100, .usablePoints = 100});
    addLines(*db, kCard, RedemptionKind::ConsumptionAmount, {{"YS", 1}});
    addLines(*db, kOther, RedemptionKind::ConsumptionAmount, {{"MJ", 1}});
    addLines(*db, kCard, RedemptionKind::Points, {{"MJ", 1}});
    // Completing kCard's consumption lines returns the 30 of one 雨伞 and touches nothing else:
    // kOther's consumption line, kCard's points line and both untouched usable figures stay, with
    // a single ledger row written.
    QCOMPARE(Redemption::complete(*db, kCard, RedemptionKind::ConsumptionAmount).toString(), QStringLiteral("30"));
    QCOMPARE(RedemptionLines(*db, kOther, RedemptionKind::ConsumptionAmount).lines().size(), 1);
    QCOMPARE(RedemptionLines(*db, kCard, RedemptionKind::Points).lines().size(), 1);
    QCOMPARE(memberMoney(*db, kOther, "m_yxxfe").toString(), QStringLiteral("100"));
    QCOMPARE(memberMoney(*db, kCard, "m_yxjf").toString(), QStringLiteral("100"));
    QCOMPARE(rowCount(*db, "m_memxfexf"), 1);
    // The operator name is cut to 8 bytes in value-added lines, kept to 12 in points lines.
    RedemptionLine l = RedemptionLine::fromGift(GiftCatalogue::giftsByInitials(*db, "YS").first(),
                                                RedemptionKind::ConsumptionAmount, "张三李四王五", kDay);
    // add returns the line as stored, so the trimmed operator name can be read back.
    QCOMPARE(RedemptionLines(*db, kCard, RedemptionKind::ConsumptionAmount).add(l).operatorName,
             QStringLiteral("张三李四"));
    QCOMPARE(RedemptionLines(*db, kCard, RedemptionKind::Points).add(l).operatorName, QStringLiteral("张三李四王五"));
    // No line under a card number nobody holds (reissued on another workstation).
    const int lines = rowCount(*db, "m_memjfxf_zcb");
    // Staging under a card number no member holds throws DbError and leaves the points staging
    // table unchanged.
    QVERIFY_THROWS_EXCEPTION(DbError, RedemptionLines(*db, QStringLiteral("10000009"), RedemptionKind::Points).add(l));
    QCOMPARE(rowCount(*db, "m_memjfxf_zcb"), lines);
}

void Tst_Redemption::failureLeavesDatabaseAsBefore_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("table");
    // Each row makes one statement of completion fail in one table: the member update, the insert
    // into the points ledger or the delete from the points staging.
    QTest::newRow("member update") << "update" << "m_memmsg";
    QTest::newRow("lines to ledger") << "insert" << "m_memjfxf";
    QTest::newRow("lines out of staging") << "delete" << "m_memjfxf_zcb";
}

void Tst_Redemption::failureLeavesDatabaseAsBefore()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, event);
    QFETCH(QString, table);
    auto db = TestDb::fresh(engine);
    addGifts(*db);
    addMember(*db, {.card = kCard, .usablePoints = 1000});
    addLines(*db, kCard, RedemptionKind::Points, {{"YS", 1}, {"MJ", 2}});
    // The failure stays in force until the end of the test; whichever step fails, the earlier
    // steps must be undone as well, so the snapshot is unchanged.
    const InjectedFailure failure(*db, engine, table, event);
    const QStringList before = snapshot(*db);
    QVERIFY(!refusalOf(*db, kCard, RedemptionKind::Points).isEmpty());
    QCOMPARE(snapshot(*db), before);
}

QTEST_MAIN(Tst_Redemption)
#include "tst_redemption.moc"
