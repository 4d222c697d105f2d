/*
 * Builds and runs the counter window that turns a member's usable points, or usable consumption,
 * into vouchers; the ExchangeKind fixed at construction decides which. The MemberLookupPanel finds
 * the member. Each memberChanged reloads the exchange bands of the member's class into bands_.
 * Each edit of the amount box asks VoucherExchange::quote for the rate and voucher amount, using
 * those bands and the member's usable figure. The buy action hands the typed text to
 * VoucherExchange::purchase and shows the returned figures. The panel is refreshed whether the
 * purchase succeeds or throws DbError.
 */
#include "sales/voucher_exchange_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "sales/counter_tool_bar.h"
#include "sales/member_lookup_panel.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

bool isPoints(ExchangeKind kind)
{
    return kind == ExchangeKind::Points;
}

} // namespace

VoucherExchangeWindow::VoucherExchangeWindow(AppContext &ctx, ExchangeKind kind, QWidget *parent)
    : ChildWindow(ctx, isPoints(kind) ? QStringLiteral("TF_jfdhdj") : QStringLiteral("TF_xfedh"),
                  isPoints(kind) ? QStringLiteral("积分兑换代金") : QStringLiteral("消费额兑换代金"), parent),
      kind_(kind)
{
    createLayout();
}

void VoucherExchangeWindow::createLayout()
{
    using Figure = MemberLookupPanel::Figure;
    QToolBar *bar = CounterToolBar::create(this);
    QAction *buy = CounterToolBar::add(bar, QStyle::SP_DialogApplyButton, QStringLiteral("购买代金"),
                                       QStringLiteral("TB_add"));
    QAction *close = CounterToolBar::add(bar, QStyle::SP_DialogCloseButton, QStringLiteral("关闭"),
                                         QStringLiteral("TB_close"));
    connect(buy, &QAction::triggered, this, &VoucherExchangeWindow::purchase);
    connect(close, &QAction::triggered, this, &QWidget::close);

    // The panel shows the points figures only for ExchangeKind::Points; any other kind gets the
    // consumption figures, matching the isPoints test used throughout.
    panel_ = new MemberLookupPanel(context().db,
                                   isPoints(kind_)
                                       ? QList<Figure>{Figure::UsablePoints, Figure::TotalPoints, Figure::Count}
                                       : QList<Figure>{Figure::UsableConsumption, Figure::TotalConsumption, Figure::Count},
                                   this);
    connect(panel_, &MemberLookupPanel::memberChanged, this, &VoucherExchangeWindow::memberChanged);

    auto *group = new QGroupBox(QStringLiteral("兑换代金："), this);
    auto *form = new QFormLayout(group);
    // Builds each of the three form rows; a box that is not typed is read-only and takes no focus,
    // so Tab passes over the rate and voucher figures the window fills itself.
    const auto box = [group, form](const QString &caption, const QString &name, bool typed) {
        auto *e = new QLineEdit(group);
        e->setObjectName(name);
        if (!typed) {
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::NoFocus);
        }
        auto *label = new QLabel(caption, group);
        label->setBuddy(e);
        form->addRow(label, e);
        return e;
    };
    amount_ = box(isPoints(kind_) ? QStringLiteral("兑换积分值：") : QStringLiteral("兑换消费额："),
                  isPoints(kind_) ? QStringLiteral("dhjf") : QStringLiteral("dhxfe"), true);
    rate_ = box(QStringLiteral("代金兑换比例："), QStringLiteral("djdhbl"), false);
    voucher_ = box(QStringLiteral("兑换代金额："), QStringLiteral("dhdje"), false);
    connect(amount_, &QLineEdit::textChanged, this, &VoucherExchangeWindow::amountChanged);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 10, 16, 14);
    body->addWidget(panel_);
    body->addWidget(group);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addLayout(body);
    top->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(420);

    // Tab runs from card to password to the amount box, skipping the read-only rate and voucher
    // boxes.
    setTabOrder(panel_->cardBox(), panel_->passwordBox());
    setTabOrder(panel_->passwordBox(), amount_);
}

void VoucherExchangeWindow::memberChanged()
{
    // Clearing first means that finding no member, or a DbError while loading, leaves no bands of
    // the previous member for quote to use.
    bands_.clear();
    const auto &member = panel_->member();
    if (!member)
        return;
    try {
        bands_ = VoucherExchange::bands(context().db, kind_, member->classId);
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void VoucherExchangeWindow::amountChanged(const QString &text)
{
    const auto &member = panel_->member();
    if (!member || text.trimmed().isEmpty())
        return;
    const Money usable = isPoints(kind_) ? member->usablePoints : member->usableConsumption;
    const ExchangeQuote q = VoucherExchange::quote(kind_, bands_, text, usable);
    // A non-empty message means quote refused the text; the rate and voucher boxes keep their
    // earlier values.
    if (!q.message.isEmpty()) {
        showError(q.message);
        return;
    }
    if (q.rate)
        rate_->setText(q.rate->toString());
    if (q.voucherAmount)
        voucher_->setText(q.voucherAmount->toString());
}

void VoucherExchangeWindow::purchase()
{
    const auto &member = panel_->member();
    if (!member) {
        showError(QStringLiteral("请先刷卡并输入密码，按回车找到会员后再兑换"));
        return;
    }
    try {
        const ExchangeResult r = VoucherExchange::purchase(context().db, kind_, member->id, amount_->text(),
                                                           context().session.operatorName(), QDate::currentDate());
        rate_->setText(r.rate.toString());
        voucher_->setText(r.voucherAmount.toString());
        panel_->refresh();
        showInfo(VoucherExchange::doneText());
    } catch (const DbError &e) {
        // The panel is refreshed on failure too, so the member's figures are read again after a
        // refused purchase.
        panel_->refresh();
        showError(e.message());
    }
}
