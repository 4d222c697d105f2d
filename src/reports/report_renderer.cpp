/*
 * Renders a report template filled from data sets, either as fixed-width text or as pages painted
 * on a printer or PDF writer. resolved() first fills the auto-column bands from the data. An
 * Evaluator then opens each column band's data set in template order, reads its rows in chunks and
 * keeps sums and counts for the text bands that follow. Paginator lays the report out one page at
 * a time as PageItems in 1/1200-inch dots, holding its place across calls, and paintPage scales
 * those items to the device. paint() drives the paginator, sizes each page to its content on a
 * receipt roll, and reports progress, which can cancel the job.
 */
#include "reports/report_renderer.h"

#include "db/gbk.h"
#include "db/money.h"
#include "reports/report_error.h"
#include "reports/value_format.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QFontMetricsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTime>
#include <memory>

namespace {

// Layout units: dots of 1/1200 inch, whatever the device.
constexpr double kDotsPerInch = 1200.0;
// 25.4 mm gives 1200 dots, and 10 mm gives about 472 dots.
double mmToDots(double mm) { return mm / 25.4 * kDotsPerInch; }
double dotsToMm(double dots) { return dots / kDotsPerInch * 25.4; }

// The location shown in error messages: the template file with native separators and the
// template's line number.
QString lineLocation(const ReportTemplate &t, int line)
{
    return QStringLiteral("报表模板 %1 第%2行").arg(QDir::toNativeSeparators(t.fileName)).arg(line);
}

// One data set being read by a column band: the reader, the chunk in hand,
// the row count and the sums the template asks for.
struct DataSetCursor {
    // The data set's reader, owned by the cursor and dropped with it when the evaluator closes the
    // band.
    std::unique_ptr<ReportRows> rows;
    QList<QVariantList> chunk;
    // The index in chunk of the next row not yet consumed.
    qsizetype pos = 0;
    // Set once a fetch fails or returns no rows; after that, peek never fetches again and returns
    // null.
    bool exhausted = false;
    // For each band column, in band order, the row index of its field, checked when the band is
    // opened.
    QList<int> columnIndex;               // per band column
    QHash<QString, int> sumIndex;         // lower-case field → row index
    QHash<QString, Money> sums;           // lower-case field → total
    qint64 count = 0;
    int chunkSize = 500;

    // Fetches a new chunk only when the current one is used up. The pointer it returns points into
    // chunk and may not survive consume, which clears the chunk after its last row, so use the row
    // before consuming it.
    const QVariantList *peek()
    {
        if (pos >= chunk.size() && !exhausted) {
            chunk.clear();
            pos = 0;
            if (!rows->fetch(chunkSize, chunk) || chunk.isEmpty())
                exhausted = true;
        }
        return pos < chunk.size() ? &chunk.at(pos) : nullptr;
    }

    void consume()
    {
        // The row is read before pos moves on. Only values that convert to a number add to a sum;
        // others are skipped.
        const QVariantList &row = chunk.at(pos);
        for (auto it = sumIndex.cbegin(); it != sumIndex.cend(); ++it) {
            if (const auto n = ValueFormat::toNumber(row.value(it.value())))
                sums[it.key()] += Money::fromDouble(*n);
        }
        ++count;
        // Resetting pos to 0 on an empty chunk makes the next peek fetch again.
        if (++pos >= chunk.size()) {
            chunk.clear(); // drop the chunk before the next is fetched
            pos = 0;
        }
    }
};

// Reads the column bands' data sets in print order and evaluates the
// expressions of the text bands against the variables and the totals so far.
class Evaluator {
public:
    // Holds the template and data by reference, so both must outlive the evaluator.
    Evaluator(const ReportTemplate &t, const ReportData &d, int chunkSize)
        : t_(t), d_(d), chunkSize_(chunkSize) {}

