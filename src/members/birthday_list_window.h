#pragma once

#include "members/member_list_window.h"

#include <QDate>

class QComboBox;
class QLineEdit;

// "生日列表": members by card number, name or ID number, or those whose
// birthday (month and day) falls in the seven days ending today ("最近一周").
// The condition chosen is kept for the life of the program. The list can be
// written to a workbook.
class BirthdayListWindow : public MemberListWindow {
    Q_OBJECT
public:
    explicit BirthdayListWindow(AppContext &ctx, QWidget *parent = nullptr);

    QComboBox *conditionBox() const { return condition_; }
    // "查询" on the day `today`. Nothing chosen yet: asks for a condition.
    // A database error leaves the grid empty.
    void query(const QDate &today = QDate::currentDate());

private:
    QComboBox *condition_;
    QLineEdit *value_;
};
