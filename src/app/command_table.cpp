/*
 * Builds the main window's fixed catalogue of menus and commands. Each command carries its menu
 * letter, name, caption and the right column the rights table ties to that name. It then either
 * names a window class and title to open, or carries an action. Both lists are function-local
 * statics, built once on first use and returned by reference, so `find` can hand out pointers into
 * them that stay valid for the rest of the program. `toolbarCommands` copies out the entries that
 * have a tool name and orders them by that name's number.
 */
#include "app/command_table.h"

#include "app/rights.h"

#include <algorithm>

namespace {

using A = Command::Action;

// The m_sys column that enables the command (the rights table says which);
// empty when the command is always enabled.
QString rightOf(const QString &name)
{
    // `Rights::enabling` yields a pointer or null; null becomes an empty column, which marks a
    // command needing no right.
    const Right *r = Rights::enabling(name);
    return r ? r->column : QString();
}

// A command that opens a window.
Command open(const char *menu, const char *name, const char *caption, const char *windowClass, const char *title,
             bool separatorBefore = false, const char *toolName = "", const char *toolCaption = "")
{
    // The tool name and caption default to "", which `fromUtf8` turns into empty strings; an empty
    // tool name is what keeps a command off the toolbar.
    Command c;
    c.menu = QString::fromUtf8(menu);
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.right = rightOf(c.name);
    c.toolName = QString::fromUtf8(toolName);
    c.toolCaption = QString::fromUtf8(toolCaption);
    c.windowClass = QString::fromUtf8(windowClass);
    c.windowTitle = QString::fromUtf8(title);
    c.separatorBefore = separatorBefore;
    return c;
}

// Action commands leave the tool name, window class and window title empty, so they never reach
// the toolbar.
Command action(const char *menu, const char *name, const char *caption, A what, bool separatorBefore = false)
{
    Command c;
    c.menu = QString::fromUtf8(menu);
    c.name = QString::fromUtf8(name);
    c.caption = QString::fromUtf8(caption);
    c.right = rightOf(c.name);
    c.separatorBefore = separatorBefore;
    c.action = what;
    return c;
}

// Names the `separatorBefore` argument in the table so the flag reads as a word rather than a bare
// `true`.
constexpr bool sep = true;

} // namespace

const QList<CommandTable::Menu> &CommandTable::menus()
{
    // The letters here are what each command's `menu` field must match.
    static const QList<Menu> list{
        {QStringLiteral("A"), QStringLiteral("A.系统设置  ")},
        {QStringLiteral("B"), QStringLiteral("B.会员管理  ")},
        {QStringLiteral("C"), QStringLiteral("C.项目设置  ")},
        {QStringLiteral("D"), QStringLiteral("D.日常操作  ")},
        {QStringLiteral("E"), QStringLiteral("E.报表查询  ")},
        {QStringLiteral("F"), QStringLiteral("F.帮助")},
    };
    return list;
}

