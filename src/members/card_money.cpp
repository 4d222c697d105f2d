/*
 * Card money operations on members' rows in m_memmsg: lookups by card and password or by row id,
 * deposits, withdrawals, cash-to-voucher exchange and reads of the deposit and withdrawal ledgers.
 * Each write runs in one Transaction. It changes the balance with UPDATE … RETURNING, so the
 * ledger row is built from what the database holds after the change, then inserts the ledger row
 * and commits. A throw at any step rolls both back. Deposit and withdrawal amounts must be whole
 * yuan, that is, a multiple of Money::kScale units.
 */
#include "members/card_money.h"

#include "db/column_widths.h"
#include "db/database.h"
#include "db/date_math.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QDateTime>
#include <QSqlQuery>

namespace {

const QString kAccountColumns = QStringLiteral(
    "m.id, m.m_id, m.m_name, m.m_sfz, m.m_bz, m.m_class, m.m_yxq, m.m_ckye, m.m_djye, "
    "(select min(c.m_id) from m_memclass c where c.m_name = m.m_class) as classid");

// Read by position in the order of kAccountColumns (by name, every field
// would build the result's record again).
CardAccount accountOf(const QSqlQuery &q)
{
    CardAccount a;
    a.rowId = q.value(0).toLongLong();
    a.card = q.value(1).toString();
    a.name = q.value(2).toString();
    a.idNumber = q.value(3).toString();
    a.remark = q.value(4).toString();
    a.memberClass = q.value(5).toString();
    a.months = q.value(6).toInt();
    a.cardBalance = Money::fromVariant(q.value(7));
    a.voucherBalance = Money::fromVariant(q.value(8));
    a.classId = q.value(9).toString();
    return a;
}

QString operatorText(const char *ledger, const QString &name)
{
    // Cuts the name by GBK width to the m_czy column width of the given ledger table.
    return Gbk::cut(name, ColumnWidths::of(QLatin1String(ledger), QStringLiteral("m_czy")));
}

QDateTime today()
{
    // Ledger dates are midnight of today; the time of day is not recorded.
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

QVariant remarkValue(const QString &remark)
{
    // A null remark is bound as a typed null string and is stored as NULL; an empty but non-null
    // remark is stored as an empty string.
    return remark.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(remark);
}

void requireWholeYuan(Money amount, const QString &caption)
{
    // Example: 150 yuan passes; 0, negative amounts and any fraction such as 12.5 yuan throw.
    if (amount.units() <= 0 || amount.units() % Money::kScale != 0)
        throw DbError(QStringLiteral("%1必须是大于0的整数（元）").arg(caption));
}

QString noMember()
{
    return QStringLiteral("请先输入卡号和密码查询会员");
}

} // namespace

QString Withdrawal::message() const
{
    switch (outcome) {
    case Outcome::Done:
        return QStringLiteral("取款成功");
    case Outcome::OverBalance:
        return QStringLiteral("取款金额大于了卡内余额！");
    case Outcome::NoMember:
        break;
    }
    // NoMember falls through to the generic failure text.
    return QStringLiteral("取款失败");
}

std::optional<CardAccount> CardMoney::find(Database &db, const QString &card, const QString &password)
{
    // The card number and password must both match; if several rows match, the lowest id wins.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select ") + kAccountColumns
                                + QStringLiteral(" from m_memmsg m where m.m_id = ? and m.m_pwd = ? order by m.id limit 1"),
                            {card, password});
    if (!q.next())
        return std::nullopt;
    return accountOf(q);
}

std::optional<CardAccount> CardMoney::account(Database &db, qint64 rowId)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select ") + kAccountColumns + QStringLiteral(" from m_memmsg m where m.id = ?"),
                            {rowId});
    if (!q.next())
        return std::nullopt;
    return accountOf(q);
}

Money CardMoney::wholeYuan(const QString &text, const QString &caption)
{
    const QString t = text.trimmed();
    // Only one to nine plain digits pass, so signs, spaces inside the text, decimal points and
    // empty text are rejected. Example: " 200 " gives 200 yuan, while "200.0" and "-5" throw; "0"
    // then fails requireWholeYuan.
    bool digits = !t.isEmpty() && t.size() <= 9;
    for (const QChar c : t)
        digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digits)
        throw DbError(QStringLiteral("请输入%1（整数元）").arg(caption));
    const Money m = Money::fromUnits(t.toLongLong() * Money::kScale);
    requireWholeYuan(m, caption);
    return m;
}

