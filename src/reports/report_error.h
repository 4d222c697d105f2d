#pragma once

#include <QString>
#include <stdexcept>

// The error a report operation throws: a missing or broken template, a data
// set that cannot be read, a file that cannot be written. `message()` is the
// operator's text and names the file (and the line, for a broken template).
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString()), message_(message) {}

    const QString &message() const { return message_; }

private:
    QString message_;
};
