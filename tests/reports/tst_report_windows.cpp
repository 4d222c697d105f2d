/*
 * Drives the report windows of a test application against a database filled by fill(), once for
 * each engine row. Each test calls start() for a fresh TestApp with a chosen number of
 * settlements, then opens a QueryWindow, MemberEnquiryWindow or LiabilityWindow. It triggers
 * toolbar actions by object name and checks grids, footers, print jobs and exports. Templates are
 * looked up under rpt/ of the current directory, so initTestCase and cleanup point it at the
 * source tree. Print previews are closed by PreviewCloser and message boxes collected by
 * MessageBoxCatcher so nothing waits for a user.
 */
#include "app/command_table.h"
#include "app/window_registry.h"
#include "db/database.h"
#include "db/date_math.h"
#include "db/money.h"
#include "db/sql.h"
#include "message_box_catcher.h"
#include "reports/liability_window.h"
#include "reports/member_enquiry_window.h"
#include "reports/query_page_model.h"
#include "reports/query_window.h"
#include "reports/report_renderer.h"
#include "reports/report_windows.h"
#include "reports/total_footer.h"
#include "reports/workbook_exporter.h"
#include "test_app.h"
#include "test_db.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Taken once at start-up. fill() dates every row relative to it and the date filters default from
// it, so results do not depend on the day the tests run.
const QDate kToday = QDate::currentDate();

// Members, settlements over the last weeks, points and amount lines and
// consumption lines, enough for more than one page of settlements.
void fill(Database &db, int settlements = 450)
{
    // One transaction around all the inserts, which for 450 settlements keeps the fill to a single
    // commit.
    db.sql().transaction();
    // Card numbers start with 00 or 10, so a prefix filter of 00 matches only 0001 and 0002.
    // Statuses 正常, 挂失 and 停用 all appear for the liability figures.
    TestDb::exec(db, QStringLiteral("insert into m_memmsg (m_id, m_name, m_class, m_zt, m_ckye, m_djye, m_yxjf, m_yxxfe, "
                                    "m_count, m_phone, m_ljxfe) values "
                                    "('0001', '张三', '金卡', '正常', 200.1, 30.2, 4.5, 95.5, 3, '88886666', 1200), "
                                    "('0002', '李四', '金卡', '挂失', 0.2, 0, 0, 0, 0, '', 80), "
                                    "('1001', '王五', '银卡', '正常', 50, 5, 12, 10, 1, '', 560.5), "
                                    "('1002', '赵六', '银卡', '停用', 9.2, 0.7, 0, 0.1, 0, '', 0)"));
    // Odd i goes to 0001 and even i to 1001, so 450 rows give 225 each. m_ysk runs 9.2, 9.3 up to
    // 10.1 by i % 10, and dates step back up to 19 days from today at 10:30.
    for (int i = 0; i < settlements; ++i)
        TestDb::exec(db, QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, m_ksye, "
                                        "m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) "
                                        "values (?, ?, ?, 0, 0, 0, 0, ?, 0, 0, 0, 'admin', ?, ?)"),
                     {i % 2 ? QStringLiteral("0001") : QStringLiteral("1001"), 0.1 * (i % 10) + 9.2, 9.3, 0.7,
                      QDateTime(kToday.addDays(-(i % 20)), QTime(10, 30)), QStringLiteral("D%1").arg(i)});
    // Six lines per table, dated today back to five days ago at 9:00. Odd i (1, 3, 5) belong to
    // 0001, giving that card three lines in each table. Ids carry i, so printed output can be told
    // apart by card: H1 is 0001's line, H2 is 1001's.
    for (int i = 0; i < 6; ++i) {
        const QString card = i % 2 ? QStringLiteral("0001") : QStringLiteral("1001");
        const QDateTime when(kToday.addDays(-i), QTime(9, 0));
        TestDb::exec(db, QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_proname, m_count, m_dj, m_je, m_yj, "
                                        "m_czy, m_xfrq) values (?, ?, '精洗', 1, 25, 25, 30, 'admin', ?)"),
                     {card, QStringLiteral("A%1").arg(i), when});
        TestDb::exec(db, QStringLiteral("insert into m_memjfxf (m_memid, m_proid, m_proname, m_count, m_jf, m_hjjf, m_xfrq, "
                                        "m_czy) values (?, ?, '毛巾', 2, 1.5, 3, ?, 'admin')"),
                     {card, QStringLiteral("G%1").arg(i), when});
        TestDb::exec(db, QStringLiteral("insert into m_memxfexf (m_memid, m_proid, m_proname, m_count, m_xfe, m_hjxfe, "
                                        "m_xfrq, m_czy) values (?, ?, '水杯', 1, 20, 20, ?, 'admin')"),
                     {card, QStringLiteral("H%1").arg(i), when});
    }
    db.sql().commit();
}

