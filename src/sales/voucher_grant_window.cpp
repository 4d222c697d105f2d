/*
 * Builds the voucher gift window and ties its steps together. Enter in the toolbar card box is
 * caught by eventFilter and runs lookUp, which reads the member by card and shows name, class,
 * ID-card number and voucher balance through display. The gift action runs grant, which goes on
 * only while a member is held and the card box still shows that member's id. It then passes the
 * typed amount, the chosen date and the operator name to VoucherGrant::grant. On success the
 * returned balance replaces member_'s and the shown one and the amount box is cleared.
 */
#include "sales/voucher_grant_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "sales/counter_tool_bar.h"
#include "sales/voucher_grant.h"

#include <QAction>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

VoucherGrantWindow::VoucherGrantWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_zsdj"), QStringLiteral("赠送代金"), parent)
{
    createLayout();
}

void VoucherGrantWindow::createLayout()
{
    QToolBar *bar = CounterToolBar::create(this);
    auto *cardLabel = new QLabel(QStringLiteral("卡号："), bar);
    card_ = new QLineEdit(bar);
    card_->setObjectName(QStringLiteral("code"));
    card_->setMaxLength(12);
    card_->setFixedWidth(140);
    cardLabel->setBuddy(card_);
    card_->installEventFilter(this);
    bar->addWidget(cardLabel);
    bar->addWidget(card_);
    bar->addSeparator();
    QAction *give = CounterToolBar::add(bar, QStyle::SP_DialogApplyButton, QStringLiteral("赠送"),
                                        QStringLiteral("TB_add"));
    QAction *close = CounterToolBar::add(bar, QStyle::SP_DialogCloseButton, QStringLiteral("关闭"),
                                         QStringLiteral("TB_close"));
    connect(give, &QAction::triggered, this, &VoucherGrantWindow::grant);
    connect(close, &QAction::triggered, this, &QWidget::close);

    // Member figures are read-only and unfocusable; only display writes them.
    const auto shown = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(true);
        e->setFocusPolicy(Qt::NoFocus);
        return e;
    };
    name_ = shown("m_name");
    className_ = shown("m_class");
    idCard_ = shown("m_sfz");
    balance_ = shown("m_djye");
    auto *memberForm = new QFormLayout;
    memberForm->addRow(QStringLiteral("会员名称："), name_);
    memberForm->addRow(QStringLiteral("会员级别："), className_);
    memberForm->addRow(QStringLiteral("身份证号："), idCard_);

    auto *group = new QGroupBox(QStringLiteral("赠送代金："), this);
    auto *form = new QFormLayout(group);
    amount_ = new QLineEdit(group);
    amount_->setObjectName(QStringLiteral("bczs"));
    until_ = new QDateEdit(QDate::currentDate(), group);
    until_->setObjectName(QStringLiteral("edt_date"));
    until_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    until_->setCalendarPopup(true);
    form->addRow(QStringLiteral("代金余额："), balance_);
    form->addRow(QStringLiteral("本次赠送："), amount_);
    form->addRow(QStringLiteral("有效期至："), until_);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 10, 16, 14);
    body->addLayout(memberForm);
    body->addWidget(group);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(card_, amount_);
    setTabOrder(amount_, until_);
}

bool VoucherGrantWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Return and Enter in the card box are consumed after the lookup; every other key, and events
    // of other widgets, go on to ChildWindow.
    if (watched == card_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            lookUp();
            return true;
        }
    }
    return ChildWindow::eventFilter(watched, event);
}

void VoucherGrantWindow::lookUp()
{
    std::optional<SalesMember> found;
    try {
        found = SalesMember::findByCard(context().db, card_->text());
    } catch (const DbError &e) {
        showError(e.message());
    }
    // A DbError leaves found empty, so display clears member_ and every shown field after the
    // error message instead of keeping the previous member.
    display(found);
}

void VoucherGrantWindow::display(const std::optional<SalesMember> &member)
{
    member_ = member;
    name_->setText(member ? member->name : QString());
    className_->setText(member ? member->className : QString());
    idCard_->setText(member ? member->idCard : QString());
    balance_->setText(member ? member->voucherBalance.toString() : QString());
}

void VoucherGrantWindow::grant()
{
    // Comparing with the card box stops a gift to a stale member. For example, if member 10000003
    // was found and the box was then changed to 10000001, the gift is refused until Enter looks
    // the new number up.
    if (!member_ || member_->id != card_->text()) {
        showError(QStringLiteral("请先输入卡号并按回车找到会员，再赠送代金"));
        return;
    }
    try {
        const Money after = VoucherGrant::grant(context().db, member_->id, amount_->text(), until_->date(),
                                                context().session.operatorName(), QDate::currentDate());
        member_->voucherBalance = after;
        balance_->setText(after.toString());
        amount_->clear();
        showInfo(VoucherGrant::doneText());
    } catch (const DbError &e) {
        showError(e.message());
    }
}
