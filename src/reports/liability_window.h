#pragma once

#include "app/child_window.h"
#include "reports/report_renderer.h"

#include <QDateTime>

class QLabel;
class QTableView;
class QueryPageModel;
class TotalFooter;

// 储值负债: the stored-value liability as of the moment it is opened or
// refreshed, per member class and card status, with totals and a line per
// card status; printable through rpt/czfz.rmf.
class LiabilityWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit LiabilityWindow(AppContext &ctx, QWidget *parent = nullptr);

    QueryPageModel *model() const { return model_; }
    TotalFooter *footer() const { return footer_; }
    QTableView *view() const { return view_; }
    // The line of a card status ("正常") or of the total ("合计").
    QLabel *statusLine(const QString &status) const;

    // Reads the figures again (as of now). False when the database refused.
    bool refresh();
    bool print();
    ReportData printData() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QueryPageModel *model_ = nullptr;
    QTableView *view_ = nullptr;
    TotalFooter *footer_ = nullptr;
    QLabel *asOf_ = nullptr;
    QWidget *statusBox_ = nullptr;
    QDateTime asOfTime_;
    bool shownOnce_ = false;
};
