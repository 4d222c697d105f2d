/*
 * Runs the withdrawal on top of CardOperationWindow, with the personal panel showing the found
 * member. 退会 passes his id and the withdrawal fee to CardOperations, then reloads him and clears
 * the fee group.
 */
#include "members/membership_withdrawal_window.h"

#include "db/db_error.h"
#include "members/card_window_parts.h"

#include <QAction>
#include <QToolBar>

namespace {

CardOperationWindow::Setup setup()
{
    CardOperationWindow::Setup s;
    s.className = QStringLiteral("TF_memth");
    s.title = QStringLiteral("会员退会");
    s.panel.mode = MemberPanel::Mode::Personal; // typing is allowed but never written
    s.feeKind = CardOperations::FeeKind::Withdrawal;
    return s;
}

} // namespace

MembershipWithdrawalWindow::MembershipWithdrawalWindow(AppContext &ctx, QWidget *parent)
    : CardOperationWindow(ctx, setup(), parent)
{
    using namespace CardWindowParts;
    connect(addItem(bar(), QStringLiteral("TB_th"), QStringLiteral("退会"), QStyle::SP_DialogDiscardButton),
            &QAction::triggered, this, &MembershipWithdrawalWindow::withdraw);
    addCloseItem(bar(), this);
}

void MembershipWithdrawalWindow::withdraw()
{
    if (!requireMember())
        return;
    try {
        operations().withdraw(panel()->memberId(), fees()->fee());
        reloadMember();
        // The fee group is reset only after a successful withdrawal; on a DbError it keeps the fee
        // for another try.
        fees()->reset();
        showInfo(QStringLiteral("退会成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