QAction *action(QWidget *w, const char *name)
{
    // Returns null when the window has no such action, which memberListExportsEveryRow uses to
    // check that TB_query is absent.
    return w->findChild<QAction *>(QString::fromLatin1(name));
}

QStringList headers(QTableView *view)
{
    // Reads captions from the model rather than the header view, so moved sections do not change
    // the list.
    QStringList out;
    for (int c = 0; c < view->model()->columnCount(); ++c)
        out << view->model()->headerData(c, Qt::Horizontal).toString();
    return out;
}

// Closes the print preview as soon as it is shown.
struct PreviewCloser : QObject {
    // Number of previews rejected; each print in these tests must raise exactly one.
    int closed = 0;
    QTimer timer;
    // Printing opens a modal preview whose event loop would block the test. The timer keeps firing
    // inside that loop, rejects the preview once it is the active modal widget and counts it.
    PreviewCloser()
    {
        connect(&timer, &QTimer::timeout, this, [this] {
            if (auto *d = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
                d->reject();
                ++closed;
            }
        });
        // Polls every 20 ms from construction until the closer goes out of scope with its
        // enclosing block.
        timer.start(20);
    }
};

QString shotDir()
{
    return qEnvironmentVariable("MEMBERCARD_SHOTS");
}

void shoot(QWidget *w, const QString &name)
{
    // Without MEMBERCARD_SHOTS no picture is taken, so ordinary runs write no files.
    if (shotDir().isEmpty())
        return;
    QDir().mkpath(shotDir());
    w->grab().save(QDir(shotDir()).filePath(name + QStringLiteral(".png")));
}

} // namespace

class Tst_ReportWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data() { TestDb::addEngineRows(); }
    // Template lookups are relative to the current directory, so the tests start in the source
    // tree.
    void initTestCase() { QDir::setCurrent(QStringLiteral(MEMBERCARD_SOURCE_DIR)); }
    void cleanup()
    {
        // missingOrBrokenTemplateNamesTheFile moves into a temporary folder. Restoring the
        // directory here keeps later tests finding rpt/ even if that test fails midway.
        QDir::setCurrent(QStringLiteral(MEMBERCARD_SOURCE_DIR));
        app_.reset();
    }

    void reportCommandsOpenTheirWindows();
    void windowsShowTheirFiltersGridsAndFooters();
    void gridFetchesPagesAsItScrolls();
    void twoPageWindowsKeepRowsPerPage();
    void printBeforeQueryPrintsEveryRow();
    void missingOrBrokenTemplateNamesTheFile();
    void memberListExportsEveryRow();
    void enquiryShowsTheMember();
    void liabilityWindowShowsFiguresAsOfNow();
    void screenshots();

private:
    void start(int settlements = 450)
    {
        QFETCH_GLOBAL(QString, engine);
        // The previous application and its database are destroyed before the new one is made.
        app_.reset();
        app_ = std::make_unique<TestApp>(engine);
        fill(*app_->db, settlements);
    }
    std::unique_ptr<TestApp> app_;
};

