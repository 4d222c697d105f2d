#pragma once

#include <QString>

class QWidget;

// Message boxes of the system: plain messages are captioned with the
// application title and have one OK button; questions are captioned "提示"
// with Yes and No.
namespace Messages {

inline QString appTitle() { return QStringLiteral("会员管理系统"); }

void info(QWidget *parent, const QString &text);
void error(QWidget *parent, const QString &text);
bool ask(QWidget *parent, const QString &question); // true on Yes

} // namespace Messages
