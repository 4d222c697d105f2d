#pragma once

#include "app/child_window.h"
#include "sales/bill_line.h"
#include "sales/sales_member.h"

#include <QHash>
#include <QKeySequence>
#include <optional>

class BillLineGrid;
class QAction;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;
class QVBoxLayout;

// What the counter windows (consumption, returns) share: the card and
// password boxes, the member display found by Enter in the password box, and
// the grid of the member's open lines of one kind.
class CounterWindow : public ChildWindow {
    Q_OBJECT
public:
    CounterWindow(AppContext &ctx, const QString &className, const QString &title, BillKind kind);

    const std::optional<SalesMember> &member() const { return member_; }
    BillLineGrid *lines() const { return grid_; }
    QTableView *lineView() const { return view_; }

    // Enter in the password box: the member with this card and password and
    // status "正常", or an empty display (no message).
    void lookUpMember();
    // Empty card and password boxes, no member on display (his lines stay).
    void clearMember();

    // "添加": a new line for the member on display, in editing.
    void addLine();
    // "保存" of the line being edited; true when stored (or nothing to store).
    bool storeLine();
    // "删除": the current line, at once. True when one was deleted.
    bool deleteLine();
    // Commits the text of a cell editor still open.
    void commitOpenEditor();

protected:
    QToolBar *toolBar() const { return toolBar_; }
    QAction *addAction(const QString &objectName, const QString &caption, const QKeySequence &key = {});
    QVBoxLayout *body() const { return body_; }
    QLineEdit *cardBox() const { return card_; }
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void showMember();
    void offerSharedItems(int row, const QList<PricedItem> &items);
    QLabel *addValue(QGridLayout *form, int row, int column, const QString &caption, const QString &name);

    BillKind kind_;
    QToolBar *toolBar_ = nullptr;
    QVBoxLayout *body_ = nullptr;
    QLineEdit *card_ = nullptr;
    QLineEdit *password_ = nullptr;
    QLabel *photo_ = nullptr;
    QHash<QString, QLabel *> values_;
    QTableView *view_ = nullptr;
    BillLineGrid *grid_ = nullptr;
    std::optional<SalesMember> member_;
};
