#pragma once

#include <QString>

// Pinyin initials of a name, the code by which items, staff and salesmen are
// typed at the counter (会员卡 -> HYK, 足浴 60分钟 -> ZY 60FZ).
//
// Each character is looked at in GBK:
// - a one-byte character (ASCII) is copied as it is, lower case included;
// - a GB2312 character (both bytes 0xA0 or above) adds the capital initial of
//   its pronunciation when it is a level-1 character; level-2 characters,
//   full-width signs and letters add nothing;
// - a character of the GBK extension (a byte below 0xA0) is copied as it is;
// - a character that GBK cannot represent adds nothing.
class PinyinInitials
{
public:
    static QString of(const QString &text);
};

inline QString getJP(const QString &text)
{
    return PinyinInitials::of(text);
}
