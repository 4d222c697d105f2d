/*
 * Sets up the member returns window on CounterWindow, with the Return bill kind and four toolbar
 * actions bound to keys, and implements its save. Saving settles the line being edited before
 * MemberReturn::save runs for the member. The grid is reloaded only after that succeeds, so a
 * DbError leaves the shown lines untouched.
 */
#include "sales/returns_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "sales/bill_line_grid.h"
#include "sales/member_return.h"

#include <QAction>

ReturnsWindow::ReturnsWindow(AppContext &ctx)
    : CounterWindow(ctx, QStringLiteral("TF_memtuihuo"), QStringLiteral("会员退货"), BillKind::Return)
{
    connect(addAction(QStringLiteral("TB_add"), QStringLiteral("添加"), QKeySequence(Qt::Key_Insert)),
            &QAction::triggered, this, &CounterWindow::addLine);
    connect(addAction(QStringLiteral("TBItem1"), QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &ReturnsWindow::save);
    connect(addAction(QStringLiteral("TB_del"), QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete)),
            &QAction::triggered, this, &ReturnsWindow::remove);
    connect(addAction(QStringLiteral("TB_close"), QStringLiteral("关闭")), &QAction::triggered, this,
            &QWidget::close);
}

void ReturnsWindow::save()
{
    if (!member())
        return;
    // Pending cell text must reach the line before its modified state is checked.
    commitOpenEditor();
    if (lines()->isInserting() && !lines()->isModified())
        lines()->discardEditing();
    else if (!lines()->storeEditing())
        return; // the store failure was shown; nothing saved
    try {
        MemberReturn::save(context().db, member()->id);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    lines()->reload();
    showInfo(MemberReturn::doneText());
}