    // Opens the band's data set and checks its fields. Throws ReportError.
    DataSetCursor &open(const ReportBand &band)
    {
        // A data set named in the template but missing, or given with a null factory, fails here
        // with the template line of the band.
        const auto factory = d_.dataSets.constFind(band.dataSet);
        if (factory == d_.dataSets.cend() || !*factory)
            throw ReportError(QStringLiteral("%1：没有提供数据集 %2").arg(lineLocation(t_, band.sourceLine), band.dataSet));
        auto cursor = std::make_unique<DataSetCursor>();
        cursor->rows = (*factory)();
        cursor->chunkSize = chunkSize_;
        for (const ReportColumn &c : band.columns) {
            const int index = cursor->rows->fieldIndex(c.field);
            if (index < 0)
                throw ReportError(QStringLiteral("%1：数据集 %2 没有字段 %3")
                                      .arg(lineLocation(t_, c.sourceLine), band.dataSet, c.field));
            cursor->columnIndex.append(index);
            // Sum fields are keyed in lower case, so later lookups by field name ignore case.
            if (c.total == ReportColumn::Total::Sum)
                cursor->sumIndex.insert(c.field.toLower(), index);
        }
        // Sums that text bands ask of this data set.
        for (const ReportBand &b : t_.bands) {
            for (const ReportLine &line : b.lines) {
                for (const ReportCell &cell : line.cells) {
                    for (const ReportSegment &s : cell.segments) {
                        if (s.kind != ReportSegment::Kind::Sum || s.dataSet != band.dataSet)
                            continue;
                        const int index = cursor->rows->fieldIndex(s.text);
                        if (index < 0)
                            throw ReportError(QStringLiteral("%1：数据集 %2 没有字段 %3")
                                                  .arg(lineLocation(t_, line.sourceLine), band.dataSet, s.text));
                        cursor->sumIndex.insert(s.text.toLower(), index);
                    }
                }
            }
        }
        const qint64 hint = cursor->rows->sizeHint();
        // The expected row count of all data sets opened so far. It becomes -1 (unknown) as soon
        // as one hint is negative and stays -1: hints of 100 and 50 give 150, while 100 and then
        // -1 give -1.
        rowsTotal_ = (hint < 0 || rowsTotal_ < 0) ? -1 : rowsTotal_ + hint;
        // Only one data set is open at a time. Opening another replaces the current cursor, so
        // each band must be closed before the next is opened.
        current_ = std::move(cursor);
        return *current_;
    }

    // The band's data set is read to its end: keep its totals, drop the reader.
    void close(const QString &dataSet)
    {
        // Needs a current cursor, that is, a band opened and not yet closed.
        rowsRead_ += current_->count;
        // Totals are kept by data set name, so a later band over the same data set replaces them.
        totals_[dataSet] = {current_->sums, current_->count};
        current_.reset();
    }

    // Includes the rows of the band being read, so progress moves during a long band.
    qint64 rowsRead() const { return rowsRead_ + (current_ ? current_->count : 0); }
    qint64 rowsTotal() const { return rowsTotal_; }

    QString cellText(const ReportCell &cell, int page) const
    {
        QString text;
        for (const ReportSegment &s : cell.segments)
            text += segmentText(s, page);
        return text;
    }

