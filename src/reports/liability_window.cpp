/*
 * Shows the liability per member class and card status in a paged grid with a totals footer, the
 * time of reading, and one text line per card status. refresh() takes the time, reopens the model
 * and rebuilds the status lines, either from the rows already fetched or through a separate whole
 * query. The first show triggers the first refresh. print() opens the model if needed and passes
 * the model's rows and the reading time to the czfz.rmf template.
 */
#include "reports/liability_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/money.h"
#include "reports/liability.h"
#include "reports/query_page_model.h"
#include "reports/report_preview.h"
#include "reports/total_footer.h"

#include <QAction>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

LiabilityWindow::LiabilityWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_rptczfz"), QStringLiteral("储值负债"), parent)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The actions ignore the bool results; refresh() and print() report their own errors.
    bar->addAction(QStringLiteral("刷新"), this, [this] { refresh(); })->setObjectName(QStringLiteral("TB_query"));
    bar->addAction(QStringLiteral("打印"), this, [this] { print(); })->setObjectName(QStringLiteral("TB_print"));
    bar->addAction(QStringLiteral("关闭"), this, [this] { close(); })->setObjectName(QStringLiteral("TB_close"));

    asOf_ = new QLabel(this);
    asOf_->setObjectName(QStringLiteral("lbl_asof"));

    // The statement is set here but not run; it first runs on the first show.
    model_ = new QueryPageModel(ctx.db, Liability::columns(), this);
    model_->setQuery(Liability::byClassAndStatus(ctx.db.dialect()));
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("DBGrid1"));
    view_->setModel(model_);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Setting the indicator to -1 before enabling sorting makes the view's own sort request (-1,
    // ascending) equal to the model's defaults. The model then returns early, keeping the key
    // order and skipping a reload.
    view_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    view_->setSortingEnabled(true);
    for (int c = 0; c < model_->columns().size(); ++c)
        view_->setColumnWidth(c, 110);
    footer_ = new TotalFooter(view_, model_, this);
    // Failures in later pages or a header sort arrive as this signal, because they happen outside
    // refresh().
    connect(model_, &QueryPageModel::failed, this, [this](const QString &m) { showError(m); });

    statusBox_ = new QWidget(this);
    statusBox_->setObjectName(QStringLiteral("statusLines"));
    // The layout takes statusBox_ as its parent and becomes its layout; refresh() adds the status
    // labels to it.
    new QVBoxLayout(statusBox_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(bar);
    layout->addWidget(asOf_);
    layout->addWidget(view_, 1);
    layout->addWidget(footer_);
    layout->addWidget(statusBox_);
    resize(840, 480);
}

void LiabilityWindow::showEvent(QShowEvent *event)
{
    ChildWindow::showEvent(event);
    // The flag limits the automatic read to the first show; later shows keep the figures until 刷新.
    if (!shownOnce_) {
        shownOnce_ = true;
        refresh();
    }
}

QLabel *LiabilityWindow::statusLine(const QString &status) const
{
    // Labels are named "status_" plus the status, and the total is "status_合计". The result is null
    // before the first successful refresh or for a status not listed.
    return statusBox_->findChild<QLabel *>(QStringLiteral("status_") + status);
}

bool LiabilityWindow::refresh()
{
    try {
        // The time is taken before the read, so the shown and printed time is no later than the
        // data.
        asOfTime_ = QDateTime::currentDateTime();
        model_->open();
        // The rows per class and status are few: when the grid holds them
        // all, the lines per status are folded from them without another scan.
        QList<Liability::Figures> figures;
        // canFetchMore() is true only when the first page came back full and more rows may follow.
        // Then the grid does not hold every group, and byStatus reads them all again.
        if (model_->canFetchMore()) {
            figures = Liability::byStatus(context().db);
        } else {
            QList<Liability::Figures> rows;
            for (int r = 0; r < model_->rowCount(); ++r)
                rows << Liability::Figures{model_->value(r, QStringLiteral("m_zt")).toString(),
                                           model_->value(r, QStringLiteral("members")).toLongLong(),
                                           Money::fromVariant(model_->value(r, QStringLiteral("m_ckye"))),
                                           Money::fromVariant(model_->value(r, QStringLiteral("m_djye"))),
                                           Money::fromVariant(model_->value(r, QStringLiteral("m_yxjf"))),
                                           Money::fromVariant(model_->value(r, QStringLiteral("m_yxxfe")))};
            figures = Liability::foldByStatus(rows);
        }
        // Old lines are deleted only after the new figures are read, so a DbError above leaves the
        // previous lines and time text in place. Deleting a label also removes it from the layout.
        qDeleteAll(statusBox_->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly));
        for (const Liability::Figures &f : figures) {
            // The address check finds the list's last entry, the total, and names it 合计. Any other
            // entry with an empty status keeps an empty name, shows as （无状态） and gets the object
            // name "status_".
            const QString name = f.status.isEmpty() && &f == &figures.last() ? QStringLiteral("合计") : f.status;
            auto *l = new QLabel(statusBox_);
            l->setObjectName(QStringLiteral("status_") + name);
            l->setText(QStringLiteral("%1：会员 %2 人，卡上余额 %3，代金余额 %4，可用积分 %5，可用消费额 %6")
                           .arg(name.isEmpty() ? QStringLiteral("（无状态）") : name)
                           .arg(f.members)
                           .arg(f.cardBalance.toString(), f.voucherBalance.toString(), f.points.toString(),
                                f.consumption.toString()));
            l->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
            statusBox_->layout()->addWidget(l);
        }
        // Updated only when the whole refresh succeeded.
        asOf_->setText(QStringLiteral("统计时间：") + asOfTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        return true;
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
}

ReportData LiabilityWindow::printData() const
{
    ReportData data;
    // rowsFactory reads every row afresh in the grid's current order, not just the pages fetched.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), model_->rowsFactory());
    // asof is the time of the last refresh, while date is the day of printing.
    data.variables.insert(QStringLiteral("asof"), asOfTime_.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    data.variables.insert(QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return data;
}

bool LiabilityWindow::print()
{
    // A model that was never opened, or was closed by a failure, is refreshed first; if that
    // fails, nothing is printed.
    if (!model_->isOpen() && !refresh())
        return false;
    return ReportActions::preview(this, QStringLiteral("czfz.rmf"), printData());
}
