/*
 * Holds the one static list of operator rights and answers lookups over it. Entries come from two
 * helpers: one gives a check-box caption and uses the column name as the command name, the other
 * gives neither. The list is built once on first use, so the pointers that find() and enabling()
 * return point into it and stay valid for the rest of the program. Each entry's tab is an index
 * into tabs().
 */
#include "app/rights.h"

namespace {

// A right with a check box; it enables the main-window command of the same
// name (the menu items are named after the rights: A1 … E14).
Right right(const char *column, int tab, const char *caption)
{
    // The column name is also the command name, so grants() is true for every entry made here.
    const QString c = QString::fromLatin1(column);
    return Right{c, tab, QString::fromUtf8(caption), c};
}

// A column that exists but has no check box and grants nothing.
Right none(const char *column, int tab)
{
    // The empty caption keeps the column off the rights window's pages, and the empty command
    // makes grants() false, so grantable() skips it.
    return Right{QString::fromLatin1(column), tab, QString(), QString()};
}

} // namespace

const QStringList &Rights::tabs()
{
    // Right::tab indexes this list, so its order must match the tab numbers 0 to 4 used in all().
    static const QStringList list{QStringLiteral("系统设置"), QStringLiteral("会员管理"), QStringLiteral("项目设置"),
                                  QStringLiteral("日常操作"), QStringLiteral("报表查询")};
    return list;
}

const QList<Right> &Rights::all()
{
    // Entries follow the column order of m_sys. Because E3 has no caption, the numbers in the
    // report captions trail the columns by one from E4 on (E4 is captioned "3.").
    static const QList<Right> list{
        // Tab "系统设置"
        right("A1", 0, "1.公司/单位信息设置"),
        right("A2", 0, "2.权限设置"),
        right("A3", 0, "3.密码变更"),
        right("A4", 0, "4.抹零设置"),
        right("A5", 0, "5.员工信息"),
        right("A6", 0, "6.业务员信息"),
        right("A7", 0, "7.初始化数据"),
        right("A8", 0, "8.会员退货"),
        // Tab "会员管理"
        right("B1", 1, "1.会员类别"),
        right("B2", 1, "2.会员信息"),
        right("B3", 1, "3.会员折扣"),
        right("B4", 1, "4.赠送免费项目"),
        right("B5", 1, "5.代金、积分兑换比例"),
        right("B6", 1, "6.会员消费"),
        right("B7", 1, "7.会员消费额消费"),
        right("B8", 1, "8.会员积分消费"),
        right("B9", 1, "9.会员卡挂失"),
        right("B10", 1, "10.会员卡转让"),
        right("B11", 1, "11.会员卡补办"),
        right("B12", 1, "12.会员卡升级"),
        right("B13", 1, "13.会员退会"),
        right("B14", 1, "14.会员卡密码更改"),
        right("B15", 1, "15.会员存款"),
        right("B16", 1, "16.会员取款"),
        right("B17", 1, "17.到期会员"),
        none("B18", 1),
        // Tab "项目设置"
        right("C1", 2, "1.项目类别"),
        right("C2", 2, "2.项目信息"),
        right("C3", 2, "3.免费项目"),
        right("C4", 2, "4.代金项目"),
        right("C5", 2, "5.礼品项目"),
        right("C6", 2, "6.消费额兑换代金"),
        right("C7", 2, "7.积分兑换代金"),
        // Tab "日常操作"
        right("D1", 3, "1.前台日结"),
        right("D2", 3, "2.操作员交接"),
        right("D3", 3, "3.会员消费登记"),
        right("D4", 3, "4.消费额消费"),
        right("D5", 3, "5.积分消费"),
        right("D6", 3, "6.生日列表"),
        right("D7", 3, "7.赠送代金"),
        // Tab "报表查询"
        right("E1", 4, "1.会员消费排行"),
        right("E2", 4, "2.会员项目统计"),
        none("E3", 4),
        right("E4", 4, "3.会员综合情况分析"),
        right("E5", 4, "4.会员情况查询"),
        right("E6", 4, "5.代金统计"),
        right("E7", 4, "6.会员消费情况"),
        right("E8", 4, "7.会员消费项目"),
        right("E9", 4, "8.日消费"),
        right("E10", 4, "9.增值消费"),
        right("E11", 4, "10.单据查询"),
        right("E12", 4, "11.会员列表"),
        right("E13", 4, "12.收款明细"),
        right("E14", 4, "13.日营业情况"),    };
    return list;
}

QStringList Rights::grantable()
{
    QStringList out;
    // Of the 54 entries, B18 and E3 do not grant, so 52 columns come out.
    for (const Right &r : all())
        if (r.grants())
            out << r.column;
    return out;
}

const Right *Rights::find(const QString &column)
{
    // A linear search that returns the first match, so "a1" finds A1.
    for (const Right &r : all())
        if (r.column.compare(column, Qt::CaseInsensitive) == 0)
            return &r;
    return nullptr;
}

const Right *Rights::enabling(const QString &commandName)
{
    // The none() entries have an empty command, so without this guard an empty name would match
    // B18.
    if (commandName.isEmpty())
        return nullptr;
    for (const Right &r : all())
        if (r.command == commandName)
            return &r;
    return nullptr;
}