CardBalances CardMoney::deposit(Database &db, qint64 rowId, Money amount, const QString &remark,
                                const QString &operatorName)
{
    requireWholeYuan(amount, QStringLiteral("存款金额"));
    const Dialect &d = db.dialect();
    Transaction tx(db);
    CardBalances after;
    QVariantList ledger;
    {
        // The balance is read by the statement that changes it: the ledger gets
        // what the card really held, whatever the window showed.
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("update m_memmsg set m_ckye = %1 where id = ? "
                                               "returning m_id, m_name, m_sfz, m_yxq, m_ckye, m_djye")
                                    .arg(d.money(QStringLiteral("m_ckye + ?"))),
                                {amount.toSql(), rowId});
        if (!q.next())
            throw DbError(noMember());
        after.card = Money::fromVariant(q.value(4));
        after.voucher = Money::fromVariant(q.value(5));
        // The balance before the deposit is derived as the new balance minus the amount, since the
        // statement returns only the new value. Example: balance 300 with a deposit of 200 returns
        // 500, and the ledger records m_knye 300 and m_bcck 200.
        ledger = {q.value(0), q.value(1), q.value(2), q.value(3), (after.card - amount).toSql(), after.voucher.toSql(),
                  amount.toSql(), today(), operatorText("m_memck", operatorName), remarkValue(remark)};
    }
    Sql::exec(db,
              QStringLiteral("insert into m_memck (m_id, m_name, m_sfz, m_yxq, m_knye, m_djye, m_bcck, m_ckrq, m_czy, m_bz) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              ledger);
    tx.commit();
    return after;
}

QList<CashBand> CardMoney::bands(Database &db, const QString &classId)
{
    QList<CashBand> list;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select id, m_xjqsje, m_xjzzje, m_dj, m_yxq, m_memclass from m_xjdjdh "
                                           "where m_memclass = ? order by id"),
                            {classId});
    while (q.next()) {
        CashBand b;
        b.id = q.value(0).toLongLong();
        b.start = Money::fromVariant(q.value(1));
        b.end = Money::fromVariant(q.value(2));
        b.rate = Money::fromVariant(q.value(3));
        b.months = q.value(4).toInt();
        b.classId = q.value(5).toString();
        list << b;
    }
    return list;
}

std::optional<CashBand> CardMoney::bandFor(const QList<CashBand> &bands, Money cash)
{
    std::optional<CashBand> found;
    for (const CashBand &b : bands)
        if (b.matches(cash))
            found = b; // the last matching band wins
    return found;
}

CashExchange CardMoney::quote(const QList<CashBand> &bands, Money cash)
{
    const auto band = bandFor(bands, cash);
    if (!band)
        throw DbError(QStringLiteral("现金%1不在该会员级别的任何兑换区间内，不能兑换代金").arg(cash.toString()));
    // A zero or negative rate would divide by zero or give negative vouchers, so it is refused.
    if (band->rate.units() <= 0)
        throw DbError(QStringLiteral("兑换比例%1无效，不能兑换代金").arg(band->rate.toString()));
    // vouchers = cash / rate, to the nearest 0.0001
    const __int128 num = __int128(cash.units()) * Money::kScale;
    const __int128 den = band->rate.units();
    __int128 q = num / den;
    const __int128 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den)
        q += num < 0 ? -1 : 1;
    return {*band, Money::fromUnits(qint64(q))};
}

CardBalances CardMoney::exchangeCash(Database &db, qint64 rowId, Money cash, const QString &operatorName)
{
    const Dialect &d = db.dialect();
    Transaction tx(db);
    QString classId;
    {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select m_class from m_memmsg where id = ?") + d.forUpdate(),
                                {rowId});
        if (!q.next())
            throw DbError(noMember());
        // The class id is looked up by name, as in kAccountColumns, and the bands are then
        // filtered by that id.
        classId = Sql::scalar(db, QStringLiteral("select min(m_id) from m_memclass where m_name = ?"), {q.value(0)})
                      .toString();
    }
    const CashExchange ex = quote(bands(db, classId), cash);
    CardBalances after;
    QVariant card;
    {
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("update m_memmsg set m_djye = %1 where id = ? returning m_id, m_ckye, m_djye")
                                    .arg(d.money(QStringLiteral("m_djye + ?"))),
                                {ex.vouchers.toSql(), rowId});
        if (!q.next())
            throw DbError(noMember());
        card = q.value(0);
        after.card = Money::fromVariant(q.value(1));
        after.voucher = Money::fromVariant(q.value(2));
    }
    const QDateTime day = today();
    // A band with months greater than 0 gives a validity date that many months after today;
    // otherwise a typed null datetime is stored.
    const QVariant validUntil = ex.band.months > 0 ? QVariant(QDateTime(addMonths(day.date(), ex.band.months), QTime(0, 0)))
                                                   : QVariant(QMetaType(QMetaType::QDateTime));
    Sql::exec(db,
              QStringLiteral("insert into m_djcz (m_id, m_zsdje, m_yxqz, m_zssj, m_czy, m_sm) values (?, ?, ?, ?, ?, ?)"),
              {card, ex.vouchers.toSql(), validUntil, day, operatorText("m_djcz", operatorName), QStringLiteral("现金兑换")});
    tx.commit();
    return after;
}

