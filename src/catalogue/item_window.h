#pragma once

#include "records/record_window.h"

#include <QPointer>

class MemberPriceDialog;
class QComboBox;
class QTableView;

// "项目信息": the items. "保存" stores the item and rebuilds its member prices
// in one transaction (also when only browsing); F11 or a double click on the
// grid opens the member-price window of the current item.
class ItemWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit ItemWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *items() const { return items_; }
    // The open member-price window, or null.
    MemberPriceDialog *memberPriceDialog() const;
    // Opens the member-price window (creates it if there is none) and shows it.
    MemberPriceDialog *openMemberPrices();

private:
    void createLayout();

    RecordCursor *items_;
    QComboBox *classList_ = nullptr;
    QTableView *list_ = nullptr;
    QPointer<MemberPriceDialog> memberPrices_;
};
