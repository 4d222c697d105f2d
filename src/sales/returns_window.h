#pragma once

#include "sales/counter_window.h"

// The returns window (TF_memtuihuo, "会员退货"): the member found by card and
// password, the items he brings back typed as in the consumption window, and
// "保存", which moves his return lines to the ledger with quantity and amount
// negated.
class ReturnsWindow : public CounterWindow {
    Q_OBJECT
public:
    explicit ReturnsWindow(AppContext &ctx);

    // "保存": the line being edited is stored, then the return is saved.
    void save();
    void remove() { deleteLine(); }
};
