/*
 * Builds the list window of members whose membership has expired by a chosen date. The toolbar
 * holds the date, "查询", "打印" (forwarded to MemberListWindow::printAsked) and "关闭", and
 * finishLayout runs once the toolbar is complete. On the first show only, the date is reset to
 * today and the query runs; later shows keep the date and the list. query puts
 * MemberLists::expiredBy for the date into the shared model.
 */
#include "members/expiring_members_window.h"

#include "db/db_error.h"
#include "members/member_list_model.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QToolBar>

ExpiringMembersWindow::ExpiringMembersWindow(AppContext &ctx, QWidget *parent)
    : MemberListWindow(ctx, QStringLiteral("TF_memdq"), QStringLiteral("到期会员"), parent)
{
    QToolBar *bar = toolBar();
    bar->addWidget(new QLabel(QStringLiteral("日期："), bar));
    // This start date is replaced by today's date on the first show, so a window built before
    // midnight and shown after it still starts at the day it is shown.
    date_ = new QDateEdit(QDate::currentDate(), bar);
    date_->setObjectName(QStringLiteral("edt_date"));
    date_->setCalendarPopup(true);
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    bar->addWidget(date_);
    QAction *run = bar->addAction(QStringLiteral("查询"));
    run->setObjectName(QStringLiteral("TB_query"));
    connect(run, &QAction::triggered, this, &ExpiringMembersWindow::query);
    QAction *print = bar->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("TB_print"));
    connect(print, &QAction::triggered, this, &MemberListWindow::printAsked);
    QAction *closing = bar->addAction(QStringLiteral("关闭"));
    closing->setObjectName(QStringLiteral("TB_close"));
    connect(closing, &QAction::triggered, this, &QWidget::close);
    // Called last, once the toolbar holds all its items.
    finishLayout();
}

void ExpiringMembersWindow::showEvent(QShowEvent *event)
{
    MemberListWindow::showEvent(event);
    // shown_ makes the reset and the automatic query happen only once. Hiding and showing the
    // window again keeps the user's date.
    if (shown_)
        return;
    shown_ = true;
    date_->setDate(QDate::currentDate());
    query();
}

void ExpiringMembersWindow::query()
{
    try {
        // The DbError caught below is reported, and the query is not retried.
        model()->setQuery(MemberLists::expiredBy(date_->date()));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
