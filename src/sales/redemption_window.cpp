/*
 * Builds the value-added or points redemption window and routes its toolbar commands to the member
 * panel and the gift line grid. The kind chosen at construction fixes the form name, the caption,
 * the figures the panel shows and the figure listed in the gift chooser. A member found by the
 * panel is handed to the grid with the session operator and today's date, and the grid then holds
 * his open lines. The total label is refreshed on each grid change signal. 完成 first stores any
 * line being typed, then runs Redemption::complete and refreshes the panel whether it succeeded or
 * not.
 */
#include "sales/redemption_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "sales/counter_tool_bar.h"
#include "sales/member_lookup_panel.h"
#include "sales/pick_list_dialog.h"
#include "sales/redemption.h"
#include "sales/redemption_line_grid.h"

#include <QAction>
#include <QLineEdit>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

bool isPoints(RedemptionKind kind)
{
    return kind == RedemptionKind::Points;
}

} // namespace

RedemptionWindow::RedemptionWindow(AppContext &ctx, RedemptionKind kind, QWidget *parent)
    : ChildWindow(ctx, isPoints(kind) ? QStringLiteral("TF_memjfxf") : QStringLiteral("TF_memxfe"),
                  isPoints(kind) ? QStringLiteral("积分消费登记") : QStringLiteral("消费额增值消费"), parent),
      kind_(kind)
{
    createLayout();
}

// The command lambda adds one toolbar action and connects it to a RedemptionWindow member, in
// toolbar order. 关闭 is wired separately because QWidget::close does not fit the lambda's
// member-pointer type.
void RedemptionWindow::createLayout()
{
    using Figure = MemberLookupPanel::Figure;
    QToolBar *bar = CounterToolBar::create(this);
    const auto command = [this, bar](QStyle::StandardPixmap icon, const QString &caption, const QString &name,
                                     void (RedemptionWindow::*run)()) {
        connect(CounterToolBar::add(bar, icon, caption, name), &QAction::triggered, this, run);
    };
    command(QStyle::SP_DriveNetIcon, QStringLiteral("读卡"), QStringLiteral("TB_read"), &RedemptionWindow::readCard);
    command(QStyle::SP_FileDialogNewFolder, QStringLiteral("添加"), QStringLiteral("TB_add"), &RedemptionWindow::addLine);
    command(QStyle::SP_DialogSaveButton, QStringLiteral("保存"), QStringLiteral("TBItem1"), &RedemptionWindow::saveLine);
    command(QStyle::SP_DialogApplyButton, QStringLiteral("完成"), QStringLiteral("TB_done"), &RedemptionWindow::complete);
    command(QStyle::SP_TrashIcon, QStringLiteral("删除"), QStringLiteral("TB_del"), &RedemptionWindow::removeLine);
    connect(CounterToolBar::add(bar, QStyle::SP_DialogCloseButton, QStringLiteral("关闭"), QStringLiteral("TB_close")),
            &QAction::triggered, this, &QWidget::close);

    // Points windows show total points, usable points and count; value-added windows show usable
    // consumption, total consumption and count.
    panel_ = new MemberLookupPanel(context().db,
                                   isPoints(kind_)
                                       ? QList<Figure>{Figure::TotalPoints, Figure::UsablePoints, Figure::Count}
                                       : QList<Figure>{Figure::UsableConsumption, Figure::TotalConsumption, Figure::Count},
                                   this);
    connect(panel_, &MemberLookupPanel::memberChanged, this, &RedemptionWindow::memberChanged);

    lines_ = new RedemptionLineGrid(context().db, kind_, this);
    // Lists each candidate as id, name and the figure of this window's kind. The dialog's choice
    // is returned as the Chooser result: the index taken, or nothing when cancelled.
    lines_->setChooser([this](const QList<GiftItem> &gifts) {
        QStringList names;
        for (const GiftItem &g : gifts)
            names << QStringLiteral("%1  %2  %3").arg(g.id, g.name,
                                                     (isPoints(kind_) ? g.points : g.consumptionAmount).toString());
        return PickListDialog::choose(this, QStringLiteral("选择礼品"), names);
    });
    // The total is recomputed on reload, on cell edits and on removed rows, so the label follows
    // the line being typed as well as the stored lines.
    connect(lines_, &LineGridModel::refused, this, &RedemptionWindow::refused);
    connect(lines_, &LineGridModel::linesChanged, this, &RedemptionWindow::showTotal);
    connect(lines_, &QAbstractItemModel::dataChanged, this, &RedemptionWindow::showTotal);
    connect(lines_, &QAbstractItemModel::rowsRemoved, this, &RedemptionWindow::showTotal);

    grid_ = new QTableView(this);
    grid_->setObjectName(QStringLiteral("grid_lines"));
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    lines_->attachView(grid_);
    grid_->horizontalHeader()->setDefaultSectionSize(80);
    grid_->setMinimumSize(680, 200);

    total_ = new QLabel(this);
    total_->setObjectName(QStringLiteral("lbl_total"));
    // Called once here so the label reads 合计 before any member is shown.
    showTotal();

    auto *body = new QVBoxLayout;
    body->setContentsMargins(12, 8, 12, 10);
    body->addWidget(panel_);
    body->addWidget(grid_, 1);
    body->addWidget(total_, 0, Qt::AlignRight);
    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(bar);
    top->addLayout(body, 1);

    setTabOrder(panel_->cardBox(), panel_->passwordBox());
    setTabOrder(panel_->passwordBox(), grid_);
}