    // Sum formats the exact Money total with the column's format, Count prints the rows read, and
    // Text prints the column's fixed total label.
    QString totalText(const ReportColumn &c, const DataSetCursor &cursor) const
    {
        switch (c.total) {
        case ReportColumn::Total::Sum:
            return ValueFormat::format(cursor.sums.value(c.field.toLower()).toDouble(), c.format);
        case ReportColumn::Total::Count:
            return QString::number(cursor.count);
        case ReportColumn::Total::Text:
            return c.totalText;
        case ReportColumn::Total::None:
            break;
        }
        return {};
    }

private:
    QString segmentText(const ReportSegment &s, int page) const
    {
        switch (s.kind) {
        case ReportSegment::Kind::Literal:
            return s.text;
        case ReportSegment::Kind::Sum: {
            const auto it = totals_.constFind(s.dataSet);
            // Before its band is closed, or for an unknown data set, the sum is a default Money.
            const Money sum = it == totals_.cend() ? Money() : it->first.value(s.text.toLower());
            return ValueFormat::format(sum.toDouble(), s.format);
        }
        case ReportSegment::Kind::Count: {
            const auto it = totals_.constFind(s.dataSet);
            return ValueFormat::format(it == totals_.cend() ? 0 : it->second, s.format);
        }
        case ReportSegment::Kind::Variable:
            break;
        }
        // An exact name match is tried first; otherwise the first name equal to it when case is
        // ignored, in hash order.
        auto found = d_.variables.constFind(s.text);
        if (found == d_.variables.cend()) {
            for (auto it = d_.variables.cbegin(); it != d_.variables.cend(); ++it) {
                if (it.key().compare(s.text, Qt::CaseInsensitive) == 0) {
                    found = it;
                    break;
                }
            }
        }
        if (found != d_.variables.cend())
            return ValueFormat::format(found.value(), s.format);
        // page, date and time apply only when the caller gave no variable of that name, so caller
        // variables win.
        const QString name = s.text.toLower();
        if (name == QLatin1String("page"))
            return QString::number(page);
        if (name == QLatin1String("date"))
            return ValueFormat::format(QDate::currentDate(), s.format.isEmpty() ? QStringLiteral("yyyy-MM-dd") : s.format);
        if (name == QLatin1String("time"))
            return QTime::currentTime().toString(s.format.isEmpty() ? QStringLiteral("HH:mm:ss") : s.format);
        return {}; // a variable the caller did not give prints empty
    }

    const ReportTemplate &t_;
    const ReportData &d_;
    int chunkSize_;
    std::unique_ptr<DataSetCursor> current_;
    QHash<QString, std::pair<QHash<QString, Money>, qint64>> totals_;
    qint64 rowsRead_ = 0;
    qint64 rowsTotal_ = 0;
};

// ---------------------------------------------------------------------------
// Plain text

QString fitText(const QString &text, int width, Qt::Alignment align)
{
    // The text is cut to the width and then padded. For example, width 10 with text of width 7
    // gives pad 3: right-aligned adds 3 spaces in front, centred adds 1 in front and 2 behind.
    QString t = Gbk::cut(text, width);
    const int pad = width - Gbk::width(t);
    if (align & Qt::AlignRight)
        return QString(pad, QLatin1Char(' ')) + t;
    if (align & Qt::AlignHCenter)
        return QString(pad / 2, QLatin1Char(' ')) + t + QString(pad - pad / 2, QLatin1Char(' '));
    return t + QString(pad, QLatin1Char(' '));
}

QString rstrip(QString s)
{
    // Trailing padding is dropped, so text lines never end in spaces.
    while (s.endsWith(QLatin1Char(' ')))
        s.chop(1);
    return s;
}

QString textLine(const ReportLine &line, const Evaluator &ev, int width)
{
    switch (line.kind) {
    case ReportLine::Kind::Rule:
        return QString(width, QLatin1Char('-'));
    case ReportLine::Kind::Blank:
        return {};
    case ReportLine::Kind::Cells:
        break;
    }
    // n is at least 1, so the width is never divided by zero. The last cell takes what remains:
    // width 80 with 3 cells gives 26, 26 and 28.
    const int n = qMax(1, int(line.cells.size()));
    QString out;
    int used = 0;
    for (int i = 0; i < line.cells.size(); ++i) {
        const int w = i == n - 1 ? width - used : width / n;
        // Text output has no pages, so page variables always print 1.
        out += fitText(ev.cellText(line.cells.at(i), 1), w, line.cells.at(i).align);
        used += w;
    }
    return rstrip(out);
}

QString columnsLine(const ReportBand &band, const QStringList &texts)
{
    QString out;
    for (int i = 0; i < band.columns.size(); ++i) {
        // Columns are separated by one space, with no space before the first.
        if (i > 0)
            out += QLatin1Char(' ');
        out += fitText(texts.value(i), band.columns.at(i).width, band.columns.at(i).align);
    }
    return rstrip(out);
}

// ---------------------------------------------------------------------------
// Pages

struct PageItem {
    // Text is drawn inside rect, Line along the top edge of rect, and Box as the outline of rect.
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    int font = 0;
    Qt::Alignment align = Qt::AlignLeft;
};

struct LaidPage {
    QList<PageItem> items;
    double height = 0; // dots used, footer included
};

class Fonts {
public:
    // Caches one font and its metrics per size and weight, with sizes in dots so layout does not
    // depend on the device.
    explicit Fonts(const ReportTemplate &t) : family_(t.page.fontFamily), base_(t.page.fontSize) {}

