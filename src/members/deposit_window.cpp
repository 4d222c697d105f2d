/*
 * Builds the deposit window: a toolbar with deposit, exchange and close, and two pages. On the
 * first page, Enter in the card box moves focus to the password box, and Enter there runs lookup.
 * lookup asks CardMoney::find for the account, and showAccount fills the panel, loads the class's
 * cash bands into the grid and re-quotes the cash. account_ holds the found account. deposit and
 * exchange refuse to run without it, write through CardMoney, and then refresh reloads the account
 * by its row id. The second page reloads the newest deposits whenever it becomes current.
 */
#include "members/deposit_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "members/ledger_table.h"
#include "members/member_panel.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using Field = MemberPanel::Field;

namespace {

// Copies the account into a MemberInfo for the panel; any field not set here keeps MemberInfo's
// default.
MemberInfo infoOf(const CardAccount &a)
{
    MemberInfo m;
    m.id = a.rowId;
    m.cardNumber = a.card;
    m.name = a.name;
    m.idNumber = a.idNumber;
    m.remark = a.remark;
    m.memberClass = a.memberClass;
    m.validityMonths = a.months;
    m.balance = a.cardBalance;
    m.voucher = a.voucherBalance;
    return m;
}

QLineEdit *lineEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

DepositWindow::DepositWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_memck"), QStringLiteral("会员存款"), parent)
{
    createLayout();
}

void DepositWindow::createLayout()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // slot is a generic parameter, so both DepositWindow members and QWidget::close fit the same
    // helper.
    const auto action = [this, bar](const char *name, const QString &text, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, slot);
    };
    action("TB_ck", QStringLiteral("存款操作"), &DepositWindow::deposit);
    action("TB_dh", QStringLiteral("兑换代金"), &DepositWindow::exchange);
    action("TB_close", QStringLiteral("关闭"), &QWidget::close);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("TabSheet1"));
    tabs_->addTab(entry, QStringLiteral("存款记录登记"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("TabSheet2"));
    tabs_->addTab(list, QStringLiteral("登记记录查询"));

    code_ = lineEdit(entry, "edt_code");
    // The card number is hidden as typed, like the password.
    code_->setEchoMode(QLineEdit::Password);
    pwd_ = lineEdit(entry, "edt_pwd");
    pwd_->setEchoMode(QLineEdit::Password);
    // qOverload<> picks the argument-free setFocus, because setFocus is overloaded.
    connect(code_, &QLineEdit::returnPressed, pwd_, qOverload<>(&QWidget::setFocus));
    connect(pwd_, &QLineEdit::returnPressed, this, &DepositWindow::lookup);
    auto *who = new QFormLayout;
    who->addRow(QStringLiteral("卡号："), code_);
    who->addRow(QStringLiteral("密码："), pwd_);

    MemberPanel::Options o;
    // The panel shows no photo and only the fields listed. The captions and object names given
    // replace the panel's own for those fields.
    o.photo = false;
    o.fields = {Field::Class, Field::Name, Field::IdNumber, Field::Remark, Field::Validity, Field::Balance, Field::Voucher};
    o.captions = {{Field::Class, QStringLiteral("会员级别：")}, {Field::IdNumber, QStringLiteral("身份证号：")},
                  {Field::Remark, QStringLiteral("说明：")}, {Field::Validity, QStringLiteral("卡有效期：")},
                  {Field::Balance, QStringLiteral("存款余额：")}, {Field::Voucher, QStringLiteral("代金余额：")}};
    o.objectNames = {{Field::Class, QStringLiteral("edt_class")}, {Field::Name, QStringLiteral("edt_name")},
                     {Field::IdNumber, QStringLiteral("edt_sfz")}, {Field::Remark, QStringLiteral("edt_bz")},
                     {Field::Validity, QStringLiteral("edt_yxq")}, {Field::Balance, QStringLiteral("edt_ckye")},
                     {Field::Voucher, QStringLiteral("edt_djye")}};
    panel_ = new MemberPanel(o, entry);

    amount_ = lineEdit(entry, "edt_ck");
    // LedgerTable::digitsOnly is applied to the amount box.
    LedgerTable::digitsOnly(amount_);
    remark_ = lineEdit(entry, "edt_bz2");
    auto *money = new QFormLayout;
    money->addRow(QStringLiteral("本次存款金额："), amount_);
    money->addRow(QStringLiteral("备注："), remark_);

    auto *group = new QGroupBox(QStringLiteral("现金兑换代金："), entry);
    group->setObjectName(QStringLiteral("GroupBox1"));
    cash_ = lineEdit(group, "edt_xj");
    rate_ = lineEdit(group, "edt_dhbl");
    // The rate and voucher boxes are read-only because quoteCash alone fills them.
    rate_->setReadOnly(true);
    vouchers_ = lineEdit(group, "edt_dj");
    vouchers_->setReadOnly(true);
    // Every change to the cash text re-quotes, including the clear done after an exchange.
    connect(cash_, &QLineEdit::textChanged, this, &DepositWindow::quoteCash);
    auto *cashRow = new QHBoxLayout;
    cashRow->addWidget(new QLabel(QStringLiteral("现金："), group));
    cashRow->addWidget(cash_);
    cashRow->addWidget(new QLabel(QStringLiteral("兑换比例："), group));
    cashRow->addWidget(rate_);
    cashRow->addWidget(new QLabel(QStringLiteral("代金："), group));
    cashRow->addWidget(vouchers_);
    bandGrid_ = LedgerTable::create(group, QStringLiteral("dbgrid_xjdjdh"),
                                    {QStringLiteral("现金起始金额≤"), QStringLiteral("现金终止金额＜"),
                                     QStringLiteral("代金（元）/1元现金"), QStringLiteral("有效期（月）"),
                                     QStringLiteral("会员类别")});
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addLayout(cashRow);
    groupLayout->addWidget(bandGrid_);

    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(who);
    entryLayout->addWidget(panel_);
    entryLayout->addLayout(money);
    entryLayout->addWidget(group);

    records_ = LedgerTable::create(list, QStringLiteral("dbgrid_memck"), CardMoney::ledgerTitles(CardMoney::Ledger::Deposits));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(records_);
    // Index 1 is "登记记录查询", so the list is fetched again each time that page is opened.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            showRecords();
    });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addWidget(tabs_);
    resize(720, 620);
}

