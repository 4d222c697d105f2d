/*
 * Prices and settles a member's open consumption bill. open reads his voucher and card balances,
 * the points his lines would earn, his bill lines and the deduction band for their total. change
 * and the two warnings judge typed payment text against those figures, refusal checks a full
 * input, and commit writes it in one transaction. commit updates the member row only while the
 * balances still cover the payments and his staged lines still count and sum as at open; it then
 * records the bill and moves the lines to the ledger. committed_ makes a second commit on the same
 * object refused.
 */
#include "sales/settlement.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"
#include "sales/bill_lines.h"
#include "sales/sales_member.h"

#include <tuple>

namespace {

// The points the member's bill lines earn by the rules of his class, as an
// expression over the member row being read or updated: for each line with a
// rule, amount (按金额) or quantity (anything else) times 分值 / 积分标准, the
// quotient first. A rule whose standard is 0 or empty gives nothing.
QString pointsExpression()
{
    // The expression refers to m_memmsg unqualified, so it works only inside a statement over
    // m_memmsg, as in open and commit. Example: amount 200 under 按金额 with 分值 1 and 积分标准 10 earns
    // 200 × (1 / 10) = 20.
    return QStringLiteral(
        "(select coalesce(sum(case when z.m_zkfs = '按金额' then l.m_je * (z.m_fz / z.m_jfbz) "
        "else l.m_count * (z.m_fz / z.m_jfbz) end), 0) "
        "from m_memproxf_zcb l join m_memzk z on z.m_proid = l.m_proid "
        "where l.m_memid = m_memmsg.m_id and l.m_djlx = '消费' and z.m_jfbz <> 0 "
        "and z.m_memclass_id in (select c.m_id from m_memclass c where c.m_name = m_memmsg.m_class))");
}

struct Parsed {
    Money voucher, card, cash, discount, change;
};

// Returns a message for text that is not a number or is below zero, and writes *out only when both
// checks pass. An empty return therefore means *out is set.
QString numberProblem(const QString &caption, const QString &text, Money *out)
{
    const auto m = Money::parse(text);
    if (!m)
        return caption + QStringLiteral("不是有效的数字：") + text.trimmed();
    if (m->isNegative())
        return caption + QStringLiteral("不能为负数");
    *out = *m;
    return {};
}

// A payment above what it is taken from; nothing paid never is, even from a
// balance that is below zero.
bool exceeds(Money payment, Money limit)
{
    // Examples: a voucher of 0 against a balance of -5 passes, 10 against 8 fails, and 8 against 8
    // passes.
    return payment > Money() && payment > limit;
}

} // namespace

// The points figure is read with the same expression that commit adds, so it shows what this
// settlement would credit.
Settlement Settlement::open(Database &db, const QString &memberId)
{
    Settlement s(db, memberId);
    {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select m_djye, m_ckye, ") + db.dialect().money(pointsExpression())
                                    + QStringLiteral(" from m_memmsg where m_id = ?"),
                                {memberId});
        if (!q.next())
            throw DbError(QStringLiteral("未找到该会员，不能结算"));
        s.amounts_.voucherBalance = Money::fromVariant(q.value(0));
        s.amounts_.cardBalance = Money::fromVariant(q.value(1));
        s.amounts_.points = Money::fromVariant(q.value(2));
    }
    // The lines are read after the member row and outside any transaction. commit later re-checks
    // their count and total against these figures.
    s.lines_ = BillLines(db, memberId, BillKind::Bill).lines();
    s.amounts_.lineCount = int(s.lines_.size());
    for (const BillLine &l : s.lines_) {
        s.amounts_.total += l.amount;
        if (l.voucherPayable)
            s.amounts_.voucherPayable += l.amount;
    }
    s.amounts_.receivable = s.amounts_.total;
    // Takes the m_ml row with the highest id whose range holds the total, with the lower bound
    // exclusive and the upper bound inclusive. For a total of 100 and a band 50 < total <= 100
    // deducting 10, receivable becomes 90 and discount 10. With no band, receivable stays at the
    // total.
    const QVariant deduction = Sql::scalar(
        db, QStringLiteral("select m_jq from m_ml where m_qs < ? and ? <= m_zz order by id desc limit 1"),
        {s.amounts_.total.toSql(), s.amounts_.total.toSql()});
    if (deduction.isValid()) {
        s.amounts_.receivable = s.amounts_.total - Money::fromVariant(deduction);
        s.amounts_.discount = s.amounts_.total - s.amounts_.receivable;
    }
    return s;
}

QString Settlement::voucherWarning(const QString &voucherText) const
{
    // Text that does not parse gives no warning here; refusal reports it when the whole input is
    // checked.
    const auto v = Money::parse(voucherText);
    return v && exceeds(*v, amounts_.voucherBalance) ? voucherOverBalanceText() : QString();
}

QString Settlement::cardWarning(const QString &cardText) const
{
    const auto c = Money::parse(cardText);
    return c && exceeds(*c, amounts_.cardBalance) ? cardOverBalanceText() : QString();
}

