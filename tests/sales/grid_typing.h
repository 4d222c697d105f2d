#pragma once

// Typing into the line grids of the counter windows as an operator does
// (header only: each suite is one executable).

#include "sales/pick_list_dialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

namespace GridTyping {

// Opens the cell's editor, types `text` over what it holds and presses Enter.
inline bool typeIntoCell(QTableView *view, int row, int column, const QString &text)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // editors closed before
    const QModelIndex index = view->model()->index(row, column);
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = view->viewport()->findChild<QLineEdit *>();
    if (!editor)
        return false;
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return true;
}

// Answers the pick list of several entries sharing initials while it lives:
// moves `down` rows from the preselected first one and presses Enter, or Esc
// when `down` is negative. Records the choices offered.
class PickListAnswer : public QObject {
public:
    explicit PickListAnswer(int down) : down_(down)
    {
        connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
        timer_.start(10);
    }
    QStringList offered;
    int preselected = -1;

private:
    void poll()
    {
        auto *dialog = qobject_cast<PickListDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        QListWidget *list = dialog->list();
        offered.clear();
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        preselected = list->currentRow();
        if (down_ < 0) {
            QTest::keyClick(list, Qt::Key_Escape);
            return;
        }
        for (int i = 0; i < down_; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
    }
    QTimer timer_;
    int down_;
};

} // namespace GridTyping
