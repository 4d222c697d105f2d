/*
 * Assembles the window shared by the card operations: a toolbar with an optional card box, the
 * member panel, a body layout that subclasses fill, and the fee group, stacked top to bottom.
 * Enter in the card box looks the member up by card number, shows him or clears the panel, and
 * then refills the fee group with his class's fee of the window's kind. Database errors in these
 * steps are shown to the operator rather than passed on.
 */
#include "members/card_operation_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "members/card_window_parts.h"
#include "members/member_lookup.h"

#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

CardOperationWindow::CardOperationWindow(AppContext &ctx, const Setup &setup, QWidget *parent)
    : ChildWindow(ctx, setup.className, setup.title, parent), feeKind_(setup.feeKind)
{
    bar_ = CardWindowParts::toolBar(this);
    // Without a card box, code_ stays null, and requireMember tests it to choose its prompt.
    if (setup.cardBox) {
        code_ = CardWindowParts::addBox(bar_, QStringLiteral("刷卡："), QStringLiteral("code"));
        connect(code_, &QLineEdit::returnPressed, this, &CardOperationWindow::lookupCard);
    }
    panel_ = new MemberPanel(setup.panel, this);
    fees_ = new FeeGroup(setup.feeTitle, setup.feeLabels, this);

    auto *top = new QVBoxLayout(this);
    top->addWidget(bar_);
    body_ = new QVBoxLayout;
    body_->addWidget(panel_);
    top->addLayout(body_);
    top->addWidget(fees_);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

CardOperations CardOperationWindow::operations() const
{
    return CardOperations(context().db, context().session.operatorName());
}

void CardOperationWindow::lookupCard()
{
    try {
        showFound(MemberLookup(context().db).byCard(code_->text(), MemberLookup::Photo::With));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void CardOperationWindow::showFound(const std::optional<MemberInfo> &member)
{
    if (member)
        panel_->showMember(*member);
    else
        panel_->clear();
    // This also runs when nobody was found, so the previous member's fee is cleared.
    fillFees();
}

void CardOperationWindow::fillFees()
{
    fees_->reset();
    if (!panel_->hasMember())
        return;
    try {
        fees_->setFee(operations().classFee(panel_->member().memberClass, feeKind_));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

bool CardOperationWindow::requireMember()
{
    if (panel_->hasMember())
        return true;
    showInfo(code_ ? QStringLiteral("请先刷卡查询会员。") : QStringLiteral("请先查询会员。"));
    return false;
}

void CardOperationWindow::reloadMember()
{
    try {
        // The member is read again by row key, not by card number, so he is found even after his
        // card number has changed.
        const auto now = MemberLookup(context().db).byKey(panel_->memberId(), MemberLookup::Photo::With);
        if (now)
            panel_->showMember(*now);
        else
            panel_->clear();
    } catch (const DbError &e) {
        showError(e.message());
    }
}
