#pragma once

#include "records/record_window.h"

class QTabWidget;

// TF_djdh "代金、积分兑换比例": the member classes on the left, and three tabs
// of exchange bands to vouchers (cash, points, consumption amount) showing the
// bands of the selected class. The toolbar acts on the active tab's table.
class ExchangeRatioWindow : public RecordWindow {
    Q_OBJECT
public:
    explicit ExchangeRatioWindow(AppContext &ctx, QWidget *parent = nullptr);

    RecordCursor *classes() const { return classes_; }
    // The band tables in tab order: m_xjdjdh, m_jfdjdh, m_xfedjdh.
    RecordCursor *bands(int tab) const { return bands_.value(tab); }
    RecordCursor *activeBands() const;
    QTabWidget *tabs() const { return tabs_; }

protected:
    void openCursors() override;

private:
    struct Tab {
        QString caption;
        QString table;
        QString classKey;
        QList<Column> columns;
    };
    void createLayout(const QList<Tab> &tabs);
    void tabChanged(int index);

    RecordCursor *classes_;
    QList<RecordCursor *> bands_;
    QTabWidget *tabs_ = nullptr;
    int shownTab_ = 0;
    bool reverting_ = false;
};
