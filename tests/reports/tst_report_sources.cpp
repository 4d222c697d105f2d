/*
 * Checks the shipped report templates against a freshly filled database, once for each engine row.
 * Each .rmf file under rpt/ must render from its statement in sources(), an inline template must
 * total a view correctly, and a query must export as a workbook. init() builds a new database for
 * every test function and engine, and fill() gives it the same small set of members, settlements
 * and item lines each time. cleanup() then drops it. Data flows from an SQL statement through a
 * rows factory or QueryRows into ReportRenderer or WorkbookExporter, and the tests compare the
 * resulting text or sheet XML.
 */
#include "reports/report_error.h"
#include "reports/report_renderer.h"
#include "reports/report_template.h"
#include "reports/workbook_exporter.h"
#include "test_db.h"

#include <QDir>
#include <QtTest>

namespace {

// With an empty name this yields the rpt/ folder itself, which everyTemplatePrintsFromItsSource
// lists.
QString rptPath(const QString &file)
{
    return QDir(QStringLiteral(MEMBERCARD_SOURCE_DIR)).filePath(QStringLiteral("rpt/") + file);
}

// What each shipped template is printed from: the statement a window or the
// settlement hands over as its data set.
const QHash<QString, QString> &sources()
{
    // Built once on first call and shared by all tests. Every .rmf found in rpt/ needs a key here,
    // or the template test fails for that file. Two statements alias fields to Chinese captions or
    // aggregate per class and status, so those templates print from those names rather than raw
    // fields.
    static const QHash<QString, QString> statements{
        {QStringLiteral("jiezhangdan.rmf"), QStringLiteral("select * from m_memproxf_zcb")},
        {QStringLiteral("jiezhangdan_80mm.rmf"), QStringLiteral("select * from m_memproxf_zcb")},
        {QStringLiteral("qtrj.rmf"), QStringLiteral("select * from v_qtrj")},
        {QStringLiteral("memxfph.rmf"), QStringLiteral("select * from m_memmsg")},
        {QStringLiteral("promf.rmf"), QStringLiteral("select * from m_memzsxf")},
        {QStringLiteral("memzhqk.rmf"), QStringLiteral("select * from m_memsxf")},
        {QStringLiteral("daijintongji.rmf"),
         QStringLiteral("SELECT m_djcz.m_id AS 卡号, m_djcz.m_zsdje AS 赠送代金额,m_memmsg.m_djye AS 代金余额, "
                        "m_djcz.m_zssj AS 赠送时间,m_djcz.m_czy AS 操作员, m_djcz.m_sm AS 说明 FROM m_memmsg "
                        "INNER JOIN m_djcz ON m_memmsg.m_id = m_djcz.m_id")},
        {QStringLiteral("memxfqk.rmf"), QStringLiteral("select * from memqk")},
        {QStringLiteral("memxfxm.rmf"), QStringLiteral("select * from memxfqm")},
        {QStringLiteral("memrxf.rmf"), QStringLiteral("select * from memxfqm")},
        {QStringLiteral("memjf.rmf"), QStringLiteral("select * from zzjfxf")},
        {QStringLiteral("memxfe.rmf"), QStringLiteral("select * from zzxfexf")},
        {QStringLiteral("memlist.rmf"), QStringLiteral("select * from m_memmsg")},
        {QStringLiteral("xfmx.rmf"), QStringLiteral("select * from m_memproxf")},
        {QStringLiteral("jiesuanmx.rmf"), QStringLiteral("select * from memqk")},
        {QStringLiteral("ryyqk.rmf"), QStringLiteral("select * from memqk")},
        {QStringLiteral("tylb.rmf"), QStringLiteral("select * from m_memxfjzb")},
        {QStringLiteral("czfz.rmf"),
         QStringLiteral("select m_class, m_zt, count(*) as members, sum(m_ckye) as m_ckye, sum(m_djye) as m_djye, "
                        "sum(m_yxjf) as m_yxjf, sum(m_yxxfe) as m_yxxfe from m_memmsg "
                        "group by m_class, m_zt order by m_class, m_zt")},
    };
    return statements;
}

void fill(Database &db)
{
    // Two members. The first fills every printed field, with its birthday and registration date
    // bound as parameters so each engine stores real date values. The second leaves the dates and
    // m_yb null, so templates meet null values too.
    TestDb::exec(db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_class, m_zt, m_birthday, m_zcrq, m_yb, "
                                    "m_ckye, m_djye, m_yxjf, m_yxxfe) values "
                                    "('10000001', '张三', '金卡', '正常', ?, ?, '100000', 200.1, 30.2, 4.5, 95.5), "
                                    "('10000002', '李四', '金卡', '挂失', null, null, null, 0.2, 0, 0, 0)"),
                 {QDate(1996, 5, 18), QDateTime(QDate(2026, 3, 10), QTime(15, 0))});
    // Both settlements fall on 2026-12-13, the date totalsOfAView filters on, so that test sees
    // exactly these two rows.
    TestDb::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, "
                                    "m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) values "
                                    "('10000001', 95, 95.5, 30, 25, 20, 200, 30, 50, 5, 0.5, 'admin', ?, 'D1'), "
                                    "('10000002', 0.1, 0.1, 0, 0, 0, 0, 0.2, 0, 0.1, 0, 'admin', ?, 'D2')"),
                 {QDate(2026, 12, 13), QDate(2026, 12, 13)});
    // The same consumption line goes into both tables because the settlement slips read
    // m_memproxf_zcb while xfmx.rmf reads m_memproxf.
    for (const char *table : {"m_memproxf", "m_memproxf_zcb"}) {
        TestDb::exec(db, QStringLiteral("insert into %1 (m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, "
                                        "m_yj, m_czy, m_xfrq) values ('10000001', 'A01', '精洗', '小型', '标准', 2, "
                                        "12.5, 25, 15, 'admin', ?)").arg(QLatin1String(table)),
                     {QDate(2026, 12, 13)});
    }
    // The remaining tables each get one row for card 10000001, so the statements reading them have
    // something to print.
    TestDb::exec(db, QStringLiteral("insert into m_memsxf (m_id, m_ysje, m_ssje, m_yhje, m_sxclass, m_czy, m_xfrq) "
                                    "values ('10000001', 200, 180, 20, '会费', 'admin', ?)"), {QDate(2026, 12, 1)});
    TestDb::exec(db, QStringLiteral("insert into m_djcz (m_id, m_zsdje, m_zssj, m_czy, m_sm) values "
                                    "('10000001', 50, ?, 'admin', '赠送')"), {QDate(2026, 12, 1)});
    TestDb::exec(db, QStringLiteral("insert into m_memzsxf (m_memid, m_proid, m_proname, m_gg, m_count, m_zsrq, m_czy) "
                                    "values ('10000001', 'F01', '擦鞋', '次', 1, ?, 'admin')"), {QDate(2026, 12, 1)});
    TestDb::exec(db, QStringLiteral("insert into m_memjfxf (m_memid, m_proid, m_proname, m_dw, m_count, m_jf, m_hjjf, "
                                    "m_xfrq, m_czy) values ('10000001', 'G01', '毛巾', '条', 2, 1.5, 3, ?, 'admin')"),
                 {QDate(2026, 12, 1)});
    TestDb::exec(db, QStringLiteral("insert into m_memxfexf (m_memid, m_proid, m_proname, m_dw, m_count, m_xfe, m_hjxfe, "
                                    "m_xfrq, m_czy) values ('10000001', 'G02', '水杯', '个', 1, 20, 20, ?, 'admin')"),
                 {QDate(2026, 12, 1)});
}

} // namespace