// nullopt covers every input that cannot yet give change: a bad number, a voucher or card above
// its limit, or payments short of receivable. Example: receivable 90, voucher 0, card 50 and cash
// 50 give change 10.
std::optional<Money> Settlement::change(const QString &voucher, const QString &card, const QString &cash) const
{
    const auto v = Money::parse(voucher);
    const auto c = Money::parse(card);
    const auto x = Money::parse(cash);
    if (!v || !c || !x)
        return std::nullopt;
    if (exceeds(*v, amounts_.voucherBalance) || exceeds(*v, amounts_.voucherPayable)
        || exceeds(*c, amounts_.cardBalance))
        return std::nullopt;
    const Money paid = *v + *c + *x;
    if (paid < amounts_.receivable)
        return std::nullopt;
    return paid - amounts_.receivable;
}

QString Settlement::refusal(const SettlementInput &input) const
{
    // The checks run in a fixed order and the first failure is returned, so an already settled or
    // empty bill is reported before any typed number. The four payment fields must each parse,
    // while the discount is checked only when not blank.
    if (committed_)
        return alreadySettledText();
    if (amounts_.lineCount == 0 || amounts_.receivable.isZero())
        return emptyBillText();
    if (amounts_.receivable.isNegative())
        return QStringLiteral("应收款不能为负数，退回的项目请在会员退货中登记");
    Parsed p;
    for (const auto &[caption, text, out] :
         {std::tuple{QStringLiteral("代金结算"), input.voucher, &p.voucher},
          std::tuple{QStringLiteral("卡结算"), input.card, &p.card},
          std::tuple{QStringLiteral("现金结算"), input.cash, &p.cash},
          std::tuple{QStringLiteral("找零金额"), input.change, &p.change}}) {
        const QString problem = numberProblem(caption, text, out);
        if (!problem.isEmpty())
            return problem;
    }
    if (!input.discount.trimmed().isEmpty()) {
        const QString problem = numberProblem(QStringLiteral("优惠金额"), input.discount, &p.discount);
        if (!problem.isEmpty())
            return problem;
    }
    if (exceeds(p.voucher, amounts_.voucherBalance))
        return voucherOverBalanceText();
    if (exceeds(p.voucher, amounts_.voucherPayable))
        return voucherOverPayableText();
    if (exceeds(p.card, amounts_.cardBalance))
        return cardOverBalanceText();
    if (p.voucher + p.card + p.cash < amounts_.receivable)
        return notCoveredText();
    // The change may not exceed the overpayment. With receivable 90 and payments of 100, a change
    // of 10 passes and 11 is refused.
    if (p.change > p.voucher + p.card + p.cash - amounts_.receivable)
        return changeTooLargeText();
    return {};
}

