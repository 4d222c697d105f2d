/*
 * Builds the two-grid editor for member-class points rules on RecordWindow cursors. The classes
 * cursor is the master, and the rules cursor follows its m_id through m_memclass_id, so opening
 * the classes is enough to fill both grids. Each edited rule must pass the standard check before
 * it is saved. The import button discards pending rule edits, rebuilds the class's rules in the
 * database and reopens the rules cursor.
 */
#include "sales/points_rules_window.h"

#include "db/db_error.h"
#include "sales/points_rules.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QSqlTableModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

PointsRulesWindow::PointsRulesWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_memzk"), QStringLiteral("会员折扣"), parent)
{
    classes_ = addCursor(QStringLiteral("m_memclass"));
    rules_ = addCursor(QStringLiteral("m_memzk"));
    // A rule whose m_jfbz is empty or zero is refused with the text standardProblem returns.
    rules_->setValidator([](const RecordCursor &c) { return PointsRules::standardProblem(c.value(QStringLiteral("m_jfbz"))); });
    rules_->followMaster(classes_, QStringLiteral("m_id"), QStringLiteral("m_memclass_id"));
    createLayout();
}

void PointsRulesWindow::createLayout()
{
    QToolBar *bar = navigationBar(rules_, {Nav::Save, Nav::Close});
    auto *importAction = new QAction(style()->standardIcon(QStyle::SP_ArrowDown), QStringLiteral("导入"), bar);
    importAction->setObjectName(QStringLiteral("TB_add"));
    // Inserting before the first existing action puts 导入 ahead of the navigation actions.
    bar->insertAction(bar->actions().constFirst(), importAction);
    connect(importAction, &QAction::triggered, this, &PointsRulesWindow::importRules);

    QTableView *classList = grid(classes_, {{QStringLiteral("m_id"), QStringLiteral("编码")},
                                            {QStringLiteral("m_name"), QStringLiteral("级别名称")}});
    classList->setObjectName(QStringLiteral("classGrid"));
    classList->setMaximumWidth(230);

    QTableView *ruleList = grid(rules_,
                                {{QStringLiteral("m_proid"), QStringLiteral("编码")},
                                 {QStringLiteral("m_proname"), QStringLiteral("项目名称")},
                                 {QStringLiteral("m_zk"), QStringLiteral("折扣")},
                                 {QStringLiteral("m_zkfs"), QStringLiteral("积分方式")},
                                 {QStringLiteral("m_jfbz"), QStringLiteral("积分标准(元)")},
                                 {QStringLiteral("m_fz"), QStringLiteral("分值")}},
                                true);
    ruleList->setObjectName(QStringLiteral("ruleGrid"));
    ruleList->horizontalHeader()->setDefaultSectionSize(88);
    ruleList->setColumnWidth(rules_->model()->fieldIndex(QStringLiteral("m_proname")), 130);
    // The points-method cell offers only the two fixed texts PointsRules defines.
    pickListColumn(ruleList, QStringLiteral("m_zkfs"), {PointsRules::byAmount(), PointsRules::byQuantity()});

    auto *row = new QHBoxLayout;
    row->addWidget(classList);
    row->addWidget(ruleList, 1);
    auto *box = new QVBoxLayout(this);
    box->addWidget(bar);
    box->addLayout(row, 1);
    resize(860, 460);
}

void PointsRulesWindow::openCursors()
{
    // The rules open with the class that becomes current.
    classes_->open();
}

void PointsRulesWindow::importRules()
{
    // With no class selected there is no class id to import for.
    if (classes_->currentRow() < 0)
        return;
    const QString classId = classes_->value(QStringLiteral("m_id")).toString();
    rules_->discard(); // every rule of the class is replaced anyway
    try {
        // The returned count is not needed; the reopen below shows what was written.
        PointsRules::importDefaults(context().db, classId);
    } catch (const DbError &e) {
        showError(e.message());
    }
    // The rules are reopened even after a failed import, so the grid shows what the database now
    // holds.
    rules_->open();
}
