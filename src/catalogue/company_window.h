#pragma once

#include "records/record_window.h"

// TF_comp "公司单位信息设置": the company row and the departments, side by side,
// each with its own toolbar.
class CompanyWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit CompanyWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *company() const { return company_; }
    RecordCursor *departments() const { return departments_; }

private:
    void createLayout();

    RecordCursor *company_;
    RecordCursor *departments_;
};
