#pragma once

#include <QString>
#include <QStringList>

// The search of the staff and salesman windows: the first row whose pinyin
// initials equal the whole typed text, without regard to letter case.
class InitialsSearch {
public:
    // Index into `initials` of the first match, or -1 when none matches (the
    // window then keeps its current row). An empty text matches nothing, so
    // clearing the search field leaves the row where it is.
    static int firstMatch(const QStringList &initials, const QString &text);
};