// Every command of the reports menu, 储值负债 on E3 included, opens its
// window with the command's title.
void Tst_ReportWindows::reportCommandsOpenTheirWindows()
{
    start(3);
    WindowRegistry registry(*app_->ctx);
    registry.addAllWindows();
    QStringList opened;
    // Only menu E commands are checked, in the table's order. E3 comes last there, which the
    // expected list mirrors.
    for (const Command &c : CommandTable::commands()) {
        if (c.menu != QLatin1String("E"))
            continue;
        ChildWindow *w = registry.open(c.windowClass);
        QVERIFY2(w, qPrintable(c.name));
        QCOMPARE(w->objectName(), c.windowClass);
        QCOMPARE(w->windowTitle(), c.windowTitle);
        opened << c.name;
        w->close();
        // Lets the event loop run so the closed window is processed before the next one opens.
        QTest::qWait(0);
    }
    QCOMPARE(opened, QStringList({"E1", "E2", "E4", "E5", "E6", "E7", "E8", "E9", "E10", "E11", "E12", "E13", "E14", "E3"}));
    QCOMPARE(CommandTable::find(QStringLiteral("E3"))->right, QStringLiteral("E3"));
    QCOMPARE(CommandTable::find(QStringLiteral("E3"))->caption, QStringLiteral("储值负债"));
}

void Tst_ReportWindows::windowsShowTheirFiltersGridsAndFooters()
{
    start(30);
    // Per window: filter widgets by object name, the number of footer total labels, and whether
    // its first model is open before and after showing.
    struct Expect {
        const char *cls;
        QStringList filters;
        int totals;
        bool openBeforeShow;
        bool openAfterShow;
    };
    // Index-aligned with ReportWindows::all(). Only TF_rptsk is open at construction, TF_rpthylst
    // opens when shown, and the rest wait for a query.
    const QList<Expect> expected{
        {"TF_rptmem", {"edt_code"}, 0, false, false},          {"TF_rptmf", {"edt_code", "dt1", "dt2"}, 0, false, false},
        {"TF_rptzh", {"cb", "dt1", "dt2"}, 3, false, false},  {"TF_rptdj", {"dt1", "dt2"}, 0, false, false},
        {"TF_rpthyqk", {"edt_code", "dt1", "dt2"}, 8, false, false},
        {"TF_rpthyxm", {"edt_code", "dt1", "dt2"}, 0, false, false},
        {"TF_rptrxf", {"edt_code", "dt"}, 0, false, false},   {"TF_rptzz", {"edt_code", "dt1", "dt2"}, 1, false, false},
        {"TF_rptdjv", {"edt_dh"}, 0, false, false},           {"TF_rpthylst", {}, 0, false, true},
        {"TF_rptsk", {"edt_code", "dt1", "dt2"}, 0, true, true}, {"TF_rptryy", {"edt_code", "dt"}, 8, false, false},
    };
    const QList<QueryWindowDef> defs = ReportWindows::all();
    QCOMPARE(defs.size(), expected.size());
    for (int i = 0; i < defs.size(); ++i) {
        const Expect &e = expected.at(i);
        auto *w = new QueryWindow(*app_->ctx, defs.at(i));
        QCOMPARE(w->objectName(), QString::fromLatin1(e.cls));
        for (const QString &f : e.filters)
            QVERIFY2(w->findChild<QWidget *>(f), qPrintable(w->objectName() + QLatin1Char(' ') + f));
        if (auto *card = w->findChild<QLineEdit *>(QStringLiteral("edt_code")))
            QCOMPARE(card->echoMode(), QLineEdit::Password);
        if (auto *from = w->findChild<QDateEdit *>(QStringLiteral("dt1"))) {
            // Range filters default to the same day last month through today; single-day filters
            // default to today.
            QCOMPARE(from->date(), sameDayLastMonth(kToday));
            QCOMPARE(w->findChild<QDateEdit *>(QStringLiteral("dt2"))->date(), kToday);
        }
        if (auto *day = w->findChild<QDateEdit *>(QStringLiteral("dt")))
            QCOMPARE(day->date(), kToday);
        QCOMPARE(w->model(0)->isOpen(), e.openBeforeShow);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QCOMPARE(w->model(0)->isOpen(), e.openAfterShow);
        // Counts footer labels named total_m_ followed by a field, one per summed column.
        QCOMPARE(w->footer(0)->findChildren<QLabel *>(QRegularExpression(QStringLiteral("^total_m_"))).size(), e.totals);
        QVERIFY(w->view(0)->isSortingEnabled());
        QCOMPARE(w->view(0)->editTriggers(), QAbstractItemView::NoEditTriggers);
        // Index 4 is TF_rpthyqk, whose captions follow the settlement columns inserted by fill().
        if (i == 4)
            QCOMPARE(headers(w->view(0)), QStringList({"卡号", "姓名", "应收款", "消费金额合计", "代金余额", "允许代金结算",
                                                       "代金结算", "卡上余额", "现金结算", "卡结算", "操作员", "结算日期"}));
        w->close();
        QTest::qWait(0);
    }
}