const QList<Command> &CommandTable::commands()
{
    // Several windows are listed twice under different names, e.g. TF_memxf as B6 and D3. The
    // rights lookup and `find` go by name, so each entry is its own command. Names do not all
    // follow their menu's letter: N16 sits under A and N7 under F.
    static const QList<Command> list{
        // A.系统设置
        open("A", "A1", "公司/单位信息设置", "TF_comp", "公司单位信息设置"),
        open("A", "A2", "权限设置", "TF_sys", "操作员权限设置"),
        open("A", "A3", "密码变更", "TF_pwd", "密码变更"),
        open("A", "A4", "抹零设置", "TF_money", "抹零设置"),
        open("A", "A5", "员工信息", "TF_cust", "员工信息", sep),
        open("A", "A6", "业务员信息", "TF_sail", "业务员信息"),
        action("A", "A7", "数据初始化", A::Initialise, sep),
        open("A", "A8", "会员退货", "TF_memtuihuo", "会员退货", sep),
        action("A", "N16", "退出系统", A::Exit, sep),
        // B.会员管理
        open("B", "B1", "会员类别", "TF_memclass", "会员类别"),
        open("B", "B2", "会员信息", "TF_memmsg", "会员信息", false, "T5", "会员信息"),
        open("B", "B3", "会员折扣", "TF_memzk", "会员折扣", sep),
        open("B", "B4", "赠送免费项目", "TF_memsys", "赠送免费项目"),
        open("B", "B5", "代金、积分兑换比例", "TF_djdh", "代金、积分兑换比例"),
        open("B", "B6", "会员消费", "TF_memxf", "会员消费", sep, "T1", "会员消费"),
        open("B", "B7", "会员消费额消费", "TF_memxfe", "消费额增值消费", false, "T2", "消费额消费"),
        open("B", "B8", "会员积分消费", "TF_memjfxf", "积分消费登记", false, "T3", "积分消费"),
        open("B", "B9", "会员卡挂失", "TF_memzt", "会员卡挂失", sep, "T8", "会员卡挂失"),
        open("B", "B10", "会员卡转让", "TF_memzr", "会员卡转让"),
        open("B", "B11", "会员卡补办", "TF_membb", "会员卡补办"),
        open("B", "B12", "会员升级", "TF_memsj", "会员升级"),
        open("B", "B13", "会员退会", "TF_memth", "会员退会"),
        open("B", "B14", "会员卡密码更改", "TF_memmg", "会员卡密码更改"),
        open("B", "B15", "会员存款", "TF_memck", "会员存款", sep, "T6", "会员存款"),
        open("B", "B16", "会员取款", "TF_memqk", "会员取款"),
        open("B", "B17", "到期会员", "TF_memdq", "到期会员", sep, "T9", "到期会员"),
        // C.项目设置
        open("C", "C1", "项目类别", "TF_proclass", "项目类别"),
        open("C", "C2", "项目信息", "TF_promsg", "项目信息"),
        open("C", "C3", "免费项目", "TF_promf", "免费项目", false, "T7", "免费项目"),
        open("C", "C4", "代金项目", "TF_prodj", "代金项目"),
        open("C", "C5", "礼品项目", "TF_prolp", "礼品项目"),
        open("C", "C6", "消费额兑换代金", "TF_xfedh", "消费额兑换代金", sep),
        open("C", "C7", "积分兑换代金", "TF_jfdhdj", "积分兑换代金"),
        // D.日常操作
        open("D", "D1", "前台日结", "TF_qtrj", "前台日结算", false, "T4", "前台日结"),
        action("D", "D2", "操作员交接", A::Handover),
        open("D", "D3", "会员消费登记", "TF_memxf", "会员消费", sep),
        open("D", "D4", "消费额消费", "TF_memxfe", "消费额增值消费"),
        open("D", "D5", "积分消费", "TF_memjfxf", "积分消费登记"),
        open("D", "D6", "生日列表", "TF_memsr", "生日列表", sep, "T11", "生日列表"),
        open("D", "D7", "赠送代金", "TF_zsdj", "赠送代金"),
        // E.报表查询
        open("E", "E1", "会员消费排行", "TF_rptmem", "会员消费排行"),
        open("E", "E2", "免费项目统计", "TF_rptmf", "免费项目统计"),
        open("E", "E4", "会员综合情况分析", "TF_rptzh", "会员综合情况分析"),
        open("E", "E5", "会员情况查询", "TF_rpthy", "会员情况查询"),
        open("E", "E6", "代金统计", "TF_rptdj", "代金统计"),
        open("E", "E7", "会员消费情况", "TF_rpthyqk", "会员消费情况"),
        open("E", "E8", "会员消费项目", "TF_rpthyxm", "会员消费项目"),
        open("E", "E9", "日消费", "TF_rptrxf", "会员日消费"),
        open("E", "E10", "增值消费", "TF_rptzz", "增值消费"),
        open("E", "E11", "单据查询", "TF_rptdjv", "单据查询", sep),
        open("E", "E12", "会员列表", "TF_rpthylst", "会员列表"),
        open("E", "E13", "收款明细", "TF_rptsk", "收款明细", sep, "T10", "收款明细"),
        open("E", "E14", "日营业情况", "TF_rptryy", "日营业额情况", false, "T12", "日营业情况"),
        // F.帮助
        action("F", "N7", "关于", A::About),
    };
    return list;
}

QList<Command> CommandTable::toolbarCommands()
{
    QList<Command> out;
    // Only commands with a non-empty tool name are kept, in table order before the sort.
    for (const Command &c : commands())
        if (!c.toolName.isEmpty())
            out << c;
    std::sort(out.begin(), out.end(), [](const Command &a, const Command &b) {
        // Compares the number after the first character, so "T10" gives 10 and sorts after "T9". A
        // plain string comparison would place it between "T1" and "T2". A suffix that is not a
        // number gives 0. The tool names in the table are all distinct, so the unstable sort
        // leaves no ties.
        return a.toolName.mid(1).toInt() < b.toolName.mid(1).toInt();
    });
    return out;
}

const Command *CommandTable::find(const QString &name)
{
    // A linear scan that returns the first entry with this name, as a pointer into the static
    // list. An unknown name gives null.
    for (const Command &c : commands())
        if (c.name == name)
            return &c;
    return nullptr;
}
