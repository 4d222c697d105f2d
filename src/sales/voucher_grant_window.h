#pragma once

#include "app/child_window.h"
#include "sales/sales_member.h"

#include <optional>

class QDateEdit;
class QLineEdit;

// "赠送代金" (TF_zsdj): the card number typed in the toolbar box and Enter
// find the member (any status, no password); "赠送" adds the typed amount to
// his voucher balance with a valid-until date. Only the member found is given
// vouchers: a card number typed over after the lookup must be looked up again.
// The voucher balance shown is read again after the grant.
class VoucherGrantWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit VoucherGrantWindow(AppContext &ctx, QWidget *parent = nullptr);

    QLineEdit *cardBox() const { return card_; }        // code
    QLineEdit *amountBox() const { return amount_; }    // bczs
    QDateEdit *validUntilBox() const { return until_; } // edt_date
    const std::optional<SalesMember> &member() const { return member_; }

    // Enter in the card number box.
    void lookUp();
    // "赠送"
    void grant();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void display(const std::optional<SalesMember> &member);

    QLineEdit *card_ = nullptr;
    QLineEdit *name_ = nullptr;
    QLineEdit *className_ = nullptr;
    QLineEdit *idCard_ = nullptr;
    QLineEdit *balance_ = nullptr;
    QLineEdit *amount_ = nullptr;
    QDateEdit *until_ = nullptr;
    std::optional<SalesMember> member_;
};
