/*
 * Turns a template file's text into a ReportTemplate and answers questions about its layout. load
 * checks the path, reads the file as UTF-8 and hands it to parse, which runs a Parser over it line
 * by line: section headers switch where_, and each content line goes to the page settings, the
 * page header or footer, or the band appended last. After the pass, run checks that each column
 * band has columns and that there is a band at all, then binds every sum and count to a column
 * band printed before it. Each error is thrown as ReportError naming the file and line.
 */
#include "reports/report_template.h"

#include "reports/report_error.h"
#include "reports/value_format.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPageSize>
#include <QRegularExpression>
#include <QSet>
#include <QSizeF>

bool ReportBand::hasTotals() const
{
    for (const ReportColumn &c : columns) {
        if (c.total != ReportColumn::Total::None)
            return true;
    }
    return false;
}

// The width of the band as text: the column widths plus one separator between neighbours, so
// widths 10, 8 and 12 give 30 + 2 = 32; a band with no columns gives 0.
int ReportBand::textWidth() const
{
    int width = 0;
    for (const ReportColumn &c : columns)
        width += c.width;
    return width + qMax(0, int(columns.size()) - 1);
}

const ReportBand *ReportTemplate::firstColumns() const
{
    // The first column band in template order, or null when there is none.
    for (const ReportBand &band : bands) {
        if (band.kind == ReportBand::Kind::Columns)
            return &band;
    }
    return nullptr;
}

QStringList ReportTemplate::dataSets() const
{
    // Each data set once, in the order its first column band appears, even when several bands read
    // the same set.
    QStringList names;
    for (const ReportBand &band : bands) {
        if (band.kind == ReportBand::Kind::Columns && !names.contains(band.dataSet))
            names.append(band.dataSet);
    }
    return names;
}

int ReportTemplate::textWidth() const
{
    // An explicit textwidth wins; otherwise the widest column band; 40 when no column band has any
    // width, such as a template of text bands only.
    if (page.textWidth > 0)
        return page.textWidth;
    int width = 0;
    for (const ReportBand &band : bands) {
        if (band.kind == ReportBand::Kind::Columns)
            width = qMax(width, band.textWidth());
    }
    return width > 0 ? width : 40;
}

QString ReportTemplate::title() const
{
    // Without a title setting, the file name without its last suffix: "sales.daily.rpt" gives
    // "sales.daily".
    return page.title.isEmpty() ? QFileInfo(fileName).completeBaseName() : page.title;
}

QString ReportTemplate::locate(const QString &fileName)
{
    // The rpt folder beside the program is tried first, then the one in the current directory;
    // when neither holds the file, the first path is returned so the load error names that place.
    const QString besideProgram = QDir(QCoreApplication::applicationDirPath())
                                      .filePath(QStringLiteral("rpt/") + fileName);
    if (QFileInfo::exists(besideProgram))
        return besideProgram;
    const QString inCurrent = QDir::current().filePath(QStringLiteral("rpt/") + fileName);
    if (QFileInfo::exists(inCurrent))
        return inCurrent;
    return besideProgram;
}

ReportTemplate ReportTemplate::load(const QString &path)
{
    QFile file(path);
    // Checked before opening so that a missing path or a directory gets its own message instead of
    // the open error.
    if (!QFileInfo(path).isFile())
        throw ReportError(QStringLiteral("报表模板文件不存在：") + QDir::toNativeSeparators(path));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(QStringLiteral("报表模板文件无法读取：") + QDir::toNativeSeparators(path)
                          + QStringLiteral("\n") + file.errorString());
    return parse(QString::fromUtf8(file.readAll()), path);
}

namespace {

// Holds the state of one pass: lineNo_ for error messages, where_ for the section the current line
// belongs to, and t_, the template being built.
class Parser {
public:
    Parser(const QString &fileName) : fileName_(fileName) {}

    ReportTemplate run(const QString &text);

private:
    // Never returns, so the switch cases in run that call it need no break.
    [[noreturn]] void fail(const QString &what) const
    {
        throw ReportError(QStringLiteral("报表模板有误：%1 第%2行：%3")
                              .arg(QDir::toNativeSeparators(fileName_)).arg(lineNo_).arg(what));
    }

