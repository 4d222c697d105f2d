#pragma once

#include "members/card_operations.h"

#include <QGroupBox>
#include <optional>

class QLineEdit;

// The fee group of the withdrawal, transfer, reissue and upgrade windows:
// amount due (edt_ys, read-only), amount received (edt_ss), discount (edt_yh,
// read-only, due − received after every change of the amount received while
// both hold numbers) and remark (edt_bz).
class FeeGroup : public QGroupBox {
    Q_OBJECT
public:
    enum class Labels {
        Standard, // "应收手续费：", "实收手续费：", "优惠金额：", boxes start at "0"
        Reissue,  // "补办手续费：", "实缴手续费：", "优惠手续费：", boxes start empty
    };

    FeeGroup(const QString &title, Labels labels, QWidget *parent = nullptr);

    // Back to the starting texts ("0" or empty); the remark is emptied.
    void reset();
    // Sets the amount due and the amount received to the class's fee (empty
    // when there is none); the discount follows.
    void setFee(const std::optional<Money> &fee);

    // The fee to charge; throws DbError when an amount is not a number.
    CardOperations::Fee fee() const;

    QLineEdit *dueBox() const { return due_; }
    QLineEdit *receivedBox() const { return received_; }
    QLineEdit *discountBox() const { return discount_; }
    QLineEdit *remarkBox() const { return remark_; }

private:
    void recalculate();

    Labels labels_;
    QLineEdit *due_ = nullptr;
    QLineEdit *received_ = nullptr;
    QLineEdit *discount_ = nullptr;
    QLineEdit *remark_ = nullptr;
};
