#pragma once

#include "records/record_window.h"

// "项目类别": the item classes; the initials follow the name while it is typed.
class ItemClassWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit ItemClassWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *classes() const { return classes_; }

private:
    void createLayout();

    RecordCursor *classes_;
};