    int index(double points, bool bold)
    {
        if (points <= 0)
            points = base_;
        // The key is the size in tenths of a point, so 10.0 and 10.04 points share one font.
        const auto key = std::pair{qRound(points * 10), bold};
        const auto it = indexes_.constFind(key);
        if (it != indexes_.cend())
            return *it;
        QFont f(family_);
        // Points become dots: 10 pt gives 10 × 1200 / 72, about 167 dots.
        f.setPixelSize(qMax(1, qRound(points * kDotsPerInch / 72.0)));
        f.setBold(bold);
        fonts_.append(f);
        metrics_.append(QFontMetricsF(f));
        indexes_.insert(key, fonts_.size() - 1);
        return fonts_.size() - 1;
    }
    const QFont &font(int i) const { return fonts_.at(i); }
    const QFontMetricsF &metrics(int i) const { return metrics_.at(i); }
    // The font's line spacing plus 15% as room between lines.
    double lineHeight(int i) const { return metrics_.at(i).lineSpacing() * 1.15; }

private:
    QString family_;
    double base_;
    QList<QFont> fonts_;
    QList<QFontMetricsF> metrics_;
    QHash<std::pair<int, bool>, int> indexes_;
};

// Lays the report out one page at a time.
class Paginator {
public:
    // width and height are the paint area in dots. footerFollows puts the page footer straight
    // under the content instead of at the page bottom.
    Paginator(const ReportTemplate &t, Evaluator &ev, double width, double height, bool footerFollows)
        : t_(t), ev_(ev), fonts_(t), width_(width), height_(height), footerFollows_(footerFollows)
    {
        // 0.25 mm, about 11.8 dots: the height a rule under captions or above totals takes.
        rule_ = mmToDots(0.25);
    }

    bool done() const { return band_ >= t_.bands.size(); }
    const Fonts &fonts() const { return fonts_; }

