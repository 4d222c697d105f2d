#pragma once

#include "members/card_operation_window.h"

class ConditionChoice;
class QLineEdit;

// "会员卡补办" (TF_membb): the member found by card number, name or ID number
// gets the new card number typed in "卡号：", status "正常" and the initial
// password, and pays his class's reissue fee under the old number.
class CardReissueWindow : public CardOperationWindow {
    Q_OBJECT
public:
    explicit CardReissueWindow(AppContext &ctx, QWidget *parent = nullptr);

    void query();   // "查询"
    void reissue(); // "补办"

private:
    ConditionChoice *condition_ = nullptr;
    QLineEdit *value_ = nullptr;
    QLineEdit *newCard_ = nullptr;
};
