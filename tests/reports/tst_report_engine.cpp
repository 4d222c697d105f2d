/*
 * Exercises the report engine through Qt Test. Shipped templates are loaded, rendered with fixed
 * variables and three sample rows, and compared with reference text files. Broken or absent
 * templates and data must raise ReportError with a message that names the file and line. Value
 * formats, text layout, workbook export, PDF paging, the preview dialog and the message boxes of
 * the report actions are each checked against exact expected output. Helpers in the anonymous
 * namespace build the sample data, provide a generated row source that records how often it is
 * read, and read zip entries and PDF page counts back; the workbook checks need the external unzip
 * program on the path.
 */
#include "message_box_catcher.h"
#include "reports/report_error.h"
#include "reports/report_preview.h"
#include "reports/report_renderer.h"
#include "reports/report_template.h"
#include "reports/value_format.h"
#include "reports/workbook_exporter.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Resolves a path against the source tree named by the MEMBERCARD_SOURCE_DIR macro, which must be
// defined at compile time, so templates and reference files are read from the sources rather than
// from the build directory.
QString sourcePath(const QString &relative)
{
    return QDir(QStringLiteral(MEMBERCARD_SOURCE_DIR)).filePath(relative);
}

// Three sample values for every field a shipped template prints; rows are
// made from them, so each reference file shows the template at work.
const QHash<QString, QVariantList> &samples()
{
    // Built once, on the first call, by an immediately invoked lambda. Every list must have
    // exactly three entries, because sampleRows aborts the run on any other count.
    static const QHash<QString, QVariantList> values = [] {
        QHash<QString, QVariantList> v;
        // A default QVariant is null, so the third sample row of many fields gives the templates
        // empty cells to print.
        const QVariant null;
        // QHash::insert overwrites, so adding a field name a second time would keep only the later
        // list.
        auto add = [&](const char *field, QVariantList list) { v.insert(QString::fromUtf8(field), list); };
        add("m_id", {QStringLiteral("10000001"), QStringLiteral("10000002"), QStringLiteral("0001")});
        add("m_memid", {QStringLiteral("10000001"), QStringLiteral("10000002"), QStringLiteral("0001")});
        add("卡号", {QStringLiteral("10000001"), QStringLiteral("10000002"), QStringLiteral("0001")});
        add("m_name", {QStringLiteral("张三"), QStringLiteral("李四"), null});
        add("姓名", {QStringLiteral("张三"), QStringLiteral("李四"), null});
        add("m_sex", {QStringLiteral("男"), QStringLiteral("女"), QStringLiteral("男")});
        // Dates come both as text and as QDate or QDateTime values, so each template meets both
        // forms in its reference output.
        add("m_birthday", {QStringLiteral("1996-05-18 00:00:00"), QDate(1980, 2, 29), null});
        add("m_class", {QStringLiteral("金卡"), QStringLiteral("银卡"), QStringLiteral("金卡")});
        add("m_zt", {QStringLiteral("正常"), QStringLiteral("正常"), QStringLiteral("挂失")});
        add("m_xl", {QStringLiteral("本科"), QStringLiteral("大专"), null});
        add("m_sfz", {QStringLiteral("110101199605180011"), QStringLiteral("110101198002290022"), null});
        add("m_dw", {QStringLiteral("东方洗车行"), QStringLiteral("件"), QStringLiteral("次")});
        add("m_yb", {QStringLiteral("100000"), QStringLiteral("200000"), null});
        add("m_dz", {QStringLiteral("北京市东城区一号"), QStringLiteral("上海市黄浦区二号"), null});
        add("m_zy", {QStringLiteral("教师"), QStringLiteral("工程师"), null});
        add("m_phone", {QStringLiteral("010-12345678"), null, null});
        add("m_mobile", {QStringLiteral("13800000001"), QStringLiteral("13900000002"), null});
        add("m_ljxfe", {1234.5, 95.5, 0.0});
        add("m_ljjf", {123.75, 4.5, 0.0});
        add("m_zcrq", {QStringLiteral("2026-03-10T15:00:00.000"), QDateTime(QDate(2026, 12, 1), QTime(9, 30)), null});
        add("m_proid", {QStringLiteral("A01"), QStringLiteral("B02"), QStringLiteral("C03")});
        add("m_proname", {QStringLiteral("精洗"), QStringLiteral("打蜡抛光（含内饰清洁）"), QStringLiteral("玻璃水")});
        add("m_gg", {QStringLiteral("小型车"), QStringLiteral("大型车"), null});
        add("m_xh", {QStringLiteral("标准"), null, QStringLiteral("500ml")});
        // Negative counts and amounts in the third row reach the negative sections of the number
        // formats.
        add("m_count", {2, 1, -1});
        add("m_dj", {12.5, 70.5, 8.0});
        add("m_je", {25.0, 70.5, -8.0});
        add("m_yj", {15.0, 80.0, 10.0});
        add("m_czy", {QStringLiteral("admin"), QStringLiteral("王五"), QStringLiteral("admin")});
        add("m_xfrq", {QStringLiteral("2026-12-13 00:00:00"), QDate(2026, 12, 12), QStringLiteral("2026-11-14T00:00:00.000")});
        add("m_zsrq", {QStringLiteral("2026-12-13 00:00:00"), QDate(2026, 12, 12), QStringLiteral("2026-11-14")});
        add("m_jsrq", {QStringLiteral("2026-12-13 00:00:00"), QDate(2026, 12, 12), QStringLiteral("2026-11-14")});
        add("m_ysje", {200.0, 50.0, 1500.0});
        add("m_ssje", {180.0, 40.0, 1500.0});
        add("m_yhje", {20.0, 10.0, 0.0});
        add("m_bz", {QStringLiteral("新会员"), null, QStringLiteral("积分")});
        add("m_sxclass", {QStringLiteral("会费"), QStringLiteral("办卡手续费"), QStringLiteral("升级手续费")});
        add("赠送代金额", {50.0, 100.0, 0.5});
        add("代金余额", {80.0, 100.0, 1234567.891});
        add("赠送时间", {QStringLiteral("2026-12-13 10:15:00"), QDate(2026, 12, 1), null});
        add("操作员", {QStringLiteral("admin"), QStringLiteral("王五"), QStringLiteral("admin")});
        add("说明", {QStringLiteral("现金兑换"), QStringLiteral("赠送"), null});
        add("m_ysk", {95.0, 300.0, -1234.5});
        add("m_xfjehj", {95.5, 300.0, -1234.5});
        add("m_djye", {30.0, 0.0, 1000.0});
        add("m_yxdjjs", {25.0, 0.0, 0.0});
        add("m_djjs", {20.0, 0.0, 0.0});
        add("m_ksye", {200.0, 500.0, 0.1});
        add("m_xjjs", {30.0, 300.0, -1234.5});
        add("m_kjs", {50.0, 0.0, 0.2});
        add("m_jf", {1.0, 2.5, 10.0});
        add("m_hjjf", {2.0, 2.5, 10.0});
        add("m_xfe", {10.0, 25.5, 100.0});
        add("m_hjxfe", {20.0, 25.5, 100.0});
        add("应收金额", {95.0, 300.0, -1234.5});
        add("实收金额", {25.0, 300.0, -1234.5});
        add("卡结算", {50.0, 0.0, 0.1});
        add("代金结算", {20.0, 0.0, 0.2});
        add("找零金额", {5.0, 0.0, 0.0});
        add("优惠金额", {0.5, 0.0, 0.0});
        add("members", {120, 3, 1});
        add("m_ckye", {15000.5, 200.0, 0.0});
        add("m_yxjf", {300.25, 10.0, 0.0});
        add("m_yxxfe", {5000.0, 95.5, 0.0});
        return v;
    }();
    return values;
}

