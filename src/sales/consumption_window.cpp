/*
 * Builds the 会员消费 counter window on CounterWindow for BillKind::Bill. It adds toolbar actions for
 * card reading, adding, saving, deleting and closing, plus F1 and F3 as window-wide shortcuts.
 * settle first stores or discards the grid line being edited. It then opens one settlement dialog
 * for the member found and reloads the lines once the dialog reports settled.
 */
#include "sales/consumption_window.h"

#include "app/session.h"
#include "db/database.h"
#include "db/db_error.h"
#include "devices/card_reader.h"
#include "sales/bill_line_grid.h"
#include "sales/settlement.h"
#include "sales/settlement_dialog.h"

#include <QAction>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

ConsumptionWindow::ConsumptionWindow(AppContext &ctx)
    : CounterWindow(ctx, QStringLiteral("TF_memxf"), QStringLiteral("会员消费"), BillKind::Bill)
{
    connect(addAction(QStringLiteral("TB_read"), QStringLiteral("读卡"), QKeySequence(Qt::Key_F2)),
            &QAction::triggered, this, &ConsumptionWindow::readCard);
    connect(addAction(QStringLiteral("TB_add"), QStringLiteral("添加"), QKeySequence(Qt::Key_Insert)),
            &QAction::triggered, this, &CounterWindow::addLine);
    connect(addAction(QStringLiteral("TBItem1"), QStringLiteral("保存"), QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &ConsumptionWindow::save);
    connect(addAction(QStringLiteral("TB_del"), QStringLiteral("删除"), QKeySequence(Qt::CTRL | Qt::Key_Delete)),
            &QAction::triggered, this, &ConsumptionWindow::remove);
    connect(addAction(QStringLiteral("TB_close"), QStringLiteral("关闭")), &QAction::triggered, this,
            &QWidget::close);

    auto *hint = new QLabel(hintText(), this);
    hint->setObjectName(QStringLiteral("hint"));
    body()->addWidget(hint);

    // Qt::WindowShortcut lets F1 and F3 work wherever the focus is in the window, including the
    // grid and the card box.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { settle(); });
    auto *f3 = new QShortcut(QKeySequence(Qt::Key_F3), this);
    f3->setContext(Qt::WindowShortcut);
    connect(f3, &QShortcut::activated, this, &CounterWindow::clearMember);
    cardBox()->setFocus();
}

void ConsumptionWindow::readCard()
{
    CardReader *reader = context().cardReader;
    // Focus moves to the card box first, so a reader that types into the focus fills it. That is
    // why such a reader is not read here.
    cardBox()->setFocus();
    if (!reader || reader->typesIntoFocus())
        return;
    cardBox()->setText(reader->readCardText());
}

void ConsumptionWindow::save()
{
    if (storeLine())
        showInfo(savedText());
}

void ConsumptionWindow::remove()
{
    if (deleteLine())
        showInfo(deletedText());
}

SettlementDialog *ConsumptionWindow::settle()
{
    // QPointer clears itself when the dialog is destroyed, so only an open dialog is brought
    // forward and one is never opened twice.
    if (settlement_) {
        settlement_->raise();
        settlement_->activateWindow();
        return settlement_;
    }
    if (!member()) {
        showError(noMemberText());
        return nullptr;
    }
    // Commits the open cell editor so its text is part of the line before it is stored.
    commitOpenEditor();
    // A new line nothing was typed into is dropped instead of stored. Any other edited line must
    // store, or settling stops.
    if (lines()->isInserting() && !lines()->isModified())
        lines()->discardEditing();
    else if (!lines()->storeEditing())
        return nullptr; // the store failure was shown
    try {
        // Settlement::open may throw DbError. Its message is shown and no dialog is made.
        Settlement s = Settlement::open(context().db, member()->id);
        settlement_ = new SettlementDialog(context(), std::move(s), member()->name, this);
    } catch (const DbError &e) {
        showError(e.message());
        return nullptr;
    }
    // With lines() as the receiver, the connection ends with the grid, and a settled bill empties
    // it by reloading.
    connect(settlement_, &SettlementDialog::settled, lines(), [this] { lines()->reload(); });
    settlement_->show();
    return settlement_;
}
