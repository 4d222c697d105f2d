#include "db/number_text.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int significantDigits = 15;

QString withoutTrailingZeros(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString numberText(double value)
{
    QString text = QString::number(value, 'g', significantDigits);
    if (!std::isfinite(value) || std::fabs(value) >= 1e15 || !text.contains(QLatin1Char('e'))) {
        return text == QLatin1String("-0") ? QStringLiteral("0") : text;
    }

    // Exponent form below 1e15: either a tiny value (< 1e-4) or one that
    // rounds up to 1e15. Write it out in fixed form with the same digits.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    const int decimals = std::clamp(significantDigits - 1 - exponent, 0, significantDigits);
    text = withoutTrailingZeros(QString::number(value, 'f', decimals));
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    return text;
}
