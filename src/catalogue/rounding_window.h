#pragma once

#include "records/record_window.h"

class QTableView;

// TF_money "抹零设置": the rounding rules, edited in one grid.
class RoundingWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit RoundingWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *rules() const { return rules_; }
    QTableView *rulesGrid() const { return grid_; }

    // The deduction as the grid shows it: a whole number of yuan ("5元").
    static QString deductionText(const QVariant &value);

private:
    RecordCursor *rules_;
    QTableView *grid_;
};
