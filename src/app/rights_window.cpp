/*
 * Builds the operator rights window over one cursor on m_sys: a navigation bar, a grid of
 * operators, and a west-side tab bar that switches a stack of check-box pages. Each right with a
 * caption gets one box, bound to its column, so ticking a box begins editing the current operator.
 * The department cell edits through a pick-list delegate whose list the window shares with it.
 * fillPickLists() refills that list from the catalogue. The cursor is added with reloadAfterSave,
 * so every store is followed by a reload.
 */
#include "app/rights_window.h"

#include "app/rights.h"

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
    // The list is shared with the window, which refills it in place, so the delegate sees new
    // names without being recreated.
    PickListDelegate(std::shared_ptr<QStringList> names, QObject *parent)
        : QStyledItemDelegate(parent), names_(std::move(names))
    {
    }
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // Editable, so a department that is not in the list can still be typed.
        combo->setEditable(true);
        combo->addItems(*names_);
        // The editor is limited by the width that ColumnWidths gives for m_depart.
        TextWidth::limitWidget(combo, ColumnWidths::of(QStringLiteral("m_sys"), QStringLiteral("m_depart")));
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        const QVariant v = index.data(Qt::EditRole);
        // A null department shows as empty text.
        combo->setEditText(v.isNull() ? QString() : v.toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString text = static_cast<QComboBox *>(editor)->currentText();
        const QVariant old = index.data(Qt::EditRole);
        // Nothing is written when the text is unchanged, with null and empty treated as equal.
        // Otherwise, just opening and closing the editor on an empty cell would set data and begin
        // editing.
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

RightsWindow::RightsWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_sys"), QStringLiteral("操作员权限设置"), parent),
      departments_(std::make_shared<QStringList>())
{
    RecordOptions options;
    // With this option, "保存" reloads the rows after a store.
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
    // The delegate is parented to the grid and is destroyed with it.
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
    // For each page, all rights are scanned. Those on another tab, and those without a caption
    // (B18, E3), are skipped.
    for (int page = 0; page < Rights::tabs().size(); ++page) {
        tabs_->addTab(Rights::tabs().at(page));
        auto *w = new QWidget(pages_);
        w->setObjectName(QStringLiteral("page%1").arg(page + 1));
        auto *g = new QGridLayout(w);
        g->setContentsMargins(16, 12, 16, 12);
        g->setVerticalSpacing(6);
        int n = 0;
        for (const Right &r : Rights::all()) {
            if (r.tab != page || r.caption.isEmpty())
                continue;
            auto *box = new QCheckBox(r.caption, w);
            box->setObjectName(r.column);
            cursor_->bind(box, r.column);
            // Boxes fill a column of nine before moving on. On the second page, for example, B1–B9
            // take column 0 and B10–B17 take rows 0–7 of column 1.
            constexpr int perColumn = 9;
            g->addWidget(box, n % perColumn, n / perColumn);
            ++n;
        }
        // Stretching the row and column past the boxes keeps them packed at the top left.
        g->setRowStretch(9, 1);
        g->setColumnStretch(2, 1);
        pages_->addWidget(w);
    }
    // Only this connection keeps the tab bar and the stack in step, so both start at page 0.
    connect(tabs_, &QTabBar::currentChanged, pages_, &QStackedWidget::setCurrentIndex);
    tabs_->setCurrentIndex(0);
    pages_->setCurrentIndex(0);

    auto *rightsArea = new QHBoxLayout;
    rightsArea->setSpacing(0);
    rightsArea->addWidget(tabs_, 0, Qt::AlignTop);
    rightsArea->addWidget(pages_, 1);

    auto *body = new QHBoxLayout;
    // The grid and the rights area share the width in the ratio 3 to 4.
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
    // Clearing first means repeated calls do not duplicate names. If the read throws, the list
    // stays empty and the error is shown.
    departments_->clear();
    try {
        *departments_ << CatalogueNames::departments(context().db);
    } catch (const DbError &e) {
        showError(e.message());
    }
}