Withdrawal CardMoney::withdraw(Database &db, std::optional<qint64> rowId, Money amount, const QString &remark,
                               const QString &operatorName)
{
    Withdrawal w;
    // With no member loaded, no database work is done and the default-constructed Withdrawal is
    // returned.
    if (!rowId)
        return w;
    requireWholeYuan(amount, QStringLiteral("取款金额"));
    const Dialect &d = db.dialect();
    Transaction tx(db);
    QVariantList ledger;
    {
        // The database checks the balance at the write: of two workstations
        // taking the same money, the second changes no row.
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("update m_memmsg set m_ckye = %1 where id = ? and %2 >= %3 "
                                               "returning m_id, m_name, m_sfz, m_yxq, m_ckye")
                                    .arg(d.money(QStringLiteral("m_ckye - ?")), d.money(QStringLiteral("m_ckye")),
                                         d.money(QStringLiteral("?"))),
                                {amount.toSql(), *rowId, amount.toSql()});
        if (!q.next()) {
            // The empty result is released before account() runs a further statement.
            q.finish();
            // No changed row means either the id is gone or the balance was too small, and the
            // lookup tells which. Returning here leaves tx uncommitted, so it rolls back, though
            // nothing was written.
            w.outcome = account(db, *rowId) ? Withdrawal::Outcome::OverBalance : Withdrawal::Outcome::NoMember;
            return w;
        }
        w.after = Money::fromVariant(q.value(4));
        // Example: balance 500 and a withdrawal of 200 return 300, so before is 500 and the
        // ledger's m_knye records 500.
        w.before = w.after + amount;
        ledger = {q.value(0), q.value(1), q.value(2), q.value(3), w.before.toSql(), amount.toSql(), today(),
                  operatorText("m_memqk", operatorName), remarkValue(remark)};
    }
    Sql::exec(db,
              QStringLiteral("insert into m_memqk (m_id, m_name, m_sfz, m_yxq, m_knye, m_qkje, m_qkrq, m_czy, m_bz) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
              ledger);
    tx.commit();
    w.outcome = Withdrawal::Outcome::Done;
    return w;
}

QStringList CardMoney::ledgerColumns(Ledger ledger)
{
    // The column order matches ledgerTitles item by item, and recentLedgerRows reads values by
    // this position.
    if (ledger == Ledger::Deposits)
        return {QStringLiteral("m_id"), QStringLiteral("m_name"), QStringLiteral("m_sfz"), QStringLiteral("m_yxq"),
                QStringLiteral("m_knye"), QStringLiteral("m_djye"), QStringLiteral("m_bcck"), QStringLiteral("m_ckrq"),
                QStringLiteral("m_czy"), QStringLiteral("m_bz")};
    return {QStringLiteral("m_id"), QStringLiteral("m_name"), QStringLiteral("m_sfz"), QStringLiteral("m_yxq"),
            QStringLiteral("m_knye"), QStringLiteral("m_qkje"), QStringLiteral("m_qkrq"), QStringLiteral("m_czy"),
            QStringLiteral("m_bz")};
}

QStringList CardMoney::ledgerTitles(Ledger ledger)
{
    if (ledger == Ledger::Deposits)
        return {QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("身份证"), QStringLiteral("卡有效期"),
                QStringLiteral("卡内余额"), QStringLiteral("代金余额"), QStringLiteral("本次存款金额"),
                QStringLiteral("存款日期"), QStringLiteral("操作员"), QStringLiteral("备注")};
    return {QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("身份证"), QStringLiteral("有效期"),
            QStringLiteral("卡内余额"), QStringLiteral("取款金额"), QStringLiteral("取款日期"), QStringLiteral("操作员"),
            QStringLiteral("备注")};
}

QList<QVariantList> CardMoney::recentLedgerRows(Database &db, Ledger ledger, int limit)
{
    const QStringList columns = ledgerColumns(ledger);
    const QString table = ledger == Ledger::Deposits ? QStringLiteral("m_memck") : QStringLiteral("m_memqk");
    // Rows come newest first by id, at most limit of them, each kept as raw values in column
    // order.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select %1 from %2 order by id desc limit ?")
                                .arg(columns.join(QStringLiteral(", ")), table),
                            {limit});
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < columns.size(); ++i)
            row << q.value(i);
        rows << row;
    }
    return rows;
}
