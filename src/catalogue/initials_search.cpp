/*
 * Returns the first index whose initials equal the whole text, ignoring case: "zs" matches "ZS"
 * but not "ZSF".
 */
#include "catalogue/initials_search.h"

int InitialsSearch::firstMatch(const QStringList &initials, const QString &text)
{
    if (text.isEmpty())
        return -1;
    for (int i = 0; i < initials.size(); ++i)
        if (initials.at(i).compare(text, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}
