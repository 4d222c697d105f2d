/*
 * Thin wrappers over QMessageBox's static functions: info and error differ only in their icon, and
 * ask returns true only when Yes was pressed.
 */
#include "app/messages.h"

#include <QMessageBox>

namespace Messages {

void info(QWidget *parent, const QString &text)
{
    QMessageBox::information(parent, appTitle(), text, QMessageBox::Ok);
}

void error(QWidget *parent, const QString &text)
{
    QMessageBox::warning(parent, appTitle(), text, QMessageBox::Ok);
}

bool ask(QWidget *parent, const QString &question)
{
    return QMessageBox::question(parent, QStringLiteral("提示"), question, QMessageBox::Yes | QMessageBox::No)
           == QMessageBox::Yes;
}

} // namespace Messages
