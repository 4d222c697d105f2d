#pragma once

#include <QSqlError>
#include <QString>
#include <stdexcept>

// The one error type that domain operations throw. `message()` is the text the
// operator sees; windows catch DbError and show it, and the data stays as it was
// because the operation's transaction rolls back.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    DbError(const QString &context, const QSqlError &error)
        : DbError(error.text().trimmed().isEmpty() ? context
                                                   : context + QStringLiteral("\n") + error.text().trimmed())
    {
        nativeCode_ = error.nativeErrorCode();
    }

    const QString &message() const { return message_; }
    // The engine's own code of the failure (empty when none); ask the dialect
    // what it means (Dialect::isUniqueViolation).
    const QString &nativeCode() const { return nativeCode_; }

private:
    QString message_;
    QString nativeCode_;
};
