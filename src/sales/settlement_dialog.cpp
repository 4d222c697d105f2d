/*
 * Builds the settlement window from an opened Settlement, lets the operator type payments, and
 * drives the Settlement through its checks and commit. The figures read at open fill the read-only
 * fields once. Each user edit of the voucher, card or cash field asks the Settlement for that
 * field's warning and for the change. "结算" first gets the refusal from the open-time figures and
 * only then commits. The printed bill is built from whatever the fields hold at that moment, so it
 * can be printed before settling. Fields are looked up by object name in fields_, so every
 * addField call must come before the first field() lookup.
 */
#include "sales/settlement_dialog.h"

#include "app/messages.h"
#include "app/session.h"
#include "db/db_error.h"
#include "reports/report_preview.h"

#include <QAction>
#include <QDate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

SettlementDialog::SettlementDialog(AppContext &ctx, Settlement settlement, const QString &memberName, QWidget *parent)
    : QDialog(parent), ctx_(ctx), settlement_(std::move(settlement)), memberName_(memberName)
{
    setObjectName(QStringLiteral("TF_jiesuan"));
    setWindowTitle(QStringLiteral("顾客结算"));
    // Qt deletes the dialog when it closes, so whoever opened it must not use the pointer after
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 8);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    commit_ = bar->addAction(QStringLiteral("结算"));
    commit_->setObjectName(QStringLiteral("TBItem1"));
    // Ctrl+Return triggers the same commit() as the toolbar button.
    commit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    QAction *close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("TB_close"));
    QAction *print = bar->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("TB_print"));
    QAction *receipt = bar->addAction(QStringLiteral("打印小票"));
    receipt->setObjectName(QStringLiteral("TB_receipt"));
    auto *notice = new QLabel(QStringLiteral("请在结算前打印账单。"), this);
    notice->setObjectName(QStringLiteral("notice"));
    bar->addWidget(notice);
    outer->addWidget(bar);

    auto *form = new QGridLayout;
    form->setContentsMargins(12, 8, 12, 0);
    form->setHorizontalSpacing(10);
    // Each field takes two grid cells: column 1 of row 2 puts its caption in grid column 2 and its
    // edit in grid column 3. Typed fields are editable; the others are read-only and show figures
    // read at open.
    addField(form, 0, 0, QStringLiteral("edt_dh"), QStringLiteral("自定义单号："), true);
    addField(form, 1, 0, QStringLiteral("xfhj"), QStringLiteral("消费金额合计："), false);
    addField(form, 1, 1, QStringLiteral("ysk"), QStringLiteral("应收款："), false);
    addField(form, 2, 0, QStringLiteral("djye"), QStringLiteral("代金余额："), false);
    addField(form, 2, 1, QStringLiteral("yxdj"), QStringLiteral("允许代金结算："), false);
    addField(form, 3, 0, QStringLiteral("djjs"), QStringLiteral("代金结算："), true);
    addField(form, 3, 1, QStringLiteral("ksye"), QStringLiteral("卡上余额："), false);
    addField(form, 4, 0, QStringLiteral("kjs"), QStringLiteral("卡  结   算："), true);
    addField(form, 4, 1, QStringLiteral("xjjs"), QStringLiteral("现金结算："), true);
    addField(form, 5, 0, QStringLiteral("yh"), QStringLiteral("优惠金额："), true);
    addField(form, 5, 1, QStringLiteral("zl"), QStringLiteral("找零金额："), true);
    outer->addLayout(form);

    // The amounts when the window opens (read by the settlement).
    const SettlementAmounts &a = settlement_.amounts();
    field(QStringLiteral("xfhj"))->setText(a.total.toString());
    field(QStringLiteral("ysk"))->setText(a.receivable.toString());
    // The discount field is editable but starts with the computed discount; input() passes on
    // whatever the operator leaves there.
    field(QStringLiteral("yh"))->setText(a.discount.toString());
    field(QStringLiteral("djye"))->setText(a.voucherBalance.toString());
    field(QStringLiteral("ksye"))->setText(a.cardBalance.toString());
    field(QStringLiteral("yxdj"))->setText(a.voucherPayable.toString());

    // Only the three payment fields are watched. textEdited fires on user edits and not on
    // setText, so writing the change into zl does not re-enter paymentEdited.
    for (const char *name : {"djjs", "kjs", "xjjs"}) {
        const QString n = QLatin1String(name);
        connect(field(n), &QLineEdit::textEdited, this, [this, n] { paymentEdited(n); });
    }
    connect(commit_, &QAction::triggered, this, &SettlementDialog::commit);
    connect(close, &QAction::triggered, this, &QWidget::close);
    // The local QAction named print hides the member function, hence this->print.
    connect(print, &QAction::triggered, this, [this] { this->print(a4Template()); });
    connect(receipt, &QAction::triggered, this, [this] { this->print(receiptTemplate()); });
    field(QStringLiteral("djjs"))->setFocus();
}

// Registers the edit in fields_ under its object name; a second field with the same name would
// replace the first in the lookup.
QLineEdit *SettlementDialog::addField(QGridLayout *form, int row, int column, const QString &name,
                                      const QString &caption, bool typed)
{
    auto *edit = new QLineEdit(typed ? QStringLiteral("0") : QStringLiteral("0"), this);
    // The bill number starts empty, which SettlementInput allows, while every other field starts
    // at "0".
    if (name == QLatin1String("edt_dh"))
        edit->clear();
    edit->setObjectName(name);
    edit->setReadOnly(!typed);
    edit->setAccessibleName(caption);
    if (name != QLatin1String("edt_dh"))
        edit->setAlignment(Qt::AlignRight);
    auto *label = new QLabel(caption, this);
    label->setBuddy(edit);
    form->addWidget(label, row, column * 2, Qt::AlignRight);
    form->addWidget(edit, row, column * 2 + 1);
    fields_.insert(name, edit);
    return edit;
}

