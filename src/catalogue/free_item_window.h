#pragma once

#include "records/record_window.h"

// "免费项目": the items given to members free of charge, found at the counter
// by the initials of their names.
class FreeItemWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit FreeItemWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *freeItems() const { return freeItems_; }

private:
    void createLayout();

    RecordCursor *freeItems_;
};