    // Fills one page. band_, line_ and cursor_ survive between calls, so a line or row that did
    // not fit starts the next page.
    void next(LaidPage &page)
    {
        page.items.clear();
        ++pageNo_;
        double footer = 0;
        for (const ReportLine &line : t_.pageFooter)
            footer += lineHeight(line);
        // The footer's height is reserved first: bottom is the lowest y that body content may
        // reach.
        const double bottom = height_ - footer;
        double y = 0;
        // The page header goes on every page without a fit check.
        for (const ReportLine &line : t_.pageHeader)
            y = placeLine(page, line, y);
        bool headerOnPage = false;
        // Something of the body goes on every page, however full, so that the
        // report always moves on (column captions alone do not count).
        bool bodyPlaced = false;
        // Until something of the body is placed, fits is always true, so a line taller than the
        // page still lands on an empty page instead of breaking forever.
        auto fits = [&](double h) { return y + h <= bottom || !bodyPlaced; };

        while (!done()) {
            const ReportBand &band = t_.bands.at(band_);
            if (band.kind == ReportBand::Kind::Text) {
                if (line_ < band.lines.size()) {
                    const ReportLine &line = band.lines.at(line_);
                    // Breaking leaves line_ unchanged, so the same line opens the next page.
                    if (!fits(lineHeight(line)))
                        break;
                    y = placeLine(page, line, y);
                    bodyPlaced = true;
                    ++line_;
                    continue;
                }
                ++band_;
                line_ = 0;
                continue;
            }
            // A column band.
            const int font = fonts_.index(band.fontSize, false);
            const int bold = fonts_.index(band.fontSize, true);
            const double rowH = fonts_.lineHeight(font);
            // The data set is opened on the first visit only. cursor_ survives page breaks, so
            // each data set is read once across all its pages.
            if (!cursor_)
                cursor_ = &ev_.open(band);
            const QVariantList *row = cursor_->peek();
            if (row) {
                // Captions repeat on each page that shows rows of the band. They are placed only
                // with room for the caption row, the rule and at least one data row.
                if (band.header && !headerOnPage) {
                    if (!fits(rowH * 2 + rule_))
                        break;
                    y = placeColumns(page, band, captions(band), bold, y, rowH);
                    page.items.append({PageItem::Kind::Line, QRectF(0, y, width_, 0), {}, 0, {}});
                    y += rule_;
                    headerOnPage = true;
                }
                // A row is consumed only after it is placed, so a row that does not fit is peeked
                // again on the next page.
                if (!fits(rowH))
                    break;
                QStringList texts;
                for (int i = 0; i < band.columns.size(); ++i)
                    texts.append(ValueFormat::format(row->value(cursor_->columnIndex.at(i)), band.columns.at(i).format));
                y = placeColumns(page, band, texts, font, y, rowH);
                bodyPlaced = true;
                cursor_->consume();
                continue;
            }
            // count 0 means the data set had no rows at all. If rows were printed on earlier
            // pages, a page holding only the totals gets no captions.
            if (band.header && !headerOnPage && cursor_->count == 0) {
                // An empty data set still shows its captions.
                if (!fits(rowH + rule_))
                    break;
                y = placeColumns(page, band, captions(band), bold, y, rowH);
                page.items.append({PageItem::Kind::Line, QRectF(0, y, width_, 0), {}, 0, {}});
                y += rule_;
                headerOnPage = true;
            }
            // When the totals do not fit, the band stays open, and the totals row opens the next
            // page.
            if (band.hasTotals()) {
                if (!fits(rowH + rule_))
                    break;
                page.items.append({PageItem::Kind::Line, QRectF(0, y, width_, 0), {}, 0, {}});
                y += rule_;
                QStringList texts;
                for (const ReportColumn &c : band.columns)
                    texts.append(ev_.totalText(c, *cursor_));
                y = placeColumns(page, band, texts, bold, y, rowH);
                bodyPlaced = true;
            }
            // The band is closed only after its totals, so the text bands after it see its sums
            // and counts.
            ev_.close(band.dataSet);
            cursor_ = nullptr;
            ++band_;
            headerOnPage = false;
        }
        // On a roll, the footer follows the content and the page is as tall as the footer's end;
        // otherwise the footer sits at the bottom of a full-height page.
        double fy = footerFollows_ ? y : bottom;
        for (const ReportLine &line : t_.pageFooter)
            fy = placeLine(page, line, fy);
        page.height = footerFollows_ ? fy : height_;
    }

private:
    QStringList captions(const ReportBand &band) const
    {
        QStringList texts;
        for (const ReportColumn &c : band.columns)
            texts.append(c.caption);
        return texts;
    }

    double lineHeight(const ReportLine &line)
    {
        // Index 0 picks the template's base font size; its line height is the least any line
        // takes.
        const double base = fonts_.lineHeight(fonts_.index(0, false));
        switch (line.kind) {
        case ReportLine::Kind::Rule:
            // A rule takes half a line, and its line is drawn through the middle.
            return base * 0.5;
        case ReportLine::Kind::Blank:
            return base;
        case ReportLine::Kind::Cells:
            break;
        }
        double h = base;
        for (const ReportCell &cell : line.cells)
            h = qMax(h, fonts_.lineHeight(fonts_.index(cell.fontSize, cell.bold)));
        return h;
    }

