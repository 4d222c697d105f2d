/*
 * Measures and trims text by its byte count in GBK, using iconv. Gbk::encode converts one code
 * point with a converter kept per thread. width and cut both walk the string one code point at a
 * time, joining surrogate pairs, and add charWidth for each one, so a cut text always measures
 * within the limit that width reports.
 */
#include "db/gbk.h"

#include <iconv.h>

#include <cerrno>

namespace {

// One converter per thread, opened on first use and closed when the thread ends.
class GbkEncoder
{
public:
    GbkEncoder() : m_cd(iconv_open("GBK", "UTF-32LE")) {}
    ~GbkEncoder()
    {
        if (m_cd != invalid())
            iconv_close(m_cd);
    }
    GbkEncoder(const GbkEncoder &) = delete;
    GbkEncoder &operator=(const GbkEncoder &) = delete;

    QByteArray encode(char32_t cp)
    {
        if (m_cd == invalid())
            return {};
        // The code point is laid out as four little-endian bytes to match the UTF-32LE source
        // encoding.
        char in[4] = {char(cp & 0xFF), char((cp >> 8) & 0xFF), char((cp >> 16) & 0xFF),
                      char((cp >> 24) & 0xFF)};
        char out[8];
        char *inPtr = in;
        char *outPtr = out;
        size_t inLeft = sizeof in;
        size_t outLeft = sizeof out;
        const size_t rc = iconv(m_cd, &inPtr, &inLeft, &outPtr, &outLeft);
        // Resetting after each call keeps the converter in its initial state, so one character's
        // conversion cannot affect the next.
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
        if (rc == size_t(-1) || inLeft != 0)
            return {};
        return QByteArray(out, int(outPtr - out));
    }

private:
    static iconv_t invalid() { return reinterpret_cast<iconv_t>(-1); }
    iconv_t m_cd;
};

int charWidth(char32_t cp)
{
    // ASCII is counted as 1 without calling iconv.
    if (cp < 0x80)
        return 1;
    const QByteArray bytes = Gbk::encode(cp);
    return bytes.isEmpty() ? 2 : int(bytes.size());
}

// Length in UTF-16 units and code point of the character starting at index i.
char32_t codePointAt(const QString &text, qsizetype i, qsizetype *units)
{
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
        *units = 2;
        // An unpaired surrogate falls through as a single unit, which encode rejects, so it counts
        // 2.
        return QChar::surrogateToUcs4(c, text.at(i + 1));
    }
    *units = 1;
    return c.unicode();
}

} // namespace

QByteArray Gbk::encode(char32_t codePoint)
{
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF)
        return {};
    // iconv_t holds conversion state, so each thread gets its own converter.
    thread_local GbkEncoder encoder;
    return encoder.encode(codePoint);
}

int Gbk::width(const QString &text)
{
    int total = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units)
        total += charWidth(codePointAt(text, i, &units));
    return total;
}

QString Gbk::cut(const QString &text, int maxBytes)
{
    int total = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size(); i += units) {
        total += charWidth(codePointAt(text, i, &units));
        if (total > maxBytes)
            return text.left(i);
    }
    return text;
}
