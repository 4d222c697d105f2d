#pragma once

#include "app/child_window.h"
#include "members/card_money.h"

#include <optional>

class MemberPanel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

// TF_memqk "会员取款": withdrawals from a member's card; the second page lists
// the newest withdrawals. A lookup serves one withdrawal: after it (done,
// refused for the balance, or nobody found) the fields are emptied.
class WithdrawalWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit WithdrawalWindow(AppContext &ctx, QWidget *parent = nullptr);

    // Enter in "密码：".
    void lookup();
    // "取款操作".
    void withdraw();

    MemberPanel *panel() const { return panel_; }

private:
    void createLayout();
    void closeLookup();
    void showRecords();

    enum class Lookup { None, NotFound, Found };
    Lookup lookup_ = Lookup::None;
    std::optional<CardAccount> account_;
    QTabWidget *tabs_ = nullptr;
    QLineEdit *code_ = nullptr;
    QLineEdit *pwd_ = nullptr;
    MemberPanel *panel_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLineEdit *remark_ = nullptr;
    QTableWidget *records_ = nullptr;
};
