#include "app/operators.h"

#include "db/database.h"
#include "db/sql.h"

#include <QSqlQuery>

const QStringList &Operators::grantableRights()
{
    static const QStringList rights = [] {
        QStringList out;
        const auto group = [&out](char letter, int from, int to) {
            for (int i = from; i <= to; ++i)
                out << QStringLiteral("%1%2").arg(QLatin1Char(letter)).arg(i);
        };
        group('A', 1, 8);
        group('B', 1, 17);
        group('C', 1, 7);
        group('D', 1, 7);
        group('E', 1, 2);
        group('E', 4, 14);
        return out;
    }();
    return rights;
}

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
    for (const QString &right : grantableRights()) {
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
    const QVariant found = Sql::scalar(db, QStringLiteral("select count(*) from m_sys where m_name = ? and m_pwd = ?"), who);
    if (found.toLongLong() == 0)
        return PasswordChange::NoSuchOperator;
    if (newPassword != confirmation)
        return PasswordChange::Mismatch;
    Sql::exec(db, QStringLiteral("update m_sys set m_pwd = ? where m_name = ? and m_pwd = ?"),
              {newPassword.trimmed(), who.at(0), who.at(1)});
    return PasswordChange::Changed;
}
