/*
 * Builds the birthday list window's toolbar and runs its query. The index chosen in the condition
 * box selects a MemberLists birthday condition, and the model is given the resulting query for
 * today's date. The chosen index is kept in a file-level variable shared by every window of this
 * kind, so a new window opens with the last choice made in any of them.
 */
#include "members/birthday_list_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "members/member_list_model.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>

namespace {

// The condition chosen in any birthday list, kept while the program runs (-1: none yet).
int keptCondition = -1;

} // namespace

BirthdayListWindow::BirthdayListWindow(AppContext &ctx, QWidget *parent)
    : MemberListWindow(ctx, QStringLiteral("TF_memsr"), QStringLiteral("生日列表"), parent)
{
    QToolBar *bar = toolBar();
    bar->addWidget(new QLabel(QStringLiteral("条件："), bar));
    condition_ = new QComboBox(bar);
    condition_->setObjectName(QStringLiteral("cb_tj"));
    condition_->addItems({QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("身份证"), QStringLiteral("最近一周")});
    // While keptCondition is still -1 the box shows no selection, and query then refuses to run.
    condition_->setCurrentIndex(keptCondition);
    connect(condition_, &QComboBox::currentIndexChanged, this, [](int i) {
        // Clearing the box reports -1; ignoring that value keeps the last real choice.
        if (i >= 0)
            keptCondition = i;
    });
    bar->addWidget(condition_);
    bar->addWidget(new QLabel(QStringLiteral("="), bar));
    value_ = new QLineEdit(bar);
    value_->setObjectName(QStringLiteral("edt_tj"));
    connect(value_, &QLineEdit::returnPressed, this, [this] { query(); });
    bar->addWidget(value_);
    QAction *run = bar->addAction(QStringLiteral("查询"));
    run->setObjectName(QStringLiteral("TB_query"));
    connect(run, &QAction::triggered, this, [this] { query(); });
    QAction *print = bar->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("TB_print"));
    connect(print, &QAction::triggered, this, &MemberListWindow::printAsked);
    QAction *exportAction = bar->addAction(QStringLiteral("导出EXCEL"));
    exportAction->setObjectName(QStringLiteral("TB_excel"));
    connect(exportAction, &QAction::triggered, this, &BirthdayListWindow::exportAsked);
    QAction *closing = bar->addAction(QStringLiteral("关闭"));
    closing->setObjectName(QStringLiteral("TB_close"));
    connect(closing, &QAction::triggered, this, &QWidget::close);
    finishLayout();
}

void BirthdayListWindow::query(const QDate &today)
{
    using C = MemberLists::BirthdayCondition;
    // The order matches the items added to condition_, so index 3 ("最近一周") selects LastWeek.
    static const C conditions[] = {C::CardNumber, C::Name, C::IdNumber, C::LastWeek};
    const int chosen = condition_->currentIndex();
    // This guard keeps the index inside conditions[], which has four entries.
    if (chosen < 0 || chosen > 3) {
        showInfo(QStringLiteral("请先选择查询条件"));
        return;
    }
    try {
        model()->setQuery(MemberLists::birthdays(context().db.dialect(), conditions[chosen], value_->text(), today));
    } catch (const DbError &) {
        model()->clear(); // the list stays empty
    }
}
