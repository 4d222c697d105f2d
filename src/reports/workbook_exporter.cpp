/*
 * Writes rows to an .xlsx workbook through libxlsxwriter in constant-memory mode, so cells go out
 * strictly row by row. write() resolves each column to a field index and probes the file. It then
 * streams chunks from ReportRows into sheets, starting a new sheet with repeated titles and
 * captions when the per-sheet row limit is reached. The Workbook wrapper owns the handle and
 * caches one cell format per Excel number format, which excelFormat derives from report formats.
 */
#include "reports/workbook_exporter.h"

#include "db/gbk.h"
#include "reports/report_error.h"
#include "reports/value_format.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <xlsxwriter.h>

namespace {

// Excel's limits: rows per worksheet and characters per cell.
constexpr qint64 kSheetRows = 1048576;
constexpr int kMaxText = 32767;

QString sheetName(const QString &base, int number)
{
    static const QRegularExpression forbidden(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString name = QString(base).remove(forbidden).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Sheet");
    const QString suffix = number > 1 ? QStringLiteral(" (%1)").arg(number) : QString();
    // Excel allows 31 characters in a sheet name, so the base is cut to leave room for the suffix:
    // base 会员列表 with number 2 gives 会员列表 (2). Forbidden characters are removed first, and an empty
    // result becomes Sheet.
    return name.left(31 - suffix.size()) + suffix;
}

class Workbook {
public:
    Workbook(const QString &path)
    {
        lxw_workbook_options options{};
        // Constant-memory mode flushes rows as later ones start, so rows must be written in
        // increasing order, as write() does. ZIP64 lets the file pass 4 GB.
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        pathBytes_ = QFile::encodeName(path);
        wb_ = workbook_new_opt(pathBytes_.constData(), &options);
        if (!wb_)
            throw ReportError(QStringLiteral("工作簿无法创建：") + QDir::toNativeSeparators(path));
        bold_ = workbook_add_format(wb_);
        format_set_bold(bold_);
        date_ = workbook_add_format(wb_);
        format_set_num_format(date_, "yyyy-mm-dd");
        dateTime_ = workbook_add_format(wb_);
        format_set_num_format(dateTime_, "yyyy-mm-dd hh:mm:ss");
    }
    ~Workbook()
    {
        if (wb_)
            workbook_close(wb_);
    }

    lxw_error close()
    {
        // wb_ is cleared first so the destructor does not close the same workbook a second time.
        lxw_workbook *wb = wb_;
        wb_ = nullptr;
        return workbook_close(wb);
    }

    lxw_worksheet *addSheet(const QString &name)
    {
        const QByteArray bytes = name.toUtf8();
        lxw_worksheet *ws = workbook_add_worksheet(wb_, bytes.constData());
        if (!ws)
            throw ReportError(QStringLiteral("工作表无法添加：") + name);
        return ws;
    }

    lxw_format *numberFormat(const QString &format)
    {
        // An empty format means the default cell format (null); each distinct format string gets
        // one workbook format, reused on later columns.
        if (format.isEmpty())
            return nullptr;
        const auto it = formats_.constFind(format);
        if (it != formats_.cend())
            return *it;
        lxw_format *f = workbook_add_format(wb_);
        const QByteArray bytes = format.toUtf8();
        format_set_num_format(f, bytes.constData());
        formats_.insert(format, f);
        return f;
    }

    lxw_format *bold_ = nullptr;
    lxw_format *date_ = nullptr;
    lxw_format *dateTime_ = nullptr;

private:
    QByteArray pathBytes_;
    lxw_workbook *wb_ = nullptr;
    QHash<QString, lxw_format *> formats_;
};

void writeText(lxw_worksheet *ws, lxw_row_t row, lxw_col_t col, const QString &text, lxw_format *format)
{
    // Text is cut to the per-cell limit in UTF-16 units before conversion to UTF-8.
    const QByteArray bytes = text.left(kMaxText).toUtf8();
    worksheet_write_string(ws, row, col, bytes.constData(), format);
}

} // namespace

QString WorkbookExporter::withXlsxSuffix(const QString &path)
{
    const QFileInfo info(path);
    // Case is ignored: a.XLSX is kept, a.xls becomes a.xlsx, and a.txt becomes a.txt.xlsx.
    if (info.suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return path;
    if (info.suffix().compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
        return path + QLatin1Char('x');
    return path + QStringLiteral(".xlsx");
}

QString WorkbookExporter::excelFormat(const QString &format)
{
    if (format.isEmpty())
        return {};
    // Date formats are only lower-cased; a format that is neither kind gives no Excel format.
    if (ValueFormat::isDateFormat(format))
        return format.toLower();
    if (!ValueFormat::isNumberFormat(format))
        return {};
    // Rewrite each section's digit placeholders; keep its other characters.
    QStringList sections = ValueFormat::sections(format);
    static const QRegularExpression digits(QStringLiteral("[0#.,]+"));
    for (QString &section : sections) {
        const QRegularExpressionMatch m = digits.match(section);
        if (!m.hasMatch())
            continue;
        // Only the first run of 0 # . , in each section is rewritten. The integer part keeps its
        // count of 0s (at least one), in #,##0 style when it held a comma, and the fraction loses
        // its commas. So 0.00;-,0.00 becomes 0.00;-#,##0.00, and ## becomes 0.
        const QString run = m.captured(0);
        const int dot = run.indexOf(QLatin1Char('.'));
        const QString integer = dot < 0 ? run : run.left(dot);
        const QString fraction = dot < 0 ? QString() : run.mid(dot + 1).remove(QLatin1Char(','));
        const int zeros = qMax(1, int(integer.count(QLatin1Char('0'))));
        QString rebuilt = integer.contains(QLatin1Char(','))
            ? (zeros <= 1 ? QStringLiteral("#,##0") : QStringLiteral("#,##") + QString(zeros, QLatin1Char('0')))
            : QString(zeros, QLatin1Char('0'));
        if (!fraction.isEmpty())
            rebuilt += QLatin1Char('.') + fraction;
        section.replace(m.capturedStart(0), m.capturedLength(0), rebuilt);
    }
    return sections.join(QLatin1Char(';'));
}

QList<WorkbookColumn> WorkbookExporter::columnsOf(const ReportBand &band)
{
    QList<WorkbookColumn> columns;
    for (const ReportColumn &c : band.columns)
        columns.append({c.caption, c.field, c.format});
    return columns;
}

bool WorkbookExporter::write(const QString &path, const QString &sheetBase, const QList<WorkbookColumn> &given,
                             ReportRows &rows, const QStringList &titleLines, const Progress &progress,
                             int chunkSize)
{
    QList<WorkbookColumn> columns = given;
    if (columns.isEmpty()) {
        for (const QString &field : rows.fields())
            columns.append({field, field, {}});
    }
    QList<int> indexes;
    for (const WorkbookColumn &c : columns) {
        const int index = rows.fieldIndex(c.field);
        // Unknown fields are reported before any file is touched.
        if (index < 0)
            throw ReportError(QStringLiteral("导出的数据没有字段 %1").arg(c.field));
        indexes.append(index);
    }
    {
        // Fail early, with the file's name, when it cannot be written.
        QFile probe(path);
        // Opening for writing creates or empties the file; the scope closes it again before
        // libxlsxwriter opens the same path.
        if (!probe.open(QIODevice::WriteOnly))
            throw ReportError(QStringLiteral("文件无法写入：") + QDir::toNativeSeparators(path)
                              + QStringLiteral("\n") + probe.errorString());
    }

    Workbook wb(path);
    QList<lxw_format *> numberFormats;
    QList<bool> numberColumns;
    for (const WorkbookColumn &c : columns) {
        // Numeric columns follow the report format, so text holding a decimal number in such a
        // column is written as a number.
        numberColumns.append(ValueFormat::isNumberFormat(c.format));
        numberFormats.append(ValueFormat::isNumberFormat(c.format) ? wb.numberFormat(excelFormat(c.format)) : nullptr);
    }

    int sheetNo = 0;
    lxw_worksheet *ws = nullptr;
    qint64 row = kSheetRows; // forces the first sheet
    auto newSheet = [&] {
        ws = wb.addSheet(sheetName(sheetBase, ++sheetNo));
        row = 0;
        // Title lines come first, then the bold caption row, with panes frozen below it. Two
        // titles put the captions on row 2 and the data from row 3.
        for (const QString &title : titleLines)
            writeText(ws, lxw_row_t(row++), 0, title, wb.bold_);
        for (int c = 0; c < columns.size(); ++c) {
            writeText(ws, lxw_row_t(row), lxw_col_t(c), columns.at(c).caption, wb.bold_);
            // Width is the caption's Gbk::width, at least 10, plus 2.
            const int width = qMax(Gbk::width(columns.at(c).caption), 10) + 2;
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), width, nullptr);
        }
        ++row;
        worksheet_freeze_panes(ws, lxw_row_t(row), 0);
    };

    qint64 written = 0;
    const qint64 total = rows.sizeHint();
    QList<QVariantList> chunk;
    while (rows.fetch(chunkSize, chunk)) {
        for (const QVariantList &values : std::as_const(chunk)) {
            if (row >= kSheetRows)
                newSheet();
            for (int c = 0; c < columns.size(); ++c) {
                // values.value gives an invalid QVariant for a short row, and such cells, like
                // nulls, are left empty.
                const QVariant value = values.value(indexes.at(c));
                if (value.isNull() || !value.isValid())
                    continue;
                const auto r = lxw_row_t(row);
                const auto col = lxw_col_t(c);
                // Order matters: numbers first, then anything toDateTime accepts (including ISO
                // text in any column), then booleans as 是/否, then text. A midnight time takes the
                // date-only format.
                if (ValueFormat::isNumericType(value) || (numberColumns.at(c) && ValueFormat::toNumber(value))) {
                    worksheet_write_number(ws, r, col, *ValueFormat::toNumber(value), numberFormats.at(c));
                } else if (const auto dt = ValueFormat::toDateTime(value)) {
                    lxw_datetime when{dt->date().year(), dt->date().month(), dt->date().day(),
                                      dt->time().hour(), dt->time().minute(),
                                      dt->time().second() + dt->time().msec() / 1000.0};
                    const bool midnight = dt->time() == QTime(0, 0);
                    worksheet_write_datetime(ws, r, col, &when, midnight ? wb.date_ : wb.dateTime_);
                } else if (value.metaType().id() == QMetaType::Bool) {
                    writeText(ws, r, col, value.toBool() ? QStringLiteral("是") : QStringLiteral("否"), nullptr);
                } else {
                    writeText(ws, r, col, value.toString(), nullptr);
                }
            }
            ++row;
            ++written;
        }
        // Checked once per chunk with rows written so far and the source's size hint; false closes
        // and deletes the partial file.
        if (progress && !progress(written, total)) {
            wb.close();
            QFile::remove(path);
            return false;
        }
    }
    if (!ws)
        newSheet(); // no rows: the titles alone
    const lxw_error error = wb.close();
    // A failed close deletes the file and reports libxlsxwriter's error text.
    if (error != LXW_NO_ERROR) {
        QFile::remove(path);
        throw ReportError(QStringLiteral("工作簿未能写入：") + QDir::toNativeSeparators(path)
                          + QStringLiteral("\n") + QString::fromUtf8(lxw_strerror(error)));
    }
    return true;
}
