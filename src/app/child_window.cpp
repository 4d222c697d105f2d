#include "app/child_window.h"

#include "app/messages.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

ChildWindow::ChildWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint
                          | Qt::WindowCloseButtonHint),
      ctx_(ctx)
{
    setObjectName(className);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
}

ChildWindow::~ChildWindow()
{
    releaseMainWindow();
}

void ChildWindow::showEvent(QShowEvent *event)
{
    if (ctx_.mainWindow && !holdsMainWindow_) {
        ctx_.mainWindow->setEnabled(false);
        holdsMainWindow_ = true;
    }
    QWidget::showEvent(event);
}

void ChildWindow::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        releaseMainWindow();
}

void ChildWindow::releaseMainWindow()
{
    if (holdsMainWindow_ && ctx_.mainWindow) {
        ctx_.mainWindow->setEnabled(true);
        holdsMainWindow_ = false;
    }
}

void ChildWindow::showError(const QString &message)
{
    Messages::error(this, message);
}

void ChildWindow::showInfo(const QString &message)
{
    Messages::info(this, message);
}
