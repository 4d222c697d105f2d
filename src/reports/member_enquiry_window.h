#pragma once

#include "app/child_window.h"
#include "reports/report_query.h"
#include "reports/report_renderer.h"

#include <QHash>

class QLineEdit;

// 会员情况查询: a card number and Enter (or "查询") show the member's figures
// read-only; an unknown card leaves every field empty. "打印" prints the
// shown member through the generic list template.
class MemberEnquiryWindow : public ChildWindow {
    Q_OBJECT
public:
    explicit MemberEnquiryWindow(AppContext &ctx, QWidget *parent = nullptr);

    // The shown fields, by column name (m_count, m_name …), in form order.
    static QList<QueryColumn> fields();
    QLineEdit *fieldEdit(const QString &field) const { return edits_.value(field); }

    // Looks up the card typed. False when the database refused (shown).
    bool lookup();
    bool print();
    ReportData printData() const;

private:
    QLineEdit *card_ = nullptr;
    QHash<QString, QLineEdit *> edits_;
    ReportQuery last_;
    bool looked_ = false;
};
