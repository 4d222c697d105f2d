#pragma once

#include "records/record_window.h"

#include <QStringList>
#include <memory>

class QStackedWidget;
class QTabBar;
class QTableView;

// "操作员权限设置" (TF_sys): the operators with code, name and department in a
// grid (the password is never shown or typed), their rights as check boxes on
// five pages chosen by a column of tabs (captions, columns and pages from
// the rights table, Rights). "保存" stores and then reloads.
class RightsWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit RightsWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *cursor() const { return cursor_; }
    QTableView *gridView() const { return grid_; }
    QTabBar *tabs() const { return tabs_; }
    QStackedWidget *pages() const { return pages_; }

protected:
    void fillPickLists() override;

private:
    void createLayout();

    RecordCursor *cursor_ = nullptr;
    QTableView *grid_ = nullptr;
    QTabBar *tabs_ = nullptr;
    QStackedWidget *pages_ = nullptr;
    std::shared_ptr<QStringList> departments_;
};