    void startSection(const QString &header);
    void pageSetting(const QString &line);
    ReportLine textLine(const QString &line);
    void parseCells(const QString &line, ReportLine &out);
    void applyStyle(const QString &style, ReportCell &cell);
    ReportSegment expression(const QString &text);
    void columnLine(const QString &line);
    void checkExpressions(const QList<ReportLine> &lines, bool allowTotals);
    static double millimetres(const QString &text, bool *ok);

    QString fileName_;
    int lineNo_ = 0;
    ReportTemplate t_;
    // Stays None until the first section header; any content line before it fails.
    enum class Where { None, Page, PageHeader, PageFooter, Band } where_ = Where::None;
    bool pageSeen_ = false;
    bool sizeSeen_ = false;
    bool orientationSeen_ = false;
};

const QStringList &sectionNames()
{
    static const QStringList names{QStringLiteral("page"),    QStringLiteral("pageheader"),
                                   QStringLiteral("pagefooter"), QStringLiteral("title"),
                                   QStringLiteral("text"),    QStringLiteral("summary"),
                                   QStringLiteral("columns")};
    return names;
}

bool isSectionHeader(const QString &trimmed)
{
    // A line starting with "[[" is escaped text, not a header; a bracketed line counts as a header
    // only when its first word is a section name, so "[title]" opens a band while "[customer]"
    // alone on a line is a text line holding a variable.
    if (!trimmed.startsWith(QLatin1Char('[')) || !trimmed.endsWith(QLatin1Char(']'))
        || trimmed.startsWith(QLatin1String("[[")))
        return false;
    const QString inner = trimmed.mid(1, trimmed.size() - 2).trimmed();
    // Only the first word is looked at: "[columns RMDBDataSet1 grid]" gives "columns".
    const QString word = inner.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty).toLower();
    return sectionNames().contains(word);
}

ReportTemplate Parser::run(const QString &text)
{
    t_.fileName = fileName_;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        ++lineNo_;
        QString line = raw;
        // The text is split on '\n' only, so a trailing '\r' from CRLF files is removed here, and
        // a byte-order mark is dropped from the first line.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (lineNo_ == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        const QString trimmed = line.trimmed();
        // Only a '#' at the start of the trimmed line makes a comment; elsewhere it is text.
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            continue;
        if (isSectionHeader(trimmed)) {
            startSection(trimmed.mid(1, trimmed.size() - 2).trimmed());
            continue;
        }
        // Content lines arrive trimmed, so indentation in the file never reaches a text line.
        switch (where_) {
        case Where::None:
            fail(QStringLiteral("内容不在任何栏目之内（应先写 [page]、[title]、[columns 数据集] 等栏目名）"));
        case Where::Page:
            pageSetting(trimmed);
            break;
        case Where::PageHeader:
            t_.pageHeader.append(textLine(trimmed));
            break;
        case Where::PageFooter:
            t_.pageFooter.append(textLine(trimmed));
            break;
        case Where::Band:
            // Inside a band, a column band takes column definitions and every other band takes
            // text lines.
            if (t_.bands.last().kind == ReportBand::Kind::Columns) {
                if (t_.bands.last().autoColumns)
                    fail(QStringLiteral("带 auto 的明细栏的列由程序给出，不能再写列"));
                columnLine(trimmed);
            }
            else
                t_.bands.last().lines.append(textLine(trimmed));
            break;
        }
    }
    // Checked after the whole pass, because a band's columns follow its header.
    for (const ReportBand &band : t_.bands) {
        if (band.kind == ReportBand::Kind::Columns && band.columns.isEmpty() && !band.autoColumns) {
            lineNo_ = band.sourceLine;
            fail(QStringLiteral("明细栏 [columns %1] 没有列").arg(band.dataSet));
        }
    }
    if (t_.bands.isEmpty()) {
        // A file with nothing but blanks and comments still reports a line number of at least 1.
        lineNo_ = qMax(1, lineNo_);
        fail(QStringLiteral("模板没有任何内容栏目（[title]、[columns 数据集]、[summary] 等）"));
    }
    // Totals may name only a column band printed before them.
    QSet<QString> seen;
    // The data set of the most recent column band, used by a sum or count that names none: after
    // "[columns A]" then "[summary]", "[sum(m_je)]" is bound to A, while a summary before any
    // column band fails.
    QString last;
    for (ReportBand &band : t_.bands) {
        if (band.kind == ReportBand::Kind::Columns) {
            seen.insert(band.dataSet);
            last = band.dataSet;
            continue;
        }
        for (ReportLine &line : band.lines) {
            for (ReportCell &cell : line.cells) {
                for (ReportSegment &s : cell.segments) {
                    if (s.kind != ReportSegment::Kind::Sum && s.kind != ReportSegment::Kind::Count)
                        continue;
                    // Points the error at the line holding the sum or count rather than at the end
                    // of the file.
                    lineNo_ = line.sourceLine;
                    if (s.dataSet.isEmpty()) {
                        if (last.isEmpty())
                            fail(QStringLiteral("合计或计数之前没有明细栏 [columns 数据集]"));
                        s.dataSet = last;
                    } else if (!seen.contains(s.dataSet)) {
                        fail(QStringLiteral("合计或计数引用的数据集 %1 不在此前的明细栏中").arg(s.dataSet));
                    }
                }
            }
        }
    }
    // The header and footer may hold no sum or count at all; allowTotals is false at both calls.
    checkExpressions(t_.pageHeader, false);
    checkExpressions(t_.pageFooter, false);
    return t_;
}

