#pragma once

#include "members/card_operation_window.h"

// "会员升级" (TF_memsj): the member found by his card is moved to the class
// chosen in "级别：" and pays that class's upgrade fee.
class MemberUpgradeWindow : public CardOperationWindow {
    Q_OBJECT
public:
    explicit MemberUpgradeWindow(AppContext &ctx, QWidget *parent = nullptr);

    void upgrade(); // "升级"

protected:
    void showEvent(QShowEvent *event) override;
    void fillFees() override;

private:
    void classChosen(const QString &className);
    bool classesLoaded_ = false;
};
