/*
 * Holds the fixed text widths in a hash keyed "table.column", which build fills once on the first
 * call to ColumnWidths::of.
 */
#include "db/column_widths.h"

#include <QHash>

namespace {

using Widths = QHash<QString, int>; // "table.column" -> GBK bytes

void put(Widths &w, const char *table, std::initializer_list<std::pair<const char *, int>> columns)
{
    for (const auto &[column, width] : columns)
        w.insert(QLatin1String(table) + QLatin1Char('.') + QLatin1String(column), width);
}

Widths build()
{
    Widths w;
    // Every card number column takes kCardNumber, so one constant sets that width in every table.
    const int card = ColumnWidths::kCardNumber;
    put(w, "m_sys", {{"m_num", 4}, {"m_name", 12}, {"m_pwd", 12}, {"m_depart", 16}});
    put(w, "m_memmsg", {{"m_id", card}});
    for (const char *people : {"m_cust", "m_sail"})
        put(w, people, {{"m_id", 4}, {"m_name", 12}, {"m_phone", 14}, {"m_mobile", 13}, {"m_addr", 50}, {"m_jp", 12}});
    // Each table and its _zcb counterpart get identical widths.
    for (const char *t : {"m_memproxf_zcb", "m_memproxf"})
        put(w, t, {{"m_memid", card}, {"m_proid", 12}, {"m_proname", 20}, {"m_gg", 12}, {"m_xh", 12}, {"m_czy", 12}});
    for (const char *t : {"m_memxfexf_zcb", "m_memxfexf"})
        put(w, t, {{"m_memid", card}, {"m_proid", 12}, {"m_proname", 20}, {"m_dw", 8}, {"m_xh", 8}, {"m_bz", 8}, {"m_czy", 8}});
    for (const char *t : {"m_memjfxf_zcb", "m_memjfxf"})
        put(w, t, {{"m_memid", card}, {"m_proid", 12}, {"m_proname", 20}, {"m_dw", 8}, {"m_xh", 8}, {"m_bz", 8}, {"m_czy", 12}});
    for (const char *t : {"m_memzsxf_zcb", "m_memzsxf"})
        put(w, t, {{"m_memid", card}, {"m_proid", 12}, {"m_proname", 20}, {"m_gg", 8}, {"m_czy", 8}});
    put(w, "m_memxfjzb", {{"m_memid", card}, {"m_czy", 12}});
    for (const char *t : {"m_memsxf", "m_memck", "m_memqk", "m_djcz"})
        put(w, t, {{"m_id", card}, {"m_czy", 12}});
    return w;
}

} // namespace

int ColumnWidths::of(const QString &table, const QString &column)
{
    // Built on first use; a function-local static is initialised only once, even with concurrent
    // callers.
    static const Widths widths = build();
    // Both names are lower-cased to match the keys, so ("M_CUST", "M_Name") finds m_cust.m_name
    // and returns 12, while an unknown pair returns 0.
    return widths.value(table.toLower() + QLatin1Char('.') + column.toLower(), 0);
}
