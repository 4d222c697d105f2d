/*
 * Builds the reissue window on top of CardOperationWindow, which setup() configures: a read-only
 * panel with card data, a fee group with reissue captions, the reissue fee kind and no card box of
 * its own. The constructor adds a condition list, a value box, "查询", a new-card box, "补办" and "关闭"
 * to the toolbar, and puts the initial-password note under the body. query shows the first member
 * that matches the condition, with photo. reissue hands that member's id, the new card text and
 * the fee to operations(), then reloads the member.
 */
#include "members/card_reissue_window.h"

#include "db/db_error.h"
#include "members/card_window_parts.h"
#include "members/condition_choice.h"
#include "members/member_lookup.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

CardOperationWindow::Setup setup()
{
    CardOperationWindow::Setup s;
    s.className = QStringLiteral("TF_membb");
    s.title = QStringLiteral("会员卡补办");
    s.panel.mode = MemberPanel::Mode::ReadOnly;
    s.panel.cardData = true;
    s.feeTitle = QStringLiteral("补办信息：");
    s.feeLabels = FeeGroup::Labels::Reissue;
    s.feeKind = CardOperations::FeeKind::Reissue;
    // No card box from the base: the member is found through the condition and value instead.
    s.cardBox = false;
    return s;
}

} // namespace

CardReissueWindow::CardReissueWindow(AppContext &ctx, QWidget *parent) : CardOperationWindow(ctx, setup(), parent)
{
    using namespace CardWindowParts;
    QToolBar *b = bar();
    b->addWidget(new QLabel(QStringLiteral("条件："), b));
    // The window's object name is the key under which ConditionChoice keeps the choice, so every
    // window with that name starts from the last condition picked.
    condition_ = new ConditionChoice(objectName(), b);
    b->addWidget(condition_);
    b->addWidget(new QLabel(QStringLiteral("="), b));
    value_ = new QLineEdit(b);
    value_->setObjectName(QStringLiteral("edt_tj"));
    value_->setFixedWidth(150);
    b->addWidget(value_);
    connect(addItem(b, QStringLiteral("TB_query"), QStringLiteral("查询"), QStyle::SP_FileDialogContentsView),
            &QAction::triggered, this, &CardReissueWindow::query);
    // Enter in the value box runs the same query as the toolbar item.
    connect(value_, &QLineEdit::returnPressed, this, &CardReissueWindow::query);
    newCard_ = addBox(b, QStringLiteral("卡号："), QStringLiteral("edt_id"), 120);
    // The new card number is hidden as it is typed, like the other card boxes.
    newCard_->setEchoMode(QLineEdit::Password);
    connect(addItem(b, QStringLiteral("TB_bb"), QStringLiteral("补办"), QStyle::SP_DialogApplyButton),
            &QAction::triggered, this, &CardReissueWindow::reissue);
    addCloseItem(b, this);

    auto *note = new QLabel(QStringLiteral("注：补办初始密码为：") + CardOperations::initialPassword(), this);
    note->setObjectName(QStringLiteral("lbl_note"));
    note->setStyleSheet(QStringLiteral("color: #b00000;"));
    body()->addWidget(note);
}

void CardReissueWindow::query()
{
    const auto by = condition_->chosen();
    // chosen() stays empty until the list is first set in some window of this class, so the first
    // query is refused with a hint.
    if (!by) {
        showInfo(QStringLiteral("请先选择查询条件（卡号、姓名或身份证）。"));
        return;
    }
    try {
        showFound(MemberLookup(context().db).first(*by, value_->text(), MemberLookup::Photo::With));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void CardReissueWindow::reissue()
{
    if (!requireMember())
        return;
    try {
        // If reissue throws, the member is not reloaded and no success message appears.
        operations().reissue(panel()->memberId(), newCard_->text(), fees()->fee());
        reloadMember();
        showInfo(QStringLiteral("补办成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