    double placeLine(LaidPage &page, const ReportLine &line, double y)
    {
        const double h = lineHeight(line);
        if (line.kind == ReportLine::Kind::Rule) {
            page.items.append({PageItem::Kind::Line, QRectF(0, y + h / 2, width_, 0), {}, 0, {}});
        } else if (line.kind == ReportLine::Kind::Cells && !line.cells.isEmpty()) {
            // Cells share the width equally. Text too wide for its cell is cut with an ellipsis on
            // the right.
            const double w = width_ / line.cells.size();
            for (int i = 0; i < line.cells.size(); ++i) {
                const ReportCell &cell = line.cells.at(i);
                const int font = fonts_.index(cell.fontSize, cell.bold);
                const QRectF rect(i * w, y, w, h);
                const QString text = fonts_.metrics(font).elidedText(ev_.cellText(cell, pageNo_), Qt::ElideRight, w);
                page.items.append({PageItem::Kind::Text, rect, text, font, cell.align});
            }
        }
        return y + h;
    }

    double placeColumns(LaidPage &page, const ReportBand &band, const QStringList &texts, int font,
                        double y, double h)
    {
        // unit is the dots per character: band.textWidth() characters are spread over the page
        // width. Each column advances by its own width plus one unit of gap.
        const double unit = width_ / qMax(1, band.textWidth());
        const double pad = unit * 0.5;
        double x = 0;
        for (int i = 0; i < band.columns.size(); ++i) {
            const ReportColumn &c = band.columns.at(i);
            const double w = c.width * unit;
            // The gap between columns is shared by both neighbours.
            const double left = i == 0 ? x : x - pad;
            const double right = i == band.columns.size() - 1 ? x + w : x + w + pad;
            const QRectF cellRect(left, y, right - left, h);
            if (band.grid)
                page.items.append({PageItem::Kind::Box, cellRect, {}, 0, {}});
            // With a grid, the text is inset a quarter unit inside its box; without one, the text
            // sits in the column's own width.
            const QRectF textRect = band.grid ? cellRect.adjusted(pad * 0.5, 0, -pad * 0.5, 0) : QRectF(x, y, w, h);
            const QString text = fonts_.metrics(font).elidedText(texts.value(i), Qt::ElideRight, textRect.width());
            page.items.append({PageItem::Kind::Text, textRect, text, font, c.align});
            x += w + unit;
        }
        return y + h;
    }

    const ReportTemplate &t_;
    Evaluator &ev_;
    Fonts fonts_;
    double width_;
    double height_;
    bool footerFollows_;
    double rule_;
    int pageNo_ = 0;
    qsizetype band_ = 0;
    qsizetype line_ = 0;
    DataSetCursor *cursor_ = nullptr;
};

// Items are laid out in dots; scale maps them to device pixels. At 600 dpi the scale is 0.5.
void paintPage(QPainter &painter, const LaidPage &page, const Fonts &fonts, double scale)
{
    painter.save();
    painter.scale(scale, scale);
    QPen pen(Qt::black);
    pen.setWidthF(mmToDots(0.2));
    painter.setPen(pen);
    for (const PageItem &item : page.items) {
        switch (item.kind) {
        case PageItem::Kind::Text:
            if (item.text.isEmpty())
                break;
            painter.setFont(fonts.font(item.font));
            // Every text is drawn on a single line, centred vertically in its rect.
            painter.drawText(item.rect, int(item.align | Qt::AlignVCenter | Qt::TextSingleLine), item.text);
            break;
        case PageItem::Kind::Line:
            painter.drawLine(item.rect.topLeft(), item.rect.topRight());
            break;
        case PageItem::Kind::Box:
            painter.drawRect(item.rect);
            break;
        }
    }
    painter.restore();
}

} // namespace

ReportRenderer::ReportRenderer(ReportTemplate tpl, ReportData data)
    : tpl_(std::move(tpl)), data_(std::move(data))
{
}

