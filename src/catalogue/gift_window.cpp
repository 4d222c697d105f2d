/*
 * Builds a two-page window over two cursors, m_prolpclass for the gift classes and m_prolp for the
 * gifts. Each page has its own toolbar, grid and edit group bound to its cursor. The gift page
 * picks its class from an editable combo box filled from CatalogueNames::giftClasses. That list is
 * read again at every page switch, so classes saved on the first page show up on the second.
 */
#include "catalogue/gift_window.h"

#include "catalogue/catalogue_names.h"
#include "catalogue/pinyin_initials.h"
#include "db/db_error.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Both pages use this same eight-action layout; each call builds a fresh list.
QList<RecordWindow::Nav> giftBar()
{
    using N = RecordWindow::Nav;
    return {N::First, N::Prior, N::Next, N::Last, N::Add, N::Save, N::Del, N::Close};
}

} // namespace

GiftWindow::GiftWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_prolp"), QStringLiteral("礼品项目"), parent)
{
    giftClasses_ = addCursor(QStringLiteral("m_prolpclass"));
    gifts_ = addCursor(QStringLiteral("m_prolp"));
    // Only the gifts get the getJP derivation into m_jp; the class page has no m_jp field.
    gifts_->derive(QStringLiteral("m_name"), QStringLiteral("m_jp"), [](const QString &t) { return QVariant(getJP(t)); });

    pages_ = new QTabWidget(this);
    pages_->setObjectName(QStringLiteral("pages"));
    pages_->addTab(createClassPage(), QStringLiteral("礼品类别"));
    pages_->addTab(createGiftPage(), QStringLiteral("礼品信息"));
    // currentChanged fires on a switch in either direction, so the list is also reloaded when
    // leaving the gift page.
    connect(pages_, &QTabWidget::currentChanged, this, [this] { refillClassList(); });

    auto *top = new QVBoxLayout(this);
    top->addWidget(pages_);
    resize(700, 500);
}

QWidget *GiftWindow::createClassPage()
{
    auto *page = new QWidget(this);
    auto *box = new QVBoxLayout(page);
    QToolBar *bar = navigationBar(giftClasses_, giftBar());
    bar->setObjectName(QStringLiteral("classBar"));
    box->addWidget(bar);
    QTableView *list = grid(giftClasses_, {{QStringLiteral("m_code"), QStringLiteral("类别编码")},
                                           {QStringLiteral("m_name"), QStringLiteral("类别名称")}});
    list->setObjectName(QStringLiteral("classGrid"));
    list->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(list, 1);
    auto *group = new QGroupBox(QStringLiteral("编辑区："), page);
    auto *form = new QFormLayout(group);
    // The class editors get a class_ prefix because the gift page also binds a field named m_name.
    lineField(form, giftClasses_, QStringLiteral("类别代码："), QStringLiteral("m_code"))->setObjectName(QStringLiteral("class_m_code"));
    lineField(form, giftClasses_, QStringLiteral("类别名称："), QStringLiteral("m_name"))->setObjectName(QStringLiteral("class_m_name"));
    box->addWidget(group);
    return page;
}

QWidget *GiftWindow::createGiftPage()
{
    auto *page = new QWidget(this);
    auto *box = new QVBoxLayout(page);
    QToolBar *bar = navigationBar(gifts_, giftBar());
    bar->setObjectName(QStringLiteral("giftBar"));
    box->addWidget(bar);
    QTableView *list = grid(gifts_, {{QStringLiteral("m_id"), QStringLiteral("礼品代码")},
                                     {QStringLiteral("m_name"), QStringLiteral("礼品名称")}});
    list->setObjectName(QStringLiteral("giftGrid"));
    list->horizontalHeader()->setStretchLastSection(true);
    box->addWidget(list, 1);

    auto *group = new QGroupBox(QStringLiteral("编辑区："), page);
    const auto [left, right] = fieldColumns(new QVBoxLayout(group));
    lineField(left, gifts_, QStringLiteral("礼品代码："), QStringLiteral("m_id"));
    lineField(left, gifts_, QStringLiteral("礼品名称："), QStringLiteral("m_name"));
    // Editable with NoInsert: the user can type a class that is not in the list, and pressing
    // Enter does not add it to the list.
    classList_ = new QComboBox(this);
    classList_->setObjectName(QStringLiteral("dbcomb_lpclass"));
    classList_->setEditable(true);
    classList_->setInsertPolicy(QComboBox::NoInsert);
    field(left, gifts_, QStringLiteral("礼品类别："), classList_, QStringLiteral("m_class"));
    lineField(left, gifts_, QStringLiteral("单    位："), QStringLiteral("m_dw"));
    lineField(right, gifts_, QStringLiteral("型    号："), QStringLiteral("m_xh"));
    lineField(right, gifts_, QStringLiteral("简    拼："), QStringLiteral("m_jp"));
    lineField(right, gifts_, QStringLiteral("所需积分："), QStringLiteral("m_sxjf"));
    lineField(right, gifts_, QStringLiteral("所需消费额："), QStringLiteral("m_sxxfe"));
    box->addWidget(group);
    return page;
}

void GiftWindow::refillClassList()
{
    // The list changes; the gift's class as shown (or typed) stays.
    const QString shown = classList_->currentText();
    QStringList names;
    // If the read fails, the error is shown and the combo keeps its old entries and text.
    try {
        names = CatalogueNames::giftClasses(context().db);
    } catch (const DbError &e) {
        showError(e.message());
        return;
    }
    // Signals are blocked so that clearing and refilling the combo emit no change signals; the
    // blocker releases them when the function returns.
    const QSignalBlocker block(classList_);
    classList_->clear();
    classList_->addItems(names);
    // setEditText restores the saved text even when it is no longer among the names, for example a
    // class renamed or deleted on the other page.
    classList_->setEditText(shown);
}
