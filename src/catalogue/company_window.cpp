/*
 * Builds the company settings window over two cursors, the m_comp row and the m_depart rows, laid
 * out side by side. Each side has its own toolbar, so navigating and saving act on one cursor at a
 * time. The department side also has a grid and an edit group.
 */
#include "catalogue/company_window.h"

#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

CompanyWindow::CompanyWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_comp"), QStringLiteral("公司单位信息设置"), parent)
{
    // Options are set per cursor: both report a finished save, and only the department cursor also
    // reports a deletion.
    Options companyOptions;
    companyOptions.savedMessage = QStringLiteral("保存完成");
    company_ = addCursor(QStringLiteral("m_comp"), companyOptions);
    Options departOptions;
    departOptions.savedMessage = QStringLiteral("保存完成");
    departOptions.deletedMessage = QStringLiteral("删除完成");
    departments_ = addCursor(QStringLiteral("m_depart"), departOptions);
    // The layout is built after both cursors exist, because every field and toolbar binds to one
    // of them.
    createLayout();
}

void CompanyWindow::createLayout()
{
    // Company area: the current company row.
    auto *companyArea = new QFrame(this);
    companyArea->setObjectName(QStringLiteral("companyArea"));
    companyArea->setFrameShape(QFrame::StyledPanel);
    auto *companyBox = new QVBoxLayout(companyArea);
    // The company toolbar takes the editBar() action set; the department toolbar uses
    // navigationBar's default set.
    QToolBar *companyBar = navigationBar(company_, editBar());
    companyBar->setObjectName(QStringLiteral("companyBar"));
    companyBox->addWidget(companyBar);
    auto *companyForm = new QFormLayout;
    lineField(companyForm, company_, QStringLiteral("单位名称："), QStringLiteral("m_comp"))->setMinimumWidth(260);
    lineField(companyForm, company_, QStringLiteral("单位地址："), QStringLiteral("m_addr"));
    lineField(companyForm, company_, QStringLiteral("单位电话："), QStringLiteral("m_phone"));
    lineField(companyForm, company_, QStringLiteral("负责人："), QStringLiteral("m_per"));
    companyBox->addLayout(companyForm);
    companyBox->addStretch();

    // Department area: grid, edit group, full toolbar.
    auto *departArea = new QFrame(this);
    departArea->setObjectName(QStringLiteral("departArea"));
    departArea->setFrameShape(QFrame::StyledPanel);
    auto *departBox = new QVBoxLayout(departArea);
    QToolBar *departBar = navigationBar(departments_);
    departBar->setObjectName(QStringLiteral("departBar"));
    departBox->addWidget(departBar);
    QTableView *list = grid(departments_, {{QStringLiteral("m_bm"), QStringLiteral("代码")},
                                          {QStringLiteral("m_depart"), QStringLiteral("部门")},
                                          {QStringLiteral("m_phone"), QStringLiteral("电话")},
                                          {QStringLiteral("m_addr"), QStringLiteral("地址")}});
    list->setObjectName(QStringLiteral("departGrid"));
    departBox->addWidget(list, 1);
    auto *editGroup = new QGroupBox(QStringLiteral("编辑区："), departArea);
    auto *departForm = new QFormLayout(editGroup);
    // The company fields already use the names m_phone and m_addr.
    auto named = [](QLineEdit *e, const char *name) { e->setObjectName(QLatin1String(name)); };
    named(lineField(departForm, departments_, QStringLiteral("代码："), QStringLiteral("m_bm")), "depart_m_bm");
    named(lineField(departForm, departments_, QStringLiteral("部门："), QStringLiteral("m_depart")), "depart_m_depart");
    named(lineField(departForm, departments_, QStringLiteral("电话："), QStringLiteral("m_phone")), "depart_m_phone");
    named(lineField(departForm, departments_, QStringLiteral("地址："), QStringLiteral("m_addr")), "depart_m_addr");
    departBox->addWidget(editGroup);

    auto *top = new QHBoxLayout(this);
    // A stretch of 2 against 3 gives the department area three fifths of any extra width.
    top->addWidget(companyArea, 2);
    top->addWidget(departArea, 3);
    resize(920, 460);
}
