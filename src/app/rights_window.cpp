#include "app/rights_window.h"

#include "catalogue/catalogue_names.h"

#include "db/column_widths.h"
#include "db/db_error.h"
#include "records/text_width.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The department column: a pick list of the department names (a name may
// also be typed).
class PickListDelegate : public QStyledItemDelegate {
public:
    PickListDelegate(std::shared_ptr<QStringList> names, QObject *parent)
        : QStyledItemDelegate(parent), names_(std::move(names))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->addItems(*names_);
        TextWidth::limitWidget(combo, ColumnWidths::of(QStringLiteral("m_sys"), QStringLiteral("m_depart")));
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QVariant v = index.data(Qt::EditRole);
        combo->setEditText(v.isNull() ? QString() : v.toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QComboBox *>(editor)->currentText();
        const QVariant old = index.data(Qt::EditRole);
        if ((old.isNull() && text.isEmpty()) || (!old.isNull() && old.toString() == text))
            return;
        model->setData(index, text, Qt::EditRole);
    }

private:
    std::shared_ptr<QStringList> names_;
};

int column(RecordModel *m, const QString &field)
{
    return m->fieldIndex(field);
}

} // namespace

const QList<RightsWindow::Right> &RightsWindow::rights()
{
    static const QList<Right> list{
        {QStringLiteral("A1"), QStringLiteral("1.公司/单位信息设置")},
        {QStringLiteral("A2"), QStringLiteral("2.权限设置")},
        {QStringLiteral("A3"), QStringLiteral("3.密码变更")},
        {QStringLiteral("A4"), QStringLiteral("4.抹零设置")},
        {QStringLiteral("A5"), QStringLiteral("5.员工信息")},
        {QStringLiteral("A6"), QStringLiteral("6.业务员信息")},
        {QStringLiteral("A7"), QStringLiteral("7.初始化数据")},
        {QStringLiteral("A8"), QStringLiteral("8.会员退货")},
        {QStringLiteral("B1"), QStringLiteral("1.会员类别")},
        {QStringLiteral("B2"), QStringLiteral("2.会员信息")},
        {QStringLiteral("B3"), QStringLiteral("3.会员折扣")},
        {QStringLiteral("B4"), QStringLiteral("4.赠送免费项目")},
        {QStringLiteral("B5"), QStringLiteral("5.代金、积分兑换比例")},
        {QStringLiteral("B6"), QStringLiteral("6.会员消费")},
        {QStringLiteral("B7"), QStringLiteral("7.会员消费额消费")},
        {QStringLiteral("B8"), QStringLiteral("8.会员积分消费")},
        {QStringLiteral("B9"), QStringLiteral("9.会员卡挂失")},
        {QStringLiteral("B10"), QStringLiteral("10.会员卡转让")},
        {QStringLiteral("B11"), QStringLiteral("11.会员卡补办")},
        {QStringLiteral("B12"), QStringLiteral("12.会员卡升级")},
        {QStringLiteral("B13"), QStringLiteral("13.会员退会")},
        {QStringLiteral("B14"), QStringLiteral("14.会员卡密码更改")},
        {QStringLiteral("B15"), QStringLiteral("15.会员存款")},
        {QStringLiteral("B16"), QStringLiteral("16.会员取款")},
        {QStringLiteral("B17"), QStringLiteral("17.到期会员")},
        {QStringLiteral("C1"), QStringLiteral("1.项目类别")},
        {QStringLiteral("C2"), QStringLiteral("2.项目信息")},
        {QStringLiteral("C3"), QStringLiteral("3.免费项目")},
        {QStringLiteral("C4"), QStringLiteral("4.代金项目")},
        {QStringLiteral("C5"), QStringLiteral("5.礼品项目")},
        {QStringLiteral("C6"), QStringLiteral("6.消费额兑换代金")},
        {QStringLiteral("C7"), QStringLiteral("7.积分兑换代金")},
        {QStringLiteral("D1"), QStringLiteral("1.前台日结")},
        {QStringLiteral("D2"), QStringLiteral("2.操作员交接")},
        {QStringLiteral("D3"), QStringLiteral("3.会员消费登记")},
        {QStringLiteral("D4"), QStringLiteral("4.消费额消费")},
        {QStringLiteral("D5"), QStringLiteral("5.积分消费")},
        {QStringLiteral("D6"), QStringLiteral("6.生日列表")},
        {QStringLiteral("D7"), QStringLiteral("7.赠送代金")},
        {QStringLiteral("E1"), QStringLiteral("1.会员消费排行")},
        {QStringLiteral("E2"), QStringLiteral("2.会员项目统计")},
        {QStringLiteral("E4"), QStringLiteral("3.会员综合情况分析")},
        {QStringLiteral("E5"), QStringLiteral("4.会员情况查询")},
        {QStringLiteral("E6"), QStringLiteral("5.代金统计")},
        {QStringLiteral("E7"), QStringLiteral("6.会员消费情况")},
        {QStringLiteral("E8"), QStringLiteral("7.会员消费项目")},
        {QStringLiteral("E9"), QStringLiteral("8.日消费")},
        {QStringLiteral("E10"), QStringLiteral("9.增值消费")},
        {QStringLiteral("E11"), QStringLiteral("10.单据查询")},
        {QStringLiteral("E12"), QStringLiteral("11.会员列表")},
        {QStringLiteral("E13"), QStringLiteral("12.收款明细")},
        {QStringLiteral("E14"), QStringLiteral("13.日营业情况")},
    };
    return list;
}

