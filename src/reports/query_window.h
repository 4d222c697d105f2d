#pragma once

#include "app/child_window.h"
#include "reports/report_queries.h"
#include "reports/report_query.h"
#include "reports/report_renderer.h"

#include <QList>
#include <functional>

class QAction;
class QComboBox;
class QDateEdit;
class QLineEdit;
class QTabWidget;
class QTableView;
class QueryPageModel;
class TotalFooter;

// One page of a query window: a grid over its own result set.
struct QueryPageDef {
    QString title;        // the tab's caption (two-page windows)
    QString templateFile; // its template in rpt/; empty: the generic list (tylb.rmf)
    QString dataSet = QStringLiteral("RMDBDataSet1");
    QList<QueryColumn> columns;
    // The statement from the filters; null filter: the initial statement.
    std::function<ReportQuery(const ReportFilter *)> query;
    bool openAtCreation = false; // shows the initial statement's rows at once
    bool openOnShow = false;
};

// What a query window is: its class name and title, which filters it has
// and its pages.
struct QueryWindowDef {
    QString className;
    QString title;
    bool card = false;    // 卡号 (asterisks)
    bool range = false;   // 从 / 到
    bool day = false;     // 日期
    bool feeType = false; // 费用类型
    bool billNo = false;  // 单据号
    bool query = true;    // has "查询"
    bool exportExcel = false;
    QList<QueryPageDef> pages;
};

// A query window: the filters and "查询", "打印" (, "导出EXCEL") and "关闭" on
// its toolbar, one grid with its footer per page (tabs when two). "查询" runs
// the visible page's statement from the filters; "打印" prints the visible
// page's rows through its template, opening the page with its initial
// statement when no query ran yet. Each page keeps its rows when another
// page is shown.
class QueryWindow : public ChildWindow {
    Q_OBJECT
public:
    QueryWindow(AppContext &ctx, QueryWindowDef def, QWidget *parent = nullptr);

    const QueryWindowDef &definition() const { return def_; }
    // The filters as typed.
    ReportFilter filter() const;
    int pageCount() const { return int(pages_.size()); }
    int currentPage() const;
    QueryPageModel *model(int page) const;
    QTableView *view(int page) const;
    TotalFooter *footer(int page) const;

    // "查询" on the visible page. False when the database refused (shown).
    bool runQuery();
    // "打印" of the visible page. False when nothing was shown.
    bool print();
    // "导出EXCEL": asks for a file and writes every row of the first page.
    bool exportWorkbook();
    // The report data of a page as "打印" hands it to the template (also for
    // tests and exports without the preview).
    struct PrintJob {
        QString templateFile;
        ReportData data;
    };
    PrintJob printJob(int page);

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct Page {
        QueryPageDef def;
        QueryPageModel *model = nullptr;
        QTableView *view = nullptr;
        TotalFooter *footer = nullptr;
        bool queried = false; // the filters of the last "查询" (for the heading)
        ReportFilter lastFilter;
    };
    QWidget *buildPage(int index);
    bool openPage(Page &page, const ReportQuery &query);

    QueryWindowDef def_;
    QList<Page> pages_;
    QLineEdit *card_ = nullptr;
    QDateEdit *from_ = nullptr;
    QDateEdit *to_ = nullptr;
    QDateEdit *day_ = nullptr;
    QComboBox *feeType_ = nullptr;
    QLineEdit *billNo_ = nullptr;
    QTabWidget *tabs_ = nullptr;
    bool shownOnce_ = false;
};

// The columns of a report grid as a generic list's columns (tylb.rmf).
QList<ReportColumn> listColumns(const QList<QueryColumn> &columns);
