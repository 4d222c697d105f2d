/*
 * Carries out the front-desk card operations against m_memmsg and the fee table m_memsxf. Each
 * writing method opens a Transaction, reads the member row through lockMember, checks its
 * conditions, and then writes through updateOne and insertFee, which throw unless exactly one row
 * changed. A throw before commit() leaves the transaction uncommitted. fee() turns the fee group's
 * texts into amounts, and classFee reads the class column that feeColumn picks for the operation's
 * kind.
 */
#include "members/card_operations.h"

#include "catalogue/catalogue_names.h"

#include "db/column_widths.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QDate>
#include <QSqlQuery>

namespace {

// The column name is spliced into the SQL text by arg(), so only these fixed names reach the
// query; a kind outside the switch gives an empty string.
QString feeColumn(CardOperations::FeeKind kind)
{
    switch (kind) {
    case CardOperations::FeeKind::Transfer: return QStringLiteral("m_zgzrsxf");
    case CardOperations::FeeKind::Upgrade: return QStringLiteral("m_sjsxf");
    case CardOperations::FeeKind::Reissue: return QStringLiteral("m_bbsxf");
    case CardOperations::FeeKind::Withdrawal: return QStringLiteral("m_thsxf");
    }
    return {};
}

// An invalid birthday is bound as a null of date type rather than as an invalid date.
QVariant dateOrNull(const QDate &d)
{
    return d.isValid() ? QVariant(d) : QVariant(QMetaType(QMetaType::QDate));
}

} // namespace

QString CardOperations::chargeType(FeeKind kind)
{
    switch (kind) {
    case FeeKind::Transfer: return QStringLiteral("资格转让手续费");
    case FeeKind::Upgrade: return QStringLiteral("升级手续费");
    case FeeKind::Reissue: return QStringLiteral("补办手续费");
    case FeeKind::Withdrawal: return QStringLiteral("退会手续费");
    }
    return {};
}

// Only the received amount must be non-negative; the amount due may be any parseable number. Due
// 50 and received 30 give a discount of 20, while received 60 gives a discount of −10.
CardOperations::Fee CardOperations::fee(const QString &due, const QString &received, const QString &remark)
{
    const auto d = Money::parse(due);
    if (!d)
        throw DbError(QStringLiteral("应收手续费必须是数字。"));
    const auto r = Money::parse(received);
    if (!r)
        throw DbError(QStringLiteral("实收手续费必须是数字。"));
    if (r->isNegative())
        throw DbError(QStringLiteral("实收手续费不能为负数。"));
    return Fee{*d, *r, remark};
}

std::optional<Money> CardOperations::classFee(const QString &className, FeeKind kind) const
{
    // If class names are duplicated, the row with the lowest id is used.
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select %1 from m_memclass where m_name = ? order by id limit 1")
                                .arg(feeColumn(kind)),
                            {className});
    // A missing class and a null fee column both give nothing.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return Money::fromVariant(q.value(0));
}

QStringList CardOperations::classNames() const
{
    return CatalogueNames::memberClasses(db_);
}

