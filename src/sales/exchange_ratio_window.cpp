/*
 * Edits three exchange-band tables, each in its own tab, as details of the member class selected
 * in a side list. Each band cursor follows classes_ through its own key column. bands_ and the
 * tabs share one index order. The toolbar reaches the current tab's cursor through activeBands().
 * Changing tabs first leaves the old tab's editing and undoes the change when that fails.
 */
#include "sales/exchange_ratio_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

ExchangeRatioWindow::ExchangeRatioWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_djdh"), QStringLiteral("代金、积分兑换比例"), parent)
{
    const QString validity = QStringLiteral("有效期（月）");
    // The first table links to the class through m_memclass, the other two through m_memclassid.
    const QList<Tab> tabs = {
        {QStringLiteral("现金代金兑换比例"), QStringLiteral("m_xjdjdh"), QStringLiteral("m_memclass"),
         {{QStringLiteral("m_xjqsje"), QStringLiteral("现金起始金额")},
          {QStringLiteral("m_xjzzje"), QStringLiteral("现金终止金额")},
          {QStringLiteral("m_dj"), QStringLiteral("代金（元）/1元人民币")},
          {QStringLiteral("m_yxq"), validity}}},
        {QStringLiteral("积分代金兑换比例"), QStringLiteral("m_jfdjdh"), QStringLiteral("m_memclassid"),
         {{QStringLiteral("m_qsjfd"), QStringLiteral("开始积分段")},
          {QStringLiteral("m_zzjfd"), QStringLiteral("终止积分段")},
          {QStringLiteral("m_jf"), QStringLiteral("积分/1元代金")},
          {QStringLiteral("m_yxq"), validity}}},
        {QStringLiteral("消费额代金兑换比例"), QStringLiteral("m_xfedjdh"), QStringLiteral("m_memclassid"),
         {{QStringLiteral("m_qsxfe"), QStringLiteral("起始消费额")},
          {QStringLiteral("m_zzxfe"), QStringLiteral("终止消费额")},
          {QStringLiteral("m_je"), QStringLiteral("金额/1元代金")},
          {QStringLiteral("m_yxq"), validity}}},
    };
    classes_ = addCursor(QStringLiteral("m_memclass"));
    Options options;
    options.savedMessage = QStringLiteral("保存完成");
    // Band cursors report 保存完成 after each save; the class cursor keeps default options.
    options.savedMessageAlways = true;
    for (const Tab &t : tabs) {
        RecordCursor *bands = addCursor(t.table, options);
        // Each band cursor shows the rows whose classKey equals the current class's m_id.
        bands->followMaster(classes_, QStringLiteral("m_id"), t.classKey);
        bands_ << bands;
    }
    createLayout(tabs);
}

RecordCursor *ExchangeRatioWindow::activeBands() const
{
    // The tabs were added in bands_ order; an index out of range, such as -1 with no current tab,
    // gives nullptr.
    return bands_.value(tabs_->currentIndex());
}

void ExchangeRatioWindow::createLayout(const QList<Tab> &tabs)
{
    // Given a function rather than a fixed cursor, so the bar can reach whichever tab is active.
    QToolBar *bar = navigationBarOn([this] { return activeBands(); }, {Nav::Add, Nav::Save, Nav::Del, Nav::Close});

    QTableView *classList = grid(classes_, {{QStringLiteral("m_id"), QStringLiteral("级别编码")},
                                            {QStringLiteral("m_name"), QStringLiteral("级别名称")}});
    classList->setObjectName(QStringLiteral("classGrid"));
    classList->setMaximumWidth(230);

    tabs_ = new QTabWidget(this);
    for (int i = 0; i < tabs.size(); ++i) {
        QTableView *view = grid(bands_.at(i), tabs.at(i).columns, true);
        view->setObjectName(tabs.at(i).table + QStringLiteral("Grid"));
        view->horizontalHeader()->setDefaultSectionSize(140);
        tabs_->addTab(view, tabs.at(i).caption);
    }
    tabs_->setCurrentIndex(0);
    connect(tabs_, &QTabWidget::currentChanged, this, &ExchangeRatioWindow::tabChanged);

    auto *row = new QHBoxLayout;
    row->addWidget(classList);
    row->addWidget(tabs_, 1);
    auto *box = new QVBoxLayout(this);
    box->addWidget(bar);
    box->addLayout(row, 1);
    resize(900, 420);
}

void ExchangeRatioWindow::openCursors()
{
    // The bands open with the class that becomes current.
    classes_->open();
}

void ExchangeRatioWindow::tabChanged(int index)
{
    // Setting the index back below re-emits currentChanged; this flag makes that nested call
    // return at once.
    if (reverting_)
        return;
    // Leaving a tab stores its edited band (or keeps the tab when that fails).
    RecordCursor *previous = bands_.value(shownTab_);
    if (previous && index != shownTab_ && !previous->leaveEditing()) {
        reverting_ = true;
        tabs_->setCurrentIndex(shownTab_);
        reverting_ = false;
        return;
    }
    shownTab_ = index;
}
