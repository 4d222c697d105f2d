#pragma once

#include "app/child_window.h"
#include "reports/report_renderer.h"

#include <QDate>
#include <QHash>
#include <optional>

class QDateEdit;
class QLabel;
class QStandardItemModel;
class QTableView;

// The daily closing (TF_qtrj, "前台日结算"): the bills settled on the date in
// the date box, with the sums of 应收, 实收现金, 卡结 and 代结 computed by the
// database, and the list printed through rpt/qtrj.
class DailyClosingWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit DailyClosingWindow(AppContext &ctx);

    // "结算": the bills of the date in the date box.
    void query();
    // "打印": the list of the last "结算" (every date before the first).
    void print();
    ReportData reportData() const;

    QDateEdit *dateBox() const { return date_; }
    QTableView *grid() const { return view_; }
    QLabel *sumLabel(const QString &name) const { return sums_.value(name); }

private:
    QDateEdit *date_ = nullptr;
    QTableView *view_ = nullptr;
    QStandardItemModel *model_ = nullptr;
    QHash<QString, QLabel *> sums_;
    std::optional<QDate> day_;
};
