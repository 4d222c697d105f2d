#pragma once

#include "app/child_window.h"
#include "members/card_money.h"

#include <QList>
#include <optional>

class MemberPanel;
class QLineEdit;
class QTabWidget;
class QTableWidget;

// TF_memck "会员存款": deposits into a member's card and vouchers sold for cash
// at the bands of his class; the second page lists the newest deposits.
class DepositWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit DepositWindow(AppContext &ctx, QWidget *parent = nullptr);

    // Enter in "密码：": shows the member of card number and password (or
    // nobody) and the cash bands of his class.
    void lookup();
    // "存款操作".
    void deposit();
    // "兑换代金".
    void exchange();

    MemberPanel *panel() const { return panel_; }

private:
    void createLayout();
    void showAccount(const std::optional<CardAccount> &account);
    void quoteCash();
    bool requireMember();
    void refresh();
    void showRecords();

    std::optional<CardAccount> account_;
    QList<CashBand> bands_;
    QTabWidget *tabs_ = nullptr;
    QLineEdit *code_ = nullptr;
    QLineEdit *pwd_ = nullptr;
    MemberPanel *panel_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLineEdit *remark_ = nullptr;
    QLineEdit *cash_ = nullptr;
    QLineEdit *rate_ = nullptr;
    QLineEdit *vouchers_ = nullptr;
    QTableWidget *bandGrid_ = nullptr;
    QTableWidget *records_ = nullptr;
};
