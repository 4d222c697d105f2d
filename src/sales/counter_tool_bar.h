#pragma once

#include <QStyle>
#include <QString>

class QAction;
class QToolBar;
class QWidget;

// The toolbar of a counter window: captions under icons, not movable, each
// item named as the window's commands are known ("TB_add", "TB_close" …).
namespace CounterToolBar {

QToolBar *create(QWidget *owner);
QAction *add(QToolBar *bar, QStyle::StandardPixmap icon, const QString &caption, const QString &name);

} // namespace CounterToolBar
