#pragma once

#include "reports/report_rows.h"
#include "reports/report_template.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// One column of a workbook: its title, the field of the rows it shows and an
// optional number or date format (as in report templates: "0.00;-,0.00",
// "yyyy-MM-dd").
struct WorkbookColumn {
    QString caption;
    QString field;
    QString format;
};

// Writes rows to an Excel workbook (.xlsx) through libxlsxwriter, streaming:
// every row of the reader, never more than one chunk in memory. Numbers are
// written as numbers, dates and date-times (QDate/QDateTime or ISO texts) as
// dates, everything else as text. A sheet holds at most 1,048,576 rows; more
// rows continue on further sheets, each with the titles again.
class WorkbookExporter {
public:
    // Rows written so far and rows in all (-1 when unknown); false cancels.
    using Progress = std::function<bool(qint64 rowsWritten, qint64 rowsTotal)>;

    // Writes `titleLines` (one per row, bold), the column titles and every row
    // of `rows` to `path`. No columns: every field, titled by its name.
    // Returns false when cancelled (the partial file is removed); throws
    // ReportError when a field is missing or the file cannot be written.
    static bool write(const QString &path, const QString &sheetName, const QList<WorkbookColumn> &columns,
                      ReportRows &rows, const QStringList &titleLines = {}, const Progress &progress = {},
                      int chunkSize = 1000);

    // The columns of a template's column band.
    static QList<WorkbookColumn> columnsOf(const ReportBand &band);
    // `path` with ".xlsx" added when it has another or no suffix.
    static QString withXlsxSuffix(const QString &path);
    // A report format in Excel's notation ("0.00;-,0.00" → "0.00;-#,##0.00").
    static QString excelFormat(const QString &format);
};
