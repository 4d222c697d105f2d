#pragma once

#include "records/record_window.h"

// "会员类别": the member classes with their validity, number of uses and fees.
class MemberClassWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit MemberClassWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *classes() const { return classes_; }

private:
    void createLayout();

    RecordCursor *classes_;
};
