#pragma once

#include "reports/report_query.h"

#include <QDate>
#include <QList>
#include <QString>

// What an operator typed into a query window's filters.
struct ReportFilter {
    QString card;    // card number (prefix or exact match, as the report says)
    QDate from;      // date range: after this day ...
    QDate to;        // ... up to and including this day
    QDate day;       // a single day
    QString feeType; // a fee type, "全部" for every type
    QString billNo;  // part of a bill number
};

// The statements of the query windows, built from their filters with every
// value bound. A null filter gives the page's initial statement (every row of
// its source). Filters:
// - card prefix: every card number that begins with the text as typed (a
//   typed % or _ matches itself); empty matches every row. Index range form.
// - exact card: only that card number; empty matches no member.
// - date range: after the from-day up to and including the to-day, as
//   half-open day bounds, so a time of day never moves a row across a bound.
// - single day: the rows of that day.
// - bill number: numbers that contain the text as typed.
namespace ReportQueries {

// 会员消费排行: every member, or the one whose number is the card as typed
// when the card holds more than blanks.
ReportQuery memberRanking(const ReportFilter *f);
// 免费项目统计: free items given to one card in a date range.
ReportQuery freeItems(const ReportFilter *f);
// 会员综合情况分析: fees of a type ("全部": every type) in a date range.
ReportQuery fees(const ReportFilter *f);
// 会员情况查询: the member with the card number (blanks removed at both ends).
ReportQuery memberByCard(const QString &card);
// 代金统计: vouchers given in a date range, with the member's present balance.
ReportQuery vouchersGiven(const ReportFilter *f);
// 会员消费情况 and the settlement page of 收款明细: settlements by card prefix
// in a date range.
ReportQuery settlements(const ReportFilter *f);
// 日营业额情况: settlements by card prefix on one day.
ReportQuery settlementsOfDay(const ReportFilter *f);
// 会员消费项目: item lines by card prefix in a date range.
ReportQuery itemLines(const ReportFilter *f);
// 会员日消费: item lines of one card on one day.
ReportQuery itemLinesOfDay(const ReportFilter *f);
// 增值消费: points lines / consumption-amount lines by card prefix in a range.
ReportQuery pointsLines(const ReportFilter *f);
ReportQuery amountLines(const ReportFilter *f);
// 单据查询: bills whose number contains the text.
ReportQuery bills(const ReportFilter *f);
// 会员列表: every member.
ReportQuery memberList(const ReportFilter *f);
// 收款明细, consumption page: the consumption ledger of one card in a range.
ReportQuery consumptionLines(const ReportFilter *f);

// The fee types offered by 会员综合情况分析, "全部" last.
QStringList feeTypes();

// The filter in words for a printed report's heading
// ("卡号：0001  从 2026-11-13 到 2026-12-13"); empty for no filter.
QString describe(const ReportFilter *f, bool card, bool range, bool day, bool feeType, bool billNo);

// Text for a LIKE pattern that matches `text` literally (escape character \).
QString likeLiteral(const QString &text);

} // namespace ReportQueries
