/*
 * A QTimer firing every 10 ms scans the top-level widgets. Each visible QMessageBox has its text
 * and title appended and is answered by clicking the chosen button, else its default button, else
 * its first button, and is closed when it has none.
 */
#include "message_box_catcher.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>

MessageBoxCatcher::MessageBoxCatcher(QMessageBox::StandardButton answer) : answer_(answer)
{
    connect(&timer_, &QTimer::timeout, this, &MessageBoxCatcher::poll);
    // The timer keeps firing inside the nested event loop a modal box runs, which lets a box shown
    // with exec() be answered.
    timer_.start(10);
}

MessageBoxCatcher::~MessageBoxCatcher() = default;

void MessageBoxCatcher::poll()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget *w : widgets) {
        auto *box = qobject_cast<QMessageBox *>(w);
        if (!box || !box->isVisible())
            continue;
        texts << box->text();
        titles << box->windowTitle();
        QAbstractButton *b = box->button(answer_);
        if (!b)
            b = box->defaultButton();
        if (!b && !box->buttons().isEmpty())
            b = box->buttons().first();
        if (b)
            b->click();
        else
            box->close();
    }
}
