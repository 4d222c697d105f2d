/*
 * Builds the SQL statements behind the report windows. Each query function takes the window's
 * filters and returns a ReportQuery of select list, table source, key and order, with conditions
 * added through addCondition and bound as parameters. A null filter yields the statement without
 * conditions, which a page opens before any "查询". Small helpers add the card-prefix, date-range
 * and single-day conditions. feeTypes(), describe() and likeLiteral() supply the fee-type choices,
 * the heading's condition line and the escaping of LIKE patterns.
 */
#include "reports/report_queries.h"

#include "db/dialect.h"

namespace {

// The fee-type choice that means no restriction: fees() skips the condition for it, and feeTypes()
// lists it last.
const QString kAll = QStringLiteral("全部");

// Card number, prefix match (index range); an empty text adds nothing.
void cardPrefix(ReportQuery &q, const QString &column, const QString &card)
{
    if (card.isEmpty())
        return;
    // Dialect::prefixRange is the same text on every engine.
    q.addCondition(QStringLiteral("(%1 >= ? and %1 < ?)").arg(column), {card, prefixUpperBound(card)});
}

// After `from` up to and including `to`, as whole days.
void dayRange(ReportQuery &q, const QString &column, const QDate &from, const QDate &to)
{
    // With from = D and to = D+2, the bounds are D+1 and D+3, so rows timed anywhere on D+1 or D+2
    // match. Any time of day up to midnight after the last day counts.
    q.addCondition(QStringLiteral("%1 >= ? and %1 < ?").arg(column), {from.addDays(1), to.addDays(1)});
}

void oneDay(ReportQuery &q, const QString &column, const QDate &day)
{
    // Half-open: rows from the start of day up to, but not including, the start of the next day.
    q.addCondition(QStringLiteral("%1 >= ? and %1 < ?").arg(column), {day, day.addDays(1)});
}

// Leaving order empty, as memberRanking, memberByCard, bills and memberList do, leaves the sort to
// the key alone.
ReportQuery source(const QString &select, const QString &from, const QString &key, const QString &order = {})
{
    ReportQuery q;
    q.select = select;
    q.from = from;
    q.key = key;
    q.order = order;
    return q;
}

// A member's row as reports show it: everything but the card password and
// the photo.
const QString kMember = QStringLiteral(
    "id, m_id, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, m_dz, m_yb, m_dw, m_phone, m_mobile, m_ywy, "
    "m_bz, m_birthday, m_zcrq, m_yxq, m_dqrq, m_ckye, m_djye, m_ljjf, m_yxjf, m_ljxfe, m_yxxfe, m_count, m_zt");

// The ledger views with the ledger's key, so that their order is stable.
const QString kItemLines = QStringLiteral(
    "x.id, x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_gg, x.m_xh, x.m_count, x.m_dj, x.m_je, x.m_yj, "
    "x.m_czy, x.m_xfrq");
const QString kItemFrom = QStringLiteral("m_memproxf x left outer join m_memmsg m on m.m_id = x.m_memid");

ReportQuery itemSource()
{
    return source(kItemLines, kItemFrom, QStringLiteral("x.id"), QStringLiteral("x.m_xfrq"));
}

ReportQuery pointsSource()
{
    return source(QStringLiteral("x.id, x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_dw, x.m_xh, x.m_count, "
                                 "x.m_jf, x.m_hjjf, x.m_bz, x.m_xfrq, x.m_czy"),
                  QStringLiteral("m_memjfxf x left outer join m_memmsg m on m.m_id = x.m_memid"), QStringLiteral("x.id"),
                  QStringLiteral("x.m_xfrq"));
}

ReportQuery amountSource()
{
    return source(QStringLiteral("x.id, x.m_memid, m.m_name, x.m_proid, x.m_proname, x.m_dw, x.m_xh, x.m_count, "
                                 "x.m_xfe, x.m_hjxfe, x.m_bz, x.m_xfrq, x.m_czy"),
                  QStringLiteral("m_memxfexf x left outer join m_memmsg m on m.m_id = x.m_memid"), QStringLiteral("x.id"),
                  QStringLiteral("x.m_xfrq"));
}

} // namespace

namespace ReportQueries {

ReportQuery memberRanking(const ReportFilter *f)
{
    ReportQuery q = source(kMember, QStringLiteral("m_memmsg"), QStringLiteral("id"));
    // A card of only spaces adds no condition. Otherwise the card is compared exactly, as typed.
    if (f && !f->card.trimmed().isEmpty())
        q.addCondition(QStringLiteral("m_id = ?"), {f->card});
    return q;
}

ReportQuery freeItems(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("m_memzsxf"), QStringLiteral("id"), QStringLiteral("m_zsrq"));
    if (f) {
        // An exact card match, unlike the prefix match of settlements() and the ledger lists.
        q.addCondition(QStringLiteral("m_memid = ?"), {f->card});
        dayRange(q, QStringLiteral("m_zsrq"), f->from, f->to);
    }
    return q;
}

ReportQuery fees(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("m_memsxf"), QStringLiteral("id"), QStringLiteral("m_xfrq"));
    if (f) {
        // Every fee type except "全部" becomes an equality condition; "全部" keeps all types.
        if (f->feeType != kAll)
            q.addCondition(QStringLiteral("m_sxclass = ?"), {f->feeType});
        dayRange(q, QStringLiteral("m_xfrq"), f->from, f->to);
    }
    return q;
}

ReportQuery memberByCard(const QString &card)
{
    ReportQuery q = source(kMember, QStringLiteral("m_memmsg"), QStringLiteral("id"));
    // The card is trimmed here before binding, so surrounding spaces from the input do not prevent
    // a match.
    q.addCondition(QStringLiteral("m_id = ?"), {card.trimmed()});
    return q;
}