// 会员消费情况 over 450 settlements: the grid holds a page, scrolling to the
// end fetches the next one, and the footer shows the total of every row.
void Tst_ReportWindows::gridFetchesPagesAsItScrolls()
{
    start();
    auto *w = new QueryWindow(*app_->ctx, ReportWindows::memberSettlements());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    // Nothing is read before 查询 is triggered.
    QCOMPARE(w->view(0)->model()->rowCount(), 0);
    action(w, "TB_query")->trigger();
    QueryPageModel *m = w->model(0);
    // The first query reads only one page, not all 450 rows.
    QCOMPARE(m->rowCount(), m->pageSize());

    // Every settlement lies in the default range (today back 19 days).
    Money expected;
    // Summed straight from the table with Money, for comparison with the footer, which covers
    // every row rather than only the fetched page.
    QSqlQuery q = Sql::exec(*app_->db, QStringLiteral("select m_ysk from m_memxfjzb"));
    while (q.next())
        expected += Money::fromVariant(q.value(0));
    QLabel *total = w->footer(0)->label(QStringLiteral("m_ysk"));
    QVERIFY(total);
    QCOMPARE(total->text(), expected.toString());
    QCOMPARE(total->accessibleName(), QStringLiteral("应收款合计"));
    // The amounts are tenths. A sum kept in binary floating point could show a tail such as
    // 9.29999, which the footer must not.
    QVERIFY(!total->text().contains(QStringLiteral("99999")));

    // Reaching the bottom fetches one more page. QTRY waits because the fetch can land on a later
    // event.
    w->view(0)->scrollToBottom();
    QTRY_COMPARE(m->rowCount(), 2 * m->pageSize());
    w->view(0)->scrollToBottom();
    // The next fetch stops at the 450 rows there are.
    QTRY_COMPARE(m->rowCount(), 450);
    QVERIFY(!m->canFetchMore());

    // Sorting by a header re-reads the first page in the database's order.
    const int ysk = m->columnOf(QStringLiteral("m_ysk"));
    // Sorting goes back to the database, so the model drops to one page. The top row holds the
    // largest m_ysk, 0.1 × 9 + 9.2 = 10.1.
    w->view(0)->sortByColumn(ysk, Qt::DescendingOrder);
    QCOMPARE(m->rowCount(), m->pageSize());
    QCOMPARE(Money::fromVariant(m->value(0, QStringLiteral("m_ysk"))).toString(), QStringLiteral("10.1"));
    QCOMPARE(total->text(), expected.toString());

    // A card prefix narrows rows and totals together.
    w->findChild<QLineEdit *>(QStringLiteral("edt_code"))->setText(QStringLiteral("00"));
    action(w, "TB_query")->trigger();
    // Prefix 00 matches 0001 and 0002, but only 0001 has settlements, 225 of them. The 200 here is
    // one page of those rows.
    QCOMPARE(m->rowCount(), 200);
    Money of0001;
    QSqlQuery q2 = Sql::exec(*app_->db, QStringLiteral("select m_ysk from m_memxfjzb where m_memid = '0001'"));
    while (q2.next())
        of0001 += Money::fromVariant(q2.value(0));
    // The footer follows the filter and sums all 225 rows of 0001, not just the page.
    QCOMPARE(total->text(), of0001.toString());
    w->close();
}

