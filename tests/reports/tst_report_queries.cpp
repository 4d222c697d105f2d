/*
 * Checks the report statements from ReportQueries and Liability against a real database, once for
 * each engine row that TestDb adds as global data. The filter tests fill a fresh database with
 * rows whose dates, card numbers and bill numbers sit on either side of each filter's bounds. They
 * then run a statement and compare the sorted values of one distinguishing field with an expected
 * list. The model tests open statements in QueryPageModel with a small page size, to show that
 * totals, sorting and printing cover the whole result and not just the fetched page. The last test
 * reads the engine's query plan to see that the card and date filters reach indexes.
 */
#include "db/database.h"
#include "db/money.h"
#include "db/sql.h"
#include "reports/liability.h"
#include "reports/query_page_model.h"
#include "reports/report_queries.h"
#include "reports/report_windows.h"
#include "test_db.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlRecord>
#include <QtTest>

namespace {

using Builder = ReportQuery (*)(const ReportFilter *);

// Which field tells the fixture's rows apart, per statement.
struct Source {
    // Report statement factory: called with null for the unfiltered statement and with a filter
    // otherwise.
    Builder build;
    // Result column whose value differs per fixture case; for vouchersGiven the result column is
    // named 说明.
    QString tag;
};

// Built once on first call and shared by the row-driven filter test and the every-row test; a name
// absent from the map yields a default Source with no builder, so every data row's source must be
// a key here.
const QHash<QString, Source> &sources()
{
    static const QHash<QString, Source> s{
        {QStringLiteral("settlements"), {ReportQueries::settlements, QStringLiteral("m_djh")}},
        {QStringLiteral("settlementsOfDay"), {ReportQueries::settlementsOfDay, QStringLiteral("m_djh")}},
        {QStringLiteral("bills"), {ReportQueries::bills, QStringLiteral("m_djh")}},
        {QStringLiteral("memberRanking"), {ReportQueries::memberRanking, QStringLiteral("m_id")}},
        {QStringLiteral("freeItems"), {ReportQueries::freeItems, QStringLiteral("m_proid")}},
        {QStringLiteral("fees"), {ReportQueries::fees, QStringLiteral("m_bz")}},
        {QStringLiteral("vouchersGiven"), {ReportQueries::vouchersGiven, QStringLiteral("说明")}},
        {QStringLiteral("itemLines"), {ReportQueries::itemLines, QStringLiteral("m_proid")}},
        {QStringLiteral("itemLinesOfDay"), {ReportQueries::itemLinesOfDay, QStringLiteral("m_proid")}},
        {QStringLiteral("consumptionLines"), {ReportQueries::consumptionLines, QStringLiteral("m_proid")}},
        {QStringLiteral("pointsLines"), {ReportQueries::pointsLines, QStringLiteral("m_proid")}},
        {QStringLiteral("amountLines"), {ReportQueries::amountLines, QStringLiteral("m_proid")}},
    };
    return s;
}

// All fixture timestamps fall in 2026; hour and minute default to zero, so at(11, 14) is
// 2026-11-14 00:00, the first moment of the first included day.
QDateTime at(int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(2026, m, d), QTime(h, min));
}

