#pragma once

#include "reports/report_renderer.h"
#include "reports/workbook_exporter.h"

#include <QPrintPreviewDialog>
#include <memory>

class QAction;
class QLabel;
class QPrinter;

// The print preview of a report: zoom, page setup and print from the dialog's
// own toolbar, plus "导出PDF" and "导出Excel". Pages are laid out on demand
// with a progress dialog that can be cancelled.
//
// QPrintPreviewDialog keeps every page it previews (as recorded pictures), so
// the preview shows at most previewPageLimit() pages and says so; printing
// and the PDF export render every page again from fresh readers, one page in
// memory at a time.
class ReportPreviewDialog : public QPrintPreviewDialog {
    Q_OBJECT
public:
    ReportPreviewDialog(ReportRenderer renderer, QWidget *parent = nullptr);
    ~ReportPreviewDialog() override;

    // The preview shows at most this many pages (300 unless set).
    int previewPageLimit() const { return pageLimit_; }
    void setPreviewPageLimit(int pages) { pageLimit_ = qMax(1, pages); }

    const ReportRenderer &renderer() const { return renderer_; }
    // The outcome of the last rendering (preview or print).
    ReportRenderer::Result lastResult() const { return last_; }
    // The message of the last failure, empty when none (also shown in a box).
    QString lastError() const { return lastError_; }

    QAction *exportPdfAction() const { return exportPdf_; }
    QAction *exportExcelAction() const { return exportExcel_; }

private:
    void render(QPrinter *printer);

    ReportRenderer renderer_;
    std::unique_ptr<QPrinter> printer_;
    QAction *exportPdf_ = nullptr;
    QAction *exportExcel_ = nullptr;
    QLabel *limitNote_ = nullptr;
    int pageLimit_ = 300;
    ReportRenderer::Result last_;
    QString lastError_;
};

// What the windows call.
namespace ReportActions {

// "打印": loads rpt/<templateFile> and shows the print preview (modal). A
// missing or broken template, or data that cannot be read, is shown in a
// message box naming the file; returns false then.
bool preview(QWidget *parent, const QString &templateFile, ReportData data);

// The template that prints a grid without a template of its own.
inline QString listTemplate() { return QStringLiteral("tylb.rmf"); }

// The data of a generic list: variables "title" and "tj" (the condition
// line), the grid's columns (caption, field, format; widths from the
// captions) and its rows as RMDBDataSet1.
ReportData listData(const QString &title, const QString &condition, const QList<WorkbookColumn> &columns,
                    const ReportRowsFactory &rows);

// "打印" of such a grid: listTemplate() with listData().
bool previewList(QWidget *parent, const QString &title, const QString &condition,
                 const QList<WorkbookColumn> &columns, const ReportRowsFactory &rows);

// Writes the report to a PDF file with a progress dialog that can be
// cancelled. Returns true when the file was written; failures are shown.
bool exportPdf(QWidget *parent, const ReportRenderer &renderer, const QString &path);

// Writes every row of `rows` to a workbook with a progress dialog that can be
// cancelled. Returns true when the file was written; failures are shown.
bool exportWorkbook(QWidget *parent, const QString &path, const QString &title,
                    const QList<WorkbookColumn> &columns, const ReportRowsFactory &rows,
                    const QStringList &titleLines = {});

// "导出EXCEL": asks for a file ("Excel 表格(*.xlsx)"), then exportWorkbook.
// Cancelling the dialog does nothing and returns false.
bool exportWorkbookAs(QWidget *parent, const QString &title, const QList<WorkbookColumn> &columns,
                      const ReportRowsFactory &rows, const QStringList &titleLines = {});

} // namespace ReportActions