// Works on a copy, so tpl_ keeps its auto-column bands unresolved. Columns come from the caller's
// list for the data set, or else from every field of a reader.
ReportTemplate ReportRenderer::resolved() const
{
    ReportTemplate t = tpl_;
    for (ReportBand &band : t.bands) {
        if (band.kind != ReportBand::Kind::Columns || !band.autoColumns)
            continue;
        QList<ReportColumn> columns = data_.columns.value(band.dataSet);
        if (columns.isEmpty()) {
            // Every field under its own name: ask a reader for the names.
            const auto factory = data_.dataSets.value(band.dataSet);
            if (!factory)
                throw ReportError(QStringLiteral("%1：没有提供数据集 %2").arg(lineLocation(t, band.sourceLine), band.dataSet));
            // A reader is made only to learn the field names; the temporary is dropped after the
            // loop.
            for (const QString &field : factory()->fields()) {
                ReportColumn c;
                c.caption = field;
                c.field = field;
                columns.append(c);
            }
        }
        for (ReportColumn &c : columns) {
            c.sourceLine = band.sourceLine;
            if (c.width <= 0)
                c.width = qBound(10, Gbk::width(c.caption) + 2, 40);
            if (ValueFormat::isNumberFormat(c.format) && c.align == Qt::AlignLeft)
                c.align = Qt::AlignRight;
        }
        band.columns = columns;
    }
    return t;
}