// Members whose card numbers hold the wildcard characters, and one ledger row
// per case on either side of the date bounds (from 2026-11-13 to 2026-12-13).
void fill(Database &db)
{
    // 5%1 and 5_1 hold the LIKE wildcards, so a typed prefix 5% or 5_ must match only itself, and
    // 5x1 would match 5_ if _ acted as a wildcard; 00012 shares the prefix 0001 with 0001.
    for (const char *card : {"0001", "00012", "0002", "5%1", "5_1", "5x1"})
        TestDb::exec(db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_class) values (?, ?, '金卡')"),
                     {QString::fromUtf8(card), QStringLiteral("会员") + QString::fromUtf8(card)});
    struct Line {
        const char *card;
        QDateTime when;
        const char *tag;
    };
    // Seven cases; the loop writes one row per case into every ledger, with the tag as the
    // distinguishing value, so expected lists name cases rather than rows.
    const QList<Line> lines{
        {"0001", at(11, 13, 10), "onFrom"},     // on the from-day: outside
        {"0001", at(11, 14), "afterFrom"},      // the first day inside
        {"00012", at(12, 13, 23, 30), "onTo"},  // the to-day, late: inside
        {"0002", at(12, 14), "afterTo"},        // outside
        {"5%1", at(12, 1, 9), "pct"},
        {"5_1", at(12, 1, 9), "und"},
        {"5x1", at(12, 1, 9), "x"},
    };
    // One bill number per case, indexed like lines; each goes to an extra settlement for card 9999
    // dated 2026-01-01, outside every tested range.
    const QStringList bills{QStringLiteral("A-100%"), QStringLiteral("B_200"), QStringLiteral("C300"),
                            QStringLiteral("X100"), QStringLiteral("D1"), QStringLiteral("D2"), QStringLiteral("D3")};
    for (int i = 0; i < lines.size(); ++i) {
        const Line &l = lines.at(i);
        const QString card = QString::fromUtf8(l.card), tag = QString::fromUtf8(l.tag);
        // Settlements are told apart by their bill number: the tag, except for
        // the bill-number cases which use the numbers above.
        TestDb::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_jsrq, m_djh) values (?, 1, ?, ?)"),
                     {card, l.when, tag});
        // Second settlement per case: 14 settlements in all, the 7 tags plus the 7 bill numbers,
        // which is the list the empty bill filter expects.
        TestDb::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_jsrq, m_djh) values ('9999', 1, ?, ?)"),
                     {at(1, 1), bills.at(i)});
        for (const char *table : {"m_memproxf"})
            TestDb::exec(db, QStringLiteral("insert into %1 (m_memid, m_proid, m_xfrq) values (?, ?, ?)").arg(QLatin1String(table)),
                         {card, tag, l.when});
        TestDb::exec(db, QStringLiteral("insert into m_memjfxf (m_memid, m_proid, m_xfrq) values (?, ?, ?)"), {card, tag, l.when});
        TestDb::exec(db, QStringLiteral("insert into m_memxfexf (m_memid, m_proid, m_xfrq) values (?, ?, ?)"), {card, tag, l.when});
        TestDb::exec(db, QStringLiteral("insert into m_memzsxf (m_memid, m_proid, m_zsrq) values (?, ?, ?)"), {card, tag, l.when});
        // One voucher of 5 per case with the tag in m_sm; the vouchersGiven statement returns that
        // text under 说明.
        TestDb::exec(db, QStringLiteral("insert into m_djcz (m_id, m_zsdje, m_zssj, m_sm) values (?, 5, ?, ?)"), {card, l.when, tag});
        // Fee class alternates with the index: odd cases (afterFrom, afterTo, und) get 会费, even
        // ones 办卡手续费; of the 会费 rows only afterFrom and und fall inside the range.
        TestDb::exec(db, QStringLiteral("insert into m_memsxf (m_id, m_ysje, m_sxclass, m_bz, m_xfrq) values (?, 1, ?, ?, ?)"),
                     {card, i % 2 ? QStringLiteral("会费") : QStringLiteral("办卡手续费"), tag, l.when});
    }
}

// Runs the statement with its bound values and returns the chosen field of every row as text,
// sorted so the comparison ignores the order the engine returns rows in.
QStringList tags(Database &db, const ReportQuery &q, const QString &field)
{
    QSqlQuery query = Sql::exec(db, q.statement(q.orderBy({}, false)), q.values);
    QStringList out;
    while (query.next())
        out << Sql::field(query, field).toString();
    out.sort();
    return out;
}

// Takes its argument by value so a data row's list is sorted as a copy.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