// Values for the [name] variables the templates print. All of them are text except rq, which is a
// QDate. They are fixed so that the reference text does not change from run to run.
QVariantMap fixedVariables()
{
    return {
        {QStringLiteral("mem"), QStringLiteral("张三")},
        {QStringLiteral("card"), QStringLiteral("10000001")},
        {QStringLiteral("dh"), QStringLiteral("D20261213-01")},
        {QStringLiteral("czy"), QStringLiteral("admin")},
        {QStringLiteral("date"), QStringLiteral("2026-12-13")},
        {QStringLiteral("xfhj"), QStringLiteral("95.5")},
        {QStringLiteral("yhje"), QStringLiteral("0.5")},
        {QStringLiteral("ysk"), QStringLiteral("95")},
        {QStringLiteral("djye"), QStringLiteral("30")},
        {QStringLiteral("ksye"), QStringLiteral("200")},
        {QStringLiteral("djjs"), QStringLiteral("20")},
        {QStringLiteral("kjs"), QStringLiteral("50")},
        {QStringLiteral("xjjs"), QStringLiteral("30")},
        {QStringLiteral("zl"), QStringLiteral("5")},
        {QStringLiteral("djye_after"), QStringLiteral("10")},
        {QStringLiteral("ksye_after"), QStringLiteral("150")},
        {QStringLiteral("jf"), QStringLiteral("4.5")},
        {QStringLiteral("rq"), QDate(2026, 12, 13)},
        {QStringLiteral("asof"), QStringLiteral("2026-12-13 18:00:00")},
        {QStringLiteral("tj"), QStringLiteral("卡号：0001  从 2026-11-13 到 2026-12-13")},
        {QStringLiteral("title"), QStringLiteral("单据查询")},
    };
}

// Rows for a column band: the fields it prints and sums, from the samples.
ReportRowsFactory sampleRows(const ReportTemplate &tpl, const QString &dataSet)
{
    // Fields are collected in order of first appearance across every column band that reads this
    // data set. A field used in two bands is added only once, so each field is exactly one column
    // of the rows.
    QStringList fields;
    for (const ReportBand &band : tpl.bands) {
        if (band.kind == ReportBand::Kind::Columns && band.dataSet == dataSet) {
            for (const ReportColumn &c : band.columns) {
                if (!fields.contains(c.field))
                    fields.append(c.field);
            }
        }
    }
    // Starts three empty rows, and each field appends its i-th sample to row i. For the fields
    // m_id and m_name, row 2 becomes {"0001", null}.
    QList<QVariantList> rows(3);
    for (const QString &field : fields) {
        const QVariantList values = samples().value(field);
        // qFatal stops the whole test run. A template that starts printing a new field therefore
        // needs that field in samples() before it can be rendered here.
        if (values.size() != 3)
            qFatal("no sample values for field %s", qPrintable(field));
        for (int i = 0; i < 3; ++i)
            rows[i].append(values.at(i));
    }
    // The field list and the rows are built in the same loop, so the value positions match the
    // field order.
    return listRowsFactory(fields, rows);
}

ReportData sampleData(const ReportTemplate &tpl)
{
    // Gives one row source to every data set the template names, all of them sharing the fixed
    // variables.
    ReportData data;
    data.variables = fixedVariables();
    for (const QString &set : tpl.dataSets())
        data.dataSets.insert(set, sampleRows(tpl, set));
    // The generic list prints the columns of the grid it is given.
    if (tpl.firstColumns() && tpl.firstColumns()->autoColumns) {
        QList<ReportColumn> columns;
        auto column = [](const char *caption, const char *field, const QString &format = {}) {
            ReportColumn c;
            c.caption = QString::fromUtf8(caption);
            c.field = QString::fromUtf8(field);
            c.width = 0;
            c.format = format;
            return c;
        };
        // The 应收款 column uses the money format, so the third row's -1234.5 prints as "-1,234.50",
        // with separators only in the negative section.
        columns << column("卡号", "m_memid") << column("应收款", "m_ysk", QStringLiteral("0.00;-,0.00"))
                << column("操作员", "m_czy") << column("结算日期", "m_jsrq");
        QList<QVariantList> rows;
        for (int i = 0; i < 3; ++i) {
            rows.append({samples()[QStringLiteral("m_memid")].at(i), samples()[QStringLiteral("m_ysk")].at(i),
                         samples()[QStringLiteral("m_czy")].at(i), samples()[QStringLiteral("m_jsrq")].at(i)});
        }
        // This runs after the loop, so it replaces any RMDBDataSet1 source built from the auto
        // band's empty column list.
        data.dataSets.insert(QStringLiteral("RMDBDataSet1"),
                             listRowsFactory({QStringLiteral("m_memid"), QStringLiteral("m_ysk"),
                                              QStringLiteral("m_czy"), QStringLiteral("m_jsrq")}, rows));
        data.columns.insert(QStringLiteral("RMDBDataSet1"), columns);
    }
    return data;
}

