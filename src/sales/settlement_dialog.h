#pragma once

#include "app/app_context.h"
#include "reports/report_renderer.h"
#include "sales/settlement.h"

#include <QDialog>
#include <QHash>

class QAction;
class QLineEdit;

// The settlement window (TF_jiesuan, "顾客结算"), opened by F1 in the
// consumption window: the amounts of the member's bill, the payments typed
// with their warnings and the change, "结算" and the printed bill.
class SettlementDialog : public QDialog {
    Q_OBJECT
public:
    SettlementDialog(AppContext &ctx, Settlement settlement, const QString &memberName, QWidget *parent = nullptr);

    const Settlement &settlement() const { return settlement_; }
    QLineEdit *field(const QString &name) const { return fields_.value(name); }

    // "结算": refused with the reason, or committed ("结算完成", signal settled).
    bool commit();
    // The printed bill: its variables and the bill's lines as RMDBDataSet1.
    ReportData billData() const;
    // "打印" (A4) and "打印小票" (80 mm): the bill in the print preview.
    void print(const QString &templateFile);

    static QString a4Template() { return QStringLiteral("jiezhangdan.rmf"); }
    static QString receiptTemplate() { return QStringLiteral("jiezhangdan_80mm.rmf"); }

signals:
    void settled();

private:
    QLineEdit *addField(class QGridLayout *form, int row, int column, const QString &name, const QString &caption,
                        bool typed);
    void paymentEdited(const QString &name);
    SettlementInput input() const;

    AppContext &ctx_;
    Settlement settlement_;
    QString memberName_;
    QHash<QString, QLineEdit *> fields_;
    QAction *commit_ = nullptr;
};