void Tst_ReportWindows::twoPageWindowsKeepRowsPerPage()
{
    start(10);
    {
        auto *w = new QueryWindow(*app_->ctx, ReportWindows::valueAdded());
        w->show();
        auto *tabs = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        QCOMPARE(tabs->tabText(0), QStringLiteral("会员积分记录"));
        QCOMPARE(tabs->tabText(1), QStringLiteral("会员消费额记录"));
        // 查询 reads only the page on the current tab, so the second tab's model stays closed.
        action(w, "TB_query")->trigger();
        QCOMPARE(w->model(0)->rowCount(), 6); // six lines dated today back to 5 days ago
        QVERIFY(!w->model(1)->isOpen());
        tabs->setCurrentIndex(1);
        QVERIFY(!w->model(1)->isOpen()); // switching neither queries …
        w->findChild<QLineEdit *>(QStringLiteral("edt_code"))->setText(QStringLiteral("0001"));
        // Now on tab 1 with card 0001, the query returns 0001's three 水杯 lines.
        action(w, "TB_query")->trigger();
        QCOMPARE(w->model(1)->rowCount(), 3);
        tabs->setCurrentIndex(0);
        QCOMPARE(w->model(0)->rowCount(), 6); // … nor clears
        // 0001's three lines of 20 give 60. The points page keeps its earlier query, six lines of
        // 3 each, 18.
        QCOMPARE(w->footer(1)->label(QStringLiteral("m_hjxfe"))->text(), QStringLiteral("60"));
        QCOMPARE(w->footer(0)->label(QStringLiteral("m_hjjf"))->text(), QStringLiteral("18"));

        // Each page prints through its own template and data set.
        QueryWindow::PrintJob second = w->printJob(1);
        QCOMPARE(second.templateFile, QStringLiteral("memxfe.rmf"));
        const QString text = ReportRenderer(ReportTemplate::loadNamed(second.templateFile), second.data).renderText();
        // H1 is 0001's line. H2 belongs to 1001 and G1 to the points page, so their absence shows
        // the job took only the second page's filtered rows.
        QVERIFY(text.contains(QStringLiteral("H1")) && !text.contains(QStringLiteral("H2")) && !text.contains(QStringLiteral("G1")));
        QueryWindow::PrintJob first = w->printJob(0);
        QCOMPARE(first.templateFile, QStringLiteral("memjf.rmf"));
        QVERIFY(first.data.dataSets.contains(QStringLiteral("RMDBDataSet1")));
        w->close();
    }
    {
        // 收款明细 shows every consumption line at once; "查询" narrows it to
        // one card's lines in the range.
        auto *w = new QueryWindow(*app_->ctx, ReportWindows::receipts());
        // Opened during construction, before show, with all six m_memproxf lines.
        QVERIFY(w->model(0)->isOpen());
        QCOMPARE(w->model(0)->rowCount(), 6);
        w->show();
        w->findChild<QLineEdit *>(QStringLiteral("edt_code"))->setText(QStringLiteral("0001"));
        action(w, "TB_query")->trigger();
        QCOMPARE(w->model(0)->rowCount(), 3);
        // The second page stays closed after the query.
        QVERIFY(!w->model(1)->isOpen());
        w->close();
    }
}