class Tst_ReportSources : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    void init();
    void cleanup() { db_.reset(); }

    void everyTemplatePrintsFromItsSource();
    void totalsOfAView();
    void workbookFromAQuery();

private:
    // Recreated by init() for every test function and engine row, so no test sees another's
    // inserts.
    std::unique_ptr<Database> db_;
};

void Tst_ReportSources::init()
{
    // The engine name comes from the global rows added by initTestCase_data, so each test function
    // runs once per engine.
    QFETCH_GLOBAL(QString, engine);
    db_ = TestDb::fresh(engine);
    fill(*db_);
}

// Every field a shipped template prints exists in the rows it is printed
// from, on every engine (PostgreSQL folds names to lower case).
void Tst_ReportSources::everyTemplatePrintsFromItsSource()
{
    // Sorted by name so files are checked in a stable order. The emptiness check keeps the loop
    // from passing with nothing to check when the folder is not found.
    const QStringList files = QDir(rptPath(QString())).entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files) {
        QVERIFY2(sources().contains(file), qPrintable(file + QStringLiteral(" has no source statement here")));
        const ReportTemplate tpl = ReportTemplate::load(rptPath(file));
        ReportData data;
        // Every data set the template names gets the same statement, the one its file is printed
        // from.
        for (const QString &set : tpl.dataSets())
            data.dataSets.insert(set, queryRowsFactory(db_->sql(), sources().value(file)));
        // A ReportError, such as a field the rows lack, becomes a test failure that names the file
        // instead of an uncaught exception.
        try {
            const QString text = ReportRenderer(tpl, data).renderText();
            QVERIFY2(!text.isEmpty(), qPrintable(file));
        } catch (const ReportError &e) {
            QFAIL(qPrintable(file + QStringLiteral(": ") + e.message()));
        }
    }
}