CardOperations::Current CardOperations::lockMember(qint64 memberId) const
{
    // Zero or negative means the window shows nobody.
    if (memberId <= 0)
        throw DbError(QStringLiteral("没有找到会员，请先查询会员。"));
    // The dialect's forUpdate suffix is appended to the select. The card number, ID number and
    // status are returned as this read finds them, for the caller's checks and its fee row.
    QSqlQuery q = Sql::exec(db_,
                            QStringLiteral("select m_id, m_sfz, m_zt from m_memmsg where id = ?")
                                + db_.dialect().forUpdate(),
                            {memberId});
    if (!q.next())
        throw DbError(QStringLiteral("该会员已不存在，未作任何修改。"));
    return Current{q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}

void CardOperations::updateOne(const QString &statement, const QVariantList &values)
{
    // Zero rows (the row has vanished) and more than one row are both refused.
    if (Sql::execAffected(db_, statement, values) != 1)
        throw DbError(QStringLiteral("会员资料未能更新，未作任何修改。"));
}

void CardOperations::insertFee(const QString &cardNumber, const Fee &fee, FeeKind kind)
{
    // The operator name is cut to the width of m_czy, measured in GBK, before it is written.
    const QString who = Gbk::cut(operator_, ColumnWidths::of(QStringLiteral("m_memsxf"), QStringLiteral("m_czy")));
    if (Sql::execAffected(db_,
                          QStringLiteral("insert into m_memsxf (m_id, m_ysje, m_ssje, m_yhje, m_bz, m_sxclass, m_czy, "
                                         "m_xfrq) values (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {cardNumber, fee.due.toSql(), fee.received.toSql(), fee.discount().toSql(), fee.remark,
                           chargeType(kind), who, QDate::currentDate()})
        != 1)
        throw DbError(QStringLiteral("手续费记录未能写入，未作任何修改。"));
}

void CardOperations::reportLost(qint64 memberId)
{
    Transaction tx(db_);
    // A missing member is refused before the status is written.
    lockMember(memberId);
    updateOne(QStringLiteral("update m_memmsg set m_zt = ? where id = ?"), {QStringLiteral("挂失"), memberId});
    tx.commit();
}

CardOperations::PasswordChange CardOperations::changePassword(const QString &cardNumber, const QString &oldPassword,
                                                              const QString &newPassword,
                                                              const QString &confirmation)
{
    const QString card = cardNumber.trimmed();
    // Blanks are trimmed only for this comparison: the new password is stored untrimmed, and the
    // old one is matched exactly. No member lock is taken in this method.
    if (card.isEmpty() || newPassword.trimmed() != confirmation.trimmed())
        return PasswordChange::Refused;
    Transaction tx(db_);
    const int changed = Sql::execAffected(
        db_, QStringLiteral("update m_memmsg set m_pwd = ? where m_id = ? and m_pwd = ?"),
        {newPassword, card, oldPassword});
    // Zero rows means a wrong card number or old password, and is refused without an error. More
    // than one row means the card number is shared; the throw comes before commit() and leaves the
    // change uncommitted.
    if (changed == 0)
        return PasswordChange::Refused;
    if (changed != 1)
        throw DbError(QStringLiteral("卡号“%1”不唯一，密码未修改。").arg(card));
    tx.commit();
    return PasswordChange::Changed;
}

void CardOperations::withdraw(qint64 memberId, const Fee &fee)
{
    Transaction tx(db_);
    const Current m = lockMember(memberId);
    // A member who is already "停用" is refused, so a repeated press does not write a second fee
    // row.
    if (m.status == QStringLiteral("停用"))
        throw DbError(QStringLiteral("该会员已经退会。"));
    insertFee(m.cardNumber, fee, FeeKind::Withdrawal);
    updateOne(QStringLiteral("update m_memmsg set m_zt = ? where id = ?"), {QStringLiteral("停用"), memberId});
    tx.commit();
}

void CardOperations::transfer(qint64 memberId, const std::optional<MemberInfo> &newHolder, const Fee &fee)
{
    Transaction tx(db_);
    const Current m = lockMember(memberId);
    // Without a new holder, only the fee row is written.
    if (newHolder) {
        const MemberInfo &h = *newHolder;
        updateOne(QStringLiteral("update m_memmsg set m_name = ?, m_sex = ?, m_xl = ?, m_sfz = ?, m_zy = ?, "
                                 "m_email = ?, m_dz = ?, m_yb = ?, m_dw = ?, m_phone = ?, m_mobile = ?, m_ywy = ?, "
                                 "m_bz = ?, m_birthday = ? where id = ?"),
                  {h.name, h.sex, h.education, h.idNumber, h.occupation, h.email, h.address, h.postCode,
                   h.employer, h.phone, h.mobile, h.salesman, h.remark, dateOrNull(h.birthday), memberId});
    }
    insertFee(m.cardNumber, fee, FeeKind::Transfer);
    tx.commit();
}

void CardOperations::storePhoto(qint64 memberId, const QByteArray &bmp)
{
    // Empty bytes are refused before any transaction is opened.
    if (bmp.isEmpty())
        throw DbError(QStringLiteral("没有照片可保存。"));
    Transaction tx(db_);
    lockMember(memberId);
    updateOne(QStringLiteral("update m_memmsg set m_image = ? where id = ?"), {bmp, memberId});
    tx.commit();
}

void CardOperations::reissue(qint64 memberId, const QString &newCardNumber, const Fee &fee)
{
    const QString card = newCardNumber.trimmed();
    Transaction tx(db_);
    const Current m = lockMember(memberId);
    const QString idNumber = m.idNumber.trimmed();
    if (idNumber.isEmpty())
        throw DbError(QStringLiteral("该会员没有身份证号，不能补办。"));
    // The count uses the untrimmed ID number as stored and must be exactly 1, the member himself.
    // Two members sharing a number give 2 and a refusal.
    const int sharing =
        Sql::scalar(db_, QStringLiteral("select count(*) from m_memmsg where m_sfz = ?"), {m.idNumber}).toInt();
    if (sharing != 1)
        throw DbError(QStringLiteral("身份证号“%1”登记在 %2 位会员名下，不能补办。").arg(idNumber).arg(sharing));
    if (card.isEmpty())
        throw DbError(QStringLiteral("请输入新卡号。"));
    // Width is measured in GBK, with a Chinese character counting as two, against the card number
    // column width.
    if (Gbk::width(card) > ColumnWidths::kCardNumber)
        throw DbError(QStringLiteral("新卡号超过 %1 个字符（汉字算两个），不能补办。").arg(ColumnWidths::kCardNumber));
    if (card == m.cardNumber) // pressed twice: the second would charge the fee again
        throw DbError(QStringLiteral("新卡号与会员现在的卡号相同，不能补办。"));
    // The same message serves both the check below and a unique-index refusal during the update.
    const QString taken = QStringLiteral("卡号“%1”已被其他会员使用，不能补办。").arg(card);
    const QVariant holder = Sql::scalar(db_, QStringLiteral("select id from m_memmsg where m_id = ?"), {card});
    if (holder.isValid())
        throw DbError(taken);
    // The fee row goes under the old number, before the number changes.
    insertFee(m.cardNumber, fee, FeeKind::Reissue);
    try {
        updateOne(QStringLiteral("update m_memmsg set m_zt = ?, m_id = ?, m_pwd = ? where id = ?"),
                  {QStringLiteral("正常"), card, initialPassword(), memberId});
    } catch (const DbError &e) {
        // Another workstation gave the number to another member after the
        // check above; the card number index refused it.
        if (db_.dialect().isUniqueViolation(e.nativeCode()))
            throw DbError(taken);
        throw;
    }
    // His open lines (a bill, a return, gifts and exchanges not yet committed)
    // go with him to the new number; left under the old one, nobody could
    // settle them. The ledgers keep the old number: that is his history.
    for (const char *staging : {"m_memproxf_zcb", "m_memxfexf_zcb", "m_memjfxf_zcb", "m_memzsxf_zcb"})
        Sql::exec(db_, QStringLiteral("update %1 set m_memid = ? where m_memid = ?").arg(QLatin1String(staging)),
                  {card, m.cardNumber});
    // The staging updates above are not checked for a row count, so none or many rows are accepted
    // before the commit.
    tx.commit();
}

void CardOperations::upgrade(qint64 memberId, const QString &newClass, const Fee &fee)
{
    const QString cls = newClass.trimmed();
    if (cls.isEmpty())
        throw DbError(QStringLiteral("请选择会员级别。"));
    Transaction tx(db_);
    const Current m = lockMember(memberId);
    // The class must exist by name at the time of the write, checked inside the transaction.
    if (!Sql::scalar(db_, QStringLiteral("select id from m_memclass where m_name = ?"), {cls}).isValid())
        throw DbError(QStringLiteral("没有名为“%1”的会员级别。").arg(cls));
    updateOne(QStringLiteral("update m_memmsg set m_class = ? where id = ?"), {cls, memberId});
    insertFee(m.cardNumber, fee, FeeKind::Upgrade);
    tx.commit();
}
