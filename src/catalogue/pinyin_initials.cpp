#include "catalogue/pinyin_initials.h"

#include "db/gbk.h"

#include <QList>

#include <array>

namespace {

struct InitialRange
{
    char letter;
    int low;
    int high;
};

// GB2312 level-1 characters (zone-position codes 1601 to 5589) are ordered by
// pronunciation; each letter covers one run of codes. I, U and V start no
// syllable and hold an empty range.
constexpr std::array<InitialRange, 26> initialLetters{{
    {'A', 1601, 1636}, {'B', 1637, 1832}, {'C', 1833, 2077}, {'D', 2078, 2273},
    {'E', 2274, 2301}, {'F', 2302, 2432}, {'G', 2433, 2593}, {'H', 2594, 2786},
    {'I', 9999, 0},    {'J', 2787, 3105}, {'K', 3106, 3211}, {'L', 3212, 3471},
    {'M', 3472, 3634}, {'N', 3635, 3722}, {'O', 3723, 3729}, {'P', 3730, 3857},
    {'Q', 3858, 4026}, {'R', 4027, 4085}, {'S', 4086, 4389}, {'T', 4390, 4557},
    {'U', 9999, 0},    {'V', 9999, 0},    {'W', 4558, 4683}, {'X', 4684, 4924},
    {'Y', 4925, 5248}, {'Z', 5249, 5589},
}};

char initialOf(int zonePosition)
{
    for (const InitialRange &range : initialLetters) {
        if (range.low <= zonePosition && zonePosition <= range.high)
            return range.letter;
    }
    return 0;
}

} // namespace

QString PinyinInitials::of(const QString &text)
{
    QString result;
    const QList<uint> codePoints = text.toUcs4();
    for (const uint cp : codePoints) {
        const char32_t c = cp;
        const QByteArray bytes = Gbk::encode(c);
        if (bytes.isEmpty())
            continue; // not in GBK
        if (bytes.size() == 2) {
            const int a = quint8(bytes.at(0));
            const int b = quint8(bytes.at(1));
            if (a >= 0xA0 && b >= 0xA0) {
                if (const char letter = initialOf((a - 160) * 100 + (b - 160)))
                    result += QLatin1Char(letter);
                continue;
            }
        }
        // One-byte characters and those of the GBK extension are kept as they are.
        result += QString::fromUcs4(&c, 1);
    }
    return result;
}