// How a reader was read; outlives the reader.
struct ReadCounts {
    int fetches = 0;
    int largestRequest = 0;
};

// Rows made on the fly, never stored: counts how it is read.
class CountingRows : public ReportRows {
public:
    // When no counts are given, counts_ points at the reader's own own_ member, so fetches() works
    // in both cases.
    explicit CountingRows(qint64 total, ReadCounts *counts = nullptr) : total_(total), counts_(counts ? counts : &own_) {}

    QStringList fields() const override
    {
        return {QStringLiteral("m_id"), QStringLiteral("m_name"), QStringLiteral("m_je")};
    }
    // Replaces rows with up to n generated rows and returns false only when none are left. With a
    // total of 5 and n of 2, the calls give 2, 2 and 1 rows, and a fourth call returns false. That
    // final empty call is why a full read makes one fetch more than total / n.
    bool fetch(int n, QList<QVariantList> &rows) override
    {
        ++counts_->fetches;
        counts_->largestRequest = qMax(counts_->largestRequest, n);
        rows.clear();
        while (next_ < total_ && rows.size() < n) {
            // The id is zero-padded to eight digits, so row 42 gets "00000042". Every amount is
            // 0.1, so the sum over N rows should be N × 0.1.
            rows.append({QStringLiteral("%1").arg(next_, 8, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(next_), 0.1});
            ++next_;
        }
        return !rows.isEmpty();
    }
    // Reports the full row count before any fetch has been made.
    qint64 sizeHint() const override { return total_; }
    int fetches() const { return counts_->fetches; }

private:
    qint64 total_;
    ReadCounts own_;
    ReadCounts *counts_;
    // Index of the next row to generate. It only grows, so one reader yields its rows only once.
    qint64 next_ = 0;
};

// unzip -p writes the entry to standard output. An empty result means unzip did not finish within
// 60 s, exited with an error, or could not be started, because waitForFinished then returns false.
// Callers treat empty as a failure.
QByteArray unzipEntry(const QString &zip, const QString &entry)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    if (!unzip.waitForFinished(60000) || unzip.exitCode() != 0)
        return {};
    return unzip.readAllStandardOutput();
}

int pdfPageCount(const QByteArray &pdf)
{
    // The character class requires a character after "/Page" other than 's', so page objects are
    // counted and the "/Pages" tree node is not. Latin-1 maps each byte to one character, so
    // binary content cannot break the string conversion.
    static const QRegularExpression pages(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(pages));
}

} // namespace

// Each private slot is one test. Qt Test runs a slot's _data function first and then runs the slot
// once for each row it adds.
class Tst_ReportEngine : public QObject
{
    Q_OBJECT

private slots:
    void shippedTemplates_data();
    void shippedTemplates();
    void brokenTemplates_data();
    void brokenTemplates();
    void missingTemplate();
    void missingDataSetOrField();
    void valueFormats_data();
    void valueFormats();
    void textLayout();
    void genericListPrintsTheGridsColumns();
    void workbookHoldsTitlesAndEveryRow();
    void workbookExportCanBeCancelled();
    void workbookContinuesOnANewSheetWhenOneIsFull();
    void excelFormats_data();
    void excelFormats();
    void largeReportRendersPageByPage();
    void receiptPageFitsItsContent();
    void overfullPagesStillMoveOn();
    void previewShowsPagesAndExportActions();
    void previewStopsAtItsPageLimit();
    void actionsShowTheirFailures();
};

void Tst_ReportEngine::shippedTemplates_data()
{
    QTest::addColumn<QString>("file");
    const QStringList files = QDir(sourcePath(QStringLiteral("rpt")))
                                  .entryList({QStringLiteral("*.rmf")}, QDir::Files, QDir::Name);
    // At least eighteen templates are expected. A wrong source directory would give no rows, and
    // the data-driven test would then pass without checking anything.
    QVERIFY(files.size() >= 18);
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << file;
}

