#pragma once

#include "app/child_window.h"

class QLineEdit;

// "会员卡密码更改" (TF_memmg): whoever knows a card's number and password sets
// a new one. A wrong card or password, or a confirmation that differs, changes
// nothing and says nothing.
class CardPasswordWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit CardPasswordWindow(AppContext &ctx, QWidget *parent = nullptr);

    void change(); // "修改"

private:
    void createLayout();

    QLineEdit *card_ = nullptr;
    QLineEdit *old_ = nullptr;
    QLineEdit *new_ = nullptr;
    QLineEdit *confirm_ = nullptr;
};