void Tst_ReportWindows::printBeforeQueryPrintsEveryRow()
{
    start(3);
    auto *w = new QueryWindow(*app_->ctx, ReportWindows::memberRanking());
    w->show();
    QVERIFY(!w->model(0)->isOpen());
    {
        PreviewCloser closer;
        MessageBoxCatcher catcher;
        // Printing an unqueried window runs its query first. The closer rejects the one preview,
        // and no message box may appear.
        action(w, "TB_print")->trigger();
        QCOMPARE(closer.closed, 1);
        QVERIFY2(catcher.texts.isEmpty(), qPrintable(catcher.texts.join(QLatin1Char('\n'))));
    }
    // The grid then lists every member too.
    QVERIFY(w->model(0)->isOpen());
    // All four members, since no filter narrowed the query.
    QCOMPARE(w->model(0)->rowCount(), 4);
    QueryWindow::PrintJob job = w->printJob(0);
    QCOMPARE(job.templateFile, QStringLiteral("memxfph.rmf"));
    const QString text = ReportRenderer(ReportTemplate::loadNamed(job.templateFile), job.data).renderText();
    for (const char *name : {"张三", "李四", "王五", "赵六"})
        QVERIFY2(text.contains(QString::fromUtf8(name)), qPrintable(text));

    // A window without a template of its own prints its grid as a list.
    auto *bills = new QueryWindow(*app_->ctx, ReportWindows::bills());
    bills->show();
    {
        PreviewCloser closer;
        action(bills, "TB_print")->trigger();
        QCOMPARE(closer.closed, 1);
    }
    QueryWindow::PrintJob list = bills->printJob(0);
    QCOMPARE(list.templateFile, QStringLiteral("tylb.rmf"));
    const QString listText = ReportRenderer(ReportTemplate::loadNamed(list.templateFile), list.data).renderText();
    QVERIFY(listText.contains(QStringLiteral("单据查询")));
    QVERIFY(listText.contains(QStringLiteral("消费金额合计")));
    // start(3) made three settlements, all inside the default range, and the list template prints
    // that count.
    QVERIFY(listText.contains(QStringLiteral("共 3 行")));
    bills->close();
    w->close();
}