RightsWindow::RightsWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_sys"), QStringLiteral("操作员权限设置"), parent),
      departments_(std::make_shared<QStringList>())
{
    RecordOptions options;
    options.reloadAfterSave = true;
    cursor_ = addCursor(QStringLiteral("m_sys"), options);
    createLayout();
}

void RightsWindow::createLayout()
{
    QToolBar *bar = navigationBar(cursor_, fullBar());
    bar->setObjectName(QStringLiteral("TBToolbar1"));

    grid_ = grid(cursor_,
                 {{QStringLiteral("m_num"), QStringLiteral("操作员编码")},
                  {QStringLiteral("m_name"), QStringLiteral("操作员名称")},
                  {QStringLiteral("m_pwd"), QStringLiteral("密码")},
                  {QStringLiteral("m_depart"), QStringLiteral("所属部门")}},
                 true);
    grid_->setObjectName(QStringLiteral("DBGrid1"));
    RecordModel *m = cursor_->model();
    // The password column: always "******" (the cell's text itself), never edited.
    formatColumn(grid_, QStringLiteral("m_pwd"), [](const QVariant &) { return QStringLiteral("******"); });
    readOnlyColumn(grid_, QStringLiteral("m_pwd"));
    grid_->setItemDelegateForColumn(column(m, QStringLiteral("m_depart")), new PickListDelegate(departments_, grid_));
    grid_->horizontalHeader()->setStretchLastSection(true);
    grid_->setColumnWidth(column(m, QStringLiteral("m_num")), 84);
    grid_->setColumnWidth(column(m, QStringLiteral("m_name")), 100);
    grid_->setColumnWidth(column(m, QStringLiteral("m_pwd")), 64);
    grid_->setMinimumWidth(380);

    // One page of check boxes per menu, chosen by a column of tabs.
    tabs_ = new QTabBar(this);
    tabs_->setObjectName(QStringLiteral("TabControl1"));
    tabs_->setShape(QTabBar::RoundedWest);
    tabs_->setExpanding(false);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("PageControl1"));
    const QStringList tabCaptions{QStringLiteral("系统设置"), QStringLiteral("会员管理"), QStringLiteral("项目设置"),
                                  QStringLiteral("日常操作"), QStringLiteral("报表查询")};
    const QString letters = QStringLiteral("ABCDE");
    for (int page = 0; page < tabCaptions.size(); ++page) {
        tabs_->addTab(tabCaptions.at(page));
        auto *w = new QWidget(pages_);
        w->setObjectName(QStringLiteral("page%1").arg(page + 1));
        auto *g = new QGridLayout(w);
        g->setContentsMargins(16, 12, 16, 12);
        g->setVerticalSpacing(6);
        int n = 0;
        for (const Right &r : rights()) {
            if (r.column.at(0) != letters.at(page))
                continue;
            auto *box = new QCheckBox(r.caption, w);
            box->setObjectName(r.column);
            cursor_->bind(box, r.column);
            constexpr int perColumn = 9;
            g->addWidget(box, n % perColumn, n / perColumn);
            ++n;
        }
        g->setRowStretch(9, 1);
        g->setColumnStretch(2, 1);
        pages_->addWidget(w);
    }
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);

    auto *rightsArea = new QHBoxLayout;
    rightsArea->setSpacing(0);
    rightsArea->addWidget(tabs_, 0, Qt::AlignTop);
    rightsArea->addWidget(pages_, 1);

    auto *body = new QHBoxLayout;
    body->addWidget(grid_, 3);
    body->addLayout(rightsArea, 4);

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 6);
    top->addWidget(bar);
    top->addLayout(body, 1);
    resize(900, 420);
}

void RightsWindow::fillPickLists()
{
    departments_->clear();
    try {
        *departments_ << CatalogueNames::departments(context().db);
    } catch (const DbError &e) {
        showError(e.message());
    }
}