// Each shipped template, rendered with fixed variables and three rows, gives
// its reference text. MEMBERCARD_UPDATE_REFERENCES=1 rewrites the references
// when a change is intended.
void Tst_ReportEngine::shippedTemplates()
{
    QFETCH(QString, file);
    const ReportTemplate tpl = ReportTemplate::load(sourcePath(QStringLiteral("rpt/") + file));
    // Renders the template in its text form, which is what the reference files hold.
    const QString text = ReportRenderer(tpl, sampleData(tpl)).renderText();

    // The reference is named after the template's complete base name, so jiezhangdan_80mm.rmf is
    // compared with tests/reports/ref/jiezhangdan_80mm.txt.
    const QString refPath = sourcePath(QStringLiteral("tests/reports/ref/") + QFileInfo(file).completeBaseName()
                                       + QStringLiteral(".txt"));
    // In update mode the reference is rewritten and the test returns before any comparison, so a
    // run in this mode always passes.
    if (qEnvironmentVariableIntValue("MEMBERCARD_UPDATE_REFERENCES") == 1) {
        QFile out(refPath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(text.toUtf8());
        return;
    }
    QFile ref(refPath);
    QVERIFY2(ref.open(QIODevice::ReadOnly), qPrintable(QStringLiteral("no reference ") + refPath
                                                       + QStringLiteral(" (MEMBERCARD_UPDATE_REFERENCES=1 writes it)")));
    const QString expected = QString::fromUtf8(ref.readAll());
    // Reports only the first differing line, counted from 1. QStringList::value returns an empty
    // string past the end, so extra output lines are shown against an empty "want".
    if (text != expected) {
        const QStringList got = text.split(QLatin1Char('\n'));
        const QStringList want = expected.split(QLatin1Char('\n'));
        for (int i = 0; i < qMax(got.size(), want.size()); ++i) {
            if (got.value(i) != want.value(i))
                QFAIL(qPrintable(QStringLiteral("line %1 differs:\n got: %2\nwant: %3")
                                     .arg(i + 1).arg(got.value(i), want.value(i))));
        }
    }
}

void Tst_ReportEngine::brokenTemplates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // A minimal valid columns band, appended to cases that test other sections, so that the error
    // raised is the one the case names.
    const QString columns = QStringLiteral("[columns RMDBDataSet1]\n卡号 | m_id\n");
    QTest::newRow("text before any section") << QStringLiteral("# c\n会员\n") << QStringLiteral("第2行：内容不在任何栏目之内");
    QTest::newRow("no band") << QStringLiteral("[page]\nsize = A4\n") << QStringLiteral("模板没有任何内容栏目");
    QTest::newRow("columns without data set") << QStringLiteral("[columns]\n卡号 | m_id\n")
                                              << QStringLiteral("第1行：[columns] 须写明数据集名称");
    QTest::newRow("unknown column option") << QStringLiteral("[columns RMDBDataSet1 frame]\n卡号 | m_id\n")
                                           << QStringLiteral("第1行：[columns] 不认识的选项：frame");
    QTest::newRow("column without field") << QStringLiteral("[columns RMDBDataSet1]\n卡号\n")
                                          << QStringLiteral("第2行：列应写作");
    QTest::newRow("width not a number") << QStringLiteral("[columns RMDBDataSet1]\n卡号 | m_id | wide\n")
                                        << QStringLiteral("第2行：列宽应为");
    QTest::newRow("bad alignment") << QStringLiteral("[columns RMDBDataSet1]\n卡号 | m_id | 10 | middle\n")
                                   << QStringLiteral("第2行：对齐应为");
    QTest::newRow("columns band with no column") << QStringLiteral("[title]\nx\n[columns RMDBDataSet1]\n[summary]\ny\n")
                                                 << QStringLiteral("第3行：明细栏 [columns RMDBDataSet1] 没有列");
    QTest::newRow("unknown page setting") << QStringLiteral("[page]\npaper = A4\n") + columns
                                          << QStringLiteral("第2行：[page] 不认识的设置：paper");
    QTest::newRow("unknown paper") << QStringLiteral("[page]\nsize = A9\n") + columns
                                   << QStringLiteral("第2行：纸张应为");
    QTest::newRow("bad margins") << QStringLiteral("[page]\nmargins = 1 2 3\n") + columns
                                 << QStringLiteral("第2行：页边距应写");
    QTest::newRow("unclosed variable") << QStringLiteral("[title]\n会员：[mem\n") << QStringLiteral("第2行：“[”没有对应的“]”");
    QTest::newRow("stray bracket") << QStringLiteral("[title]\n会员]\n") << QStringLiteral("第2行：多余的“]”");
    QTest::newRow("unclosed style") << QStringLiteral("[title]\n{center 会员\n") << QStringLiteral("第2行：“{”没有对应的“}”");
    QTest::newRow("unknown style") << QStringLiteral("[title]\n{middle}会员\n") << QStringLiteral("第2行：不认识的样式：middle");
    QTest::newRow("unknown function") << QStringLiteral("[title]\n[avg(m_je)]\n") << QStringLiteral("第2行：不认识的函数");
    QTest::newRow("sum before its band") << QStringLiteral("[title]\n[sum(m_je)]\n") + columns
                                         << QStringLiteral("第2行：合计或计数之前没有明细栏");
    QTest::newRow("sum of a data set not printed") << columns + QStringLiteral("[summary]\n[sum(RMDBDataSet2.m_je)]\n")
                                                   << QStringLiteral("第4行：合计或计数引用的数据集 RMDBDataSet2");
    QTest::newRow("total in the page footer") << columns + QStringLiteral("[pagefooter]\n[count]\n")
                                              << QStringLiteral("第4行：页眉和页脚不能有合计或计数");
    QTest::newRow("columns in an auto band") << QStringLiteral("[columns RMDBDataSet1 auto]\n卡号 | m_id\n")
                                             << QStringLiteral("第2行：带 auto 的明细栏的列由程序给出");
}

void Tst_ReportEngine::brokenTemplates()
{
    QFETCH(QString, text);
    QFETCH(QString, message);
    // The temporary directory and the broken file are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.rmf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    // load must throw. Reaching QFAIL means it returned a template.
    try {
        ReportTemplate::load(path);
        QFAIL("a broken template was accepted");
    } catch (const ReportError &e) {
        // Every load error starts with the same prefix, then the file path with native separators,
        // then a space before the detail.
        QVERIFY2(e.message().startsWith(QStringLiteral("报表模板有误：") + QDir::toNativeSeparators(path) + QLatin1Char(' ')),
                 qPrintable(e.message()));
        QVERIFY2(e.message().contains(message), qPrintable(e.message()));
    }
}

void Tst_ReportEngine::missingTemplate()
{
    try {
        // loadNamed looks the name up under rpt/, which is why the message ends with
        // rpt/nosuch.rmf.
        ReportTemplate::loadNamed(QStringLiteral("nosuch.rmf"));
        QFAIL("a missing template was accepted");
    } catch (const ReportError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("报表模板文件不存在：")), qPrintable(e.message()));
        QVERIFY2(e.message().endsWith(QDir::toNativeSeparators(QStringLiteral("rpt/nosuch.rmf"))), qPrintable(e.message()));
    }
}

void Tst_ReportEngine::missingDataSetOrField()
{
    const ReportTemplate tpl = ReportTemplate::parse(
        QStringLiteral("[title]\nx\n[columns RMDBDataSet1]\n卡号 | m_id\n姓名 | m_nmae\n"), QStringLiteral("rpt/t.rmf"));
    ReportData none;
    try {
        ReportRenderer(tpl, none).renderText();
        QFAIL("rendered without its data set");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), QStringLiteral("报表模板 rpt/t.rmf 第3行：没有提供数据集 RMDBDataSet1"));
    }
    ReportData wrongField;
    wrongField.dataSets.insert(QStringLiteral("RMDBDataSet1"),
                               listRowsFactory({QStringLiteral("M_ID"), QStringLiteral("m_name")}, {}));
    try {
        ReportRenderer(tpl, wrongField).renderText();
        QFAIL("rendered a field the data set does not have");
    } catch (const ReportError &e) {
        QCOMPARE(e.message(), QStringLiteral("报表模板 rpt/t.rmf 第5行：数据集 RMDBDataSet1 没有字段 m_nmae"));
    }
}

