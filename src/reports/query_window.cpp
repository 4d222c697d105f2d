/*
 * A generic query window built from a QueryWindowDef. The def's flags decide which filter widgets
 * (bill number, card, fee type, date range, single day) and actions exist. Each page def gets its
 * own paged model, grid and totals footer, placed in tabs when there is more than one page. On 查询,
 * the filter read from the widgets goes to the current page's query builder. Printing and export
 * use the current page's model, opening it with its stored statement first when it is not open.
 * listColumns maps query columns onto the generic list template's columns.
 */
#include "reports/query_window.h"

#include "db/database.h"
#include "db/date_math.h"
#include "db/db_error.h"
#include "reports/query_page_model.h"
#include "reports/report_preview.h"
#include "reports/total_footer.h"
#include "reports/value_format.h"
#include "reports/workbook_exporter.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

QDateEdit *dateEdit(const QString &name, QWidget *parent)
{
    auto *d = new QDateEdit(parent);
    d->setObjectName(name);
    // A popup calendar with the date shown as year-month-day.
    d->setCalendarPopup(true);
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    return d;
}

QLabel *caption(const QString &text, QWidget *buddy)
{
    auto *l = new QLabel(text);
    // The label has no parent until the toolbar's addWidget takes it.
    l->setBuddy(buddy);
    return l;
}

} // namespace

QList<ReportColumn> listColumns(const QList<QueryColumn> &columns)
{
    QList<ReportColumn> out;
    for (const QueryColumn &c : columns) {
        ReportColumn r;
        r.caption = c.caption;
        r.field = c.field;
        r.width = c.width;
        r.format = c.format;
        // Totalled columns are summed and aligned right; all others are aligned left.
        if (c.total)
            r.total = ReportColumn::Total::Sum;
        r.align = c.total ? Qt::AlignRight : Qt::AlignLeft;
        out << r;
    }
    return out;
}

QueryWindow::QueryWindow(AppContext &ctx, QueryWindowDef def, QWidget *parent)
    : ChildWindow(ctx, def.className, def.title, parent), def_(std::move(def))
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // A filter widget exists only when its flag is set; otherwise its pointer stays null, and
    // filter() and the defaults below check it.
    if (def_.billNo) {
        billNo_ = new QLineEdit(this);
        billNo_->setObjectName(QStringLiteral("edt_dh"));
        bar->addWidget(caption(QStringLiteral("单据号："), billNo_));
        bar->addWidget(billNo_);
    }
    if (def_.card) {
        card_ = new QLineEdit(this);
        card_->setObjectName(QStringLiteral("edt_code"));
        card_->setEchoMode(QLineEdit::Password);
        card_->setMaximumWidth(140);
        bar->addWidget(caption(QStringLiteral("卡号："), card_));
        bar->addWidget(card_);
    }
    if (def_.feeType) {
        feeType_ = new QComboBox(this);
        feeType_->setObjectName(QStringLiteral("cb"));
        // Editable, so a fee type not in the list can be typed; filter() reads currentText().
        feeType_->setEditable(true);
        feeType_->addItems(ReportQueries::feeTypes());
        feeType_->setCurrentIndex(0);
        bar->addWidget(caption(QStringLiteral("费用类型："), feeType_));
        bar->addWidget(feeType_);
    }
    if (def_.range) {
        from_ = dateEdit(QStringLiteral("dt1"), this);
        to_ = dateEdit(QStringLiteral("dt2"), this);
        bar->addWidget(caption(QStringLiteral("从"), from_));
        bar->addWidget(from_);
        bar->addWidget(caption(QStringLiteral("到"), to_));
        bar->addWidget(to_);
    }
    if (def_.day) {
        day_ = dateEdit(QStringLiteral("dt"), this);
        bar->addWidget(caption(QStringLiteral("日期："), day_));
        bar->addWidget(day_);
    }
    // The separator appears only when at least one filter widget came before it.
    if (!bar->actions().isEmpty())
        bar->addSeparator();
    // 查询 exists only when the def asks for it; 打印 and 关闭 are always present.
    if (def_.query) {
        QAction *q = bar->addAction(QStringLiteral("查询"), this, [this] { runQuery(); });
        q->setObjectName(QStringLiteral("TB_query"));
    }
    bar->addAction(QStringLiteral("打印"), this, [this] { print(); })->setObjectName(QStringLiteral("TB_print"));
    if (def_.exportExcel)
        bar->addAction(QStringLiteral("导出EXCEL"), this, [this] { exportWorkbook(); })
            ->setObjectName(QStringLiteral("TB_excel"));
    bar->addAction(QStringLiteral("关闭"), this, [this] { close(); })->setObjectName(QStringLiteral("TB_close"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    for (const QueryPageDef &p : def_.pages)
        pages_.append(Page{p, nullptr, nullptr, nullptr, false, {}});
    // A single page goes straight into the layout, and tabs_ stays null, which makes currentPage()
    // always 0.
    if (pages_.size() == 1) {
        layout->addWidget(buildPage(0), 1);
    } else {
        tabs_ = new QTabWidget(this);
        tabs_->setObjectName(QStringLiteral("PageControl1"));
        for (int i = 0; i < pages_.size(); ++i)
            tabs_->addTab(buildPage(i), pages_.at(i).def.title);
        layout->addWidget(tabs_, 1);
    }
    resize(1180, 600);

    // Default dates: the same day last month up to today.
    const QDate today = QDate::currentDate();
    // from_ and to_ are created together, so checking from_ covers both.
    if (from_) {
        from_->setDate(sameDayLastMonth(today));
        to_->setDate(today);
    }
    if (day_)
        day_->setDate(today);

    // These pages open at once with the unfiltered statement, which does not use the default dates
    // set above.
    for (Page &p : pages_)
        if (p.def.openAtCreation)
            openPage(p, p.def.query(nullptr));
}

QWidget *QueryWindow::buildPage(int index)
{
    Page &page = pages_[index];
    auto *w = new QWidget(this);
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    page.model = new QueryPageModel(context().db, page.def.columns, this);
    // Each page starts with its unfiltered statement set but not run.
    page.model->setQuery(page.def.query(nullptr));
    page.view = new QTableView(w);
    page.view->setObjectName(QStringLiteral("DBGrid%1").arg(index + 1));
    page.view->setModel(page.model);
    page.view->setSelectionBehavior(QAbstractItemView::SelectRows);
    page.view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    page.view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    page.view->setSortingEnabled(true);
    page.view->verticalHeader()->setDefaultSectionSize(page.view->fontMetrics().height() + 6);
    const QFontMetrics fm = page.view->fontMetrics();
    for (int c = 0; c < page.def.columns.size(); ++c) {
        const QueryColumn &col = page.def.columns.at(c);
        // The width is the larger of the caption plus 24 pixels and a run of col.width zeros plus
        // 16 pixels. For example, width 12 measures "000000000000".
        page.view->setColumnWidth(c, qMax(fm.horizontalAdvance(col.caption) + 24,
                                          fm.horizontalAdvance(QString(col.width, QLatin1Char('0'))) + 16));
    }
    connect(page.model, &QueryPageModel::failed, this, [this](const QString &m) { showError(m); });
    page.footer = new TotalFooter(page.view, page.model, w);
    v->addWidget(page.view, 1);
    v->addWidget(page.footer);
    return w;
}


void QueryWindow::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // Pages open only on the first show, and a page already opened at creation is skipped.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    for (Page &p : pages_)
        if (p.def.openOnShow && !p.model->isOpen())
            openPage(p, p.def.query(nullptr));
}

