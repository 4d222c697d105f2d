#pragma once

#include "app/child_window.h"

class QLineEdit;
class QPushButton;

// "密码变更" (TF_pwd): whoever knows an operator's name and old password sets
// a new one. A wrong name or password, or a confirmation that differs, changes
// nothing and says nothing.
class PasswordWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit PasswordWindow(AppContext &ctx, QWidget *parent = nullptr);

    // "修改"
    void change();

private:
    void createLayout();

    QLineEdit *name_ = nullptr;
    QLineEdit *old_ = nullptr;
    QLineEdit *new_ = nullptr;
    QLineEdit *confirm_ = nullptr;
};
