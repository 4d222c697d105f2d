#pragma once

#include "app/child_window.h"
#include "members/card_operations.h"
#include "members/fee_group.h"
#include "members/member_panel.h"

class QLineEdit;
class QToolBar;
class QVBoxLayout;

// What the withdrawal, transfer, reissue and upgrade windows share: a toolbar,
// the member panel, the fee group charging one fee of the member's class, and
// the card lookup on Enter in "刷卡：" (code).
class CardOperationWindow : public ChildWindow {
    Q_OBJECT
public:
    MemberPanel *panel() const { return panel_; }
    FeeGroup *fees() const { return fees_; }

    // Enter in "刷卡：": shows the member of that card number (or nobody) and
    // fills the fee group from his class.
    void lookupCard();

    struct Setup {
        QString className;
        QString title;
        MemberPanel::Options panel;
        QString feeTitle = QStringLiteral("资格转让处理：");
        FeeGroup::Labels feeLabels = FeeGroup::Labels::Standard;
        CardOperations::FeeKind feeKind = CardOperations::FeeKind::Withdrawal;
        bool cardBox = true; // the toolbar starts with "刷卡："
    };

protected:
    CardOperationWindow(AppContext &ctx, const Setup &setup, QWidget *parent = nullptr);

    // Shows the member found (or nobody) and refills the fee group.
    void showFound(const std::optional<MemberInfo> &member);
    // Fills the fee group with the fee of the member's class, as the window charges it.
    virtual void fillFees();
    // True when a member is shown; otherwise tells the operator to look one up.
    bool requireMember();
    CardOperations operations() const;
    // Shows the member shown again, as the database holds him now.
    void reloadMember();

    QToolBar *bar() const { return bar_; }
    QLineEdit *cardBox() const { return code_; }
    QVBoxLayout *body() const { return body_; }

private:
    CardOperations::FeeKind feeKind_;
    QToolBar *bar_ = nullptr;
    QLineEdit *code_ = nullptr;
    MemberPanel *panel_ = nullptr;
    FeeGroup *fees_ = nullptr;
    QVBoxLayout *body_ = nullptr;
};