void Tst_ReportSources::totalsOfAView()
{
    // Columns are given as caption, field and width, optionally followed by alignment and a sum.
    // The summary line mixes a sum over a field not shown in the grid with the rq variable.
    const ReportTemplate tpl = ReportTemplate::parse(QStringLiteral(
        "[columns RMDBDataSet1]\n名称 | 姓名 | 8\n应收 | 应收金额 | 10 | right | | sum\n实收 | 实收金额 | 10 | right | | sum\n"
        "[summary]\n卡结[sum(卡结算)]，日期[rq]\n"), QStringLiteral("t.rmf"));
    ReportData data;
    data.variables.insert(QStringLiteral("rq"), QDate(2026, 12, 13));
    // Ordered by 应收金额, so 李四's 0.1 settlement comes before 张三's 95; only the two settlements of
    // 2026-12-13 pass the date filter.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"),
                         queryRowsFactory(db_->sql(), QStringLiteral("select * from v_qtrj where m_jsrq >= ? order by 应收金额"),
                                          {QDate(2026, 12, 13)}));
    const QString text = ReportRenderer(tpl, data).renderText();
    // The footer row repeats each summed column: 95 + 0.1 = 95.1 and 25 + 0.1 = 25.1. The 名称
    // column has no sum and is left blank, and the date variable prints as 2026-12-13.
    QCOMPARE(text, QStringLiteral("名称" "           " "应收" "       " "实收\n"
                                  "------------------------------\n"
                                  "李四" "            " "0.1" "        " "0.1\n"
                                  "张三" "             " "95" "         " "25\n"
                                  "------------------------------\n"
                                  "               " "95.1" "       " "25.1\n"
                                  "卡结50，日期2026-12-13\n"));
}

void Tst_ReportSources::workbookFromAQuery()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    // Both members have a positive m_ckye (200.1 and 0.2), so the sheet holds a header row plus
    // two data rows, the three rows counted below.
    QueryRows rows(db_->sql(), QStringLiteral("select m_id, m_name, m_ckye, m_birthday from m_memmsg where m_ckye > ? order by m_id"),
                   {0});
    // With an empty column list, the header row carries the raw field names, as the m_id check
    // below expects.
    QVERIFY(WorkbookExporter::write(path, QStringLiteral("会员列表"), {}, rows));
    QProcess unzip;
    // Needs an unzip program on the path. The -p option writes the sheet XML to standard output
    // instead of extracting files.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(60000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 3);
    QVERIFY(sheet.contains(QStringLiteral("<t>m_id</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>10000001</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<v>200.1</v>")));  // a number on both engines
    QVERIFY(sheet.contains(QStringLiteral("<v>35203</v>")));  // 1996-05-18 as a date
    QVERIFY(sheet.contains(QStringLiteral("<v>0.2</v>")));
}

QTEST_MAIN(Tst_ReportSources)
#include "tst_report_sources.moc"
