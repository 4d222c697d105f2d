#include "records/number_input.h"

#include "db/money.h"

#include <cmath>
#include <limits>

namespace NumberInput {

namespace {

// Decimals the text gives beyond those a value of `scale` decimals can keep.
bool exceedsScale(const QString &text, const Money &m, int scale)
{
    if (text.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        // Exponent form: compare with the exact value as a double.
        const double typed = text.toDouble();
        return std::abs(typed - m.toDouble()) > 1e-9 * std::max(1.0, std::abs(typed)) || (scale == 0 && m.units() % Money::kScale != 0);
    }
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    QString decimals = text.mid(dot + 1);
    while (decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);
    return decimals.size() > scale;
}

} // namespace

Result convert(const QString &typed, bool wholeNumber, const QString &caption)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return {QVariant(), QString()};
    const auto m = Money::parse(text);
    if (!m)
        return {QVariant(), QStringLiteral("“%1”不是有效的数字：%2").arg(caption, text)};
    if (wholeNumber) {
        if (exceedsScale(text, *m, 0))
            return {QVariant(), QStringLiteral("“%1”必须是整数：%2").arg(caption, text)};
        const qint64 whole = m->units() / Money::kScale;
        // Whole-number columns are 32-bit integers on every engine.
        if (whole > std::numeric_limits<qint32>::max() || whole < std::numeric_limits<qint32>::min())
            return {QVariant(), QStringLiteral("“%1”超出允许的范围：%2").arg(caption, text)};
        return {QVariant(whole), QString()};
    }
    if (exceedsScale(text, *m, 4))
        return {QVariant(), QStringLiteral("“%1”最多保留4位小数：%2").arg(caption, text)};
    // -0 is stored (and shown) as 0.
    return {QVariant(m->isZero() ? 0.0 : m->toDouble()), QString()};
}

} // namespace NumberInput
