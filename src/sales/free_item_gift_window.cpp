/*
 * Records free items given to a member. A lookup panel finds the member from card and password,
 * and a FreeItemLineGrid edits that member's pending lines. The save command moves those lines to
 * the ledger through FreeItemLines and then reloads the grid.
 */
#include "sales/free_item_gift_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "sales/counter_tool_bar.h"
#include "sales/free_item_line_grid.h"
#include "sales/free_item_lines.h"
#include "sales/member_lookup_panel.h"
#include "sales/pick_list_dialog.h"

#include <QAction>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

FreeItemGiftWindow::FreeItemGiftWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_memsys"), QStringLiteral("赠送免费项目"), parent)
{
    createLayout();
}

void FreeItemGiftWindow::createLayout()
{
    QToolBar *bar = CounterToolBar::create(this);
    // Wires one toolbar action to a member function of this window.
    const auto command = [this, bar](QStyle::StandardPixmap icon, const QString &caption, const QString &name,
                                     void (FreeItemGiftWindow::*run)()) {
        connect(CounterToolBar::add(bar, icon, caption, name), &QAction::triggered, this, run);
    };
    command(QStyle::SP_FileDialogNewFolder, QStringLiteral("添加"), QStringLiteral("TB_add"), &FreeItemGiftWindow::addLine);
    command(QStyle::SP_DialogSaveButton, QStringLiteral("保存..."), QStringLiteral("TBItem1"),
            &FreeItemGiftWindow::moveToLedger);
    command(QStyle::SP_TrashIcon, QStringLiteral("删除"), QStringLiteral("TB_del"), &FreeItemGiftWindow::removeLine);
    connect(CounterToolBar::add(bar, QStyle::SP_DialogCloseButton, QStringLiteral("关闭"), QStringLiteral("TB_close")),
            &QAction::triggered, this, &QWidget::close);

    panel_ = new MemberLookupPanel(context().db, {}, this);
    connect(panel_, &MemberLookupPanel::memberChanged, this, &FreeItemGiftWindow::memberChanged);

    lines_ = new FreeItemLineGrid(context().db, this);
    // Each candidate is listed as code, name and specs separated by two spaces; the dialog's
    // result goes back to the grid as the choice.
    lines_->setChooser([this](const QList<FreeItem> &items) {
        QStringList names;
        for (const FreeItem &i : items)
            names << QStringLiteral("%1  %2  %3").arg(i.code, i.name, i.specs);
        return PickListDialog::choose(this, QStringLiteral("选择免费项目"), names);
    });
    connect(lines_, &LineGridModel::refused, this, [this](const QString &message) { showError(message); });

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid_lines"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->attachView(grid_);
    grid_->setMinimumSize(520, 200);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 10);
    body->addWidget(panel_);
    body->addWidget(grid_, 1);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addLayout(body, 1);

    // Tab goes card box, password box, then the grid.
    setTabOrder(panel_->cardBox(), panel_->passwordBox());
    setTabOrder(panel_->passwordBox(), grid_);
}

void FreeItemGiftWindow::memberChanged()
{
    // An edit in progress is stored before the grid switches member; its result is not checked.
    lines_->storeEditing();
    if (const auto &member = panel_->member())
        lines_->showMember(member->id, context().session.operatorName(), QDate::currentDate());
    else
        lines_->showNone();
}

void FreeItemGiftWindow::addLine()
{
    if (!panel_->member() || !lines_->hasMember())
        return;
    const int row = lines_->appendLine();
    if (row < 0)
        return;
    // The new line becomes current at column 0 and the grid takes focus for typing.
    grid_->setCurrentIndex(lines_->index(row, 0));
    grid_->setFocus();
}

void FreeItemGiftWindow::removeLine()
{
    if (lines_->lineCount() == 0)
        return;
    // With no current cell, the line in editing is removed, or else the first line.
    int row = grid_->currentIndex().row();
    if (row < 0)
        row = lines_->isEditing() ? lines_->editingRow() : 0;
    lines_->removeLine(row);
}

void FreeItemGiftWindow::moveToLedger()
{
    const auto &member = panel_->member();
    if (!member) {
        showError(QStringLiteral("请先刷卡并输入密码，按回车找到会员后再保存"));
        return;
    }
    // An edit that fails to store stops the save before any line moves.
    if (!lines_->storeEditing())
        return;
    try {
        // The count of moved lines; zero means nothing was pending and shows the nothing-to-save
        // message.
        const int moved = FreeItemLines(context().db, member->id).moveToLedger();
        lines_->reload();
        if (moved == 0)
            showError(nothingToSaveText());
    } catch (const DbError &e) {
        // The grid reloads on failure too, so it shows what the database holds after the error.
        lines_->reload();
        showError(e.message());
    }
}