void Parser::checkExpressions(const QList<ReportLine> &lines, bool allowTotals)
{
    for (const ReportLine &line : lines) {
        for (const ReportCell &cell : line.cells) {
            for (const ReportSegment &s : cell.segments) {
                if (!allowTotals && (s.kind == ReportSegment::Kind::Sum || s.kind == ReportSegment::Kind::Count)) {
                    lineNo_ = line.sourceLine;
                    fail(QStringLiteral("页眉和页脚不能有合计或计数"));
                }
            }
        }
    }
}

void Parser::startSection(const QString &header)
{
    // The header has its brackets stripped and holds a section name, so words has at least one
    // entry.
    const QStringList words = header.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString name = words.at(0).toLower();
    // [page] may appear once; [pageheader] and [pagefooter] may repeat, each time appending to the
    // same list of lines.
    if (name == QLatin1String("page")) {
        if (pageSeen_)
            fail(QStringLiteral("[page] 只能写一次"));
        if (words.size() > 1)
            fail(QStringLiteral("[page] 后面不能有其他内容"));
        pageSeen_ = true;
        where_ = Where::Page;
        return;
    }
    if (name == QLatin1String("pageheader") || name == QLatin1String("pagefooter")) {
        if (words.size() > 1)
            fail(QStringLiteral("[%1] 后面不能有其他内容").arg(name));
        where_ = name == QLatin1String("pageheader") ? Where::PageHeader : Where::PageFooter;
        return;
    }
    // Every other section name (title, text, summary, columns) starts a new band, so two [text]
    // sections become two bands in their file order.
    ReportBand band;
    band.name = name;
    band.sourceLine = lineNo_;
    if (name == QLatin1String("columns")) {
        band.kind = ReportBand::Kind::Columns;
        if (words.size() < 2)
            fail(QStringLiteral("[columns] 须写明数据集名称，如 [columns RMDBDataSet1]"));
        // The data set name keeps its case as written, while the options after it are matched in
        // lower case.
        band.dataSet = words.at(1);
        for (int i = 2; i < words.size(); ++i) {
            const QString option = words.at(i).toLower();
            if (option == QLatin1String("grid"))
                band.grid = true;
            else if (option == QLatin1String("auto"))
                band.autoColumns = true;
            else if (option == QLatin1String("noheader"))
                band.header = false;
            else if (option.startsWith(QLatin1String("fontsize="))) {
                bool ok = false;
                // "fontsize=" is nine characters long, so "fontsize=9.5" reads 9.5.
                band.fontSize = option.mid(9).toDouble(&ok);
                if (!ok || band.fontSize < 4 || band.fontSize > 72)
                    fail(QStringLiteral("字号应为 4 到 72 之间的数：%1").arg(words.at(i)));
            } else {
                fail(QStringLiteral("[columns] 不认识的选项：%1（可用 grid、noheader、auto、fontsize=9）").arg(words.at(i)));
            }
        }
    } else if (words.size() > 1) {
        fail(QStringLiteral("[%1] 后面不能有其他内容").arg(name));
    }
    t_.bands.append(band);
    where_ = Where::Band;
}

