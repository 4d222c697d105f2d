#pragma once

#include "reports/report_rows.h"

#include "app/child_window.h"

class MemberListModel;
class QTableView;
class QToolBar;

// What the expiring-members and birthday lists share: the toolbar, the grid
// of members (read a page at a time) and the export of every row of the list
// to a workbook.
class MemberListWindow : public ChildWindow {
    Q_OBJECT
public:
    MemberListWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent = nullptr);

    MemberListModel *model() const { return model_; }
    QTableView *view() const { return view_; }

    // Writes the grid's titles and every row of the list shown (not only the
    // rows fetched so far) to an .xlsx workbook at `path`. Failures are shown.
    bool exportTo(const QString &path);
    // "打印": the whole list through the generic list template.
    void printAsked();

    // Every row of the list as shown, for printing and export.
    ReportRowsFactory rowsFactory() const;

protected:
    QToolBar *toolBar() const { return bar_; }
    // Lays out the toolbar over the grid (after the subclass filled the toolbar).
    void finishLayout();
    // Asks for a file and exports to it ("导出EXCEL").
    void exportAsked();
    // Condition line printed above the list.
    virtual QString conditionText() const { return QString(); }
    QString sheetName_;

private:
    QToolBar *bar_;
    MemberListModel *model_;
    QTableView *view_;
};
