/*
 * Runs the member upgrade on top of CardOperationWindow, with the panel offering a class choice.
 * Choosing a class loads that class's upgrade fee into the fee group. 升级 moves the found member to
 * the chosen class with that fee, then reloads him and clears the fee group.
 */
#include "members/member_upgrade_window.h"

#include "db/db_error.h"
#include "members/card_window_parts.h"

#include <QAction>
#include <QToolBar>

namespace {

CardOperationWindow::Setup setup()
{
    CardOperationWindow::Setup s;
    s.className = QStringLiteral("TF_memsj");
    s.title = QStringLiteral("会员升级");
    s.panel.mode = MemberPanel::Mode::ClassChoice;
    s.feeKind = CardOperations::FeeKind::Upgrade;
    return s;
}

} // namespace

MemberUpgradeWindow::MemberUpgradeWindow(AppContext &ctx, QWidget *parent)
    : CardOperationWindow(ctx, setup(), parent)
{
    using namespace CardWindowParts;
    connect(addItem(bar(), QStringLiteral("TB_sj"), QStringLiteral("升级"), QStyle::SP_ArrowUp), &QAction::triggered,
            this, &MemberUpgradeWindow::upgrade);
    addCloseItem(bar(), this);
    connect(panel(), &MemberPanel::classTextChanged, this, &MemberUpgradeWindow::classChosen);
}

void MemberUpgradeWindow::showEvent(QShowEvent *event)
{
    CardOperationWindow::showEvent(event);
    // Class names are read on the first show only. The flag is set before the read, so a failure
    // is shown once and not retried.
    if (classesLoaded_)
        return;
    classesLoaded_ = true;
    try {
        panel()->setClassNames(operations().classNames());
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void MemberUpgradeWindow::fillFees()
{
    // A lookup starts the fee group afresh; the fee follows the class chosen.
    fees()->reset();
}

void MemberUpgradeWindow::classChosen(const QString &className)
{
    try {
        // The name is trimmed before the fee lookup; on failure the fee stays as it was.
        fees()->setFee(operations().classFee(className.trimmed(), CardOperations::FeeKind::Upgrade));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void MemberUpgradeWindow::upgrade()
{
    // Without a found member, nothing is written.
    if (!requireMember())
        return;
    try {
        operations().upgrade(panel()->memberId(), panel()->text(MemberPanel::Field::Class), fees()->fee());
        reloadMember();
        fees()->reset();
        showInfo(QStringLiteral("升级成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
