/*
 * Converts Money to and from doubles, variants and text. parse reads decimal text digit by digit
 * into whole units and ten-thousandths, and only the exponent form goes through a double. toString
 * writes units as the shortest decimal text, which toSql binds.
 */
#include "db/money.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

Money Money::fromDouble(double value)
{
    // llround rounds half away from zero: 1.23455 × 10000 lands on the nearest whole
    // ten-thousandth.
    return fromUnits(qint64(std::llround(value * kScale)));
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return Money();
    // Text is parsed exactly; text that does not parse gives 0, not an error.
    if (value.typeId() == QMetaType::QString) {
        if (auto m = parse(value.toString()))
            return *m;
        return Money();
    }
    return fromDouble(value.toDouble());
}

std::optional<Money> Money::parse(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // Plain decimal: [sign] digits [. digits]
    qsizetype i = 0;
    bool negative = false;
    if (t[i] == QLatin1Char('+') || t[i] == QLatin1Char('-')) {
        negative = t[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    qint64 frac = 0;
    int fracDigits = 0;
    bool digits = false;
    bool plain = true;
    bool roundUp = false;
    for (; i < t.size() && t[i].isDigit(); ++i) {
        digits = true;
        whole = whole * 10 + t[i].digitValue();
        // Checked after each digit, so the value stays far below the qint64 limit before the check
        // can fail.
        if (whole > kMaxWhole) // more than the columns hold; also keeps the sum below 64 bits
            return std::nullopt;
    }
    if (i < t.size() && t[i] == QLatin1Char('.')) {
        ++i;
        for (; i < t.size() && t[i].isDigit(); ++i) {
            digits = true;
            if (fracDigits < 4) {
                frac = frac * 10 + t[i].digitValue();
                ++fracDigits;
            } else if (fracDigits == 4) {
                // Only the fifth decimal decides rounding: "12.34567" gives frac 3456 and roundUp,
                // so 120000 + 3456 + 1 = 123457 units.
                roundUp = t[i].digitValue() >= 5;
                ++fracDigits;
            }
        }
    }
    if (i != t.size())
        plain = false;
    if (plain) {
        if (!digits)
            return std::nullopt;
        // Pads a short fraction to four places: "1.5" has frac 5, which becomes 5000, giving 15000
        // units.
        for (int k = std::min(fracDigits, 4); k < 4; ++k)
            frac *= 10;
        const qint64 units = whole * kScale + frac + (roundUp ? 1 : 0);
        // An amount at kMaxWhole can still go over when its fraction rounds up.
        if (units > kMaxUnits)
            return std::nullopt;
        // "-0" gives 0 units, so no negative zero is produced.
        return fromUnits(negative ? -units : units);
    }
    // Otherwise only the exponent form ("1e3", "2.5E-1"): no group separators,
    // no words such as "inf".
    static const QRegularExpression exponentForm(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)[eE][+-]?\\d+$"));
    if (!exponentForm.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double d = QLocale::c().toDouble(t, &ok);
    // Checked before fromDouble, so the product with kScale stays within what llround can return.
    if (!ok || !std::isfinite(d) || std::fabs(d) >= double(kMaxWhole + 1))
        return std::nullopt;
    const Money m = fromDouble(d);
    if (m.units_ > kMaxUnits || m.units_ < -kMaxUnits)
        return std::nullopt;
    return m.units_ == 0 ? Money() : m;
}

QString Money::toString() const
{
    const qint64 a = units_ < 0 ? -units_ : units_;
    QString s = QString::number(a / kScale);
    qint64 frac = a % kScale;
    if (frac != 0) {
        // The fraction is padded to four digits before trailing zeros are chopped: -1234500 units
        // give 123 and "4500", then "45", so "-123.45"; 30000 units give "3".
        QString f = QStringLiteral("%1").arg(frac, 4, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return units_ < 0 ? QLatin1Char('-') + s : s;
}