void DepositWindow::showAccount(const std::optional<CardAccount> &account)
{
    // account_ is set before the bands load. If CardMoney::bands then throws during lookup,
    // lookup's catch calls this again with nothing, which clears the account and the grid.
    account_ = account;
    if (account_)
        panel_->showMember(infoOf(*account_));
    else
        panel_->clear();
    // With no account the band list is empty, so the grid empties and no cash can be quoted.
    bands_ = account_ ? CardMoney::bands(context().db, account_->classId) : QList<CashBand>();
    QList<QVariantList> rows;
    for (const CashBand &b : std::as_const(bands_))
        rows << QVariantList{b.start.toString(), b.end.toString(), b.rate.toString(), b.months, b.classId};
    LedgerTable::fill(bandGrid_, {}, rows);
    // The cash is re-quoted because the bands changed: cash typed before the lookup gets the new
    // class's rate.
    quoteCash();
}

void DepositWindow::lookup()
{
    try {
        showAccount(CardMoney::find(context().db, code_->text(), pwd_->text()));
    } catch (const DbError &e) {
        showAccount(std::nullopt);
        showError(e.message());
    }
}

void DepositWindow::quoteCash()
{
    // The rate and the vouchers always belong to the cash shown: cash in no band
    // (or no number) leaves both empty.
    rate_->clear();
    vouchers_->clear();
    // parse gives nothing for an empty or non-numeric text, and the two boxes stay cleared.
    const auto cash = Money::parse(cash_->text());
    if (!cash)
        return;
    try {
        // quote throws DbError when it refuses the cash. The catch below still shows the rate
        // whenever bandFor finds a band that holds the cash; the vouchers then stay empty.
        const CashExchange ex = CardMoney::quote(bands_, *cash);
        rate_->setText(ex.band.rate.toString());
        vouchers_->setText(ex.vouchers.toString());
    } catch (const DbError &) {
        if (const auto band = CardMoney::bandFor(bands_, *cash))
            rate_->setText(band->rate.toString());
    }
}

bool DepositWindow::requireMember()
{
    if (account_)
        return true;
    showError(QStringLiteral("请先输入卡号和密码查询会员"));
    return false;
}

void DepositWindow::refresh()
{
    // This relies on account_ holding a value, which requireMember has checked before every call.
    // If the account is no longer found, again is empty and the window shows nobody.
    const auto again = CardMoney::account(context().db, account_->rowId);
    showAccount(again);
}

void DepositWindow::deposit()
{
    if (!requireMember())
        return;
    try {
        // If the amount is refused with a DbError, nothing is written and both boxes keep their
        // text.
        const Money amount = CardMoney::wholeYuan(amount_->text(), QStringLiteral("本次存款金额"));
        CardMoney::deposit(context().db, account_->rowId, amount, remark_->text(), context().session.operatorName());
        // The boxes are cleared only after the deposit and the reload both succeed, so a failure
        // leaves the amount and remark for another try.
        refresh();
        amount_->clear();
        remark_->clear();
        // The list is reloaded only when it is visible; otherwise opening its page loads it.
        if (tabs_->currentIndex() == 1)
            showRecords();
        showInfo(QStringLiteral("存款成功"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void DepositWindow::exchange()
{
    if (!requireMember())
        return;
    try {
        const auto cash = Money::parse(cash_->text());
        // Missing or non-numeric cash is reported through the same catch as database errors.
        if (!cash)
            throw DbError(QStringLiteral("请输入兑换代金的现金金额"));
        CardMoney::exchangeCash(context().db, account_->rowId, *cash, context().session.operatorName());
        // Clearing the cash also fires quoteCash, which empties the rate and voucher boxes.
        cash_->clear(); // pressed again, the same cash is not sold twice
        refresh();
        showInfo(QStringLiteral("兑换完成"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}

void DepositWindow::showRecords()
{
    try {
        // Both the columns and the rows come from CardMoney for the deposits ledger.
        LedgerTable::fill(records_, CardMoney::ledgerColumns(CardMoney::Ledger::Deposits),
                          CardMoney::recentLedgerRows(context().db, CardMoney::Ledger::Deposits));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
