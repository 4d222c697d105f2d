/*
 * Makes the counter windows' toolbars: a fixed bar with text under its icons, and named actions
 * with standard style icons.
 */
#include "sales/counter_tool_bar.h"

#include <QAction>
#include <QToolBar>

namespace CounterToolBar {

QToolBar *create(QWidget *owner)
{
    auto *bar = new QToolBar(owner);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    bar->setMovable(false);
    return bar;
}

QAction *add(QToolBar *bar, QStyle::StandardPixmap icon, const QString &caption, const QString &name)
{
    QAction *a = bar->addAction(bar->style()->standardIcon(icon), caption);
    a->setObjectName(name);
    return a;
}

} // namespace CounterToolBar