class Tst_ReportQueries : public QObject
{
    Q_OBJECT

private slots:
    // Adds the global engine column; every test below runs once per engine row and reads it with
    // QFETCH_GLOBAL.
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Drops the database after each run, so the next one starts without db_.
    void cleanup() { db_.reset(); }

    void filtersSelectTheRowsTheirNamesSay_data();
    void filtersSelectTheRowsTheirNamesSay();
    void initialStatementsSelectEveryRow();
    void totalsCoverTheWholeResultExactly();
    void sortingOrdersTheWholeResult();
    void liabilityPerClassAndStatus();
    void prefixAndDateFiltersUseIndexes();

private:
    // Owned test database, replaced by each test through TestDb::fresh and released in cleanup.
    std::unique_ptr<Database> db_;
};

// The range 2026-11-13 to 2026-12-13 keeps the days after the from-day up to and including the
// to-day, so onFrom at 10:00 on 11-13 falls out while onTo at 23:30 on 12-13 stays in.
void Tst_ReportQueries::filtersSelectTheRowsTheirNamesSay_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("card");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QDate>("day");
    QTest::addColumn<QString>("text"); // fee type or bill number
    QTest::addColumn<QStringList>("expected");

    const QDate f(2026, 11, 13), t(2026, 12, 13), d(2026, 12, 1);
    // The five cases dated after 11-13 and not after 12-13: 11-14, 12-13 23:30 and the three 12-01
    // rows.
    const QStringList inRange{"afterFrom", "onTo", "pct", "und", "x"};
    // Card prefix and date range (会员消费情况, 会员消费项目, 增值消费, 结算明细).
    for (const char *src : {"settlements", "itemLines", "pointsLines", "amountLines"}) {
        const QByteArray s(src);
        QTest::newRow(s + " empty card: the days after from up to to") << src << "" << f << t << QDate() << "" << inRange;
        QTest::newRow(s + " prefix 0001") << src << "0001" << f << t << QDate() << "" << QStringList{"afterFrom", "onTo"};
        QTest::newRow(s + " typed % matches itself") << src << "5%" << f << t << QDate() << "" << QStringList{"pct"};
        QTest::newRow(s + " typed _ matches itself") << src << "5_" << f << t << QDate() << "" << QStringList{"und"};
        QTest::newRow(s + " prefix 5") << src << "5" << f << t << QDate() << "" << QStringList{"pct", "und", "x"};
        // Swapped bounds give an empty result, not a reversed range.
        QTest::newRow(s + " from after to: nothing") << src << "" << t << f << QDate() << "" << QStringList{};
        // From 12-12 to 12-13 keeps only the to-day, since the from-day itself is excluded.
        QTest::newRow(s + " one-day range is the to-day") << src << "" << QDate(2026, 12, 12) << t << QDate() << ""
                                                         << QStringList{"onTo"};
    }
    // Exact card and date range (免费项目统计, 消费明细).
    for (const char *src : {"freeItems", "consumptionLines"}) {
        const QByteArray s(src);
        QTest::newRow(s + " empty card: nothing") << src << "" << f << t << QDate() << "" << QStringList{};
        // Exact match: 0001 does not bring 00012's onTo, and onFrom stays out by its date.
        QTest::newRow(s + " exact 0001") << src << "0001" << f << t << QDate() << "" << QStringList{"afterFrom"};
        QTest::newRow(s + " exact 000: nothing") << src << "000" << f << t << QDate() << "" << QStringList{};
        QTest::newRow(s + " exact 5_1") << src << "5_1" << f << t << QDate() << "" << QStringList{"und"};
    }
    // Single day.
    QTest::newRow("day: every card") << "settlementsOfDay" << "" << QDate() << QDate() << d << "" << QStringList{"pct", "und", "x"};
    QTest::newRow("day: prefix 5_") << "settlementsOfDay" << "5_" << QDate() << QDate() << d << "" << QStringList{"und"};
    // A 10:00 timestamp on 11-13 still belongs to that day, so the single-day statement finds
    // onFrom, which the range rows exclude.
    QTest::newRow("day: a time of day stays on its day") << "settlementsOfDay" << "" << QDate() << QDate() << f << ""
                                                         << QStringList{"onFrom"};
    QTest::newRow("day consumption: empty card: nothing") << "itemLinesOfDay" << "" << QDate() << QDate() << d << ""
                                                          << QStringList{};
    QTest::newRow("day consumption: exact card") << "itemLinesOfDay" << "5%1" << QDate() << QDate() << d << ""
                                                 << QStringList{"pct"};
    // Member ranking: blanks list everybody, a card its member alone.
    QTest::newRow("ranking: blanks") << "memberRanking" << "   " << QDate() << QDate() << QDate() << ""
                                     << QStringList{"0001", "00012", "0002", "5%1", "5_1", "5x1"};
    // Blank card text acts like empty and lists all six members; a card brings only the member
    // with exactly that number, so 00012 stays out and 000 below matches nobody.
    QTest::newRow("ranking: a card") << "memberRanking" << "0001" << QDate() << QDate() << QDate() << ""
                                     << QStringList{"0001"};
    QTest::newRow("ranking: no prefix match") << "memberRanking" << "000" << QDate() << QDate() << QDate() << ""
                                              << QStringList{};
    // Fees: 全部, a type, a typed text that is no type.
    QTest::newRow("fees: 全部") << "fees" << "" << f << t << QDate() << "全部" << inRange;
    // Inside the range the 会费 rows are afterFrom and und, as the alternation in fill gives; 全部
    // above selects every type.
    QTest::newRow("fees: 会费") << "fees" << "" << f << t << QDate() << "会费" << QStringList{"afterFrom", "und"};
    // A fee type is compared whole: 会 begins 会费 yet matches nothing.
    QTest::newRow("fees: typed text") << "fees" << "" << f << t << QDate() << "会" << QStringList{};
    // Vouchers given in the range.
    QTest::newRow("vouchers") << "vouchersGiven" << "" << f << t << QDate() << "" << inRange;
    // Bill numbers: a substring, % and _ as typed.
    const QStringList allBills{"A-100%", "B_200", "C300", "D1", "D2", "D3", "X100",
                               "afterFrom", "afterTo", "onFrom", "onTo", "pct", "und", "x"};
    // Bill rows leave all dates null, so no date bound applies and the 9999 settlements dated
    // 2026-01-01 are listed too.
    QTest::newRow("bill: empty lists every bill") << "bills" << "" << QDate() << QDate() << QDate() << "" << allBills;
    QTest::newRow("bill: substring") << "bills" << "" << QDate() << QDate() << QDate() << "100" << QStringList{"A-100%", "X100"};
    // % must match as a plain character: only A-100% holds it, whereas as a wildcard it would
    // match every bill.
    QTest::newRow("bill: % as typed") << "bills" << "" << QDate() << QDate() << QDate() << "%" << QStringList{"A-100%"};
    // Likewise _ matches only B_200, not every non-empty bill number.
    QTest::newRow("bill: _ as typed") << "bills" << "" << QDate() << QDate() << QDate() << "_" << QStringList{"B_200"};
    // A single quote finds no bill, since no bill number holds one.
    QTest::newRow("bill: quote") << "bills" << "" << QDate() << QDate() << QDate() << "'" << QStringList{};
}