ReportFilter QueryWindow::filter() const
{
    ReportFilter f;
    // Only the existing widgets fill the filter; the rest keep their defaults.
    if (card_)
        f.card = card_->text();
    if (from_) {
        f.from = from_->date();
        f.to = to_->date();
    }
    if (day_)
        f.day = day_->date();
    if (feeType_)
        f.feeType = feeType_->currentText();
    if (billNo_)
        f.billNo = billNo_->text();
    return f;
}

int QueryWindow::currentPage() const
{
    return tabs_ ? tabs_->currentIndex() : 0;
}

QueryPageModel *QueryWindow::model(int page) const
{
    // QList::value gives a default Page with null pointers for an index out of range.
    return pages_.value(page).model;
}

QTableView *QueryWindow::view(int page) const
{
    return pages_.value(page).view;
}

TotalFooter *QueryWindow::footer(int page) const
{
    return pages_.value(page).footer;
}

bool QueryWindow::openPage(Page &page, const ReportQuery &query)
{
    // A statement the database refuses is shown to the user and reported as false.
    try {
        page.model->open(query);
        return true;
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
}

bool QueryWindow::runQuery()
{
    Page &page = pages_[currentPage()];
    const ReportFilter f = filter();
    // queried and lastFilter are set before opening, so printing describes this filter even when
    // the open failed.
    page.queried = true;
    page.lastFilter = f;
    return openPage(page, page.def.query(&f));
}

QueryWindow::PrintJob QueryWindow::printJob(int index)
{
    Page &page = pages_[index];
    PrintJob job;
    // Without a page template, the page prints through the generic list template, into data set
    // RMDBDataSet1, with columns derived from the page's definition. With one, it uses the page's
    // own data set name and passes no column list.
    job.templateFile = page.def.templateFile.isEmpty() ? ReportActions::listTemplate() : page.def.templateFile;
    const QString dataSet = page.def.templateFile.isEmpty() ? QStringLiteral("RMDBDataSet1") : page.def.dataSet;
    job.data.dataSets.insert(dataSet, page.model->rowsFactory());
    if (page.def.templateFile.isEmpty())
        job.data.columns.insert(dataSet, listColumns(page.def.columns));
    // The title is the window title alone, or the window title and page title joined by "：".
    job.data.variables.insert(QStringLiteral("title"), page.def.title.isEmpty() ? def_.title : def_.title + QStringLiteral("：") + page.def.title);
    // tj describes the filter only after a 查询 on this page; otherwise it is empty.
    job.data.variables.insert(QStringLiteral("tj"), page.queried ? ReportQueries::describe(&page.lastFilter, def_.card, def_.range, def_.day, def_.feeType, def_.billNo)
                                                                : QString());
    job.data.variables.insert(QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return job;
}

bool QueryWindow::print()
{
    Page &page = pages_[currentPage()];
    // Before the first "查询" the page prints (and then shows) every row of
    // its initial statement.
    if (!page.model->isOpen() && !openPage(page, page.model->query()))
        return false;
    // The job is built after the open, and its rows are read afresh in the grid's order, whatever
    // the grid has fetched.
    PrintJob job = printJob(currentPage());
    return ReportActions::preview(this, job.templateFile, job.data);
}

bool QueryWindow::exportWorkbook()
{
    Page &page = pages_[currentPage()];
    // As with printing, a closed page is opened with its current statement first, which also fills
    // the grid.
    if (!page.model->isOpen() && !openPage(page, page.model->query()))
        return false;
    QList<WorkbookColumn> columns;
    for (const QueryColumn &c : page.def.columns)
        columns << WorkbookColumn{c.caption, c.field, c.format};
    // Each exported column keeps the page column's caption, field and format, and the whole result
    // is read through rowsFactory.
    return ReportActions::exportWorkbookAs(this, def_.title, columns, page.model->rowsFactory(), {def_.title});
}