// All three payments are read on every edit because the change depends on all of them. Only the
// edited field gets a warning, and cash has none.
void SettlementDialog::paymentEdited(const QString &name)
{
    const QString voucher = field(QStringLiteral("djjs"))->text();
    const QString card = field(QStringLiteral("kjs"))->text();
    const QString cash = field(QStringLiteral("xjjs"))->text();
    QString warning;
    if (name == QLatin1String("djjs"))
        warning = settlement_.voucherWarning(voucher);
    else if (name == QLatin1String("kjs"))
        warning = settlement_.cardWarning(card);
    if (!warning.isEmpty())
        Messages::info(this, warning);
    // The change is written only when the Settlement computes one. Example: receivable 100,
    // voucher 30, card 20, cash 60 within the balances gives 110 − 100 = 10. Otherwise zl keeps
    // its previous text.
    if (const auto change = settlement_.change(voucher, card, cash))
        field(QStringLiteral("zl"))->setText(change->toString());
}

// Texts are passed on unparsed; parsing and validation happen in the Settlement.
SettlementInput SettlementDialog::input() const
{
    SettlementInput in;
    in.voucher = field(QStringLiteral("djjs"))->text();
    in.card = field(QStringLiteral("kjs"))->text();
    in.cash = field(QStringLiteral("xjjs"))->text();
    in.discount = field(QStringLiteral("yh"))->text();
    in.change = field(QStringLiteral("zl"))->text();
    in.billNumber = field(QStringLiteral("edt_dh"))->text();
    return in;
}

bool SettlementDialog::commit()
{
    const SettlementInput in = input();
    // The refusal is checked on the figures read at open, so a plainly wrong input never reaches
    // the database.
    const QString refusal = settlement_.refusal(in);
    if (!refusal.isEmpty()) {
        Messages::error(this, refusal);
        return false;
    }
    try {
        // The commit can still fail when the database differs from what was read at open. The
        // DbError text is shown, and the button stays enabled for another try.
        settlement_.commit(in, ctx_.session.operatorName(), QDate::currentDate());
    } catch (const DbError &e) {
        Messages::error(this, e.message());
        return false;
    }
    commit_->setEnabled(false); // a settled bill cannot be settled again
    // settled is emitted before the done message is shown.
    emit settled();
    Messages::info(this, Settlement::doneText());
    return true;
}

// Uses the current field texts, not committed figures, so the bill matches the screen even before
// "结算".
ReportData SettlementDialog::billData() const
{
    // Typed figures as numbers when they are numbers, else as typed.
    auto figure = [this](const char *name) -> QVariant {
        const QString text = field(QLatin1String(name))->text();
        if (const auto m = Money::parse(text))
            return m->toDouble();
        return text;
    };
    // An unparseable payment counts as zero, so the balance after it equals the balance at open.
    auto paid = [this](const char *name) {
        return Money::parse(field(QLatin1String(name))->text()).value_or(Money());
    };
    const SettlementAmounts &a = settlement_.amounts();
    ReportData data;
    QVariantMap &v = data.variables;
    v.insert(QStringLiteral("mem"), memberName_);
    v.insert(QStringLiteral("card"), settlement_.memberId());
    v.insert(QStringLiteral("dh"), field(QStringLiteral("edt_dh"))->text());
    v.insert(QStringLiteral("czy"), ctx_.session.operatorName());
    v.insert(QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    v.insert(QStringLiteral("xfhj"), figure("xfhj"));
    v.insert(QStringLiteral("ysk"), figure("ysk"));
    v.insert(QStringLiteral("djye"), figure("djye"));
    v.insert(QStringLiteral("ksye"), figure("ksye"));
    v.insert(QStringLiteral("xjjs"), figure("xjjs"));
    v.insert(QStringLiteral("djjs"), figure("djjs"));
    v.insert(QStringLiteral("kjs"), figure("kjs"));
    v.insert(QStringLiteral("yhje"), figure("yh"));
    v.insert(QStringLiteral("zl"), figure("zl"));
    // Example: voucher balance 80 with "30" typed gives 50; with "x" typed it stays 80.
    v.insert(QStringLiteral("djye_after"), (a.voucherBalance - paid("djjs")).toDouble());
    v.insert(QStringLiteral("ksye_after"), (a.cardBalance - paid("kjs")).toDouble());
    v.insert(QStringLiteral("jf"), a.points.toString());

    // The order of these column names must match the order of the values in each row built below.
    const QStringList fields{QStringLiteral("m_proid"), QStringLiteral("m_proname"), QStringLiteral("m_gg"),
                             QStringLiteral("m_xh"),    QStringLiteral("m_count"),   QStringLiteral("m_dj"),
                             QStringLiteral("m_je"),    QStringLiteral("m_yj")};
    QList<QVariantList> rows;
    for (const BillLine &l : settlement_.lines())
        rows << QVariantList{l.itemCode, l.itemName, l.specs, l.model, l.count, l.price.toDouble(),
                             l.amount.toDouble(), l.listPrice.toDouble()};
    // The report templates read the lines under this dataset name.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), listRowsFactory(fields, rows));
    return data;
}

void SettlementDialog::print(const QString &templateFile)
{
    ReportActions::preview(this, templateFile, billData());
}