void Tst_ReportEngine::valueFormats_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");

    // Two sections: the first is used for positive values and zero, the second for negatives, and
    // the comma turns on thousands separators only in the negative section. So 1234.5 gives
    // "1234.50" while -1234567.5 gives "-1,234,567.50".
    const QString money = QStringLiteral("0.00;-,0.00");
    QTest::newRow("positive, no separators") << QVariant(1234.5) << money << QStringLiteral("1234.50");
    QTest::newRow("negative with separators") << QVariant(-1234567.5) << money << QStringLiteral("-1,234,567.50");
    QTest::newRow("zero") << QVariant(0.0) << money << QStringLiteral("0.00");
    // 2.675 is stored in binary as slightly less than 2.675, yet "2.68" is expected, so rounding
    // must follow the decimal value rather than the raw double.
    QTest::newRow("half a cent rounds up") << QVariant(2.675) << money << QStringLiteral("2.68");
    QTest::newRow("negative half a cent") << QVariant(-2.675) << money << QStringLiteral("-2.68");
    QTest::newRow("floating tail") << QVariant(9.999999999999998) << money << QStringLiteral("10.00");
    QTest::newRow("text number from the server") << QVariant(QStringLiteral("12.5000")) << money << QStringLiteral("12.50");
    QTest::newRow("integer") << QVariant(42) << money << QStringLiteral("42.00");
    QTest::newRow("one section negative") << QVariant(-3.5) << QStringLiteral("0.00") << QStringLiteral("-3.50");
    QTest::newRow("optional decimals") << QVariant(2.5) << QStringLiteral("0.##") << QStringLiteral("2.5");
    QTest::newRow("optional decimals, whole") << QVariant(3.0) << QStringLiteral("0.##") << QStringLiteral("3");
    QTest::newRow("thousands") << QVariant(1234567.891) << QStringLiteral("#,##0.00") << QStringLiteral("1,234,567.89");
    // The third section applies to zero, and its quoted text is printed literally in place of the
    // number.
    QTest::newRow("zero section text") << QVariant(0.0) << QStringLiteral("0.00;-0.00;\"—\"") << QStringLiteral("—");
    QTest::newRow("prefix and suffix") << QVariant(5.0) << QStringLiteral("¥0.00元") << QStringLiteral("¥5.00元");
    QTest::newRow("no leading zero") << QVariant(0.5) << QStringLiteral("#.00") << QStringLiteral(".50");
    QTest::newRow("text under a number format") << QVariant(QStringLiteral("VIP")) << money << QStringLiteral("VIP");
    // 0.1 + 0.2 is 0.30000000000000004 as a double. With an empty format the shortest form "0.3"
    // is expected.
    QTest::newRow("general number") << QVariant(0.1 + 0.2) << QString() << QStringLiteral("0.3");
    QTest::newRow("null") << QVariant() << money << QString();
    // Date text whose time is midnight shows only the date, while text carrying a time keeps it
    // (next row).
    QTest::newRow("date text, SQLite form") << QVariant(QStringLiteral("2026-10-13T00:00:00.000")) << QString()
                                            << QStringLiteral("2026-10-13");
    QTest::newRow("date-time text") << QVariant(QStringLiteral("2026-10-13 08:30:05")) << QString()
                                    << QStringLiteral("2026-10-13 08:30:05");
    QTest::newRow("date format") << QVariant(QDateTime(QDate(2026, 1, 31), QTime(10, 30)))
                                 << QStringLiteral("yyyy年MM月dd日") << QStringLiteral("2026年01月31日");
    // With no format, a digit string with leading zeros is printed as it stands and its zeros are
    // kept.
    QTest::newRow("card number stays text") << QVariant(QStringLiteral("00012345")) << QString() << QStringLiteral("00012345");
    QTest::newRow("boolean") << QVariant(true) << QString() << QStringLiteral("是");
}

void Tst_ReportEngine::valueFormats()
{
    QFETCH(QVariant, value);
    QFETCH(QString, format);
    QFETCH(QString, expected);
    QCOMPARE(ValueFormat::format(value, format), expected);
}

// Cells, rules, escapes, totals and page header and footer in the text form.
void Tst_ReportEngine::textLayout()
{
    // Widths are in character columns, and each CJK character takes two: the 10-wide name column
    // holds "一二三四五". Columns are separated by one space, so the rule under the header is
    // 10+1+8+1+6 = 26 wide. The title "标题 [备注] {x}" is 15 columns wide after [[ and {{ unescape,
    // so centring it in 30 gives 7 leading spaces.
    const ReportTemplate tpl = ReportTemplate::parse(QStringLiteral(
        "[page]\ntextwidth = 30\n"
        "[pageheader]\n{right}第[page]页\n"
        "[title]\n{center bold 16}标题 [[备注]] {{x}}\n左[who] {right}右\n---\n{}\n"
        "[columns RMDBDataSet1]\n名称 | n | 10 | | | 合计\n金额 | v | 8 | | 0.00 | sum\n次数 | v | 6 | right | | count\n"
        "[summary]\n共[count]行，合计[sum(v)]，[sum(RMDBDataSet1.v)|0.0]\n"),
        QStringLiteral("t.rmf"));
    ReportData data;
    // The key is WHO while the template writes [who], so variable names also match without regard
    // to case.
    data.variables.insert(QStringLiteral("WHO"), QStringLiteral("甲"));
    QList<QVariantList> rows;
    for (int i = 0; i < 3; ++i)
        rows.append({QStringLiteral("一二三四五六七八九"), 0.1});
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), listRowsFactory({QStringLiteral("n"), QStringLiteral("v")}, rows));
    // Each amount prints 0.1 under its general format and 0.10 under 0.00. The totals row shows
    // the name column's 合计 text, the sum 0.30 and the count 3. Both summary sums print 0.3: one
    // with no format, one with the 0.0 format after the pipe.
    const QString expected = QStringLiteral(
        "                         第1页\n"
        "       标题 [备注] {x}\n"
        "左甲                        右\n"
        "------------------------------\n"
        "\n"
        "名称           金额   次数\n"
        "--------------------------\n"
        "一二三四五     0.10    0.1\n"
        "一二三四五     0.10    0.1\n"
        "一二三四五     0.10    0.1\n"
        "--------------------------\n"
        "合计           0.30      3\n"
        "共3行，合计0.3，0.3\n");
    QCOMPARE(ReportRenderer(tpl, data).renderText(), expected);
}

