/*
 * Builds the report menu's query-window definitions as plain values. Small helpers turn UTF-8
 * literals into QueryColumn, QueryWindowDef and QueryPageDef values, and shared grid builders
 * supply column lists that several windows reuse. Each public function sets a window's filter
 * flags and appends one or two pages, each naming a template file, a grid and the ReportQueries
 * function that fills it. Only second pages have their data set changed, to RMDBDataSet2. Every
 * call builds fresh definitions, and all() calls each builder once.
 */
#include "reports/report_windows.h"

namespace {

// A plain grid column whose fourth member is false; sum() differs only by passing true, which
// marks the columns settlementGrid's comment calls totals. Width defaults to 10 characters.
QueryColumn col(const char *caption, const char *field, int width = 10)
{
    return QueryColumn{QString::fromUtf8(caption), QString::fromUtf8(field), QString(), false, width};
}

QueryColumn sum(const char *caption, const char *field, int width = 10)
{
    return QueryColumn{QString::fromUtf8(caption), QString::fromUtf8(field), QString(), true, width};
}

QueryWindowDef window(const char *cls, const char *title)
{
    QueryWindowDef d;
    d.className = QString::fromUtf8(cls);
    d.title = QString::fromUtf8(title);
    return d;
}

// The query is kept as a callable that takes a ReportFilter pointer and returns a ReportQuery.
// Only the two-page windows pass a title, so the rest leave it empty.
QueryPageDef page(const char *templateFile, QList<QueryColumn> columns,
                  std::function<ReportQuery(const ReportFilter *)> query, const char *title = "")
{
    QueryPageDef p;
    p.title = QString::fromUtf8(title);
    p.templateFile = QString::fromUtf8(templateFile);
    p.columns = std::move(columns);
    p.query = std::move(query);
    return p;
}

// The settlement grid over memqk, with totals on its eight amounts.
QList<QueryColumn> settlementGrid()
{
    // Twelve columns: card, name, the eight totalled amounts in this order, then operator and
    // settlement date, which is 19 characters wide to fit yyyy-MM-dd HH:mm:ss. Three pages share
    // this grid, so a change here alters all of them.
    return {col("卡号", "m_memid", 12),       col("姓名", "m_name", 8),           sum("应收款", "m_ysk"),
            sum("消费金额合计", "m_xfjehj", 12), sum("代金余额", "m_djye"),          sum("允许代金结算", "m_yxdjjs", 12),
            sum("代金结算", "m_djjs"),          sum("卡上余额", "m_ksye"),          sum("现金结算", "m_xjjs"),
            sum("卡结算", "m_kjs"),             col("操作员", "m_czy", 8),          col("结算日期", "m_jsrq", 19)};
}

// The item-line grid over memxfqm.
QList<QueryColumn> itemGrid()
{
    // Shared by itemsConsumed and dayConsumption; unlike settlementGrid, none of its columns is
    // totalled.
    return {col("卡号", "m_memid", 12), col("姓名", "m_name", 8),   col("项目编码", "m_proid"),
            col("项目名称", "m_proname", 14), col("规格", "m_gg", 6), col("型号", "m_xh", 6),
            col("数量", "m_count", 6),  col("单价", "m_dj", 8),     col("金额", "m_je", 8),
            col("原价", "m_yj", 8),     col("操作员", "m_czy", 8),  col("结算日期", "m_xfrq", 19)};
}

QList<QueryColumn> valueAddedGrid(bool points)
{
    QList<QueryColumn> c{col("卡号", "m_memid", 12), col("姓名", "m_name", 8), col("项目编码", "m_proid"),
                         col("项目名称", "m_proname", 14), col("单位", "m_dw", 6), col("型号", "m_xh", 6),
                         col("数量", "m_count", 6)};
    // The two valueAdded pages differ only in these two columns, points (m_jf, totalled as m_hjjf)
    // or spending (m_xfe, totalled as m_hjxfe); the other ten columns and their order are common.
    if (points)
        c << col("积分", "m_jf", 8) << sum("合计积分", "m_hjjf");
    else
        c << col("消费额", "m_xfe", 8) << sum("合计消费额", "m_hjxfe");
    c << col("标志", "m_bz", 6) << col("消费日期", "m_xfrq", 19) << col("操作员", "m_czy", 8);
    return c;
}

} // namespace

