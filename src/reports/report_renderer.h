#pragma once

#include "reports/report_rows.h"
#include "reports/report_template.h"

#include <QHash>
#include <QPageLayout>
#include <QString>
#include <QVariantMap>
#include <functional>

class QPagedPaintDevice;

// What a report is filled with: its variables ([name] in the template) and
// its data sets by name (RMDBDataSet1, RMDBDataSet2), each a factory that
// opens a fresh reader, because a report may be rendered more than once
// (the preview, then the printer).
struct ReportData {
    QVariantMap variables;
    QHash<QString, ReportRowsFactory> dataSets;
    // The columns of a band marked "auto" (a generic list), by data set:
    // caption, field, width and format are used. A data set without an entry
    // lists every field under its own name.
    QHash<QString, QList<ReportColumn>> columns;
};

// Renders a template with its data: to plain text (reference files, quick
// looks) or to pages on a printer, a PDF writer or the print preview. Rows are
// read in chunks as the pages are laid out and dropped once painted: a report
// over a million rows keeps one chunk and one page in memory.
class ReportRenderer {
public:
    // Called after every page: rows read so far, rows in all when the readers
    // know (-1 when not), pages done. Return false to stop (cancel).
    using Progress = std::function<bool(qint64 rowsRead, qint64 rowsTotal, int pages)>;

    struct Result {
        int pages = 0;
        qint64 rows = 0;
        bool complete = false; // false: cancelled, or stopped at the page limit
    };

    ReportRenderer(ReportTemplate tpl, ReportData data);

    const ReportTemplate &reportTemplate() const { return tpl_; }
    const ReportData &data() const { return data_; }

    // Rows fetched from a reader at a time.
    void setChunkSize(int rows) { chunkSize_ = qMax(1, rows); }

    // The whole report as text, unpaginated: text bands line by line, column
    // bands as padded columns (a Chinese character two wide), page header and
    // footer once. The text is built in memory: meant for reference files
    // and small reports, not for a million rows. Throws ReportError.
    QString renderText() const;

    // The paper the template asks for (a receipt roll: its width by the
    // longest page it may have).
    QPageLayout pageLayout() const;

    // Paints the report page by page on `device` (a QPrinter, a QPdfWriter,
    // the preview's printer), in the device's page layout; a receipt roll's
    // page is cut to its content. Stops after `maxPages` pages when > 0.
    // Throws ReportError.
    Result paint(QPagedPaintDevice *device, const Progress &progress = {}, int maxPages = 0) const;

    // Writes the report as a PDF file. Returns false when cancelled (the
    // partial file is removed). Throws ReportError.
    bool exportPdf(const QString &path, const Progress &progress = {}) const;

    // The text bands before the first column band (the report's heading),
    // one text per printed line, for a workbook's title rows.
    QStringList headingLines() const;

private:
    // The template with the columns of its "auto" bands filled in.
    ReportTemplate resolved() const;

    ReportTemplate tpl_;
    ReportData data_;
    int chunkSize_ = 500;
};
