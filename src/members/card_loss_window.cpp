/*
 * Card-loss window. A condition box and a value field find one member through MemberLookup and
 * show that member, with photo, in a MemberPanel. The loss report then acts on the member id held
 * by the panel, not on the typed text, so a member must be shown first. Database errors are shown
 * as messages.
 */
#include "members/card_loss_window.h"

#include "db/db_error.h"
#include "members/card_operations.h"
#include "members/card_window_parts.h"
#include "members/condition_choice.h"
#include "members/member_lookup.h"
#include "members/member_panel.h"

#include "app/session.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

CardLossWindow::CardLossWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_memzt"), QStringLiteral("会员卡挂失"), parent)
{
    createLayout();
}

void CardLossWindow::createLayout()
{
    using namespace CardWindowParts;
    QToolBar *bar = toolBar(this);
    bar->addWidget(new QLabel(QStringLiteral("条件："), bar));
    condition_ = new ConditionChoice(objectName(), bar);
    bar->addWidget(condition_);
    bar->addWidget(new QLabel(QStringLiteral("="), bar));
    value_ = new QLineEdit(bar);
    value_->setObjectName(QStringLiteral("edt_tj"));
    value_->setFixedWidth(160);
    bar->addWidget(value_);
    connect(addItem(bar, QStringLiteral("TB_query"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView),
            &QAction::triggered, this, &CardLossWindow::query);
    connect(addItem(bar, QStringLiteral("TB_gs"), QStringLiteral("挂失"), QStyle::SP_MessageBoxWarning),
            &QAction::triggered, this, &CardLossWindow::reportLost);
    addCloseItem(bar, this);
    connect(value_, &QLineEdit::returnPressed, this, &CardLossWindow::query);

    MemberPanel::Options options;
    options.cardData = true;
    panel_ = new MemberPanel(options, this);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar);
    top->addWidget(panel_);
    // The fixed-size constraint makes the window take exactly the size of the toolbar and panel.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void CardLossWindow::query()
{
    const auto by = condition_->chosen();
    // chosen() is empty until a condition has been picked.
    if (!by) {
        showInfo(QStringLiteral("请先选择查询条件（卡号、姓名或身份证）。"));
        return;
    }
    try {
        // When several members fit, only the first is shown.
        const auto found = MemberLookup(context().db).first(*by, value_->text(), MemberLookup::Photo::With);
        if (found)
            panel_->showMember(*found);
        else
            panel_->clear();
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void CardLossWindow::reportLost()
{
    if (!panel_->hasMember()) {
        showInfo(QStringLiteral("请先查询要挂失的会员。"));
        return;
    }
    try {
        CardOperations(context().db, context().session.operatorName()).reportLost(panel_->memberId());
        // The panel is cleared after success, so a second click asks for a new query instead of
        // repeating the report.
        panel_->clear();
        showInfo(QStringLiteral("挂失成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
