#pragma once

#include "app/child_window.h"
#include "sales/voucher_exchange.h"

#include <QList>

class MemberLookupPanel;
class QLineEdit;

// "消费额兑换代金" (TF_xfedh) and "积分兑换代金" (TF_jfdhdj): the operator finds
// the member by card and password, types the consumption amount or points to
// exchange, reads the rate and voucher amount of the band of the member's
// class, and buys the vouchers ("购买代金"). The rate and voucher amount are
// the window's figures, not typed. After a purchase, and after a refusal, the
// member's figures are read again.
class VoucherExchangeWindow : public ChildWindow {
    Q_OBJECT
public:
    VoucherExchangeWindow(AppContext &ctx, ExchangeKind kind, QWidget *parent = nullptr);

    static VoucherExchangeWindow *consumptionAmount(AppContext &ctx) { return new VoucherExchangeWindow(ctx, ExchangeKind::ConsumptionAmount); }
    static VoucherExchangeWindow *points(AppContext &ctx) { return new VoucherExchangeWindow(ctx, ExchangeKind::Points); }

    ExchangeKind kind() const { return kind_; }
    MemberLookupPanel *panel() const { return panel_; }
    QLineEdit *amountBox() const { return amount_; }   // dhxfe / dhjf
    QLineEdit *rateBox() const { return rate_; }       // djdhbl
    QLineEdit *voucherBox() const { return voucher_; } // dhdje

    // "购买代金"
    void purchase();

private:
    void createLayout();
    void memberChanged();
    void amountChanged(const QString &text);

    ExchangeKind kind_;
    MemberLookupPanel *panel_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QLineEdit *rate_ = nullptr;
    QLineEdit *voucher_ = nullptr;
    QList<ExchangeBand> bands_;
};
