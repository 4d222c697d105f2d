/*
 * Runs one card withdrawal per lookup. Enter in the password field calls lookup, which reads the
 * account through CardMoney::find and fills the member panel. The toolbar action then calls
 * withdraw, which passes the looked-up row, the amount and the remark to CardMoney::withdraw and
 * ends the lookup. lookup_ tells "no lookup" apart from "a lookup that found nobody", so an
 * unknown card still gets a message on withdraw. The second tab reloads the newest withdrawals
 * whenever it is shown, and after a completed withdrawal while it is shown.
 */
#include "members/withdrawal_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "members/ledger_table.h"
#include "members/member_panel.h"

#include <QAction>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

using Field = MemberPanel::Field;

namespace {

// Copies the card account's fields into the form that MemberPanel::showMember takes.
MemberInfo infoOf(const CardAccount &a)
{
    MemberInfo m;
    m.id = a.rowId;
    m.cardNumber = a.card;
    m.name = a.name;
    m.idNumber = a.idNumber;
    m.validityMonths = a.months;
    m.balance = a.cardBalance;
    return m;
}

} // namespace

WithdrawalWindow::WithdrawalWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_memqk"), QStringLiteral("会员取款"), parent)
{
    createLayout();
}

void WithdrawalWindow::createLayout()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    QAction *take = bar->addAction(QStringLiteral("取款操作"));
    take->setObjectName(QStringLiteral("TB_qk"));
    connect(take, &QAction::triggered, this, &WithdrawalWindow::withdraw);
    QAction *close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("TB_close"));
    connect(close, &QAction::triggered, this, &QWidget::close);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("PageControl1"));
    auto *entry = new QWidget;
    entry->setObjectName(QStringLiteral("TabSheet1"));
    tabs_->addTab(entry, QStringLiteral("取款登记"));
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("TabSheet2"));
    tabs_->addTab(list, QStringLiteral("取款记录"));

    code_ = new QLineEdit(entry);
    code_->setObjectName(QStringLiteral("edt_code"));
    pwd_ = new QLineEdit(entry);
    pwd_->setObjectName(QStringLiteral("edt_pwd"));
    pwd_->setEchoMode(QLineEdit::Password);
    // Enter in the card number moves on to the password, and Enter there runs the lookup, so both
    // are typed before anything is read.
    connect(code_, &QLineEdit::returnPressed, pwd_, qOverload<>(&QWidget::setFocus));
    connect(pwd_, &QLineEdit::returnPressed, this, &WithdrawalWindow::lookup);
    auto *who = new QFormLayout;
    who->addRow(QStringLiteral("卡号："), code_);
    who->addRow(QStringLiteral("密码："), pwd_);

    MemberPanel::Options o;
    o.photo = false;
    o.columns = 1;
    o.fields = {Field::Name, Field::IdNumber, Field::Validity, Field::Balance};
    o.captions = {{Field::Validity, QStringLiteral("有效期：")}, {Field::Balance, QStringLiteral("卡内余额：")}};
    o.objectNames = {{Field::Balance, QStringLiteral("edt_knye")}};
    panel_ = new MemberPanel(o, entry);

    auto *group = new QGroupBox(QStringLiteral("本次取款："), entry);
    group->setObjectName(QStringLiteral("GroupBox1"));
    amount_ = new QLineEdit(group);
    amount_->setObjectName(QStringLiteral("edt_qk"));
    // The amount is read again in withdraw through CardMoney::wholeYuan, with "取款金额" as its
    // caption.
    LedgerTable::digitsOnly(amount_);
    remark_ = new QLineEdit(group);
    remark_->setObjectName(QStringLiteral("edt_bz"));
    auto *form = new QFormLayout(group);
    form->addRow(QStringLiteral("取款金额："), amount_);
    form->addRow(QStringLiteral("备注："), remark_);

    auto *entryLayout = new QVBoxLayout(entry);
    entryLayout->addLayout(who);
    entryLayout->addWidget(panel_);
    entryLayout->addWidget(group);
    entryLayout->addStretch();

    records_ = LedgerTable::create(list, QStringLiteral("dbgrid_memqk"),
                                   CardMoney::ledgerTitles(CardMoney::Ledger::Withdrawals));
    auto *listLayout = new QVBoxLayout(list);
    listLayout->addWidget(records_);
    // Records load only when the second tab (index 1) becomes current, so the list is read fresh
    // each time it is opened.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            showRecords();
    });

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addWidget(tabs_);
    resize(560, 420);
}

void WithdrawalWindow::lookup()
{
    try {
        account_ = CardMoney::find(context().db, code_->text(), pwd_->text());
    } catch (const DbError &e) {
        // A failed read ends any earlier lookup, so withdraw cannot act on an account shown before
        // the error.
        closeLookup();
        showError(e.message());
        return;
    }
    // NotFound still counts as a lookup: withdraw then runs once with no row, and the outcome's
    // message is shown to the operator.
    lookup_ = account_ ? Lookup::Found : Lookup::NotFound;
    if (account_)
        panel_->showMember(infoOf(*account_));
    else
        panel_->clear();
}

void WithdrawalWindow::closeLookup()
{
    lookup_ = Lookup::None;
    account_.reset();
    panel_->clear();
}

void WithdrawalWindow::withdraw()
{
    if (lookup_ == Lookup::None)
        return; // one withdrawal per lookup: a second press does nothing
    try {
        std::optional<qint64> row;
        Money amount;
        // With no account found, row stays empty and the amount text is not parsed; the call below
        // still runs, so its message reaches the operator.
        if (account_) {
            row = account_->rowId;
            amount = CardMoney::wholeYuan(amount_->text(), QStringLiteral("取款金额"));
        }
        const Withdrawal w = CardMoney::withdraw(context().db, row, amount, remark_->text(),
                                                 context().session.operatorName());
        // Every outcome ends the lookup, so a second press needs a new Enter in the password
        // field; the amount and remark are cleared only when the withdrawal was done.
        closeLookup();
        if (w.outcome == Withdrawal::Outcome::Done) {
            amount_->clear();
            remark_->clear();
            if (tabs_->currentIndex() == 1)
                showRecords();
        }
        if (w.outcome == Withdrawal::Outcome::Done)
            showInfo(w.message());
        else
            showError(w.message());
    } catch (const DbError &e) {
        showError(e.message()); // the lookup stays: the amount can be corrected
    }
}

// Reads the recent withdrawals fresh on each call; on a database error fill is not reached, so the
// table keeps its old rows and the message is shown.
void WithdrawalWindow::showRecords()
{
    try {
        LedgerTable::fill(records_, CardMoney::ledgerColumns(CardMoney::Ledger::Withdrawals),
                          CardMoney::recentLedgerRows(context().db, CardMoney::Ledger::Withdrawals));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
