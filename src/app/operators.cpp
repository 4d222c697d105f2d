/*
 * Reads and updates operator rows in m_sys through the Sql helpers, always with bound values.
 * codes fills the login list, login returns the name and the rights that are set, and
 * changePassword checks name and old password before the update.
 */
#include "app/operators.h"

#include "app/rights.h"

#include "db/database.h"
#include "db/sql.h"

#include <QSqlQuery>

QStringList Operators::codes(Database &db)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_num from m_sys order by id"));
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out;
}

QString Operators::nameOf(Database &db, const QString &code)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select m_name from m_sys where m_num = ? order by id"),
                            {code.trimmed()});
    return q.next() ? q.value(0).toString() : QString();
}

std::optional<Operators::Login> Operators::login(Database &db, const QString &name, const QString &password)
{
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from m_sys where m_name = ? and m_pwd = ? order by id"),
                            {name.trimmed(), password.trimmed()});
    if (!q.next())
        return std::nullopt;
    Login result;
    result.name = Sql::field(q, QStringLiteral("m_name")).toString();
    // Each grantable right is read as a column of m_sys with that name, and a null column counts
    // as not granted.
    for (const QString &right : Rights::grantable()) {
        const QVariant v = Sql::field(q, right);
        if (!v.isNull() && v.toBool())
            result.rights << right;
    }
    return result;
}

Operators::PasswordChange Operators::changePassword(Database &db, const QString &name, const QString &oldPassword,
                                                    const QString &newPassword, const QString &confirmation)
{
    const QVariantList who{name.trimmed(), oldPassword.trimmed()};
    // The count comes first, so a wrong name or password returns NoSuchOperator before the
    // confirmation is even compared.
    const QVariant found = Sql::scalar(db, QStringLiteral("select count(*) from m_sys where m_name = ? and m_pwd = ?"), who);
    if (found.toLongLong() == 0)
        return PasswordChange::NoSuchOperator;
    // This comparison is exact and untrimmed. For example, "abc " and "abc" count as a Mismatch,
    // even though the password stored would be trimmed.
    if (newPassword != confirmation)
        return PasswordChange::Mismatch;
    // The update repeats the check's condition, so every row with that name and old password gets
    // the new password.
    Sql::exec(db, QStringLiteral("update m_sys set m_pwd = ? where m_name = ? and m_pwd = ?"),
              {newPassword.trimmed(), who.at(0), who.at(1)});
    return PasswordChange::Changed;
}