void Tst_ReportQueries::filtersSelectTheRowsTheirNamesSay()
{
    QFETCH_GLOBAL(QString, engine);
    QFETCH(QString, source);
    QFETCH(QString, card);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QDate, day);
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    // Builds and fills the database only when db_ is empty; cleanup resets it after each run.
    if (!db_) {
        db_ = TestDb::fresh(engine);
        fill(*db_);
    }
    ReportFilter f;
    f.card = card;
    f.from = from;
    f.to = to;
    f.day = day;
    // The one text column serves as both fee type and bill number, since no data row checks both.
    f.feeType = text;
    f.billNo = text;
    const Source &s = sources().value(source);
    QCOMPARE(tags(*db_, s.build(&f), s.tag), sorted(expected));
}

void Tst_ReportQueries::initialStatementsSelectEveryRow()
{
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    fill(*db_);
    for (auto it = sources().cbegin(); it != sources().cend(); ++it) {
        // An unfiltered statement must have no where clause and must return every row of its main
        // table.
        const ReportQuery q = it.value().build(nullptr);
        QVERIFY2(q.where.isEmpty(), qPrintable(it.key()));
        // The main table is the first word of the from clause; vouchersGiven starts from m_memmsg
        // but is expected to return one row per voucher, so its count comes from m_djcz.
        const QString table = q.from.section(QLatin1Char(' '), 0, 0);
        const qint64 expected = Sql::scalar(*db_, QStringLiteral("select count(*) from ") + (table == QLatin1String("m_memmsg") && it.key() == QLatin1String("vouchersGiven") ? QStringLiteral("m_djcz") : table)).toLongLong();
        QCOMPARE(tags(*db_, q, it.value().tag).size(), expected);
    }
    // Every window's grid reads fields its statement selects.
    for (const QueryWindowDef &w : ReportWindows::all()) {
        for (const QueryPageDef &p : w.pages) {
            QueryPageModel model(*db_, p.columns);
            model.open(p.query(nullptr));
            QVERIFY2(model.rowCount() > 0, qPrintable(w.className));
            // One row is enough: the record's field names come from the statement, not from the
            // data.
            QSqlQuery q = Sql::exec(*db_, model.query().statement() + QStringLiteral(" limit 1"), model.query().values);
            for (const QueryColumn &c : p.columns)
                QVERIFY2(q.record().indexOf(c.field) >= 0, qPrintable(w.className + QLatin1Char(' ') + c.field));
        }
    }
}