void Tst_ReportEngine::genericListPrintsTheGridsColumns()
{
    // The data source offers m_name, which no column uses, and its fields come in a different
    // order from the columns. The columns pick fields by name, so only m_id and m_ckye are
    // printed.
    const ReportTemplate tpl = ReportTemplate::load(sourcePath(QStringLiteral("rpt/") + ReportActions::listTemplate()));
    ReportData data = ReportActions::listData(
        QStringLiteral("到期会员"), QStringLiteral("日期：2026-12-13"),
        {{QStringLiteral("卡号"), QStringLiteral("m_id"), {}}, {QStringLiteral("卡上余额"), QStringLiteral("m_ckye"), QStringLiteral("0.00")}},
        listRowsFactory({QStringLiteral("m_name"), QStringLiteral("m_ckye"), QStringLiteral("m_id")},
                        {{QStringLiteral("张三"), 12.5, QStringLiteral("10000001")}}));
    data.variables.insert(QStringLiteral("date"), QStringLiteral("2026-12-13"));
    const QStringList lines = ReportRenderer(tpl, data).renderText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0).trimmed(), QStringLiteral("到期会员"));
    QVERIFY(lines.value(1).startsWith(QStringLiteral("日期：2026-12-13")));
    QCOMPARE(lines.value(3), QStringLiteral("卡号         卡上余额"));
    QCOMPARE(lines.value(5), QStringLiteral("10000001        12.50"));
    QCOMPARE(lines.value(7), QStringLiteral("共 1 行"));
}

void Tst_ReportEngine::workbookHoldsTitlesAndEveryRow()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.xlsx"));
    QList<QVariantList> rows;
    // The first row covers a digit string with leading zeros, XML special characters, a number,
    // date text and a number written as text. The second row covers null cells, a negative value
    // and a QDate.
    rows.append({QStringLiteral("00012345"), QStringLiteral("张三 & <李四>"), 1234.5, QStringLiteral("2026-10-13 00:00:00"), QStringLiteral("12.5")});
    rows.append({QStringLiteral("0002"), QVariant(), -0.1, QDate(2026, 2, 28), QVariant()});
    for (int i = 0; i < 2500; ++i)
        rows.append({QStringLiteral("R%1").arg(i), QStringLiteral("会员"), double(i), QVariant(), QStringLiteral("x")});
    ListRows reader({QStringLiteral("m_id"), QStringLiteral("m_name"), QStringLiteral("m_ckye"),
                     QStringLiteral("m_birthday"), QStringLiteral("m_xx")}, rows);
    // M_ID in upper case still reads the m_id field.
    const QList<WorkbookColumn> columns{{QStringLiteral("卡号"), QStringLiteral("M_ID"), {}},
                                        {QStringLiteral("姓名"), QStringLiteral("m_name"), {}},
                                        {QStringLiteral("卡上余额"), QStringLiteral("m_ckye"), QStringLiteral("0.00;-,0.00")},
                                        {QStringLiteral("生日"), QStringLiteral("m_birthday"), {}},
                                        {QStringLiteral("金额"), QStringLiteral("m_xx"), QStringLiteral("0.00")}};
    QList<qint64> reported;
    // The callback returns true to let the export go on. It returns total == 2502, so a wrong
    // total would stop the export and make write return false.
    QVERIFY(WorkbookExporter::write(path, QStringLiteral("会员列表"), columns, reader, {QStringLiteral("会员列表")},
                                    [&](qint64 done, qint64 total) {
                                        reported.append(done);
                                        return total == 2502;
                                    }));
    QCOMPARE(reported.last(), 2502);
    // At least three reports shows that progress arrived in pieces rather than once at the end.
    QVERIFY(reported.size() >= 3); // in chunks

    const QString sheet = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    QVERIFY2(!sheet.isEmpty(), "the workbook does not read back (is unzip installed?)");
    const QString workbook = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
    QVERIFY(workbook.contains(QStringLiteral("name=\"会员列表\"")));
    // Title row, column titles, then every row.
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 1 + 1 + 2502);
    for (const char *title : {"会员列表", "卡号", "姓名", "卡上余额", "生日", "金额"})
        QVERIFY2(sheet.contains(QStringLiteral("<t>%1</t>").arg(QString::fromUtf8(title))), title);
    QVERIFY(sheet.contains(QStringLiteral("<t>00012345</t>")));             // a card number stays text
    QVERIFY(sheet.contains(QStringLiteral("<t>张三 &amp; &lt;李四&gt;</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<v>1234.5</v>")));                // numbers as numbers
    QVERIFY(sheet.contains(QStringLiteral("<v>-0.1</v>")));
    QVERIFY(sheet.contains(QStringLiteral("<v>12.5</v>")));                  // a number text under a number format
    // The two date serials differ by 227, the number of days from 2026-02-28 (day 59 of the year)
    // to 2026-10-13 (day 286).
    QVERIFY(sheet.contains(QStringLiteral("<v>46308</v>")));                 // 2026-10-13 as a date serial
    QVERIFY(sheet.contains(QStringLiteral("<v>46081</v>")));                 // 2026-02-28
    QVERIFY(sheet.contains(QStringLiteral("<t>R2499</t>")));
    // The last generated row, R2499 with the amount 2499, shows that the final rows were written.
    QVERIFY(sheet.contains(QStringLiteral("<v>2499</v>")));
}

void Tst_ReportEngine::workbookExportCanBeCancelled()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cancelled.xlsx"));
    // The callback refuses once 2000 rows are done, so write returns false and leaves no file. At
    // most three fetches out of 100,000 rows shows that reading stops soon after the refusal.
    CountingRows rows(100000);
    QVERIFY(!WorkbookExporter::write(path, QStringLiteral("x"), {}, rows, {}, [](qint64 done, qint64) { return done < 2000; }));
    QVERIFY(!QFile::exists(path));
    QVERIFY(rows.fetches() <= 3);

    try {
        CountingRows again(1);
        // A path in a folder that does not exist makes write throw ReportError rather than return
        // false. The progress arguments are left at their defaults here.
        WorkbookExporter::write(dir.filePath(QStringLiteral("no/such/folder/x.xlsx")), QStringLiteral("x"), {}, again);
        QFAIL("wrote into a folder that does not exist");
    } catch (const ReportError &e) {
        QVERIFY2(e.message().startsWith(QStringLiteral("文件无法写入：")), qPrintable(e.message()));
    }
}