namespace ReportWindows {

QueryWindowDef memberRanking()
{
    QueryWindowDef d = window("TF_rptmem", "会员消费排行");
    d.card = true;
    // Member rows here are keyed by m_id, while the settlement and item grids use m_memid.
    d.pages << page("memxfph.rmf",
                    {col("卡号", "m_id", 12), col("姓名", "m_name", 8), col("累计消费额", "m_ljxfe"),
                     col("累计积分", "m_ljjf"), col("身份证", "m_sfz", 18), col("电话", "m_phone", 12),
                     col("手机", "m_mobile", 11), col("注册日期", "m_zcrq", 19)},
                    ReportQueries::memberRanking);
    return d;
}

QueryWindowDef freeItems()
{
    QueryWindowDef d = window("TF_rptmf", "免费项目统计");
    d.card = d.range = true;
    d.pages << page("promf.rmf",
                    {col("赠送日期", "m_zsrq", 19), col("项目编码", "m_proid"), col("项目名称", "m_proname", 14),
                     col("规格", "m_gg", 6), col("赠送数量", "m_count", 8), col("操作员", "m_czy", 8)},
                    ReportQueries::freeItems);
    return d;
}

QueryWindowDef fees()
{
    QueryWindowDef d = window("TF_rptzh", "会员综合情况分析");
    d.feeType = d.range = true;
    d.pages << page("memzhqk.rmf",
                    {col("卡号", "m_id", 12), sum("应收金额", "m_ysje"), sum("实收金额", "m_ssje"),
                     sum("优惠金额", "m_yhje"), col("备注", "m_bz", 16), col("费用类型", "m_sxclass", 14)},
                    ReportQueries::fees);
    return d;
}

QueryWindowDef vouchers()
{
    QueryWindowDef d = window("TF_rptdj", "代金统计");
    d.range = true;
    // Each field name is the caption text itself, so the rows vouchersGiven returns must carry
    // columns named exactly so for the grid to bind them.
    d.pages << page("daijintongji.rmf",
                    {col("卡号", "卡号", 12), col("赠送代金额", "赠送代金额", 11), col("代金余额", "代金余额"),
                     col("赠送时间", "赠送时间", 19), col("操作员", "操作员", 8), col("说明", "说明", 16)},
                    ReportQueries::vouchersGiven);
    return d;
}

QueryWindowDef memberSettlements()
{
    QueryWindowDef d = window("TF_rpthyqk", "会员消费情况");
    d.card = d.range = true;
    d.pages << page("memxfqk.rmf", settlementGrid(), ReportQueries::settlements);
    return d;
}

QueryWindowDef itemsConsumed()
{
    QueryWindowDef d = window("TF_rpthyxm", "会员消费项目");
    d.card = d.range = true;
    d.pages << page("memxfxm.rmf", itemGrid(), ReportQueries::itemLines);
    return d;
}

QueryWindowDef dayConsumption()
{
    QueryWindowDef d = window("TF_rptrxf", "会员日消费");
    d.card = d.day = true;
    d.pages << page("memrxf.rmf", itemGrid(), ReportQueries::itemLinesOfDay);
    return d;
}

QueryWindowDef valueAdded()
{
    QueryWindowDef d = window("TF_rptzz", "增值消费");
    d.card = d.range = true;
    d.pages << page("memjf.rmf", valueAddedGrid(true), ReportQueries::pointsLines, "会员积分记录");
    QueryPageDef second = page("memxfe.rmf", valueAddedGrid(false), ReportQueries::amountLines, "会员消费额记录");
    // The second page is switched to RMDBDataSet2, one of the data set names template column bands
    // bind to; the first page keeps the default.
    second.dataSet = QStringLiteral("RMDBDataSet2");
    d.pages << second;
    return d;
}

QueryWindowDef bills()
{
    QueryWindowDef d = window("TF_rptdjv", "单据查询");
    d.billNo = true;
    // No template file is named, and every column is a plain col(), so nothing here is totalled.
    // The widths are narrower than settlementGrid's, and the settlement date is cut to 10
    // characters.
    d.pages << page("",
                    {col("卡号", "m_memid", 10), col("应收款", "m_ysk", 7), col("消费金额合计", "m_xfjehj", 12),
                     col("代金余额", "m_djye", 7), col("允许代金结算", "m_yxdjjs", 12), col("代金结算", "m_djjs", 7),
                     col("卡上余额", "m_ksye", 7), col("现金结算", "m_xjjs", 7), col("卡结算", "m_kjs", 7),
                     col("找零金额", "m_zlje", 7), col("优惠金额", "m_yhje", 7), col("操作员", "m_czy", 6),
                     col("结算日期", "m_jsrq", 10)},
                    ReportQueries::bills);
    return d;
}

QueryWindowDef memberList()
{
    QueryWindowDef d = window("TF_rpthylst", "会员列表");
    // The query flag is switched off and workbook export switched on; the single page is marked
    // openOnShow.
    d.query = false;
    d.exportExcel = true;
    QueryPageDef p = page("memlist.rmf",
                          {col("卡号", "m_id", 12), col("姓名", "m_name", 8), col("性别", "m_sex", 4),
                           col("生日", "m_birthday"), col("类别", "m_class", 8), col("学历", "m_xl", 6),
                           col("身份证", "m_sfz", 18), col("单位", "m_dw", 14), col("邮编", "m_yb", 6),
                           col("地址", "m_dz", 18), col("职业", "m_zy", 6), col("电话", "m_phone", 12),
                           col("手机", "m_mobile", 11)},
                          ReportQueries::memberList);
    p.openOnShow = true;
    d.pages << p;
    return d;
}

QueryWindowDef receipts()
{
    QueryWindowDef d = window("TF_rptsk", "收款明细");
    d.card = d.range = true;
    QueryPageDef first = page("xfmx.rmf",
                              {col("项目编码", "m_proid"), col("项目名称", "m_proname", 14), col("数量", "m_count", 6),
                               col("单价", "m_dj", 8), col("金额", "m_je", 8), col("消费日期", "m_xfrq", 19),
                               col("操作员", "m_czy", 8)},
                              ReportQueries::consumptionLines, "消费明细");
    // Only the first page is marked openAtCreation; the second, the settlement grid on
    // RMDBDataSet2, keeps its defaults.
    first.openAtCreation = true;
    QueryPageDef second = page("jiesuanmx.rmf", settlementGrid(), ReportQueries::settlements, "结算明细");
    second.dataSet = QStringLiteral("RMDBDataSet2");
    d.pages << first << second;
    return d;
}

QueryWindowDef dayTakings()
{
    QueryWindowDef d = window("TF_rptryy", "日营业额情况");
    d.card = d.day = true;
    d.pages << page("ryyqk.rmf", settlementGrid(), ReportQueries::settlementsOfDay);
    return d;
}

QList<QueryWindowDef> all()
{
    // Twelve builders, one for each window declared in the header; a new window has to be added in
    // both places.
    return {memberRanking(), freeItems(),  fees(),  vouchers(),   memberSettlements(), itemsConsumed(),
            dayConsumption(), valueAdded(), bills(), memberList(), receipts(),          dayTakings()};
}

} // namespace ReportWindows
