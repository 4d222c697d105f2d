/*
 * Builds the toolbar pieces that card-operation windows share: a toolbar that cannot be moved,
 * with text beside icons, captioned boxes, items with the style's standard icons, and a close
 * item. Every widget is parented to the toolbar, so it goes away with the toolbar.
 */
#include "members/card_window_parts.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QWidget>

namespace CardWindowParts {

QToolBar *toolBar(QWidget *window)
{
    auto *bar = new QToolBar(window);
    bar->setObjectName(QStringLiteral("toolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setMovable(false);
    return bar;
}

// The label's buddy is the box, and the box gets a fixed width, 130 unless given.
QLineEdit *addBox(QToolBar *bar, const QString &caption, const QString &objectName, int width)
{
    auto *label = new QLabel(caption, bar);
    auto *box = new QLineEdit(bar);
    box->setObjectName(objectName);
    box->setFixedWidth(width);
    label->setBuddy(box);
    bar->addWidget(label);
    bar->addWidget(box);
    return box;
}

QAction *addItem(QToolBar *bar, const QString &objectName, const QString &caption, QStyle::StandardPixmap icon)
{
    // The icon comes from the toolbar's current style, so it matches the platform theme.
    QAction *a = bar->addAction(bar->style()->standardIcon(icon), caption);
    a->setObjectName(objectName);
    return a;
}

QAction *addCloseItem(QToolBar *bar, QWidget *window)
{
    QAction *a = addItem(bar, QStringLiteral("TB_close"), QStringLiteral("关闭"), QStyle::SP_DialogCloseButton);
    // The window is the receiver, so the connection ends when the window is destroyed.
    QObject::connect(a, &QAction::triggered, window, &QWidget::close);
    return a;
}

} // namespace CardWindowParts
