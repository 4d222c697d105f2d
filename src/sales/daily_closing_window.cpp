/*
 * Shows the daily closing as a read-only table of one date's settled bills with a footer of four
 * sums, and prints the same list as a report. query() reads rows and totals through DailyClosing,
 * refills a QStandardItemModel whose columns follow kColumns, and records the queried day in day_.
 * reportData() and print() use day_, so a printout follows the last successful query rather than
 * the date box.
 */
#include "sales/daily_closing_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "reports/report_preview.h"
#include "reports/value_format.h"
#include "sales/daily_closing.h"

#include <QAction>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// One shown column: its caption, the v_qtrj column it comes from, and the DailyClosingRow amount
// it reads.
struct Column {
    const char *caption;
    const char *viewColumn;
    Money DailyClosingRow::*value; // nullptr: the member name
};

const Column kColumns[] = {
    {"姓名", "姓名", nullptr},
    {"应收", "应收金额", &DailyClosingRow::receivable},
    {"实收现金", "实收金额", &DailyClosingRow::cashReceived},
    {"卡结", "卡结算", &DailyClosingRow::card},
    {"代结", "代金结算", &DailyClosingRow::voucher},
    {"抹零", "找零金额", &DailyClosingRow::change},
    {"优惠", "优惠金额", &DailyClosingRow::discount},
};

// Cells and footer sums share this format, applied to the amount as a double.
QString amountText(Money m)
{
    return ValueFormat::format(m.toDouble(), DailyClosing::numberFormat());
}

} // namespace

DailyClosingWindow::DailyClosingWindow(AppContext &ctx)
    : ChildWindow(ctx, QStringLiteral("TF_qtrj"), QStringLiteral("前台日结算"))
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto *dateLabel = new QLabel(QStringLiteral("日期:"), this);
    date_ = new QDateEdit(QDate::currentDate(), this);
    date_->setObjectName(QStringLiteral("Today"));
    date_->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date_->setCalendarPopup(true);
    date_->setAccessibleName(QStringLiteral("日期"));
    dateLabel->setBuddy(date_);
    bar->addWidget(dateLabel);
    bar->addWidget(date_);
    QAction *query = bar->addAction(QStringLiteral("结算"));
    query->setObjectName(QStringLiteral("TBItem1"));
    QAction *print = bar->addAction(QStringLiteral("打印"));
    print->setObjectName(QStringLiteral("TB_print"));
    QAction *close = bar->addAction(QStringLiteral("关闭"));
    close->setObjectName(QStringLiteral("TB_close"));
    outer->addWidget(bar);

    // The model's column count and headers come from kColumns, so one more entry gives one more
    // column.
    model_ = new QStandardItemModel(0, int(std::size(kColumns)), this);
    for (int c = 0; c < int(std::size(kColumns)); ++c)
        model_->setHeaderData(c, Qt::Horizontal, QString::fromUtf8(kColumns[c].caption));
    view_ = new QTableView(this);
    view_->setObjectName(QStringLiteral("grid"));
    view_->setAccessibleName(QStringLiteral("结算单"));
    view_->setModel(model_);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->horizontalHeader()->setStretchLastSection(true);
    auto *body = new QVBoxLayout;
    body->setContentsMargins(8, 4, 8, 8);
    body->addWidget(view_, 1);

    // The footer: plain labels, each named for a screen reader.
    auto *footer = new QHBoxLayout;
    footer->addWidget(new QLabel(QStringLiteral("合计"), this));
    // Each footer caption comes from the kColumns entry with the same view column, e.g. 卡结算 gets
    // 卡结; sums_ is keyed by that view column name, which query() uses to fill it.
    for (const char *name : {"应收金额", "实收金额", "卡结算", "代金结算"}) {
        const QString n = QString::fromUtf8(name);
        QString caption;
        for (const Column &c : kColumns)
            if (n == QString::fromUtf8(c.viewColumn))
                caption = QString::fromUtf8(c.caption);
        auto *label = new QLabel(caption + QStringLiteral("："), this);
        auto *value = new QLabel(amountText(Money()), this);
        value->setObjectName(QStringLiteral("sum_") + n);
        value->setAccessibleName(caption + QStringLiteral("合计"));
        value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        // Tab focus lets the keyboard reach the selectable sum.
        value->setFocusPolicy(Qt::TabFocus);
        label->setBuddy(value);
        footer->addWidget(label);
        footer->addWidget(value);
        footer->addSpacing(16);
        sums_.insert(n, value);
    }
    footer->addStretch(1);
    body->addLayout(footer);
    outer->addLayout(body);
    resize(760, 480);

    connect(query, &QAction::triggered, this, &DailyClosingWindow::query);
    connect(print, &QAction::triggered, this, &DailyClosingWindow::print);
    connect(close, &QAction::triggered, this, &QWidget::close);
}

void DailyClosingWindow::query()
{
    const QDate day = date_->date();
    QList<DailyClosingRow> rows;
    DailyClosingTotals totals;
    // Both reads finish before the model is touched, so a failure leaves the previous list, sums
    // and day_ in place.
    try {
        rows = DailyClosing::rows(context().db, day);
        totals = DailyClosing::totals(context().db, day);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    // Set only after a successful read; printing uses this day, not the date box.
    day_ = day;
    model_->removeRows(0, model_->rowCount());
    for (const DailyClosingRow &r : rows) {
        QList<QStandardItem *> items;
        for (const Column &c : kColumns) {
            // A null member pointer marks the name column; the amount columns are formatted and
            // right-aligned.
            auto *item = new QStandardItem(c.value ? amountText(r.*(c.value)) : r.memberName);
            if (c.value)
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            items << item;
        }
        model_->appendRow(items);
    }
    sums_.value(QStringLiteral("应收金额"))->setText(amountText(totals.receivable));
    sums_.value(QStringLiteral("实收金额"))->setText(amountText(totals.cashReceived));
    sums_.value(QStringLiteral("卡结算"))->setText(amountText(totals.card));
    sums_.value(QStringLiteral("代金结算"))->setText(amountText(totals.voucher));
}

ReportData DailyClosingWindow::reportData() const
{
    ReportData data;
    // rq is empty before any query, matching the unfiltered statement that reportData() then uses.
    data.variables.insert(QStringLiteral("rq"), day_ ? day_->toString(QStringLiteral("yyyy-MM-dd")) : QString());
    data.variables.insert(QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    // Every row of the day (of every day before the first "结算"), streamed
    // from the database rather than held in memory.
    QVariantList values;
    const QString statement = DailyClosing::statement(day_, &values);
    // The bound values travel with the statement so the day filter's placeholders get their dates.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), queryRowsFactory(context().db, statement, values));
    return data;
}

void DailyClosingWindow::print()
{
    ReportData data;
    try {
        // A database error raised while building the data is shown and no preview opens.
        data = reportData();
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    // The preview renders qtrj.rmf with the rq and date variables and the RMDBDataSet1 rows.
    ReportActions::preview(this, QStringLiteral("qtrj.rmf"), data);
}
