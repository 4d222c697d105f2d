/*
 * Turns report values into text. format() chooses a number or date path from the format string and
 * falls back to default text when the value does not convert. For numbers, the format is split
 * into quote-aware sections, the chosen section is parsed into prefix, digit rules and suffix, and
 * the magnitude is rounded. The digits are then trimmed, padded and grouped before prefix, suffix
 * and any minus are added. toNumber and toDateTime accept numeric or date types plus strict
 * decimal or ISO text.
 */
#include "reports/value_format.h"

#include "db/money.h"
#include "db/number_text.h"

#include <QRegularExpression>
#include <cmath>

namespace ValueFormat {

namespace {

// One section of a number format, split around its digit placeholders.
struct NumberSection {
    // 0s before the point set minIntegerDigits, each 0 or # after it adds to maxDecimals, and
    // minDecimals is the position of the last 0 after it. For example, #,##0.0# gives 1, 2 and 1,
    // with thousands set.
    QString prefix;
    QString suffix;
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

// Semicolons inside single or double quotes do not split, and the quote marks stay in the section
// text. An unclosed quote runs to the end, and there is always at least one section.
QStringList splitSections(const QString &format)
{
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            current += c;
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
        } else {
            current += c;
        }
    }
    sections.append(current);
    return sections;
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.') || c == QLatin1Char(',');
}

NumberSection parseSection(const QString &text)
{
    NumberSection s;
    int i = 0;
    auto literal = [&](QString &out) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = text.indexOf(c, i + 1);
            const int stop = end < 0 ? text.size() : end;
            out += text.mid(i + 1, stop - i - 1);
            i = end < 0 ? text.size() : end + 1;
        } else {
            out += c;
            ++i;
        }
    };
    // Because . and , count as placeholders, the prefix stops at the first of 0 # . ,; everything
    // after the first placeholder run, digits included, becomes the suffix.
    while (i < text.size() && !isPlaceholder(text.at(i)))
        literal(s.prefix);
    bool decimals = false;
    while (i < text.size() && isPlaceholder(text.at(i))) {
        const QChar c = text.at(i++);
        if (c == QLatin1Char('.')) {
            decimals = true;
        } else if (c == QLatin1Char(',')) {
            if (!decimals)
                s.thousands = true;
        } else if (decimals) {
            ++s.maxDecimals;
            if (c == QLatin1Char('0'))
                s.minDecimals = s.maxDecimals;
        } else if (c == QLatin1Char('0')) {
            ++s.minIntegerDigits;
        }
    }
    while (i < text.size())
        literal(s.suffix);
    return s;
}

QString groupThousands(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        // A comma goes before each position that has a multiple of three digits left, so 1234567
        // gives 1,234,567.
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}

// |value| rounded half away from zero to `decimals`, as integer and fraction digits.
std::pair<QString, QString> roundedDigits(double magnitude, int decimals)
{
    // Money units are ten-thousandths. Adding scale/2 and dividing by 10^(4-decimals) rounds the
    // non-negative magnitude half up: 1234.5 at 0 decimals is (12345000+5000)/10000 = 1235. The
    // 1e14 bound keeps magnitude×10^4 inside qint64; anything larger or finer falls back to
    // QString::number.
    if (decimals <= 4 && magnitude < 1e14) {
        // Through the exact 0.0001 grid, so 2.675 is 2.68 and not 2.67.
        qint64 units = Money::fromDouble(magnitude).units();
        qint64 scale = 1;
        for (int i = decimals; i < 4; ++i)
            scale *= 10;
        units = (units + scale / 2) / scale;
        qint64 pow = 1;
        for (int i = 0; i < decimals; ++i)
            pow *= 10;
        const QString fraction = decimals > 0
            ? QString::number(units % pow).rightJustified(decimals, QLatin1Char('0'))
            : QString();
        return {QString::number(units / pow), fraction};
    }
    const QString text = QString::number(magnitude, 'f', decimals);
    const int dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? std::pair{text, QString()} : std::pair{text.left(dot), text.mid(dot + 1)};
}

