#pragma once

#include "records/record_window.h"

// "代金项目": the items that vouchers may pay for, read when the window is
// shown; an item enters or leaves the list through its flag in the item window.
class VoucherItemWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit VoucherItemWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *items() const { return items_; }

private:
    void createLayout();

    RecordCursor *items_;
};