// Renders the whole report as one text with no page breaks: the page header and footer once each,
// and every line ending in a newline.
QString ReportRenderer::renderText() const
{
    const ReportTemplate tpl = resolved();
    Evaluator ev(tpl, data_, chunkSize_);
    const int width = tpl.textWidth();
    QStringList out;
    for (const ReportLine &line : tpl.pageHeader)
        out.append(textLine(line, ev, width));
    for (const ReportBand &band : tpl.bands) {
        if (band.kind == ReportBand::Kind::Text) {
            for (const ReportLine &line : band.lines)
                out.append(textLine(line, ev, width));
            continue;
        }
        DataSetCursor &cursor = ev.open(band);
        if (band.header) {
            QStringList captions;
            for (const ReportColumn &c : band.columns)
                captions.append(c.caption);
            out.append(columnsLine(band, captions));
            // The rule is as wide as the band's columns, not the page.
            out.append(QString(band.textWidth(), QLatin1Char('-')));
        }
        // Reads until peek returns null; each row is formatted before it is consumed.
        while (const QVariantList *row = cursor.peek()) {
            QStringList texts;
            for (int i = 0; i < band.columns.size(); ++i)
                texts.append(ValueFormat::format(row->value(cursor.columnIndex.at(i)), band.columns.at(i).format));
            out.append(columnsLine(band, texts));
            cursor.consume();
        }
        if (band.hasTotals()) {
            out.append(QString(band.textWidth(), QLatin1Char('-')));
            QStringList texts;
            for (const ReportColumn &c : band.columns)
                texts.append(ev.totalText(c, cursor));
            out.append(columnsLine(band, texts));
        }
        ev.close(band.dataSet);
    }
    for (const ReportLine &line : tpl.pageFooter)
        out.append(textLine(line, ev, width));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QStringList ReportRenderer::headingLines() const
{
    // Uses only the text bands before the first column band and opens no data set, so sum and
    // count segments there print empty totals.
    Evaluator ev(tpl_, data_, chunkSize_);
    QStringList out;
    for (const ReportBand &band : tpl_.bands) {
        if (band.kind == ReportBand::Kind::Columns)
            break;
        for (const ReportLine &line : band.lines) {
            if (line.kind != ReportLine::Kind::Cells)
                continue;
            QStringList cells;
            for (const ReportCell &cell : line.cells) {
                const QString text = ev.cellText(cell, 1).trimmed();
                if (!text.isEmpty())
                    cells.append(text);
            }
            if (!cells.isEmpty())
                out.append(cells.join(QStringLiteral("  ")));
        }
    }
    return out;
}

QPageLayout ReportRenderer::pageLayout() const
{
    const ReportPageSetup &p = tpl_.page;
    // An auto-height template sets its page to the maximum height. Landscape applies only to
    // fixed-height pages.
    const double height = p.autoHeight ? p.maxHeightMm : p.heightMm;
    const QPageSize size(QSizeF(p.widthMm, height), QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    QPageLayout layout(size, QPageLayout::Portrait, p.marginsMm, QPageLayout::Millimeter);
    if (p.landscape && !p.autoHeight)
        layout.setOrientation(QPageLayout::Landscape);
    return layout;
}

ReportRenderer::Result ReportRenderer::paint(QPagedPaintDevice *device, const Progress &progress,
                                             int maxPages) const
{
    // The layout is read from the device, so a page setup chosen for the device overrides the
    // template.
    const QPageLayout layout = device->pageLayout();
    const QRectF paintMm = layout.paintRect(QPageLayout::Millimeter);
    const QMarginsF margins = layout.margins(QPageLayout::Millimeter);
    // A receipt roll: every page as long as its content, if the device was
    // given the template's roll width (a page setup to other paper keeps it).
    const bool roll = tpl_.page.autoHeight
        && qAbs(layout.fullRect(QPageLayout::Millimeter).width() - tpl_.page.widthMm) < 1.0;
    // On a roll, the paint height is the maximum roll length less the margins; otherwise it is the
    // printable height.
    const double heightMm = roll ? tpl_.page.maxHeightMm - margins.top() - margins.bottom() : paintMm.height();

    const ReportTemplate tpl = resolved();
    Evaluator ev(tpl, data_, chunkSize_);
    Paginator paginator(tpl, ev, mmToDots(paintMm.width()), mmToDots(heightMm), roll);
    QPainter painter;
    Result result;
    LaidPage page;
    // At least one page is always painted, even for an empty report. maxPages of zero or less
    // means no page limit.
    while (!paginator.done() || result.pages == 0) {
        if (maxPages > 0 && result.pages >= maxPages)
            break;
        paginator.next(page);
        if (roll) {
            // The page is cut to its content plus margins plus 2 mm: 120 mm of content with 5 mm
            // margins above and below gives 132 mm.
            const double h = dotsToMm(page.height) + margins.top() + margins.bottom() + 2;
            device->setPageSize(QPageSize(QSizeF(layout.fullRect(QPageLayout::Millimeter).width(), h),
                                          QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
            device->setPageMargins(margins, QPageLayout::Millimeter);
        }
        // The painter starts only after the first page has its size, and later pages call newPage;
        // a failure at either step ends with ReportError.
        if (result.pages == 0) {
            if (!painter.begin(device))
                throw ReportError(QStringLiteral("无法开始打印：%1").arg(tpl.title()));
        } else if (!device->newPage()) {
            throw ReportError(QStringLiteral("无法开始新的一页：%1").arg(tpl.title()));
        }
        // Scales from 1200 dots per inch to the device's dpi.
        paintPage(painter, page, paginator.fonts(), device->logicalDpiX() / kDotsPerInch);
        ++result.pages;
        result.rows = ev.rowsRead();
        // A progress callback that returns false cancels the job. A native print job is aborted,
        // and the pages so far are returned without marking the result complete.
        if (progress && !progress(result.rows, ev.rowsTotal(), result.pages)) {
            // A cancelled print job is dropped, not printed in part.
            if (auto *printer = dynamic_cast<QPrinter *>(device); printer && printer->outputFormat() == QPrinter::NativeFormat)
                printer->abort();
            painter.end();
            return result;
        }
    }
    if (painter.isActive())
        painter.end();
    // Also false when maxPages stopped the job before the end.
    result.complete = paginator.done();
    return result;
}

bool ReportRenderer::exportPdf(const QString &path, const Progress &progress) const
{
    Result result;
    {
        QPdfWriter writer(path);
        // At 1200 dpi, paint scales by exactly 1.
        writer.setResolution(int(kDotsPerInch));
        writer.setTitle(tpl_.title());
        writer.setCreator(QStringLiteral("会员管理系统"));
        writer.setPageLayout(pageLayout());
        result = paint(&writer, progress);
    }
    // A cancelled or unfinished export leaves no partial file behind.
    if (!result.complete) {
        QFile::remove(path);
        return false;
    }
    if (!QFileInfo::exists(path))
        throw ReportError(QStringLiteral("PDF 文件未能写入：") + QDir::toNativeSeparators(path));
    return true;
}
