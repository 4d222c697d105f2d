#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class Database;

// The operators of table m_sys: the code list of the login window, the login
// check and the password change. Every value is bound; the database compares.
class Operators {
public:
    struct Login {
        QString name;       // m_name of the row found
        QStringList rights; // the rights of that row that are set (Rights::grantable()), in column order
    };

    enum class PasswordChange {
        Changed,        // the rows with that name and old password have the new one
        NoSuchOperator, // no row with that name and old password: nothing changed
        Mismatch,       // new password and confirmation differ: nothing changed
    };

    // The operator codes (m_num) in the order of the rows.
    static QStringList codes(Database &db);
    // The name of the first operator with the code (blanks around it ignored);
    // empty when there is none.
    static QString nameOf(Database &db, const QString &code);
    // Name and password, each with blanks around them removed, checked by the
    // database; the first matching row gives the name and the rights.
    static std::optional<Login> login(Database &db, const QString &name, const QString &password);
    // Sets the new password (blanks around it removed) on the rows with that
    // name and old password (blanks around both removed), when new password
    // and confirmation are exactly alike.
    static PasswordChange changePassword(Database &db, const QString &name, const QString &oldPassword,
                                         const QString &newPassword, const QString &confirmation);
};