// Amounts whose binary sums have tails (0.1, 0.7, 9.2): the footer total is
// the exact sum of every row, also when only the first page was fetched.
void Tst_ReportQueries::totalsCoverTheWholeResultExactly()
{
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    // 1000 rows cycle through these five amounts, 200 of each, so the total is 200 × 1244.25.
    const QList<double> amounts{0.1, 0.7, 9.2, 0.2, 1234.05};
    // Summed through Money row by row; the footer must show exactly this value.
    Money expected;
    {
        QSqlQuery q(db_->sql());
        q.prepare(QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, "
                                 "m_xjjs, m_kjs, m_jsrq, m_djh) values (?, ?, ?, 0, 0, 0, 0, ?, 0, ?, ?)"));
        // One transaction, so the 1000 inserts commit once.
        db_->sql().transaction();
        for (int i = 0; i < 1000; ++i) {
            const double a = amounts.at(i % amounts.size());
            expected += Money::fromDouble(a);
            // Bound in placeholder order: card 0000 to 0006 from i % 7, the amount for m_ysk and
            // m_xfjehj, its negative for m_xjjs, a date from 12-01 to 12-12 at 08:00, and bill
            // number i.
            q.addBindValue(QStringLiteral("%1").arg(i % 7, 4, 10, QLatin1Char('0')));
            q.addBindValue(a);
            q.addBindValue(a);
            q.addBindValue(-a);
            q.addBindValue(at(12, 1 + i % 12, 8));
            q.addBindValue(QString::number(i));
            QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        }
        db_->sql().commit();
    }
    QueryPageModel model(*db_, ReportWindows::memberSettlements().pages.first().columns);
    model.setPageSize(50);
    ReportFilter f;
    // 11-30 to 12-31 covers all of 12-01 through 12-12, so every inserted row matches.
    f.from = QDate(2026, 11, 30);
    f.to = QDate(2026, 12, 31);
    model.open(ReportQueries::settlements(&f));
    // Only one page of 50 is loaded, yet the totals below must cover all 1000 rows.
    QCOMPARE(model.rowCount(), 50);
    QVERIFY(model.canFetchMore());
    QCOMPARE(model.totalText(QStringLiteral("m_ysk")), expected.toString());
    QCOMPARE(model.totalText(QStringLiteral("m_xjjs")), (-expected).toString());
    QCOMPARE(model.totalText(QStringLiteral("m_djjs")), QStringLiteral("0"));
    QCOMPARE(expected.toString(), QStringLiteral("248850")); // 200 × (0.1 + 0.7 + 9.2 + 0.2 + 1234.05)

    // The rows a report prints add up to the same figure.
    Money printed;
    // The print path reads through its own cursor in chunks of up to 128, no matter how many pages
    // the grid has fetched.
    auto rows = model.rowsFactory()();
    const int ysk = rows->fieldIndex(QStringLiteral("m_ysk"));
    QList<QVariantList> chunk;
    qint64 n = 0;
    while (rows->fetch(128, chunk))
        for (const QVariantList &r : chunk) {
            printed += Money::fromVariant(r.at(ysk));
            ++n;
        }
    // All 1000 rows reached the printer, and their sum equals the footer's.
    QCOMPARE(n, 1000);
    QCOMPARE(printed, expected);

    // Fetching page by page reaches every row and then stops.
    while (model.canFetchMore())
        model.fetchMore();
    // fetchMore stops once the last row is in: 20 pages of 50.
    QCOMPARE(model.rowCount(), 1000);

    // A filter narrows the totals with the rows.
    f.card = QStringLiteral("0003");
    model.open(ReportQueries::settlements(&f));
    Money narrowed;
    for (int i = 3; i < 1000; i += 7)
        narrowed += Money::fromDouble(amounts.at(i % amounts.size()));
    QCOMPARE(model.totalText(QStringLiteral("m_ysk")), narrowed.toString());
    // Closing clears rows and totals alike: total returns an invalid value, not zero.
    model.close();
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.total(QStringLiteral("m_ysk")).isValid());
}