void RedemptionWindow::memberChanged()
{
    lines_->storeEditing(); // a line being typed belongs to the member it was begun for
    // With no member found the grid is emptied, so lines of the previous member stay out of reach.
    if (const auto &member = panel_->member())
        lines_->showMember(member->id, context().session.operatorName(), QDate::currentDate());
    else
        lines_->showNone();
}

void RedemptionWindow::showTotal()
{
    total_->setText(QStringLiteral("合计：") + lines_->total().toString());
}

// saving_ is true only during the storeEditing call in saveLine. Refusals raised while typing, or
// by other stores, get no prefix.
void RedemptionWindow::refused(const QString &message)
{
    // The value-added window names a failed store "操作错误".
    if (saving_ && !isPoints(kind_))
        showError(QStringLiteral("操作错误：") + message);
    else
        showError(message);
}

void RedemptionWindow::readCard()
{
    panel_->readCard(context().cardReader);
}

// Needs both a member on the panel and a grid showing his lines. A negative row from appendLine
// ends the command without moving the cursor.
void RedemptionWindow::addLine()
{
    if (!panel_->member() || !lines_->hasMember())
        return;
    const int row = lines_->appendLine();
    if (row < 0)
        return;
    grid_->setCurrentIndex(lines_->index(row, 0));
    grid_->setFocus();
}

// An edit with nothing changed is dropped rather than stored. saving_ brackets storeEditing so
// that refused can prefix its message, and 保存完成 appears only when the store returned true.
void RedemptionWindow::saveLine()
{
    if (!panel_->member() || !lines_->isEditing())
        return;
    if (!lines_->isModified()) {
        lines_->discardEditing();
        return;
    }
    saving_ = true;
    const bool stored = lines_->storeEditing();
    saving_ = false;
    if (stored)
        showInfo(QStringLiteral("保存完成"));
}

// With no current cell, the row falls back to the edited row, or else the first row; for example,
// three lines and no selection removes row 0. 删除完成 is shown only for a line that had a database
// id, so dropping an unsaved line gives no message.
void RedemptionWindow::removeLine()
{
    if (!panel_->member() || lines_->lineCount() == 0)
        return;
    int row = grid_->currentIndex().row();
    if (row < 0)
        row = lines_->isEditing() ? lines_->editingRow() : 0;
    const bool stored = lines_->line(row).id != 0;
    if (lines_->removeLine(row) && stored)
        showInfo(QStringLiteral("删除完成"));
}

// Storing the line being typed first makes it part of the completion. A failed store stops the
// command here.
void RedemptionWindow::complete()
{
    const auto &member = panel_->member();
    if (!member) {
        showError(QStringLiteral("请先刷卡并输入密码，按回车找到会员后再完成"));
        return;
    }
    if (!lines_->storeEditing())
        return;
    try {
        // The panel is refreshed on both success and DbError, so the figures and lines shown come
        // from the database whichever way the completion ended.
        Redemption::complete(context().db, member->id, kind_);
        panel_->refresh(); // shows his fresh figures and his now empty lines
        showInfo(Redemption::doneText());
    } catch (const DbError &e) {
        panel_->refresh();
        showError(e.message());
    }
}