void Tst_ReportWindows::missingOrBrokenTemplateNamesTheFile()
{
    start(3);
    QTemporaryDir dir;
    // The empty folder has no rpt/memxfph.rmf, so printing must fail with one message naming the
    // file.
    QDir::setCurrent(dir.path());
    auto *w = new QueryWindow(*app_->ctx, ReportWindows::memberRanking());
    w->show();
    {
        MessageBoxCatcher catcher;
        QVERIFY(!w->print());
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY2(catcher.texts.first().contains(QStringLiteral("memxfph.rmf")), qPrintable(catcher.texts.first()));
    }
    QDir(dir.path()).mkdir(QStringLiteral("rpt"));
    QFile broken(dir.filePath(QStringLiteral("rpt/memxfph.rmf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // A column line holding only a caption, which loading rejects, so print() fails again with one
    // message naming the file.
    broken.write("[columns RMDBDataSet1]\n卡号\n");
    broken.close();
    {
        MessageBoxCatcher catcher;
        QVERIFY(!w->print());
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY2(catcher.texts.first().contains(QStringLiteral("memxfph.rmf")), qPrintable(catcher.texts.first()));
    }
    w->close();
}

// 会员列表 opens on show with a page of members; its workbook holds every
// member, not only the rows fetched.
void Tst_ReportWindows::memberListExportsEveryRow()
{
    start(0);
    app_->db->sql().transaction();
    // With the four members from fill() this makes 304, more than the 200 rows that show() reads.
    for (int i = 0; i < 300; ++i)
        TestDb::exec(*app_->db, QStringLiteral("insert into m_memmsg (m_id, m_name) values (?, ?)"),
                     {QStringLiteral("M%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("会员%1").arg(i)});
    app_->db->sql().commit();
    auto *w = new QueryWindow(*app_->ctx, ReportWindows::memberList());
    QVERIFY(!action(w, "TB_query"));
    QVERIFY(action(w, "TB_excel"));
    w->show();
    QCOMPARE(w->model(0)->rowCount(), 200);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("members.xlsx"));
    QList<WorkbookColumn> columns;
    // Export columns come from the page definition, so captions such as 身份证 appear even for fields
    // the test never filled.
    for (const QueryColumn &c : w->definition().pages.first().columns)
        columns << WorkbookColumn{c.caption, c.field, c.format};
    // The factory runs a new full query instead of reusing the fetched rows, so the export holds
    // all 304 members.
    auto rows = w->model(0)->rowsFactory()();
    QVERIFY(WorkbookExporter::write(path, QStringLiteral("会员列表"), columns, *rows, {QStringLiteral("会员列表")}));
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), path, QStringLiteral("xl/worksheets/sheet1.xml")});
    QVERIFY(unzip.waitForFinished(60000));
    const QString sheet = QString::fromUtf8(unzip.readAllStandardOutput());
    QCOMPARE(sheet.count(QStringLiteral("<row ")), 304 + 2); // title, captions, every member
    QVERIFY(sheet.contains(QStringLiteral("<t>会员299</t>")));
    QVERIFY(sheet.contains(QStringLiteral("<t>身份证</t>")));
    w->close();
}

void Tst_ReportWindows::enquiryShowsTheMember()
{
    start(0);
    auto *w = new MemberEnquiryWindow(*app_->ctx);
    w->show();
    auto *card = w->findChild<QLineEdit *>(QStringLiteral("edt_code"));
    QCOMPARE(card->echoMode(), QLineEdit::Password);
    // The spaces around the number still find card 0001 once Return is pressed.
    QTest::keyClicks(card, QStringLiteral(" 0001 "));
    QTest::keyClick(card, Qt::Key_Return);
    QCOMPARE(w->fieldEdit(QStringLiteral("m_name"))->text(), QStringLiteral("张三"));
    QCOMPARE(w->fieldEdit(QStringLiteral("m_ckye"))->text(), QStringLiteral("200.1"));
    QCOMPARE(w->fieldEdit(QStringLiteral("m_count"))->text(), QStringLiteral("3"));
    QVERIFY(w->fieldEdit(QStringLiteral("m_name"))->isReadOnly());
    shoot(w, QStringLiteral("rpthy"));
    // "打印" lists the shown member through the generic list template.
    const QString printed = ReportRenderer(ReportTemplate::loadNamed(QStringLiteral("tylb.rmf")), w->printData()).renderText();
    QVERIFY2(printed.contains(QStringLiteral("张三")) && printed.contains(QStringLiteral("卡内余额"))
                 && printed.contains(QStringLiteral("共 1 行")),
             qPrintable(printed));
    card->clear();
    QTest::keyClicks(card, QStringLiteral("9999"));
    QTest::keyClick(card, Qt::Key_Return);
    // An unknown card clears every field instead of leaving the previous member shown.
    for (const QueryColumn &c : MemberEnquiryWindow::fields())
        QVERIFY(w->fieldEdit(c.field)->text().isEmpty());
    w->close();
}

void Tst_ReportWindows::liabilityWindowShowsFiguresAsOfNow()
{
    start(0);
    auto *w = new LiabilityWindow(*app_->ctx);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QCOMPARE(w->model()->rowCount(), 4);
    // 200.1 + 0.2 + 50 + 9.2 = 259.5 across the four members.
    QCOMPARE(w->footer()->label(QStringLiteral("m_ckye"))->text(), QStringLiteral("259.5"));
    QCOMPARE(w->footer()->label(QStringLiteral("members"))->text(), QStringLiteral("4"));
    // 正常 covers 张三 and 王五: 200.1 + 50 = 250.1, 30.2 + 5 = 35.2, 4.5 + 12 = 16.5 and 95.5 + 10 =
    // 105.5.
    QCOMPARE(w->statusLine(QStringLiteral("正常"))->text(),
             QStringLiteral("正常：会员 2 人，卡上余额 250.1，代金余额 35.2，可用积分 16.5，可用消费额 105.5"));
    QVERIFY(w->statusLine(QStringLiteral("挂失"))->text().startsWith(QStringLiteral("挂失：会员 1 人，卡上余额 0.2")));
    // 代金余额 over all four members: 30.2 + 0 + 5 + 0.7 = 35.9.
    QVERIFY(w->statusLine(QStringLiteral("合计"))->text().startsWith(QStringLiteral("合计：会员 4 人，卡上余额 259.5，代金余额 35.9")));
    const ReportData data = w->printData();
    const QString text = ReportRenderer(ReportTemplate::loadNamed(QStringLiteral("czfz.rmf")), data).renderText();
    // The printed template shows the same total with two decimals.
    QVERIFY2(text.contains(QStringLiteral("259.50")), qPrintable(text));
    // A payment in the meantime shows after "刷新".
    TestDb::exec(*app_->db, QStringLiteral("update m_memmsg set m_ckye = 0 where m_id = '0001'"));
    action(w, "TB_query")->trigger();
    // Dropping 张三's 200.1 leaves 259.5 − 200.1 = 59.4.
    QCOMPARE(w->footer()->label(QStringLiteral("m_ckye"))->text(), QStringLiteral("59.4"));
    w->close();
}

// Pictures of a few windows and printed reports for a look by eye (only when
// MEMBERCARD_SHOTS names a folder).
void Tst_ReportWindows::screenshots()
{
    if (shotDir().isEmpty())
        QSKIP("MEMBERCARD_SHOTS is not set");
    QFETCH_GLOBAL(QString, engine);
    start(60);
    // The engine name in each file name keeps runs on different engines from overwriting each
    // other's files.
    const QString suffix = QLatin1Char('_') + engine;
    auto *settle = new QueryWindow(*app_->ctx, ReportWindows::memberSettlements());
    settle->show();
    QVERIFY(QTest::qWaitForWindowExposed(settle));
    action(settle, "TB_query")->trigger();
    // A short wait lets the grid paint its rows before the grab.
    QTest::qWait(50);
    shoot(settle, QStringLiteral("rpthyqk") + suffix);
    QueryWindow::PrintJob job = settle->printJob(0);
    QVERIFY(ReportRenderer(ReportTemplate::loadNamed(job.templateFile), job.data)
                .exportPdf(QDir(shotDir()).filePath(QStringLiteral("memxfqk") + suffix + QStringLiteral(".pdf"))));
    settle->close();

    auto *zz = new QueryWindow(*app_->ctx, ReportWindows::valueAdded());
    zz->show();
    QVERIFY(QTest::qWaitForWindowExposed(zz));
    // Switches to the second tab before querying, so the picture shows that page's rows.
    zz->findChild<QTabWidget *>()->setCurrentIndex(1);
    action(zz, "TB_query")->trigger();
    QTest::qWait(50);
    shoot(zz, QStringLiteral("rptzz") + suffix);
    zz->close();

    auto *list = new QueryWindow(*app_->ctx, ReportWindows::memberList());
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    QTest::qWait(50);
    shoot(list, QStringLiteral("rpthylst") + suffix);
    list->close();

    auto *liability = new LiabilityWindow(*app_->ctx);
    liability->show();
    QVERIFY(QTest::qWaitForWindowExposed(liability));
    QTest::qWait(50);
    shoot(liability, QStringLiteral("rptczfz") + suffix);
    QVERIFY(ReportRenderer(ReportTemplate::loadNamed(QStringLiteral("czfz.rmf")), liability->printData())
                .exportPdf(QDir(shotDir()).filePath(QStringLiteral("czfz") + suffix + QStringLiteral(".pdf"))));
    liability->close();
}

QTEST_MAIN(Tst_ReportWindows)
#include "tst_report_windows.moc"
