/*
 * Builds the fee group with four boxes: due, received, discount and remark. Due and discount are
 * read-only. Each change to received recomputes discount as due minus received. setFee puts the
 * same amount in due and received. The labels choose between reissue and ordinary captions and
 * decide whether reset starts the boxes empty or at "0". fee() hands the raw due, received and
 * remark texts to CardOperations::fee, which parses them; the discount is not passed.
 */
#include "members/fee_group.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

FeeGroup::FeeGroup(const QString &title, Labels labels, QWidget *parent) : QGroupBox(title, parent), labels_(labels)
{
    setObjectName(QStringLiteral("feeGroup"));
    // Reissue changes only the captions and the empty start values.
    const bool reissue = labels == Labels::Reissue;
    const auto box = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(readOnly);
        e->setMinimumWidth(100);
        return e;
    };
    due_ = box("edt_ys", true);
    received_ = box("edt_ss", false);
    discount_ = box("edt_yh", true);
    remark_ = box("edt_bz", false);

    auto *grid = new QGridLayout(this);
    const auto row = [this, grid](int r, int c, const QString &caption, QLineEdit *e) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(e);
        grid->addWidget(label, r, c, Qt::AlignRight);
        grid->addWidget(e, r, c + 1);
    };
    row(0, 0, reissue ? QStringLiteral("补办手续费：") : QStringLiteral("应收手续费："), due_);
    row(0, 2, reissue ? QStringLiteral("实缴手续费：") : QStringLiteral("实收手续费："), received_);
    row(0, 4, reissue ? QStringLiteral("优惠手续费：") : QStringLiteral("优惠金额："), discount_);
    auto *remarkLabel = new QLabel(QStringLiteral("备      注："), this);
    remarkLabel->setBuddy(remark_);
    grid->addWidget(remarkLabel, 1, 0, Qt::AlignRight);
    // The remark spans columns 1 to 5 of row 1, under all three caption-and-box pairs.
    grid->addWidget(remark_, 1, 1, 1, 5);

    connect(received_, &QLineEdit::textChanged, this, &FeeGroup::recalculate);
    // reset sets received, which fires recalculate. Outside reissue that gives 0 - 0 = "0" as the
    // discount.
    reset();
}

void FeeGroup::reset()
{
    // For reissue all the boxes start empty, so recalculate leaves the discount as it was.
    const QString start = labels_ == Labels::Reissue ? QString() : QStringLiteral("0");
    due_->setText(start);
    received_->setText(start);
    discount_->setText(start);
    remark_->clear();
}

void FeeGroup::setFee(const std::optional<Money> &fee)
{
    const QString text = fee ? fee->toString() : QString();
    due_->setText(text);
    // Due is set before received because only received triggers recalculate. For a fee of 20: due
    // becomes 20, then received becomes 20, and the discount becomes 0. An empty fee leaves the
    // discount text as it was.
    received_->setText(text); // the discount follows
}

void FeeGroup::recalculate()
{
    // While either box is empty, or holds something that is not a number, the
    // discount keeps its text; the operation itself refuses such amounts.
    const auto due = Money::parse(due_->text());
    const auto received = Money::parse(received_->text());
    // For example, due 30 and received 25 give a discount of 5; received 35 gives -5.
    if (due && received)
        discount_->setText((*due - *received).toString());
}

CardOperations::Fee FeeGroup::fee() const
{
    // The discount box is not passed, so it only shows a value that is derived from the other two.
    return CardOperations::fee(due_->text(), received_->text(), remark_->text());
}
