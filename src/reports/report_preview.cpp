/*
 * Shows a report in the print preview, prints it or exports it to PDF or a workbook, each with a
 * cancellable progress dialog. ReportPreviewDialog wraps a ReportRenderer: each time the preview
 * or the printer asks for pages, render() paints them and records the outcome in last_ and
 * lastError_. The toolbar's export actions hand the same renderer and its data to the
 * ReportActions functions, which the windows also call directly. Every ReportError from loading,
 * reading or writing is caught and shown with Messages::error, and the function then returns
 * false.
 */
#include "reports/report_preview.h"

#include "app/messages.h"
#include "reports/report_error.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPaintEngine>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QToolBar>

namespace {

// A modal progress dialog for a long rendering or export; shown only when the
// work takes longer than a moment.
class Progress {
public:
    Progress(QWidget *parent, const QString &label)
        : dialog_(label, QStringLiteral("取消"), 0, 0, parent)
    {
        dialog_.setObjectName(QStringLiteral("ReportProgress"));
        dialog_.setWindowTitle(Messages::appTitle());
        dialog_.setWindowModality(Qt::WindowModal);
        // Work that finishes within half a second never shows the dialog.
        dialog_.setMinimumDuration(500);
        // Reaching the maximum must neither hide nor reset the dialog, since a first total may be
        // overtaken by later updates and the dialog lives until the work ends.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
    }

    bool update(qint64 done, qint64 total, const QString &text)
    {
        // An unknown or non-positive total, or one too large for QProgressDialog's int range,
        // switches to a maximum of 0 (a busy indicator). When the total is known, done is clamped
        // to it, so 120 of 100 shows full.
        if (total > 0 && total <= INT_MAX) {
            dialog_.setMaximum(int(total));
            dialog_.setValue(int(qMin(done, total)));
        } else {
            dialog_.setMaximum(0);
            dialog_.setValue(0);
        }
        dialog_.setLabelText(text);
        // Lets "取消" be clicked and keeps the dialog painted while the caller's loop holds the
        // event loop. The result turns false once "取消" was pressed, and the callers pass it back
        // as their progress callback's answer.
        QCoreApplication::processEvents();
        return !dialog_.wasCanceled();
    }

private:
    QProgressDialog dialog_;
};

} // namespace

ReportPreviewDialog::ReportPreviewDialog(ReportRenderer renderer, QWidget *parent)
    : QPrintPreviewDialog(parent), renderer_(std::move(renderer))
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(renderer_.reportTemplate().title());
    // The dialog's own printer, set to the template's paper.
    printer()->setPageLayout(renderer_.pageLayout());
    printer()->setDocName(renderer_.reportTemplate().title());
    printer()->setCreator(Messages::appTitle());
    connect(this, &QPrintPreviewDialog::paintRequested, this, &ReportPreviewDialog::render);

    // The dialog's built-in toolbar, if there is one, gets the export actions and the limit note.
    // Without it the actions go on the dialog itself and the note stays hidden.
    QToolBar *bar = findChild<QToolBar *>();
    exportPdf_ = new QAction(QStringLiteral("导出PDF"), this);
    exportPdf_->setObjectName(QStringLiteral("actExportPdf"));
    exportExcel_ = new QAction(QStringLiteral("导出Excel"), this);
    exportExcel_->setObjectName(QStringLiteral("actExportExcel"));
    // Workbook export needs a columns band to take the columns and the data set from, so a
    // template without one disables it.
    exportExcel_->setEnabled(renderer_.reportTemplate().firstColumns() != nullptr);
    limitNote_ = new QLabel(this);
    limitNote_->setObjectName(QStringLiteral("lblPreviewLimit"));
    limitNote_->setVisible(false);
    if (bar) {
        bar->addSeparator();
        bar->addAction(exportPdf_);
        bar->addAction(exportExcel_);
        bar->addWidget(limitNote_);
    } else {
        addAction(exportPdf_);
        addAction(exportExcel_);
    }

    connect(exportPdf_, &QAction::triggered, this, [this] {
        QString path = QFileDialog::getSaveFileName(this, QStringLiteral("导出PDF"),
                                                    renderer_.reportTemplate().title() + QStringLiteral(".pdf"),
                                                    QStringLiteral("PDF 文件(*.pdf)"));
        if (path.isEmpty())
            return;
        // Makes sure the file has a PDF suffix, compared case-insensitively: "月报" becomes
        // "月报.pdf", while "月报.PDF" is left as is.
        if (!path.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive))
            path += QStringLiteral(".pdf");
        ReportActions::exportPdf(this, renderer_, path);
    });
    connect(exportExcel_, &QAction::triggered, this, [this] {
        const ReportBand *band = renderer_.reportTemplate().firstColumns();
        if (!band)
            return;
        QStringList heading;
        // The heading is optional for the workbook. If its lines cannot be built, the export still
        // runs, without them.
        try {
            heading = renderer_.headingLines();
        } catch (const ReportError &) {
        }
        // The rows come from the data set named by the band. If the data has no such set, value()
        // yields an empty factory and exportWorkbook reports that there is nothing to export.
        ReportActions::exportWorkbookAs(this, renderer_.reportTemplate().title(),
                                        WorkbookExporter::columnsOf(*band),
                                        renderer_.data().dataSets.value(band->dataSet), heading);
    });
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::render(QPrinter *printer)
{
    // Cleared on each rendering, so lastError() describes only the latest preview or print.
    lastError_.clear();
    // The preview records pages in memory; a real printer takes them as they come.
    const bool preview = printer->paintEngine() && printer->paintEngine()->type() == QPaintEngine::Picture;
    // A limit of 0 is passed for real printing, which renders every page.
    const int limit = preview ? previewPageLimit() : 0;
    Progress progress(this, preview ? QStringLiteral("正在生成预览…") : QStringLiteral("正在打印…"));
    try {
        // The callback reports rows done, the total rows and the pages so far. Its false answer
        // (after "取消") is what the renderer gets back.
        last_ = renderer_.paint(printer, [&](qint64 rows, qint64 total, int pages) {
            return progress.update(rows, total, QStringLiteral("第 %1 页，%2 行").arg(pages).arg(rows));
        }, limit);
    } catch (const ReportError &e) {
        lastError_ = e.message();
        Messages::error(this, e.message());
        // Returns before touching the limit note, so a failed preview keeps the note from the
        // previous run.
        return;
    }
    if (preview) {
        // The note shows only when the rendering stopped at the limit. With the default 300,
        // stopping after 300 pages sets it; cancelling at page 12 leaves it hidden, since 12 <
        // 300.
        const bool limited = !last_.complete && last_.pages >= limit;
        limitNote_->setText(limited ? QStringLiteral("  预览只显示前 %1 页，打印和导出PDF包含全部内容").arg(limit)
                                    : QString());
        limitNote_->setVisible(limited);
    }
}

