/*
 * A form for looking up one member: a masked card number is turned into
 * ReportQueries::memberByCard, and the first returned row fills one read-only line edit per entry
 * of fields(). The query of the last lookup is kept, so printing repeats the lookup that was
 * shown. Before any lookup, printing builds the query from the card number currently typed.
 */
#include "reports/member_enquiry_window.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "reports/query_window.h"
#include "reports/report_preview.h"
#include "reports/report_queries.h"
#include "reports/value_format.h"

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolBar>
#include <QVBoxLayout>

MemberEnquiryWindow::MemberEnquiryWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_rpthy"), QStringLiteral("会员情况查询"), parent)
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("ToolBar1"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    card_ = new QLineEdit(this);
    card_->setObjectName(QStringLiteral("edt_code"));
    // The card number is masked as it is typed.
    card_->setEchoMode(QLineEdit::Password);
    auto *cardLabel = new QLabel(QStringLiteral("卡号："));
    cardLabel->setBuddy(card_);
    bar->addWidget(cardLabel);
    bar->addWidget(card_);
    bar->addSeparator();
    bar->addAction(QStringLiteral("查询"), this, [this] { lookup(); })->setObjectName(QStringLiteral("TB_query"));
    bar->addAction(QStringLiteral("打印"), this, [this] { print(); })->setObjectName(QStringLiteral("TB_print"));
    bar->addAction(QStringLiteral("关闭"), this, [this] { close(); })->setObjectName(QStringLiteral("TB_close"));
    // Enter in the card field does the same as 查询.
    connect(card_, &QLineEdit::returnPressed, this, [this] { lookup(); });

    auto *form = new QFormLayout;
    // Each edit is named after its field and stored by field name; lookup() fills them through
    // that key.
    for (const QueryColumn &c : fields()) {
        auto *e = new QLineEdit(this);
        e->setObjectName(c.field);
        e->setReadOnly(true);
        form->addRow(c.caption, e);
        edits_.insert(c.field, e);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(form);
    resize(420, 460);
}

QList<QueryColumn> MemberEnquiryWindow::fields()
{
    auto f = [](const char *caption, const char *field) {
        // Every form field is 12 wide, untotalled and unformatted.
        return QueryColumn{QString::fromUtf8(caption), QString::fromUtf8(field), {}, false, 12};
    };
    return {f("此卡剩余消费次数：", "m_count"), f("姓名：", "m_name"),       f("级别：", "m_class"),
            f("有效期：", "m_yxq"),           f("性别：", "m_sex"),        f("卡内余额：", "m_ckye"),
            f("代金金额：", "m_djye"),         f("电话：", "m_phone"),      f("手机：", "m_mobile"),
            f("累计积分：", "m_ljjf"),         f("可用积分：", "m_yxjf"),   f("累计消费额：", "m_ljxfe"),
            f("可用消费额：", "m_yxxfe")};
}

bool MemberEnquiryWindow::lookup()
{
    // Clearing first means an unknown card or a database error leaves every field empty.
    for (QLineEdit *e : std::as_const(edits_))
        e->clear();
    // last_ and looked_ are set before the query runs, so even after a failure print() uses this
    // card's query.
    last_ = ReportQueries::memberByCard(card_->text());
    looked_ = true;
    try {
        QSqlQuery q = Sql::exec(context().db, last_.statement(), last_.values);
        // No matching member is not an error: the fields stay empty and the result is true.
        if (!q.next())
            return true;
        // Only the first row is used, and each edit gets its field's value as formatted by
        // ValueFormat.
        for (auto it = edits_.cbegin(); it != edits_.cend(); ++it)
            it.value()->setText(ValueFormat::format(Sql::field(q, it.key())));
        return true;
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
}

ReportData MemberEnquiryWindow::printData() const
{
    ReportData data;
    QList<QueryColumn> cols = fields();
    for (QueryColumn &c : cols)
        c.caption.chop(1); // without the colon
    // A card typed after the last lookup but not looked up is not what gets printed.
    const ReportQuery q = looked_ ? last_ : ReportQueries::memberByCard(card_->text());
    // The row is read again at print time, so the printout reflects the database then, not the
    // values on the form.
    data.dataSets.insert(QStringLiteral("RMDBDataSet1"), queryRowsFactory(context().db, q.statement(), q.values));
    data.columns.insert(QStringLiteral("RMDBDataSet1"), listColumns(cols));
    data.variables.insert(QStringLiteral("title"), QStringLiteral("会员情况查询"));
    data.variables.insert(QStringLiteral("date"), QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
    return data;
}

bool MemberEnquiryWindow::print()
{
    return ReportActions::preview(this, ReportActions::listTemplate(), printData());
}
