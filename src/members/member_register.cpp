/*
 * Implements the member register's rules: it looks up class terms, validates the card number,
 * password and fee boxes, and stores the member row together with its two fee rows. save() runs
 * check() first, so a refused registration writes nothing. It then writes the member row and the
 * fee rows under one Transaction and maps a unique-key failure on the card number to the same
 * message that checkCard gives.
 */
#include "members/member_register.h"

#include "db/column_widths.h"
#include "db/database.h"
#include "db/date_math.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "db/sql.h"
#include "db/transaction.h"

#include <QSqlQuery>

namespace {

QString moneyText(const QVariant &v)
{
    // A null class column gives an empty box rather than "0".
    return v.isNull() ? QString() : Money::fromVariant(v).toString();
}

Money feeOf(const QString &text, const QString &caption)
{
    const auto m = Money::parse(text);
    // Money::parse yields nothing for text that is not a number, an empty box included; the
    // message names the box and quotes its text.
    if (!m)
        throw DbError(QStringLiteral("%1不是有效的数字：“%2”").arg(caption, text));
    return *m;
}

QVariant textOrNull(const QString &s)
{
    // A null QString becomes a typed null variant, so the column receives SQL NULL; an empty but
    // non-null string stays an empty string.
    return s.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s);
}

} // namespace

RegistrationFees RegistrationFees::parse(const RegistrationFeeTexts &t)
{
    RegistrationFees f;
    f.cardFeeDue = feeOf(t.cardFeeDue, QStringLiteral("应收手续费"));
    f.membershipFeeDue = feeOf(t.membershipFeeDue, QStringLiteral("应缴会费"));
    f.cardFeeReceived = feeOf(t.cardFeeReceived, QStringLiteral("实收手续费"));
    f.membershipFeeReceived = feeOf(t.membershipFeeReceived, QStringLiteral("实收会费"));
    return f;
}

RegistrationDates RegistrationDates::at(const QDateTime &now, int months)
{
    // The registration date is midnight of the saving day, while the expiry is computed from the
    // full moment of saving.
    return {QDateTime(now.date(), QTime(0, 0)), addMonths(now, months)};
}

ClassTerms MemberRegister::classTerms(Database &db, const QString &className)
{
    ClassTerms t;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select m_bksxf, m_hfbz, m_yxq, m_count from m_memclass "
                                           "where m_name = ? order by id limit 1"),
                            {className});
    // An unknown class name leaves found false, with empty fee texts and zero months and count.
    if (!q.next())
        return t;
    t.found = true;
    t.cardFee = moneyText(q.value(0));
    t.membershipFee = moneyText(q.value(1));
    t.months = q.value(2).toInt();
    t.count = q.value(3).toInt();
    return t;
}

void MemberRegister::checkCard(Database &db, const QString &card, std::optional<qint64> rowId)
{
    if (card.trimmed().isEmpty())
        throw DbError(QStringLiteral("请输入卡号"));
    const int width = ColumnWidths::kCardNumber;
    // The width is counted as by the GBK encoding, so a Chinese character counts twice against the
    // column width.
    if (Gbk::width(card) > width)
        throw DbError(QStringLiteral("卡号不能超过%1个字符（汉字算两个）").arg(width));
    // For a new member, -1 is bound as the id to exclude, so the query looks at every member
    // holding the number.
    const QVariant other = Sql::scalar(db,
                                       QStringLiteral("select id from m_memmsg where m_id = ? and id <> ? limit 1"),
                                       {card, rowId.value_or(-1)});
    if (other.isValid())
        throw DbError(QStringLiteral("卡号%1已被其他会员使用").arg(card));
}

void MemberRegister::checkPassword(const QString &password, const QString &confirmation)
{
    // Blanks at either end are ignored, so " abc" and "abc " match.
    if (password.trimmed() != confirmation.trimmed())
        throw DbError(QStringLiteral("密码不一致"));
}

RegistrationFees MemberRegister::check(Database &db, const QString &card, std::optional<qint64> rowId,
                                       const QString &password, const std::optional<QString> &confirmation,
                                       const RegistrationFeeTexts &fees)
{
    checkCard(db, card, rowId);
    // No confirmation means the password is not checked at all, as when a change leaves the
    // password alone.
    if (confirmation)
        checkPassword(password, *confirmation);
    return RegistrationFees::parse(fees);
}

