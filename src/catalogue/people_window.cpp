/*
 * Builds both the staff window and the salesman window from one class; they differ only in the
 * Setup passed to the constructor. The constructor opens one RecordCursor on the Setup's table and
 * makes the m_jp initials follow m_name. createLayout then binds a search field, an edit page and
 * a list page to that same cursor, so moving in either grid or by searching moves all of them.
 * search asks the database for a row id and hands it to the cursor.
 */
#include "catalogue/people_window.h"

#include "catalogue/pinyin_initials.h"
#include "db/database.h"
#include "db/db_error.h"
#include "db/dialect.h"
#include "db/sql.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

PeopleWindow *PeopleWindow::staff(AppContext &ctx)
{
    // The fields follow Setup's order: class name, title, table, edit page title, list page title
    // and messages. Only the staff window turns the save and delete messages on.
    return new PeopleWindow(ctx, {QStringLiteral("TF_cust"), QStringLiteral("员工信息"), QStringLiteral("m_cust"),
                                  QStringLiteral("员工信息编辑"), QStringLiteral("员工信息列表"), true});
}

PeopleWindow *PeopleWindow::salesmen(AppContext &ctx)
{
    return new PeopleWindow(ctx, {QStringLiteral("TF_sail"), QStringLiteral("业务员信息"), QStringLiteral("m_sail"),
                                  QStringLiteral("业务员信息编辑"), QStringLiteral("业务员信息列表"), false});
}

PeopleWindow::PeopleWindow(AppContext &ctx, const Setup &setup, QWidget *parent)
    : RecordWindow(ctx, setup.className, setup.title, parent)
{
    Options options;
    // The saved and deleted texts are filled in only when Setup.messages is set; otherwise the
    // Options keep their defaults.
    if (setup.messages) {
        options.savedMessage = QStringLiteral("保存完成");
        options.deletedMessage = QStringLiteral("删除完成");
    }
    people_ = addCursor(setup.table, options);
    // Initials follow the name while the row is edited; afterwards they may
    // be corrected in the list.
    people_->derive(QStringLiteral("m_name"), QStringLiteral("m_jp"),
                    [](const QString &name) { return QVariant(getJP(name)); });
    createLayout(setup);
}

void PeopleWindow::createLayout(const Setup &setup)
{
    QToolBar *bar = navigationBar(people_);
    auto *searchBox = new QWidget(bar);
    auto *searchRow = new QHBoxLayout(searchBox);
    searchRow->setContentsMargins(4, 0, 12, 0);
    searchRow->setSpacing(2);
    searchBox->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *searchLabel = new QLabel(QStringLiteral("姓名简拼："), searchBox);
    search_ = new QLineEdit(searchBox);
    search_->setObjectName(QStringLiteral("edt_code"));
    search_->setFixedWidth(90);
    searchLabel->setBuddy(search_);
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(search_);
    // The search box is inserted before the bar's first action, which puts it to the left of the
    // navigation buttons.
    bar->insertWidget(bar->actions().constFirst(), searchBox);
    connect(search_, &QLineEdit::textChanged, this, &PeopleWindow::search);

    pages_ = new QTabWidget(this);

    // Edit page: codes and names on the left, the fields of the current row.
    auto *editPage = new QWidget(pages_);
    auto *editRow = new QHBoxLayout(editPage);
    // Both grids and the bound fields share people_, so picking a name here changes what the form
    // shows.
    QTableView *names = grid(people_, {{QStringLiteral("m_id"), QStringLiteral("编码")},
                                       {QStringLiteral("m_name"), QStringLiteral("姓名")}});
    names->setObjectName(QStringLiteral("nameGrid"));
    names->setMaximumWidth(240);
    editRow->addWidget(names);
    auto *form = new QFormLayout;
    auto *code = new QLineEdit(editPage);
    code->setObjectName(QStringLiteral("m_id"));
    code->setFixedWidth(80);
    // The code field is built by hand, so that the length hint can share its form row.
    people_->bind(code, QStringLiteral("m_id"));
    auto *codeLabel = new QLabel(QStringLiteral("编码："), editPage);
    codeLabel->setBuddy(code);
    auto *codeRow = new QHBoxLayout;
    codeRow->setContentsMargins(0, 0, 0, 0);
    codeRow->addWidget(code);
    codeRow->addWidget(new QLabel(QStringLiteral("(长度4位)"), editPage));
    codeRow->addStretch();
    form->addRow(codeLabel, codeRow);
    lineField(form, people_, QStringLiteral("姓名："), QStringLiteral("m_name"), 12);
    lineField(form, people_, QStringLiteral("宅电："), QStringLiteral("m_phone"), 14);
    lineField(form, people_, QStringLiteral("手机："), QStringLiteral("m_mobile"), 13);
    auto *address = new QPlainTextEdit(editPage);
    address->setFixedHeight(70);
    field(form, people_, QStringLiteral("住址："), address, QStringLiteral("m_addr"));
    auto *formColumn = new QVBoxLayout;
    formColumn->addLayout(form);
    formColumn->addStretch();
    editRow->addLayout(formColumn, 1);
    pages_->addTab(editPage, setup.editPage);

    // List page: every column; only the initials can be corrected here.
    QTableView *list = grid(people_,
                            {{QStringLiteral("m_id"), QStringLiteral("编码")},
                             {QStringLiteral("m_name"), QStringLiteral("姓名")},
                             {QStringLiteral("m_phone"), QStringLiteral("宅电")},
                             {QStringLiteral("m_mobile"), QStringLiteral("手机")},
                             {QStringLiteral("m_addr"), QStringLiteral("地址")},
                             {QStringLiteral("m_jp"), QStringLiteral("简拼")}},
                            true);
    list->setObjectName(QStringLiteral("listGrid"));
    // Five of the six columns are made read only. m_jp stays editable, and that is where initials
    // are corrected after the name was saved.
    for (const char *f : {"m_id", "m_name", "m_phone", "m_mobile", "m_addr"})
        readOnlyColumn(list, QLatin1String(f));
    pages_->addTab(list, setup.listPage);

    auto *box = new QVBoxLayout(this);
    box->addWidget(bar);
    box->addWidget(pages_, 1);
    resize(640, 420);
}

void PeopleWindow::search(const QString &text)
{
    // The first row (by id) whose initials equal the whole text, whatever the
    // letter case: the index on the initials narrows the rows to those that
    // begin with the first letter in either case; the database compares the
    // rest. An empty text, or no match, leaves the current row.
    const QString typed = text.trimmed();
    if (typed.isEmpty())
        return;
    Database &db = context().db;
    const Dialect &d = db.dialect();
    // Only the first letter varies in case. For "zy" the two ranges use "Z" and "z", and the whole
    // text is compared as "ZY" against upper(m_jp).
    const QString upper = typed.left(1).toUpper();
    const QString lower = typed.left(1).toLower();
    const QString jp = QStringLiteral("m_jp");
    try {
        const QVariant id = Sql::scalar(
            db,
            QStringLiteral("select id from %1 where (%2 or %3) and upper(m_jp) = ? order by id limit 1")
                .arg(people_->table(), d.prefixRange(jp), d.prefixRange(jp)),
            {upper, prefixUpperBound(upper), lower, prefixUpperBound(lower), typed.toUpper()});
        // An invalid result and a null result are both treated as no match.
        if (id.isValid() && !id.isNull())
            people_->moveToId(id.toLongLong());
    } catch (const DbError &e) {
        // A database error is shown, and the current row is left as it was.
        showError(e.message());
    }
}
