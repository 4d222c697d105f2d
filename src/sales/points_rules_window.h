#pragma once

#include "records/record_window.h"

class QAction;
class QTableView;

// TF_memzk "会员折扣": the member classes on the left, the points rules of the
// selected class on the right, edited in place; "导入" rebuilds the class's
// rules from the item catalogue.
class PointsRulesWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit PointsRulesWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *classes() const { return classes_; }
    RecordCursor *rules() const { return rules_; }

    // "导入" for the selected class.
    void importRules();

protected:
    void openCursors() override;

private:
    void createLayout();

    RecordCursor *classes_;
    RecordCursor *rules_;
};
