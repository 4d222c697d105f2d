#pragma once

#include "records/record_window.h"

class QLineEdit;
class QTabWidget;

// The staff window TF_cust "员工信息" and the salesman window TF_sail
// "业务员信息": one table of people with code, name, telephones, address and
// pinyin initials, an edit page and a list page, and a search by initials.
class PeopleWindow : public RecordWindow {
    Q_OBJECT
public:
    struct Setup {
        QString className; // TF_cust / TF_sail
        QString title;
        QString table;     // m_cust / m_sail
        QString editPage;  // "员工信息编辑"
        QString listPage;  // "员工信息列表"
        bool messages;     // "保存完成" / "删除完成"
    };

    PeopleWindow(AppContext &ctx, const Setup &setup, QWidget *parent = nullptr);

    static PeopleWindow *staff(AppContext &ctx);
    static PeopleWindow *salesmen(AppContext &ctx);

    RecordCursor *people() const { return people_; }
    QLineEdit *searchField() const { return search_; }

private:
    void createLayout(const Setup &setup);
    void search(const QString &text);

    RecordCursor *people_;
    QLineEdit *search_ = nullptr;
    QTabWidget *pages_ = nullptr;
};
