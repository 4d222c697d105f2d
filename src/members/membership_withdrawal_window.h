#pragma once

#include "members/card_operation_window.h"

// "会员退会" (TF_memth): the member found by his card pays the withdrawal fee
// of his class and his card is disabled ("停用").
class MembershipWithdrawalWindow : public CardOperationWindow {
    Q_OBJECT
public:
    explicit MembershipWithdrawalWindow(AppContext &ctx, QWidget *parent = nullptr);

    void withdraw(); // "退会"
};