// A sheet holds 1,048,576 rows: the title and column titles take two, so
// row 1,048,575 of the data opens the second sheet, with its titles again.
void Tst_ReportEngine::workbookContinuesOnANewSheetWhenOneIsFull()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("full.xlsx"));
    // The first sheet takes 2 title rows plus data rows 0 to 1,048,573. The second sheet starts at
    // data row 1,048,574, whose id is "01048574". The remaining 1,048,586 − 1,048,574 = 12 rows
    // plus 2 titles give the 14 rows counted below.
    CountingRows rows(1048576 + 10);
    QVERIFY(WorkbookExporter::write(path, QStringLiteral("会员"), {{QStringLiteral("卡号"), QStringLiteral("m_id"), {}}},
                                    rows, {QStringLiteral("会员列表")}));
    const QString workbook = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/workbook.xml")));
    QVERIFY(workbook.contains(QStringLiteral("name=\"会员\"")));
    // The continuation sheet keeps the first sheet's name with " (2)" appended.
    QVERIFY(workbook.contains(QStringLiteral("name=\"会员 (2)\"")));
    const QString second = QString::fromUtf8(unzipEntry(path, QStringLiteral("xl/worksheets/sheet2.xml")));
    // Title and column-title cells carry style s="1", while data cells carry no style attribute.
    QVERIFY(second.contains(QStringLiteral("<row r=\"1\"><c r=\"A1\" s=\"1\" t=\"inlineStr\"><is><t>会员列表</t>")));
    QVERIFY(second.contains(QStringLiteral("<c r=\"A2\" s=\"1\" t=\"inlineStr\"><is><t>卡号</t>")));
    QVERIFY(second.contains(QStringLiteral("<c r=\"A3\" t=\"inlineStr\"><is><t>01048574</t>")));
    QCOMPARE(second.count(QStringLiteral("<row ")), 2 + 12);
}

void Tst_ReportEngine::excelFormats_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("excel");
    // The comma in the negative section becomes Excel's "#,##0.00" pattern, and the positive
    // section is kept as written.
    QTest::newRow("money") << QStringLiteral("0.00;-,0.00") << QStringLiteral("0.00;-#,##0.00");
    QTest::newRow("optional decimals") << QStringLiteral("0.##") << QStringLiteral("0.##");
    QTest::newRow("thousands") << QStringLiteral("#,##0.00") << QStringLiteral("#,##0.00");
    // The date letters are written in lower case in the Excel form.
    QTest::newRow("date") << QStringLiteral("yyyy-MM-dd HH:mm") << QStringLiteral("yyyy-mm-dd hh:mm");
    QTest::newRow("none") << QString() << QString();
}

void Tst_ReportEngine::excelFormats()
{
    QFETCH(QString, format);
    QFETCH(QString, excel);
    QCOMPARE(WorkbookExporter::excelFormat(format), excel);
}

// 100,000 rows to PDF: read in chunks as the pages are laid out, never all
// at once; the total is exact.
void Tst_ReportEngine::largeReportRendersPageByPage()
{
    // Small A4 margins and a 7-point font still leave 100,000 rows spread over hundreds of pages.
    const ReportTemplate tpl = ReportTemplate::parse(QStringLiteral(
        "[page]\nsize = A4\nmargins = 10\nfontsize = 7\n"
        "[title]\n{center bold 12}会员列表\n"
        "[columns RMDBDataSet1]\n卡号 | m_id | 10\n姓名 | m_name | 12\n金额 | m_je | 8 | | | sum\n"
        "[summary]\n合计：[sum(m_je)]\n"
        "[pagefooter]\n{right}第[page]页\n"),
        QStringLiteral("big.rmf"));
    ReadCounts counts;
    ReportData data;
    // Every call of the factory makes a new CountingRows that starts at row 0, and all of them add
    // to the same counts.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), [&counts]() -> std::unique_ptr<ReportRows> {
        return std::make_unique<CountingRows>(100000, &counts);
    });
    ReportRenderer renderer(tpl, data);
    // With chunks of 200, a full read asks for 200 rows at most and fetches 100,000 / 200 = 500
    // full chunks plus one empty call that ends the data, 501 in all.
    renderer.setChunkSize(200);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.pdf"));
    QList<qint64> rowsAtPage;
    qint64 totalSeen = 0;
    // Called once per page with the rows read so far and the total; the third argument is ignored.
    // Returning true lets the export go on.
    QVERIFY(renderer.exportPdf(path, [&](qint64 rows, qint64 total, int) {
        totalSeen = total;
        rowsAtPage.append(rows);
        return true;
    }));
    QCOMPARE(totalSeen, 100000);
    QCOMPARE(counts.largestRequest, 200);
    QCOMPARE(counts.fetches, 100000 / 200 + 1);
    // Page after page: the first page had read only its own rows.
    QVERIFY(rowsAtPage.size() > 500);
    // Fewer than 200 rows on the first report means the first page was done after reading only its
    // own chunk.
    QVERIFY(rowsAtPage.first() < 200);
    QCOMPARE(rowsAtPage.last(), 100000);

    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // One callback per page, so the number of reports must equal the page objects in the file.
    QCOMPARE(pdfPageCount(pdf.readAll()), rowsAtPage.size());

    // The same rows as text end with an exact total: 100,000 × 0.1.
    const QString text = renderer.renderText();
    // Adding 0.1 a hundred thousand times in double arithmetic does not come out at exactly 10000,
    // so this line shows that the total is kept exactly.
    QVERIFY(text.contains(QStringLiteral("\n合计：10000\n")));
}

void Tst_ReportEngine::receiptPageFitsItsContent()
{
    // The 80 mm receipt template, rendered with the same sample data as its reference text.
    const ReportTemplate tpl = ReportTemplate::load(sourcePath(QStringLiteral("rpt/jiezhangdan_80mm.rmf")));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bill.pdf"));
    QVERIFY(ReportRenderer(tpl, sampleData(tpl)).exportPdf(path));
    QFile pdf(path);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QCOMPARE(pdfPageCount(bytes), 1);
    // MediaBox values are in points, and dividing by 72 and multiplying by 25.4 gives millimetres.
    // An 80 mm width is about 226.8 points.
    static const QRegularExpression box(QStringLiteral("/MediaBox\\s*\\[\\s*0\\s+0\\s+([\\d.]+)\\s+([\\d.]+)"));
    const QRegularExpressionMatch m = box.match(QString::fromLatin1(bytes));
    QVERIFY(m.hasMatch());
    const double widthMm = m.captured(1).toDouble() / 72 * 25.4;
    const double heightMm = m.captured(2).toDouble() / 72 * 25.4;
    QVERIFY2(qAbs(widthMm - 80) < 0.5, qPrintable(QString::number(widthMm)));
    // A height between 60 and 200 mm shows a single page sized to its content, not a standard
    // sheet.
    QVERIFY2(heightMm > 60 && heightMm < 200, qPrintable(QString::number(heightMm)));
}

