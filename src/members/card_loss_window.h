#pragma once

#include "app/child_window.h"

class ConditionChoice;
class MemberPanel;
class QLineEdit;

// "会员卡挂失" (TF_memzt): finds a member by card number, name or ID number
// and reports that member's card lost — only the member shown.
class CardLossWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit CardLossWindow(AppContext &ctx, QWidget *parent = nullptr);

    void query();      // "查询"
    void reportLost(); // "挂失"

private:
    void createLayout();

    ConditionChoice *condition_ = nullptr;
    QLineEdit *value_ = nullptr;
    MemberPanel *panel_ = nullptr;
};
