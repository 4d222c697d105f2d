/*
 * Base window for the member lists: a toolbar over a table view backed by MemberListModel. A
 * subclass fills toolBar(), then calls finishLayout, and sets the model's query. Printing and
 * export ignore the rows fetched so far. They build a new row source from the model's current
 * query through rowsFactory, so they cover the whole list.
 */
#include "members/member_list_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "members/member_list_model.h"
#include "reports/report_error.h"
#include "reports/report_preview.h"
#include "reports/report_rows.h"
#include "reports/workbook_exporter.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>
#include <limits>

MemberListWindow::MemberListWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent)
    : ChildWindow(ctx, className, title, parent), sheetName_(title)
{
    bar_ = new QToolBar(this);
    bar_->setObjectName(QStringLiteral("toolbar"));
    bar_->setMovable(false);
    model_ = new MemberListModel(ctx.db, this);
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("memberGrid"));
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    // A fixed default row height of 22 pixels.
    view_->verticalHeader()->setDefaultSectionSize(22);
}

void MemberListWindow::finishLayout()
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(bar_);
    top->addWidget(view_, 1);
    resize(980, 520);
}

namespace {

// Pairs each title with its field by position. Only m_birthday gets a date format; every other
// column gets an empty format.
QList<WorkbookColumn> listColumns()
{
    QList<WorkbookColumn> columns;
    const QStringList fields = MemberLists::columns();
    const QStringList titles = MemberLists::titles();
    for (int i = 0; i < fields.size(); ++i)
        columns << WorkbookColumn{titles.at(i), fields.at(i),
                                  fields.at(i) == QLatin1String("m_birthday") ? QStringLiteral("yyyy-MM-dd") : QString()};
    return columns;
}

} // namespace

// The whole list, streamed from the database in id order (not only the rows
// the grid has fetched).
ReportRowsFactory MemberListWindow::rowsFactory() const
{
    const QStringList fields = MemberLists::columns();
    // With no query set, the rows are empty but the columns are the same.
    if (!model_->hasQuery())
        return listRowsFactory(fields, {});
    const MemberListQuery &q = model_->query();
    // One statement reads every row: paging starts after id 0 and the limit is the largest int, in
    // id order like the grid.
    return queryRowsFactory(context().db, q.pageStatement(fields.join(QStringLiteral(", "))),
                            q.pageValues(0, std::numeric_limits<int>::max()));
}

bool MemberListWindow::exportTo(const QString &path)
{
    try {
        // Calling the factory opens the rows; the unique_ptr frees them whether the write returns
        // or throws.
        std::unique_ptr<ReportRows> rows = rowsFactory()();
        return WorkbookExporter::write(WorkbookExporter::withXlsxSuffix(path), sheetName_, listColumns(), *rows);
    } catch (const ReportError &e) {
        showError(e.message());
    } catch (const DbError &e) {
        showError(e.message());
    }
    return false;
}

void MemberListWindow::printAsked()
{
    ReportActions::previewList(this, windowTitle(), conditionText(), listColumns(), rowsFactory());
}

void MemberListWindow::exportAsked()
{
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出EXCEL"), QString(),
                                                      QStringLiteral("Excel 表格(*.xlsx)"));
    // An empty path means the dialog was cancelled, so nothing is written.
    if (!path.isEmpty())
        exportTo(path);
}
