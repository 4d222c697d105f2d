#pragma once

#include "sales/counter_window.h"

#include <QPointer>

#include "sales/settlement_dialog.h"

// The consumption window (TF_memxf, "会员消费"): the member found by card and
// password, the lines of his open bill typed into the grid (initials look the
// item up at his class price), F1 to settle, F3 to clear.
class ConsumptionWindow : public CounterWindow {
    Q_OBJECT
public:
    explicit ConsumptionWindow(AppContext &ctx);

    static QString hintText() { return QStringLiteral("注：F1结算 F3清除"); }
    static QString savedText() { return QStringLiteral("保存完成"); }
    static QString deletedText() { return QStringLiteral("删除完成"); }
    static QString noMemberText() { return QStringLiteral("请先刷卡并输入密码，找到会员后再结算"); }

    // "读卡": the card number read replaces the card box text.
    void readCard();
    // "保存" and "删除" with their messages.
    void save();
    void remove();
    // F1: the settlement of the member's bill (the line being edited is
    // stored first). Returns the dialog shown, or nullptr.
    SettlementDialog *settle();
    SettlementDialog *settlementDialog() const { return settlement_; }

private:
    QPointer<SettlementDialog> settlement_;
};