double Parser::millimetres(const QString &text, bool *ok)
{
    // "12mm", "12 MM" and "12" all read 12; a negative or unreadable value clears ok, while 0
    // passes.
    QString t = text.trimmed().toLower();
    if (t.endsWith(QLatin1String("mm")))
        t.chop(2);
    const double value = t.trimmed().toDouble(ok);
    if (*ok && value < 0)
        *ok = false;
    return value;
}

void Parser::pageSetting(const QString &line)
{
    // Split at the first '=', so a value such as a title may itself contain '='.
    const int eq = line.indexOf(QLatin1Char('='));
    if (eq < 0)
        fail(QStringLiteral("[page] 中应写“名称 = 值”：%1").arg(line));
    const QString key = line.left(eq).trimmed().toLower();
    const QString value = line.mid(eq + 1).trimmed();
    ReportPageSetup &p = t_.page;
    bool ok = true;
    if (key == QLatin1String("size")) {
        // Accepts "210x297mm", "210 × 297" or "100*150"; a roll needs its mm suffix, so "80mm" is
        // a roll and a bare "80" matches neither pattern and fails.
        static const QRegularExpression custom(
            QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*(?:mm)?\\s*[x×*]\\s*(\\d+(?:\\.\\d+)?)\\s*(?:mm)?$"),
            QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression roll(QStringLiteral("^(\\d+(?:\\.\\d+)?)\\s*mm$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QString v = value.toLower();
        struct Named { const char *name; QPageSize::PageSizeId id; };
        static const Named named[] = {{"a4", QPageSize::A4}, {"a5", QPageSize::A5}, {"a3", QPageSize::A3},
                                      {"b5", QPageSize::B5}, {"letter", QPageSize::Letter}};
        bool found = false;
        // Named sizes are matched on the lower-cased value and take their width and height from
        // Qt's table in millimetres.
        for (const Named &n : named) {
            if (v == QLatin1String(n.name)) {
                const QSizeF mm = QPageSize::size(n.id, QPageSize::Millimeter);
                p.widthMm = mm.width();
                p.heightMm = mm.height();
                found = true;
            }
        }
        if (!found) {
            if (const auto m = custom.match(value); m.hasMatch()) {
                p.widthMm = m.captured(1).toDouble();
                p.heightMm = m.captured(2).toDouble();
            } else if (const auto r = roll.match(value); r.hasMatch()) {
                p.widthMm = r.captured(1).toDouble();
                p.autoHeight = true;
            } else {
                fail(QStringLiteral("纸张应为 A4、A5、A3、B5、Letter、“宽x高mm”或卷纸宽度如“80mm”：%1").arg(value));
            }
        }
        // A roll has no fixed height, so only its width is checked.
        if (p.widthMm < 20 || (!p.autoHeight && p.heightMm < 20))
            fail(QStringLiteral("纸张太小：%1").arg(value));
        // The text is kept as written.
        p.size = value;
        sizeSeen_ = true;
    } else if (key == QLatin1String("height")) {
        // The keys apply in file order: "size = 80mm" then "height = 200" gives a fixed 80 by 200
        // page, and "height = auto" after a fixed size turns it into a roll.
        if (value.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0) {
            p.autoHeight = true;
        } else {
            p.heightMm = millimetres(value, &ok);
            if (!ok || p.heightMm < 20)
                fail(QStringLiteral("纸张高度应为 auto 或毫米数（至少 20）：%1").arg(value));
            p.autoHeight = false;
        }
    } else if (key == QLatin1String("maxheight")) {
        // Setting maxheight leaves autoHeight as it was.
        p.maxHeightMm = millimetres(value, &ok);
        if (!ok || p.maxHeightMm < 20)
            fail(QStringLiteral("最大高度应为毫米数（至少 20）：%1").arg(value));
    } else if (key == QLatin1String("orientation")) {
        const QString v = value.toLower();
        if (v == QLatin1String("portrait") || value == QStringLiteral("纵向"))
            p.landscape = false;
        else if (v == QLatin1String("landscape") || value == QStringLiteral("横向"))
            p.landscape = true;
        else
            fail(QStringLiteral("方向应为 portrait（纵向）或 landscape（横向）：%1").arg(value));
        orientationSeen_ = true;
    } else if (key == QLatin1String("margins")) {
        const QStringList parts = value.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
        QList<double> mm;
        for (const QString &part : parts) {
            mm.append(millimetres(part, &ok));
            if (!ok)
                fail(QStringLiteral("页边距应为毫米数：%1").arg(part));
        }
        // Two values give left and right, then top and bottom: "5 10" yields left 5, top 10, right
        // 5, bottom 10; three values fail.
        if (mm.size() == 1)
            p.marginsMm = QMarginsF(mm[0], mm[0], mm[0], mm[0]);
        else if (mm.size() == 2)
            p.marginsMm = QMarginsF(mm[0], mm[1], mm[0], mm[1]);
        else if (mm.size() == 4)
            p.marginsMm = QMarginsF(mm[0], mm[1], mm[2], mm[3]);
        else
            fail(QStringLiteral("页边距应写 1、2 或 4 个毫米数（左 上 右 下）：%1").arg(value));
    } else if (key == QLatin1String("font")) {
        if (value.isEmpty())
            fail(QStringLiteral("字体名称不能为空"));
        p.fontFamily = value;
    } else if (key == QLatin1String("fontsize")) {
        p.fontSize = value.toDouble(&ok);
        if (!ok || p.fontSize < 4 || p.fontSize > 72)
            fail(QStringLiteral("字号应为 4 到 72 之间的数：%1").arg(value));
    } else if (key == QLatin1String("textwidth")) {
        p.textWidth = value.toInt(&ok);
        if (!ok || p.textWidth < 10 || p.textWidth > 1000)
            fail(QStringLiteral("文本宽度应为 10 到 1000 之间的整数：%1").arg(value));
    } else if (key == QLatin1String("title")) {
        p.title = value;
    } else {
        fail(QStringLiteral("[page] 不认识的设置：%1（可用 size、height、maxheight、orientation、margins、font、fontsize、textwidth、title）")
                 .arg(line.left(eq).trimmed()));
    }
}

ReportLine Parser::textLine(const QString &line)
{
    ReportLine out;
    out.sourceLine = lineNo_;
    // A line of three or more hyphens is a rule, and "{}" alone is a blank line, since run skips
    // empty lines before they get here.
    static const QRegularExpression rule(QStringLiteral("^-{3,}$"));
    if (rule.match(line).hasMatch()) {
        out.kind = ReportLine::Kind::Rule;
        return out;
    }
    if (line == QLatin1String("{}")) {
        out.kind = ReportLine::Kind::Blank;
        return out;
    }
    parseCells(line, out);
    return out;
}

void Parser::parseCells(const QString &line, ReportLine &out)
{
    // literal gathers plain text until a bracket; each "{style}" closes the current cell and opens
    // a new styled one: "Date: [date]{right}Page [page]" gives an unstyled cell with text "Date: "
    // and the variable date, then a right-aligned cell with "Page " and the variable page.
    ReportCell cell;
    QString literal;
    bool cellStarted = false;
    auto flushLiteral = [&] {
        if (!literal.isEmpty()) {
            ReportSegment s;
            s.text = literal;
            cell.segments.append(s);
            literal.clear();
        }
    };
    auto finishCell = [&] {
        flushLiteral();
        if (!cell.segments.isEmpty()) {
            // Blanks around a cell are layout, not content.
            ReportSegment &first = cell.segments.first();
            static const QRegularExpression leading(QStringLiteral("^\\s+"));
            static const QRegularExpression trailing(QStringLiteral("\\s+$"));
            if (first.kind == ReportSegment::Kind::Literal)
                first.text.remove(leading);
            ReportSegment &last = cell.segments.last();
            if (last.kind == ReportSegment::Kind::Literal)
                last.text.remove(trailing);
        }
        // A styled cell is kept even when empty, so "{right}" alone makes one empty right-aligned
        // cell, while empty text before the first style makes no cell.
        if (cellStarted || !cell.segments.isEmpty())
            out.cells.append(cell);
        cell = ReportCell();
    };
    int i = 0;
    const int n = line.size();
    while (i < n) {
        const QChar c = line.at(i);
        // Doubled braces and brackets stand for one literal character: "[[x]]" prints "[x]".
        if (c == QLatin1Char('{') && i + 1 < n && line.at(i + 1) == QLatin1Char('{')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char('}') && i + 1 < n && line.at(i + 1) == QLatin1Char('}')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char('[') && i + 1 < n && line.at(i + 1) == QLatin1Char('[')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char(']') && i + 1 < n && line.at(i + 1) == QLatin1Char(']')) {
            literal += c;
            i += 2;
        } else if (c == QLatin1Char('{')) {
            // A style ends at the first '}', and an expression below at the first ']'; neither can
            // nest.
            const int end = line.indexOf(QLatin1Char('}'), i + 1);
            if (end < 0)
                fail(QStringLiteral("“{”没有对应的“}”"));
            finishCell();
            applyStyle(line.mid(i + 1, end - i - 1), cell);
            cellStarted = true;
            i = end + 1;
        } else if (c == QLatin1Char('[')) {
            const int end = line.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                fail(QStringLiteral("“[”没有对应的“]”（文字中的方括号写作“[[”和“]]”）"));
            flushLiteral();
            cell.segments.append(expression(line.mid(i + 1, end - i - 1)));
            i = end + 1;
        } else if (c == QLatin1Char(']')) {
            fail(QStringLiteral("多余的“]”（文字中的方括号写作“[[”和“]]”）"));
        } else {
            literal += c;
            ++i;
        }
    }
    finishCell();
    // Drop empty literal segments left by trimming.
    for (ReportCell &c : out.cells) {
        // Trimming can empty a literal that held only spaces, as in "{left}   [x]", and such
        // segments are removed here.
        c.segments.removeIf([](const ReportSegment &s) {
            return s.kind == ReportSegment::Kind::Literal && s.text.isEmpty();
        });
    }
}

void Parser::applyStyle(const QString &style, ReportCell &cell)
{
    // Words are split on spaces or commas and later words override earlier ones: "left right" ends
    // right-aligned; a size may be written "10pt" or "10".
    const QStringList words = style.split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QString w = word.toLower();
        bool isNumber = false;
        // Computed for every word, but read only when the word is none of the keywords.
        const double size = w.endsWith(QLatin1String("pt")) ? w.chopped(2).toDouble(&isNumber) : w.toDouble(&isNumber);
        if (w == QLatin1String("left"))
            cell.align = Qt::AlignLeft;
        else if (w == QLatin1String("center") || w == QLatin1String("centre"))
            cell.align = Qt::AlignHCenter;
        else if (w == QLatin1String("right"))
            cell.align = Qt::AlignRight;
        else if (w == QLatin1String("bold"))
            cell.bold = true;
        else if (isNumber) {
            if (size < 4 || size > 72)
                fail(QStringLiteral("字号应为 4 到 72 之间的数：%1").arg(word));
            cell.fontSize = size;
        } else {
            fail(QStringLiteral("不认识的样式：%1（可用 left、center、right、bold 和字号）").arg(word));
        }
    }
}

ReportSegment Parser::expression(const QString &text)
{
    ReportSegment s;
    QString body = text;
    // The format is taken after the first '|' before anything else, so "[m_je|0.00]" and
    // "[sum(m_je)|0.00]" both carry the format "0.00".
    const int bar = body.indexOf(QLatin1Char('|'));
    if (bar >= 0) {
        s.format = body.mid(bar + 1).trimmed();
        body = body.left(bar);
    }
    body = body.trimmed();
    if (body.isEmpty())
        fail(QStringLiteral("方括号中没有变量名"));
    // Matched without case: "sum(A.m_je)" gives data set A and field m_je, "sum(m_je)" leaves the
    // data set empty for run to fill, and "count" or "count(A)" take only a data set.
    static const QRegularExpression call(QStringLiteral("^(sum|count)\\s*(?:\\(\\s*([^()]*?)\\s*\\))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = call.match(body);
    if (m.hasMatch()) {
        const QString function = m.captured(1).toLower();
        const QString argument = m.captured(2);
        if (function == QLatin1String("sum")) {
            if (argument.isEmpty())
                fail(QStringLiteral("sum 须写明字段，如 [sum(m_je)] 或 [sum(RMDBDataSet1.m_je)]"));
            s.kind = ReportSegment::Kind::Sum;
            const int dot = argument.indexOf(QLatin1Char('.'));
            if (dot >= 0) {
                s.dataSet = argument.left(dot).trimmed();
                s.text = argument.mid(dot + 1).trimmed();
            } else {
                s.text = argument;
            }
            if (s.text.isEmpty())
                fail(QStringLiteral("sum 须写明字段：[%1]").arg(text));
        } else {
            s.kind = ReportSegment::Kind::Count;
            s.dataSet = argument;
        }
        return s;
    }
    // Any other parenthesis is an unknown function; every other name becomes a variable.
    if (body.contains(QLatin1Char('(')) || body.contains(QLatin1Char(')')))
        fail(QStringLiteral("不认识的函数：[%1]（可用 sum(字段) 和 count）").arg(text));
    s.kind = ReportSegment::Kind::Variable;
    s.text = body;
    return s;
}

void Parser::columnLine(const QString &line)
{
    // A column reads "caption | field | width | align | format | total", of which only caption and
    // field are required, and since the line is split on every '|' no item can contain one.
    const QStringList parts = line.split(QLatin1Char('|'));
    if (parts.size() < 2)
        fail(QStringLiteral("列应写作“标题 | 字段 | 宽度 | 对齐 | 格式 | 合计”：%1").arg(line));
    if (parts.size() > 6)
        fail(QStringLiteral("列最多有六项（标题 | 字段 | 宽度 | 对齐 | 格式 | 合计）：%1").arg(line));
    auto part = [&](int i) { return i < parts.size() ? parts.at(i).trimmed() : QString(); };
    ReportColumn c;
    c.sourceLine = lineNo_;
    c.caption = part(0);
    c.field = part(1);
    if (c.field.isEmpty())
        fail(QStringLiteral("列“%1”没有字段名").arg(c.caption));
    // An empty width keeps ReportColumn's own default.
    if (!part(2).isEmpty()) {
        bool ok = false;
        c.width = part(2).toInt(&ok);
        if (!ok || c.width < 1 || c.width > 200)
            fail(QStringLiteral("列宽应为 1 到 200 之间的整数（字符数）：%1").arg(part(2)));
    }
    c.format = part(4);
    const QString align = part(3).toLower();
    // Without an alignment, a column whose format is a number format is right-aligned and any
    // other is left-aligned.
    if (align.isEmpty())
        c.align = ValueFormat::isNumberFormat(c.format) ? Qt::AlignRight : Qt::AlignLeft;
    else if (align == QLatin1String("left"))
        c.align = Qt::AlignLeft;
    else if (align == QLatin1String("center") || align == QLatin1String("centre"))
        c.align = Qt::AlignHCenter;
    else if (align == QLatin1String("right"))
        c.align = Qt::AlignRight;
    else
        fail(QStringLiteral("对齐应为 left、center 或 right：%1").arg(part(3)));
    const QString total = part(5);
    // "sum" and "count" in any case choose a computed total; any other text is kept as totalText.
    if (total.compare(QLatin1String("sum"), Qt::CaseInsensitive) == 0)
        c.total = ReportColumn::Total::Sum;
    else if (total.compare(QLatin1String("count"), Qt::CaseInsensitive) == 0)
        c.total = ReportColumn::Total::Count;
    else if (!total.isEmpty()) {
        c.total = ReportColumn::Total::Text;
        c.totalText = total;
    }
    // run sends column lines here only while the last band is a column band.
    t_.bands.last().columns.append(c);
}

} // namespace

ReportTemplate ReportTemplate::parse(const QString &text, const QString &fileName)
{
    // A fresh Parser for each call, so no state carries over from one template to the next.
    return Parser(fileName).run(text);
}