QString formatNumber(double value, const QString &format)
{
    const QStringList sections = splitSections(format);
    QString section = sections.at(0);
    bool addMinus = false;
    if (value < 0) {
        // A negative value uses the second section when it exists and is non-empty; otherwise it
        // uses the first section with a leading minus.
        if (sections.size() > 1 && !sections.at(1).isEmpty())
            section = sections.at(1);
        else
            addMinus = true;
    }
    const NumberSection s = parseSection(section);
    auto [integer, fraction] = roundedDigits(std::fabs(value), s.maxDecimals);
    // Zero is judged after rounding, so -0.004 under 0.00 counts as zero: it gets no minus and
    // takes a non-empty third section if there is one.
    const bool zero = integer.count(QLatin1Char('0')) == integer.size()
        && fraction.count(QLatin1Char('0')) == fraction.size();
    if (zero && sections.size() > 2 && !sections.at(2).isEmpty()) {
        if (isNumberFormat(sections.at(2)))
            return formatNumber(0.0, sections.at(2));
        const NumberSection literal = parseSection(sections.at(2));
        return literal.prefix + literal.suffix;
    }
    // Trailing zeros past the last required 0 are dropped, and a lone 0 before a fraction goes
    // when no 0 is required before the point. So 0.5 under #.## is .5, and 1234.5 under #,##0.0#
    // is 1,234.5.
    while (fraction.size() > s.minDecimals && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (integer == QLatin1String("0") && s.minIntegerDigits == 0 && !fraction.isEmpty())
        integer.clear();
    if (integer.size() < s.minIntegerDigits)
        integer = integer.rightJustified(s.minIntegerDigits, QLatin1Char('0'));
    if (s.thousands)
        integer = groupThousands(integer);
    QString text = integer;
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    if (text.isEmpty())
        text = QStringLiteral("0");
    return (addMinus && !zero ? QStringLiteral("-") : QString()) + s.prefix + text + s.suffix;
}

QString defaultText(const QVariant &value)
{
    // Strings reach only the date branch: they print as an ISO date or date-time when they parse,
    // and as they stand otherwise.
    if (isNumericType(value))
        return numberText(value.toDouble());
    const int type = value.metaType().id();
    if (type == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    if (type == QMetaType::QDate)
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    if (type == QMetaType::QDateTime || type == QMetaType::QString) {
        if (const auto dt = toDateTime(value)) {
            if (dt->time() == QTime(0, 0))
                return dt->date().toString(QStringLiteral("yyyy-MM-dd"));
            return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        }
    }
    return value.toString();
}

} // namespace

bool isNumericType(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

QStringList sections(const QString &format)
{
    return splitSections(format);
}

bool isNumberFormat(const QString &format)
{
    // Any 0 or # anywhere, even inside quotes, makes a number format. isDateFormat checks this
    // first, so a date format holding a literal 0 counts as a number format.
    return format.contains(QLatin1Char('0')) || format.contains(QLatin1Char('#'));
}

bool isDateFormat(const QString &format)
{
    return !isNumberFormat(format)
        && (format.contains(QLatin1String("yy")) || format.contains(QLatin1String("MM"))
            || format.contains(QLatin1String("dd")) || format.contains(QLatin1String("HH")));
}

std::optional<double> toNumber(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    if (isNumericType(value))
        return value.toDouble();
    if (value.metaType().id() == QMetaType::QString) {
        // Only plain decimals match, with an optional sign and surrounding spaces: 12., .5 and "
        // -3 " match, while 1e3 and 1,000 do not.
        static const QRegularExpression decimal(QStringLiteral("^\\s*[-+]?(\\d+(\\.\\d*)?|\\.\\d+)\\s*$"));
        const QString text = value.toString();
        if (decimal.match(text).hasMatch())
            return text.trimmed().toDouble();
    }
    return std::nullopt;
}

std::optional<QDateTime> toDateTime(const QVariant &value)
{
    if (value.isNull())
        return std::nullopt;
    const int type = value.metaType().id();
    if (type == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    if (type == QMetaType::QDateTime)
        return value.toDateTime();
    if (type != QMetaType::QString)
        return std::nullopt;
    static const QRegularExpression iso(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:\\.(\\d{1,6}))?)?)?$"));
    const QRegularExpressionMatch m = iso.match(value.toString().trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The fraction is cut or padded to milliseconds, so .5 gives 500 ms and .123456 gives 123.
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(),
                     m.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt());
    // Out-of-range parts such as month 13 or hour 25 mean no date-time.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time);
}

QString format(const QVariant &value, const QString &format)
{
    if (value.isNull() || !value.isValid())
        return {};
    if (!format.isEmpty()) {
        if (isNumberFormat(format)) {
            if (const auto number = toNumber(value))
                return formatNumber(*number, format);
        } else if (isDateFormat(format)) {
            if (const auto dt = toDateTime(value))
                return dt->toString(format);
        }
    }
    return defaultText(value);
}

} // namespace ValueFormat
