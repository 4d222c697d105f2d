#pragma once

#include <QString>
#include <QStyle>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;
class QWidget;

// Pieces the card-operation windows share: their toolbar, its "刷卡：" box and its items.
namespace CardWindowParts {

QToolBar *toolBar(QWidget *window);
// Adds the label and a box to the toolbar; returns the box.
QLineEdit *addBox(QToolBar *bar, const QString &caption, const QString &objectName, int width = 130);
// Adds an item with caption and icon, named `objectName`.
QAction *addItem(QToolBar *bar, const QString &objectName, const QString &caption, QStyle::StandardPixmap icon);
// The "关闭" item (TB_close), which closes the window.
QAction *addCloseItem(QToolBar *bar, QWidget *window);

} // namespace CardWindowParts
