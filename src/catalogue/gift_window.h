#pragma once

#include "records/record_window.h"

class QComboBox;
class QTabWidget;

// "礼品项目": two pages, the gift classes and the gifts, each with its own
// toolbar, grid and fields. The gift page's class list is read again at every
// switch between the pages.
class GiftWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit GiftWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *giftClasses() const { return giftClasses_; }
    RecordCursor *gifts() const { return gifts_; }
    QTabWidget *pages() const { return pages_; }

private:
    QWidget *createClassPage();
    QWidget *createGiftPage();
    void refillClassList();

    RecordCursor *giftClasses_;
    RecordCursor *gifts_;
    QTabWidget *pages_ = nullptr;
    QComboBox *classList_ = nullptr;
};
