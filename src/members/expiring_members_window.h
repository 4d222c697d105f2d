#pragma once

#include "members/member_list_window.h"

class QDateEdit;

// "到期会员": the members whose membership has expired by the date chosen
// (expiry at or before that day's start), found through the index on m_dqrq.
class ExpiringMembersWindow : public MemberListWindow {
    Q_OBJECT
public:
    explicit ExpiringMembersWindow(AppContext &ctx, QWidget *parent = nullptr);

    QDateEdit *dateEdit() const { return date_; }
    // "查询": the list for the date chosen; a database error is shown.
    void query();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QDateEdit *date_;
    bool shown_ = false;
};