void MemberRegister::writeRegistrationFees(Database &db, const QString &card, const RegistrationFees &fees,
                                           const QString &remark, const QString &operatorName, const QDate &day)
{
    // The operator name is cut to the width of m_memsxf.m_czy, so a long name is shortened rather
    // than refused.
    const QString op = Gbk::cut(operatorName, ColumnWidths::of(QStringLiteral("m_memsxf"), QStringLiteral("m_czy")));
    const QDateTime when(day, QTime(0, 0));
    // Both rows carry the discount of the whole registration. For example, 10 + 100 due with 10 +
    // 80 received gives 20 on each row.
    const QVariant discount = fees.discount().toSql();
    Transaction tx(db);
    Sql::exec(db,
              QStringLiteral("insert into m_memsxf (m_id, m_ysje, m_ssje, m_yhje, m_bz, m_sxclass, m_czy, m_xfrq) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?), (?, ?, ?, ?, ?, ?, ?, ?)"),
              {card, fees.membershipFeeDue.toSql(), fees.membershipFeeReceived.toSql(), discount, textOrNull(remark),
               QStringLiteral("会费"), op, when,
               card, fees.cardFeeDue.toSql(), fees.cardFeeReceived.toSql(), discount, textOrNull(remark),
               QStringLiteral("办卡手续费"), op, when});
    tx.commit();
}

qint64 MemberRegister::save(Database &db, const MemberDetails &m, std::optional<qint64> rowId,
                            const std::optional<QString> &confirmation, const RegistrationFeeTexts &feeTexts,
                            const QString &operatorName, const QDateTime &now)
{
    // A new member always confirms the password.
    const std::optional<QString> confirm = rowId ? confirmation : std::optional<QString>(confirmation.value_or(QString()));
    const RegistrationFees fees = check(db, m.card, rowId, m.password, confirm, feeTexts);
    const RegistrationDates dates = RegistrationDates::at(now, m.months);
    const QVariant birthday = m.birthday.isValid() ? QVariant(m.birthday) : QVariant(QMetaType(QMetaType::QDate));

    QVariantList values{m.card, m.password, m.name, m.sex, m.memberClass, m.education, m.idNumber, m.occupation,
                        m.email, m.address, m.phone, m.mobile, m.salesman, m.remark, birthday,
                        m.months, m.count, dates.registered, dates.expires};
    // Any null string field is bound as a typed NULL, matching textOrNull; non-string values pass
    // through unchanged.
    for (QVariant &v : values)
        if (v.typeId() == QMetaType::QString && v.toString().isNull())
            v = QVariant(QMetaType(QMetaType::QString));

    Transaction tx(db);
    qint64 id = 0;
    try {
        if (rowId) {
            values << *rowId;
            const int changed = Sql::execAffected(
                db,
                QStringLiteral("update m_memmsg set m_id = ?, m_pwd = ?, m_name = ?, m_sex = ?, m_class = ?, m_xl = ?, "
                               "m_sfz = ?, m_zy = ?, m_email = ?, m_dz = ?, m_phone = ?, m_mobile = ?, m_ywy = ?, "
                               "m_bz = ?, m_birthday = ?, m_yxq = ?, m_count = ?, m_zcrq = ?, m_dqrq = ? where id = ?"),
                values);
            // No affected row means the row was deleted after it was loaded. The transaction is
            // left uncommitted, so nothing is written.
            if (changed != 1)
                throw DbError(QStringLiteral("该会员已被删除，未能保存"));
            id = *rowId;
        } else {
            QSqlQuery q = Sql::exec(
                db,
                QStringLiteral("insert into m_memmsg (m_id, m_pwd, m_name, m_sex, m_class, m_xl, m_sfz, m_zy, m_email, "
                               "m_dz, m_phone, m_mobile, m_ywy, m_bz, m_birthday, m_yxq, m_count, m_zcrq, m_dqrq) "
                               "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) returning id"),
                values);
            if (!q.next())
                throw DbError(QStringLiteral("会员未能保存"));
            id = q.value(0).toLongLong();
        }
    } catch (const DbError &e) {
        // Another workstation gave the number to a member after the check above.
        if (db.dialect().isUniqueViolation(e.nativeCode()))
            throw DbError(QStringLiteral("卡号%1已被其他会员使用").arg(m.card));
        throw;
    }
    // The fee rows use the card number as saved, and they are written before the outer commit, so
    // a failure there leaves no member row either.
    writeRegistrationFees(db, m.card, fees, m.remark, operatorName, now.date());
    tx.commit();
    return id;
}
