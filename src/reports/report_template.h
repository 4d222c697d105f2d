#pragma once

#include <QList>
#include <QMarginsF>
#include <QString>
#include <QStringList>
#include <Qt>

// A report template: a plain text file in rpt/ that a user may edit
// (its syntax is described in rpt/README.txt). It holds the page setup, text
// bands with variables, and column bands bound to a data set by name
// (RMDBDataSet1, RMDBDataSet2).

// A piece of a text cell: literal text or an expression in square brackets.
struct ReportSegment {
    enum class Kind { Literal, Variable, Sum, Count };
    Kind kind = Kind::Literal;
    QString text;    // Literal: the text; Variable: the variable's name; Sum: the field
    QString dataSet; // Sum, Count: the data set
    QString format;  // after "|": a number or date format
};

struct ReportCell {
    QList<ReportSegment> segments;
    Qt::Alignment align = Qt::AlignLeft;
    bool bold = false;
    double fontSize = 0; // points; 0 = the template's font size
};

struct ReportLine {
    enum class Kind { Cells, Rule, Blank };
    Kind kind = Kind::Cells;
    QList<ReportCell> cells;
    int sourceLine = 0;
};

struct ReportColumn {
    enum class Total { None, Sum, Count, Text };
    QString caption;
    QString field;
    int width = 10; // characters (a Chinese character counts two)
    Qt::Alignment align = Qt::AlignLeft;
    QString format;
    Total total = Total::None;
    QString totalText;
    int sourceLine = 0;
};

struct ReportBand {
    enum class Kind { Text, Columns };
    Kind kind = Kind::Text;
    QString name;                // title, text, summary, columns
    QList<ReportLine> lines;     // Text
    QString dataSet;             // Columns
    QList<ReportColumn> columns; // Columns
    bool header = true;          // Columns: print the captions (repeated on every page)
    bool grid = false;           // Columns: rule every cell
    bool autoColumns = false;    // Columns: the columns come with the data (a generic list)
    double fontSize = 0;         // Columns: points; 0 = the template's font size
    int sourceLine = 0;

    bool hasTotals() const;
    int textWidth() const; // the columns' widths and the gaps between them
};

struct ReportPageSetup {
    QString size = QStringLiteral("A4"); // A4, A5, B5, Letter, or "80mm" (a receipt roll) …
    double widthMm = 210;
    double heightMm = 297;
    bool autoHeight = false; // a receipt: one page as long as its content (up to maxHeightMm)
    double maxHeightMm = 1000;
    bool landscape = false;
    QMarginsF marginsMm{15, 12, 15, 12}; // left, top, right, bottom
    QString fontFamily = QStringLiteral("Noto Sans CJK SC");
    double fontSize = 10;
    int textWidth = 0; // width of the plain-text rendering; 0 = from the columns
    QString title;     // workbook sheet name and window title; empty = the file name
};

class ReportTemplate {
public:
    // Reads and parses a template file. Throws ReportError: a missing file
    // ("报表模板文件不存在：<path>") or a broken one
    // ("报表模板有误：<path> 第<n>行：<what>").
    static ReportTemplate load(const QString &path);
    // Parses template text; `fileName` names it in error messages.
    static ReportTemplate parse(const QString &text, const QString &fileName);
    // The path of a template shipped in rpt/: the folder beside the program
    // first, then rpt/ in the current directory. When neither holds the file,
    // the path beside the program (so the message names where it belongs).
    static QString locate(const QString &fileName);
    // locate() + load().
    static ReportTemplate loadNamed(const QString &fileName) { return load(locate(fileName)); }

    QString fileName;
    ReportPageSetup page;
    QList<ReportLine> pageHeader;
    QList<ReportLine> pageFooter;
    QList<ReportBand> bands; // in print order

    // The first column band (for the workbook export), or nullptr.
    const ReportBand *firstColumns() const;
    // Every data set the column bands read, in order of first use.
    QStringList dataSets() const;
    // The width of the plain-text rendering in characters.
    int textWidth() const;
    // The title: page.title, or the file's base name.
    QString title() const;
};