// Page header and footer fill the page: every page still takes a row.
void Tst_ReportEngine::overfullPagesStillMoveOn()
{
    // A 60 × 20 mm page with a 20-point font leaves no room for a row beside the page header and
    // footer, yet four rows must still come out on four pages, one row per page, with paint
    // finishing.
    const ReportTemplate tpl = ReportTemplate::parse(QStringLiteral(
        "[page]\nsize = 60x20mm\nmargins = 2\nfontsize = 20\n"
        "[pageheader]\n页眉\n[pagefooter]\n页脚\n"
        "[columns RMDBDataSet1]\n卡号 | m_id\n"), QStringLiteral("tiny.rmf"));
    ReportData data;
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), [] { return std::make_unique<CountingRows>(4); });
    QTemporaryDir dir;
    QPdfWriter writer(dir.filePath(QStringLiteral("tiny.pdf")));
    // The writer takes the renderer's page layout before painting, so the PDF page has the
    // template's size.
    writer.setPageLayout(ReportRenderer(tpl, data).pageLayout());
    const ReportRenderer::Result result = ReportRenderer(tpl, data).paint(&writer, {}, 20);
    QVERIFY(result.complete);
    QCOMPARE(result.rows, 4);
    QCOMPARE(result.pages, 4);
}

void Tst_ReportEngine::previewShowsPagesAndExportActions()
{
    // Both receipt templates fit on one page with the sample data, and both give the window title
    // 结账单.
    for (const QString file : {QStringLiteral("jiezhangdan.rmf"), QStringLiteral("jiezhangdan_80mm.rmf")}) {
        const ReportTemplate tpl = ReportTemplate::load(sourcePath(QStringLiteral("rpt/") + file));
        ReportPreviewDialog dialog(ReportRenderer(tpl, sampleData(tpl)));
        dialog.open();
        // QTRY_VERIFY keeps processing events until the check passes or its timeout ends, because
        // the preview's result becomes available only after events have run.
        QTRY_VERIFY(dialog.lastResult().pages > 0);
        QCOMPARE(dialog.lastResult().pages, 1);
        QVERIFY(dialog.lastResult().complete);
        QVERIFY2(dialog.lastError().isEmpty(), qPrintable(dialog.lastError()));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("结账单"));
        QCOMPARE(dialog.exportPdfAction()->text(), QStringLiteral("导出PDF"));
        QCOMPARE(dialog.exportExcelAction()->text(), QStringLiteral("导出Excel"));
        QVERIFY(dialog.exportExcelAction()->isEnabled());
        // The page-limit note stays hidden when every page has been shown.
        QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("lblPreviewLimit"))->isVisible());
        dialog.close();
    }
}

void Tst_ReportEngine::previewStopsAtItsPageLimit()
{
    const ReportTemplate tpl = ReportTemplate::parse(QStringLiteral(
        "[columns RMDBDataSet1]\n卡号 | m_id\n姓名 | m_name\n金额 | m_je\n"), QStringLiteral("big.rmf"));
    ReportData data;
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), [] { return std::make_unique<CountingRows>(1000000); });
    ReportPreviewDialog dialog{ReportRenderer(tpl, data)};
    // With a limit of 3 pages over 1,000,000 rows, the result must report 3 pages, be incomplete
    // and have read fewer than 1000 rows. This shows the preview stops reading at its limit rather
    // than laying out every row.
    dialog.setPreviewPageLimit(3);
    dialog.open();
    QTRY_VERIFY(dialog.lastResult().pages > 0);
    QCOMPARE(dialog.lastResult().pages, 3);
    QVERIFY(!dialog.lastResult().complete);
    QVERIFY(dialog.lastResult().rows < 1000);
    QLabel *note = dialog.findChild<QLabel *>(QStringLiteral("lblPreviewLimit"));
    // The note names the limit that was set.
    QVERIFY(note->text().contains(QStringLiteral("预览只显示前 3 页")));
    dialog.close();
}

// The windows' "打印" and "导出EXCEL" show a failure in a box naming the file.
void Tst_ReportEngine::actionsShowTheirFailures()
{
    // Records the text and title of each message box shown, in order, so the counts below show
    // exactly one box per failure.
    MessageBoxCatcher catcher;
    // preview returns false for an absent template and shows the same message that loadNamed
    // throws.
    QVERIFY(!ReportActions::preview(nullptr, QStringLiteral("nosuch.rmf"), {}));
    QCOMPARE(catcher.texts.size(), 1);
    QVERIFY(catcher.texts.at(0).startsWith(QStringLiteral("报表模板文件不存在：")));
    QVERIFY(catcher.texts.at(0).endsWith(QDir::toNativeSeparators(QStringLiteral("rpt/nosuch.rmf"))));
    QCOMPARE(catcher.titles.at(0), QStringLiteral("会员管理系统"));

    QTemporaryDir dir;
    const QString missingFolder = dir.filePath(QStringLiteral("gone/list.xlsx"));
    // Exporting into a folder that does not exist returns false and shows the write failure with
    // the native path.
    QVERIFY(!ReportActions::exportWorkbook(nullptr, missingFolder, QStringLiteral("会员列表"), {},
                                           listRowsFactory({QStringLiteral("m_id")}, {{QStringLiteral("1")}})));
    QCOMPARE(catcher.texts.size(), 2);
    QVERIFY(catcher.texts.at(1).startsWith(QStringLiteral("文件无法写入：") + QDir::toNativeSeparators(missingFolder)));

    const QString written = dir.filePath(QStringLiteral("list.xlsx"));
    QVERIFY(ReportActions::exportWorkbook(nullptr, written, QStringLiteral("会员列表"), {},
                                          listRowsFactory({QStringLiteral("m_id")}, {{QStringLiteral("1")}})));
    QVERIFY(QFileInfo(written).size() > 0);
    // A successful export shows no box, so the count stays at two.
    QCOMPARE(catcher.texts.size(), 2);
}

// QTEST_MAIN creates the application object and runs every private slot. The moc include is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(Tst_ReportEngine)
#include "tst_report_engine.moc"
