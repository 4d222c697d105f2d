#pragma once

#include "app/child_window.h"
#include "sales/redemption_lines.h"

class MemberLookupPanel;
class QLabel;
class QTableView;
class RedemptionLineGrid;

// "消费额增值消费" (TF_memxfe) and "积分消费登记" (TF_memjfxf): the member found
// by card and password spends his usable consumption amount or points on
// gifts. Gifts are typed by their initials into the grid (a short pick list
// when several share them); "完成" moves his lines to the ledger and takes
// their total off his usable figure, refused when it is short or he has no
// lines. The member's figures are read again after each completion.
class RedemptionWindow : public ChildWindow {
    Q_OBJECT
public:
    RedemptionWindow(AppContext &ctx, RedemptionKind kind, QWidget *parent = nullptr);

    static RedemptionWindow *consumptionAmount(AppContext &ctx) { return new RedemptionWindow(ctx, RedemptionKind::ConsumptionAmount); }
    static RedemptionWindow *points(AppContext &ctx) { return new RedemptionWindow(ctx, RedemptionKind::Points); }

    RedemptionKind kind() const { return kind_; }
    MemberLookupPanel *panel() const { return panel_; }
    RedemptionLineGrid *lines() const { return lines_; }
    QTableView *grid() const { return grid_; }
    QLabel *totalLabel() const { return total_; }

    // The toolbar commands: "读卡", "添加", "保存", "完成", "删除".
    void readCard();
    void addLine();
    void saveLine();
    void complete();
    void removeLine();

private:
    void createLayout();
    void memberChanged();
    void showTotal();
    void refused(const QString &message);

    RedemptionKind kind_;
    MemberLookupPanel *panel_ = nullptr;
    RedemptionLineGrid *lines_ = nullptr;
    QTableView *grid_ = nullptr;
    QLabel *total_ = nullptr;
    bool saving_ = false;
};
