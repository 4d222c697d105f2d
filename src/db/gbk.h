#pragma once

#include <QByteArray>
#include <QString>

// Widths and cuts in the GBK code page (code page 936), the encoding whose byte
// counts decide how much text fits into a column. Texts stay Unicode everywhere
// else; GBK is only measured here.
namespace Gbk {

// The GBK bytes of one Unicode code point, or an empty array when GBK cannot
// represent it (characters outside GBK, unpaired surrogates).
QByteArray encode(char32_t codePoint);

// Number of bytes the text takes in GBK: ASCII 1, a Chinese character 2.
// A character that GBK cannot hold counts 2, so a text never measures
// narrower than any stand-in it could be stored as.
int width(const QString &text);

// The longest prefix of the text whose width is at most maxBytes. A character
// is never split (neither its GBK bytes nor a surrogate pair).
QString cut(const QString &text, int maxBytes);

} // namespace Gbk