void Settlement::commit(const SettlementInput &input, const QString &operatorName, const QDate &day)
{
    // refusal runs first, so each parsed value below is present. A blank discount falls back to
    // the band's discount from open.
    const QString refused = refusal(input);
    if (!refused.isEmpty())
        throw DbError(refused);
    const Money voucher = *Money::parse(input.voucher);
    const Money card = *Money::parse(input.card);
    const Money cash = *Money::parse(input.cash);
    const Money change = *Money::parse(input.change);
    // The discount goes only into the bill record; the amounts charged come from the receivable
    // and payments.
    const Money discount = input.discount.trimmed().isEmpty() ? amounts_.discount : *Money::parse(input.discount);
    const Dialect &d = db_->dialect();
    const QString kind = billKindText(BillKind::Bill);

    bool written = false;
    {
        Transaction tx(*db_);
        // 0. PostgreSQL: the member row is locked before anything is read, so
        // that every statement below sees his lines as they are now. Without
        // it, an update that waited for another settlement of the same member
        // would re-check the row against the lines read before that one
        // committed, and could take lines entered since for the bill that was
        // totalled. Entering or changing his lines waits meanwhile (BillLines).
        // SQLite: BEGIN IMMEDIATE has already made this the only writer.
        if (const QString lock = d.forUpdate(); !lock.isEmpty())
            Sql::exec(*db_, QStringLiteral("select id from m_memmsg where m_id = ?") + lock, {memberId_});
        // 1. The member row: consumption amount, points, payments and count,
        // only while the balances cover the payments and the bill is still
        // the one that was totalled.
        QString update =
            QStringLiteral("update m_memmsg set m_ljxfe = %1, m_yxxfe = %2, m_ljjf = %3, m_yxjf = %4, "
                           "m_djye = %5, m_ckye = %6, m_count = m_count - 1 where m_id = ? and m_zt = ?")
                .arg(d.money(QStringLiteral("m_ljxfe + cast(? as numeric)")),
                     d.money(QStringLiteral("m_yxxfe + cast(? as numeric)")),
                     d.money(QStringLiteral("m_ljjf + ") + pointsExpression()),
                     d.money(QStringLiteral("m_yxjf + ") + pointsExpression()),
                     d.money(QStringLiteral("m_djye - cast(? as numeric)")),
                     d.money(QStringLiteral("m_ckye - cast(? as numeric)")));
        // Bind order follows the placeholders: the bill total twice for m_ljxfe and m_yxxfe, the
        // voucher for m_djye and the card for m_ckye, then the member id and 正常 status.
        // pointsExpression binds nothing.
        QVariantList values{amounts_.total.toSql(), amounts_.total.toSql(), voucher.toSql(), card.toSql(),
                            memberId_, SalesMember::normalStatus()};
        // Balance guards are added only for positive payments, as in exceeds, so a zero payment
        // passes even when the balance is below zero.
        if (voucher > Money()) {
            update += QStringLiteral(" and m_djye >= cast(? as numeric)");
            values << voucher.toSql();
        }
        if (card > Money()) {
            update += QStringLiteral(" and m_ckye >= cast(? as numeric)");
            values << card.toSql();
        }
        // The staged lines must still number lineCount and sum to total, as read by open;
        // otherwise no row matches. returning gives the balances after subtraction, and the bill
        // record rebuilds the balances held before it by adding the payments back.
        update += QStringLiteral(" and (select count(*) from m_memproxf_zcb where m_memid = ? and m_djlx = ?) = ?"
                                 " and (select ")
                  + d.money(QStringLiteral("coalesce(sum(m_je), 0)"))
                  + QStringLiteral(" from m_memproxf_zcb where m_memid = ? and m_djlx = ?) = cast(? as numeric)"
                                   " returning m_djye, m_ckye");
        values << memberId_ << kind << amounts_.lineCount << memberId_ << kind << amounts_.total.toSql();
        Money voucherAfter, cardAfter;
        bool changed = false;
        {
            // A returned row is the only sign that the update matched. q.finish ends the result
            // set before the next statements run.
            QSqlQuery q = Sql::exec(*db_, update, values);
            if (q.next()) {
                changed = true;
                voucherAfter = Money::fromVariant(q.value(0));
                cardAfter = Money::fromVariant(q.value(1));
            }
            q.finish();
        }
        if (changed) {
            // 2. The bill record, with the balances really held before it.
            Sql::exec(*db_,
                      QStringLiteral("insert into m_memxfjzb (m_memid, m_ysk, m_xfjehj, m_djye, m_yxdjjs, m_djjs, "
                                     "m_ksye, m_xjjs, m_kjs, m_zlje, m_yhje, m_czy, m_jsrq, m_djh) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {memberId_, amounts_.receivable.toSql(), amounts_.total.toSql(),
                       (voucherAfter + voucher).toSql(), amounts_.voucherPayable.toSql(), voucher.toSql(),
                       (cardAfter + card).toSql(), cash.toSql(), card.toSql(), change.toSql(), discount.toSql(),
                       Gbk::cut(operatorName, 12), day, input.billNumber});
            // 3. The lines to the ledger, 4. out of the staging table.
            const int moved = Sql::execAffected(
                *db_,
                QStringLiteral("insert into m_memproxf (m_memid, m_proid, m_proname, m_gg, m_xh, m_count, m_dj, m_je, "
                               "m_yj, m_czy, m_xfrq, m_ordjxf) select m_memid, m_proid, m_proname, m_gg, m_xh, "
                               "m_count, m_dj, m_je, m_yj, m_czy, m_xfrq, m_ordjxf from m_memproxf_zcb "
                               "where m_memid = ? and m_djlx = ?"),
                {memberId_, kind});
            // The moved and removed counts must both equal lineCount. A mismatch throws before
            // tx.commit, so the member update and bill record are not committed with a different
            // set of lines.
            if (moved != amounts_.lineCount)
                throw DbError(billChangedText());
            const int removed = Sql::execAffected(
                *db_, QStringLiteral("delete from m_memproxf_zcb where m_memid = ? and m_djlx = ?"),
                {memberId_, kind});
            if (removed != amounts_.lineCount)
                throw DbError(billChangedText());
            tx.commit();
            written = true;
        }
    }
    // Reached when the member update matched no row; the reason is looked up again after the
    // transaction block.
    if (!written)
        throw DbError(refusalAtWrite(voucher, card));
    committed_ = true;
}

// Explains a failed member update by re-reading the row: a missing member, a status other than 正常,
// a voucher or card above the current balance, and otherwise a bill changed since open. Example: a
// voucher of 50 against a balance now at 30 gives the over-balance text followed by the current
// voucher balance.
QString Settlement::refusalAtWrite(Money voucher, Money card) const
{
    QSqlQuery q = Sql::exec(*db_, QStringLiteral("select m_zt, m_djye, m_ckye from m_memmsg where m_id = ?"),
                            {memberId_});
    if (!q.next())
        return QStringLiteral("未找到该会员，不能结算");
    const QString status = q.value(0).toString();
    if (status != SalesMember::normalStatus())
        return QStringLiteral("会员卡状态为“%1”，不能结算").arg(status);
    const Money voucherBalance = Money::fromVariant(q.value(1));
    const Money cardBalance = Money::fromVariant(q.value(2));
    if (exceeds(voucher, voucherBalance))
        return voucherOverBalanceText() + QStringLiteral("\n当前代金余额：") + voucherBalance.toString();
    if (exceeds(card, cardBalance))
        return cardOverBalanceText() + QStringLiteral("\n当前卡上余额：") + cardBalance.toString();
    return billChangedText();
}