// Sorting by a header orders the whole result in the database: the first
// page holds the largest values of all rows, not of the rows fetched before.
void Tst_ReportQueries::sortingOrdersTheWholeResult()
{
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    db_->sql().transaction();
    for (int i = 0; i < 300; ++i)
        TestDb::exec(*db_, QStringLiteral("insert into m_memmsg (m_id, m_name, m_ljxfe) values (?, ?, ?)"),
                     {QStringLiteral("C%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("n"), (i * 37) % 1000 + 0.5});
    db_->sql().commit();
    QueryPageModel model(*db_, ReportWindows::memberRanking().pages.first().columns);
    model.setPageSize(40);
    model.open(ReportQueries::memberRanking(nullptr));
    // Before sorting, the first row of the unfiltered ranking is C0000.
    QCOMPARE(model.value(0, QStringLiteral("m_id")).toString(), QStringLiteral("C0000"));
    const int col = model.columnOf(QStringLiteral("m_ljxfe"));
    model.sort(col, Qt::DescendingOrder);
    QCOMPARE(model.rowCount(), 40);
    const double max = Sql::scalar(*db_, QStringLiteral("select max(m_ljxfe) from m_memmsg")).toDouble();
    // Only the 40 rows of one page are loaded, yet row 0 holds the maximum over all 300 rows.
    QCOMPARE(model.value(0, QStringLiteral("m_ljxfe")).toDouble(), max);
    // The connection reopened under the grid (a new login): the page
    // statement kept from before is prepared again and the next page comes.
    db_->reopen();
    model.fetchMore();
    // The page after the first 40 follows on, giving 80 rows.
    QCOMPARE(model.rowCount(), 80);
    while (model.canFetchMore())
        model.fetchMore();
    QCOMPARE(model.rowCount(), 300);
    QSet<QString> seen;
    // Each row must be no larger than the one before it, and all 300 ids must be distinct, which
    // catches pages that overlap or skip rows at their edges.
    for (int r = 0; r < model.rowCount(); ++r) {
        seen.insert(model.value(r, QStringLiteral("m_id")).toString());
        if (r > 0)
            QVERIFY(model.value(r - 1, QStringLiteral("m_ljxfe")).toDouble() >= model.value(r, QStringLiteral("m_ljxfe")).toDouble());
    }
    QCOMPARE(seen.size(), 300); // no row twice, none lost across pages

    // Printing reads the rows in the grid's order.
    auto rows = model.rowsFactory()();
    QList<QVariantList> chunk;
    // A one-row chunk suffices: its row must carry the maximum the grid shows first.
    QVERIFY(rows->fetch(1, chunk));
    QCOMPARE(chunk.first().at(rows->fieldIndex(QStringLiteral("m_ljxfe"))).toDouble(), max);
}

void Tst_ReportQueries::liabilityPerClassAndStatus()
{
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    TestDb::exec(*db_, QStringLiteral(
                           "insert into m_memmsg (m_id, m_class, m_zt, m_ckye, m_djye, m_yxjf, m_yxxfe) values "
                           "('1', '金卡', '正常', 100.1, 10, 5, 50.5), ('2', '金卡', '正常', 0.2, 0.1, 1.5, 0.7), "
                           "('3', '金卡', '挂失', 9.2, 0, 0, 0), ('4', '银卡', '正常', 0.7, 20, 2, 1), "
                           "('5', '银卡', '停用', 1, 1, 1, 1)"));
    QueryPageModel model(*db_, Liability::columns());
    model.open(Liability::byClassAndStatus(db_->dialect()));
    // 金卡 正常 merges members 1 and 2, and the other three members each form a group of their own,
    // giving four rows.
    QCOMPARE(model.rowCount(), 4);
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << QStringList{model.value(r, QStringLiteral("m_class")).toString(), model.value(r, QStringLiteral("m_zt")).toString(),
                            Money::fromVariant(model.value(r, QStringLiteral("members"))).toString(),
                            Money::fromVariant(model.value(r, QStringLiteral("m_ckye"))).toString(),
                            Money::fromVariant(model.value(r, QStringLiteral("m_djye"))).toString(),
                            Money::fromVariant(model.value(r, QStringLiteral("m_yxjf"))).toString(),
                            Money::fromVariant(model.value(r, QStringLiteral("m_yxxfe"))).toString()}
                    .join(QLatin1Char(' '));
    // Group sums stay exact: 100.1 + 0.2 = 100.3, 10 + 0.1 = 10.1, 5 + 1.5 = 6.5 and 50.5 + 0.7 =
    // 51.2.
    QCOMPARE(rows, QStringList({"金卡 挂失 1 9.2 0 0 0", "金卡 正常 2 100.3 10.1 6.5 51.2", "银卡 停用 1 1 1 1 1",
                                "银卡 正常 1 0.7 20 2 1"}));
    // Footer totals span all groups: 5 members, 100.1 + 0.2 + 9.2 + 0.7 + 1 = 111.2 and 10 + 0.1 +
    // 0 + 20 + 1 = 31.1.
    QCOMPARE(model.totalText(QStringLiteral("members")), QStringLiteral("5"));
    QCOMPARE(model.totalText(QStringLiteral("m_ckye")), QStringLiteral("111.2"));
    QCOMPARE(model.totalText(QStringLiteral("m_djye")), QStringLiteral("31.1"));

    const QList<Liability::Figures> s = Liability::byStatus(*db_);
    // One entry per status in the order 正常, 挂失, 停用, then a fourth covering all five members.
    QCOMPARE(s.size(), 4);
    QCOMPARE(s.at(0).status, QStringLiteral("正常"));
    QCOMPARE(s.at(0).members, 3);
    // 正常 takes members 1, 2 and 4: 100.1 + 0.2 + 0.7 = 101.
    QCOMPARE(s.at(0).cardBalance.toString(), QStringLiteral("101"));
    QCOMPARE(s.at(1).status, QStringLiteral("挂失"));
    QCOMPARE(s.at(1).cardBalance.toString(), QStringLiteral("9.2"));
    QCOMPARE(s.at(2).status, QStringLiteral("停用"));
    QCOMPARE(s.at(2).consumption.toString(), QStringLiteral("1"));
    QCOMPARE(s.at(3).members, 5);
    QCOMPARE(s.at(3).cardBalance.toString(), QStringLiteral("111.2"));
    // Across every member, points are 5 + 1.5 + 0 + 2 + 1 = 9.5 and consumption is 50.5 + 0.7 + 0
    // + 1 + 1 = 53.2.
    QCOMPARE(s.at(3).points.toString(), QStringLiteral("9.5"));
    QCOMPARE(s.at(3).consumption.toString(), QStringLiteral("53.2"));
}

// The card prefix and the date range reach the ledger's indexes, so a
// month's settlements are found without reading the whole ledger.
void Tst_ReportQueries::prefixAndDateFiltersUseIndexes()
{
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    ReportFilter f;
    f.from = QDate(2026, 11, 13);
    f.to = QDate(2026, 12, 13);
    // Postgres may prefer a sequential scan on a table this small, so sequential scans are
    // disabled to see whether any index is usable.
    const bool pg = db_->dialect().engine() == Dialect::Engine::Postgres;
    if (pg)
        TestDb::exec(*db_, QStringLiteral("set enable_seqscan = off"));
    // Checked with a card prefix and with no card, where the date range is the only filter.
    for (const QString &card : {QStringLiteral("0001"), QString()}) {
        f.card = card;
        const ReportQuery q = ReportQueries::settlements(&f);
        QString plan;
        if (pg) {
            // EXPLAIN takes no parameters here: the values as literals.
            QString text = q.statement();
            for (const QVariant &v : q.values) {
                QSqlField field(QStringLiteral("v"), v.metaType());
                field.setValue(v);
                // Each ? in turn is replaced by the driver's literal for the next bound value, in
                // the order the values are listed.
                text.replace(text.indexOf(QLatin1Char('?')), 1, db_->sql().driver()->formatValue(field));
            }
            QSqlQuery e = Sql::exec(*db_, QStringLiteral("explain ") + text);
            while (e.next())
                plan += e.value(0).toString() + QLatin1Char('\n');
            // The plan must use an index and must not scan the settlement ledger sequentially.
            QVERIFY2(plan.contains(QStringLiteral("Index")) && !plan.contains(QStringLiteral("Seq Scan on m_memxfjzb")),
                     qPrintable(plan));
        } else {
            // EXPLAIN QUERY PLAN takes the bound values directly; column 3 of each plan row holds
            // its detail text, which must show a search through an index for the table aliased j.
            QSqlQuery e = Sql::exec(*db_, QStringLiteral("explain query plan ") + q.statement(), q.values);
            while (e.next())
                plan += e.value(3).toString() + QLatin1Char('\n');
            QVERIFY2(plan.contains(QStringLiteral("SEARCH j USING INDEX")), qPrintable(plan));
        }
    }
    // Restores the setting on this connection.
    if (pg)
        TestDb::exec(*db_, QStringLiteral("set enable_seqscan = on"));
}

// Generates main; the moc include supplies the meta-object code for the slots declared in this
// file.
QTEST_MAIN(Tst_ReportQueries)
#include "tst_report_queries.moc"
