#pragma once

#include "app/child_window.h"

class FreeItemLineGrid;
class MemberLookupPanel;
class QTableView;

// "赠送免费项目" (TF_memsys): the member found by card and password is given
// free items, typed by their initials into the grid (a short pick list when
// several share them) and stored at once; "保存..." moves his gift lines to
// the gift ledger. No balance changes.
class FreeItemGiftWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit FreeItemGiftWindow(AppContext &ctx, QWidget *parent = nullptr);

    MemberLookupPanel *panel() const { return panel_; }
    FreeItemLineGrid *lines() const { return lines_; }
    QTableView *grid() const { return grid_; }

    static QString nothingToSaveText() { return QStringLiteral("没有要保存的赠送项目"); }

    // The toolbar commands: "添加", "保存...", "删除".
    void addLine();
    void moveToLedger();
    void removeLine();

private:
    void createLayout();
    void memberChanged();

    MemberLookupPanel *panel_ = nullptr;
    FreeItemLineGrid *lines_ = nullptr;
    QTableView *grid_ = nullptr;
};
