#pragma once

#include "reports/query_window.h"

// The query windows of the reports menu as data: filters, pages, grids,
// footers, templates and statements.
namespace ReportWindows {

QueryWindowDef memberRanking();       // TF_rptmem   会员消费排行
QueryWindowDef freeItems();           // TF_rptmf    免费项目统计
QueryWindowDef fees();                // TF_rptzh    会员综合情况分析
QueryWindowDef vouchers();            // TF_rptdj    代金统计
QueryWindowDef memberSettlements();   // TF_rpthyqk  会员消费情况
QueryWindowDef itemsConsumed();       // TF_rpthyxm  会员消费项目
QueryWindowDef dayConsumption();      // TF_rptrxf   会员日消费
QueryWindowDef valueAdded();          // TF_rptzz    增值消费 (two pages)
QueryWindowDef bills();               // TF_rptdjv   单据查询
QueryWindowDef memberList();          // TF_rpthylst 会员列表
QueryWindowDef receipts();            // TF_rptsk    收款明细 (two pages)
QueryWindowDef dayTakings();          // TF_rptryy   日营业额情况

// Every one of them, by class name.
QList<QueryWindowDef> all();

} // namespace ReportWindows
