#include "app/child_window.h"

#include "app/messages.h"

#include <QCloseEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>

#include <algorithm>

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
    if (!placed_) {
        placed_ = true;
        fitAndCentre();
    }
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

void ChildWindow::fitAndCentre()
{
    if (QLayout *l = layout())
        l->activate();
    // A window without a layout has no size hint: it keeps its size.
    const QSize hint = sizeHint().isValid() ? sizeHint().expandedTo(minimumSizeHint()) : size();
    const QSize fitted = testAttribute(Qt::WA_Resized) ? size().expandedTo(hint) : hint;
    setFixedSize(fitted);

    // Over the main window when it is shown, else over the screen; the title
    // bar stays on the screen. The frame is taken to be like the main
    // window's (this window has none yet before it is first shown).
    QWidget *main = ctx_.mainWindow && ctx_.mainWindow->isVisible() ? ctx_.mainWindow : nullptr;
    QScreen *scr = main ? main->screen() : screen();
    const QRect available = scr ? scr->availableGeometry() : QRect();
    const QRect over = main ? main->frameGeometry() : available;
    if (over.isEmpty())
        return;
    QMargins frameMargins;
    if (main) {
        const QRect f = main->frameGeometry();
        const QRect g = main->geometry();
        frameMargins = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    }
    QRect frame(QPoint(0, 0), fitted.grownBy(frameMargins));
    frame.moveCenter(over.center());
    QPoint topLeft = frame.topLeft();
    if (!available.isEmpty()) {
        topLeft.setX(std::max(topLeft.x(), available.left()));
        topLeft.setY(std::max(topLeft.y(), available.top()));
    }
    move(topLeft); // a window's position is that of its frame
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