ReportQuery vouchersGiven(const ReportFilter *f)
{
    ReportQuery q = source(
        QStringLiteral("m_djcz.id, m_djcz.m_id AS \"卡号\", m_djcz.m_zsdje AS \"赠送代金额\", m_memmsg.m_djye AS \"代金余额\", "
                       "m_djcz.m_zssj AS \"赠送时间\", m_djcz.m_czy AS \"操作员\", m_djcz.m_sm AS \"说明\""),
        QStringLiteral("m_memmsg INNER JOIN m_djcz ON m_memmsg.m_id = m_djcz.m_id"), QStringLiteral("m_djcz.id"),
        QStringLiteral("m_djcz.m_zssj"));
    if (f)
        dayRange(q, QStringLiteral("m_djcz.m_zssj"), f->from, f->to);
    return q;
}

ReportQuery settlements(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("memqk"), QStringLiteral("id"), QStringLiteral("m_jsrq"));
    if (f) {
        cardPrefix(q, QStringLiteral("m_memid"), f->card);
        dayRange(q, QStringLiteral("m_jsrq"), f->from, f->to);
    }
    return q;
}

ReportQuery settlementsOfDay(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("memqk"), QStringLiteral("id"), QStringLiteral("m_jsrq"));
    if (f) {
        cardPrefix(q, QStringLiteral("m_memid"), f->card);
        oneDay(q, QStringLiteral("m_jsrq"), f->day);
    }
    return q;
}

ReportQuery itemLines(const ReportFilter *f)
{
    ReportQuery q = itemSource();
    if (f) {
        cardPrefix(q, QStringLiteral("x.m_memid"), f->card);
        dayRange(q, QStringLiteral("x.m_xfrq"), f->from, f->to);
    }
    return q;
}

ReportQuery itemLinesOfDay(const ReportFilter *f)
{
    ReportQuery q = itemSource();
    if (f) {
        q.addCondition(QStringLiteral("x.m_memid = ?"), {f->card});
        oneDay(q, QStringLiteral("x.m_xfrq"), f->day);
    }
    return q;
}

ReportQuery pointsLines(const ReportFilter *f)
{
    ReportQuery q = pointsSource();
    if (f) {
        cardPrefix(q, QStringLiteral("x.m_memid"), f->card);
        dayRange(q, QStringLiteral("x.m_xfrq"), f->from, f->to);
    }
    return q;
}

ReportQuery amountLines(const ReportFilter *f)
{
    ReportQuery q = amountSource();
    if (f) {
        cardPrefix(q, QStringLiteral("x.m_memid"), f->card);
        dayRange(q, QStringLiteral("x.m_xfrq"), f->from, f->to);
    }
    return q;
}

ReportQuery bills(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("m_memxfjzb"), QStringLiteral("id"));
    // The bill number matches anywhere in m_djh, with its wildcard characters escaped. For
    // example, "A_1%" becomes the pattern "%A\_1\%%", which finds only bill numbers containing the
    // literal text "A_1%".
    if (f)
        q.addCondition(QStringLiteral("m_djh like ? escape '\\'"),
                       {QStringLiteral("%") + likeLiteral(f->billNo) + QStringLiteral("%")});
    return q;
}

// The filter is ignored, so "查询" and the initial statement return the same rows.
ReportQuery memberList(const ReportFilter *)
{
    return source(kMember, QStringLiteral("m_memmsg"), QStringLiteral("id"));
}

ReportQuery consumptionLines(const ReportFilter *f)
{
    ReportQuery q = source(QStringLiteral("*"), QStringLiteral("m_memproxf"), QStringLiteral("id"), QStringLiteral("m_xfrq"));
    if (f) {
        q.addCondition(QStringLiteral("m_memid = ?"), {f->card});
        dayRange(q, QStringLiteral("m_xfrq"), f->from, f->to);
    }
    return q;
}

QStringList feeTypes()
{
    return {QStringLiteral("办卡手续费"), QStringLiteral("会费"),     QStringLiteral("资格转让手续费"),
            QStringLiteral("升级手续费"), QStringLiteral("补办手续费"), QStringLiteral("退会手续费"), kAll};
}

QString describe(const ReportFilter *f, bool card, bool range, bool day, bool feeType, bool billNo)
{
    // No filter means no query ran, so the heading gets no condition line.
    if (!f)
        return {};
    QStringList parts;
    const QString iso = QStringLiteral("yyyy-MM-dd");
    // The parts follow a fixed order (card, fee type, range, day, bill number) and are joined with
    // two spaces. For example, a card "123" and a range give "卡号：123  从 … 到 …", with dates in
    // yyyy-MM-dd form.
    if (card && !f->card.trimmed().isEmpty())
        parts << QStringLiteral("卡号：") + f->card;
    // Always listed when the window has the filter, "全部" included, whereas an empty card or bill
    // number is left out.
    if (feeType)
        parts << QStringLiteral("费用类型：") + f->feeType;
    if (range)
        parts << QStringLiteral("从 %1 到 %2").arg(f->from.toString(iso), f->to.toString(iso));
    if (day)
        parts << QStringLiteral("日期：") + f->day.toString(iso);
    if (billNo && !f->billNo.isEmpty())
        parts << QStringLiteral("单据号：") + f->billNo;
    return parts.join(QStringLiteral("  "));
}

QString likeLiteral(const QString &text)
{
    QString out;
    // The result is at least as long as the input; each backslash, percent sign or underscore adds
    // one more character.
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash itself is escaped first, so user text can never produce a stray escape; it
        // must match the "escape '\\'" clause in bills().
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

} // namespace ReportQueries