namespace ReportActions {

bool preview(QWidget *parent, const QString &templateFile, ReportData data)
{
    // loadNamed can throw for a missing or broken template, and that is caught below. Rendering
    // failures during exec() are instead caught in render() and show up through lastError().
    try {
        ReportTemplate tpl = ReportTemplate::loadNamed(templateFile);
        ReportPreviewDialog dialog(ReportRenderer(std::move(tpl), std::move(data)), parent);
        dialog.exec();
        // Reflects only the last rendering the dialog performed, whether preview or print.
        return dialog.lastError().isEmpty();
    } catch (const ReportError &e) {
        Messages::error(parent, e.message());
        return false;
    }
}

ReportData listData(const QString &title, const QString &condition, const QList<WorkbookColumn> &columns,
                    const ReportRowsFactory &rows)
{
    ReportData data;
    data.variables.insert(QStringLiteral("title"), title);
    data.variables.insert(QStringLiteral("tj"), condition);
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), rows);
    QList<ReportColumn> printed;
    for (const WorkbookColumn &c : columns) {
        ReportColumn column;
        column.caption = c.caption;
        column.field = c.field;
        column.format = c.format;
        // A width of 0 leaves the printed width to the template, which works it out from the
        // caption.
        column.width = 0; // from the caption
        printed.append(column);
    }
    data.columns.insert(QStringLiteral("RMDBDataSet1"), printed);
    return data;
}

bool previewList(QWidget *parent, const QString &title, const QString &condition,
                 const QList<WorkbookColumn> &columns, const ReportRowsFactory &rows)
{
    // Builds a generic list from the grid's own columns, so no template file of its own is needed.
    return preview(parent, listTemplate(), listData(title, condition, columns, rows));
}

bool exportPdf(QWidget *parent, const ReportRenderer &renderer, const QString &path)
{
    Progress progress(parent, QStringLiteral("正在导出PDF…"));
    try {
        return renderer.exportPdf(path, [&](qint64 rows, qint64 total, int pages) {
            return progress.update(rows, total, QStringLiteral("第 %1 页，%2 行").arg(pages).arg(rows));
        });
    } catch (const ReportError &e) {
        Messages::error(parent, e.message());
        return false;
    }
}

bool exportWorkbook(QWidget *parent, const QString &path, const QString &title,
                    const QList<WorkbookColumn> &columns, const ReportRowsFactory &rows,
                    const QStringList &titleLines)
{
    // An empty factory means there is no data set to read, so no file dialog result is written.
    if (!rows) {
        Messages::error(parent, QStringLiteral("没有可导出的数据"));
        return false;
    }
    Progress progress(parent, QStringLiteral("正在导出Excel…"));
    try {
        // The reader is created inside the try block, so a data set that cannot be opened is
        // reported like a write failure.
        std::unique_ptr<ReportRows> reader = rows();
        return WorkbookExporter::write(path, title, columns, *reader, titleLines, [&](qint64 done, qint64 total) {
            return progress.update(done, total, QStringLiteral("已导出 %1 行").arg(done));
        });
    } catch (const ReportError &e) {
        Messages::error(parent, e.message());
        return false;
    }
}

bool exportWorkbookAs(QWidget *parent, const QString &title, const QList<WorkbookColumn> &columns,
                      const ReportRowsFactory &rows, const QStringList &titleLines)
{
    const QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("导出EXCEL"),
                                                        title + QStringLiteral(".xlsx"),
                                                        QStringLiteral("Excel 表格(*.xlsx)"));
    if (chosen.isEmpty())
        return false;
    // withXlsxSuffix is applied to the chosen path before writing.
    return exportWorkbook(parent, WorkbookExporter::withXlsxSuffix(chosen), title, columns, rows, titleLines);
}

} // namespace ReportActions
