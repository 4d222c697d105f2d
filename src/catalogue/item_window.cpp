/*
 * Edits the items of m_promsg in a grid with an edit group and a toolbar. After a save, a hook
 * rebuilds the item's member prices from its stored m_code and m_dj through MemberPrices::rebuild.
 * A double click on the grid or F11 opens one MemberPriceDialog over the same cursor; it is
 * created on demand and reused while it stays open. The class combo is filled once in the
 * constructor, after createLayout has created it.
 */
#include "catalogue/item_window.h"

#include "catalogue/catalogue_names.h"
#include "catalogue/member_price_dialog.h"
#include "catalogue/member_prices.h"
#include "catalogue/pinyin_initials.h"
#include "db/db_error.h"
#include "db/money.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

ItemWindow::ItemWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_promsg"), QStringLiteral("项目信息"), parent)
{
    items_ = addCursor(QStringLiteral("m_promsg"));
    items_->derive(QStringLiteral("m_name"), QStringLiteral("m_jp"), [](const QString &t) { return QVariant(getJP(t)); });
    // Every "保存" leaves the item with one member price per member class at
    // its list price, written together with the item.
    items_->setAfterStore([this] {
        // The hook reads the stored record. A null m_dj is passed as std::nullopt, and any other
        // value is converted through Money::fromVariant.
        const QSqlRecord item = items_->storedRecord();
        const QVariant price = item.value(QStringLiteral("m_dj"));
        MemberPrices::rebuild(context().db, item.value(QStringLiteral("m_code")).toString(),
                              price.isNull() ? std::nullopt : std::optional<Money>(Money::fromVariant(price)));
    });
    items_->setAfterStoreOnEverySave(true);
    createLayout();

    // The class list is read once, when the window is created.
    try {
        // This must follow createLayout, which creates classList_; before that call the pointer is
        // null. On a DbError the message is shown and the list stays empty.
        classList_->addItems(CatalogueNames::itemClasses(context().db));
    } catch (const DbError &e) {
        showError(e.message());
    }
    // addItems makes the first name current, so the text is cleared here and no class appears
    // picked before a row is loaded.
    classList_->setEditText(QString());
}

void ItemWindow::createLayout()
{
    list_ = grid(items_, {{QStringLiteral("m_class"), QStringLiteral("类别")},
                          {QStringLiteral("m_code"), QStringLiteral("编码")},
                          {QStringLiteral("m_name"), QStringLiteral("名称")},
                          {QStringLiteral("m_dw"), QStringLiteral("规格")},
                          {QStringLiteral("m_xh"), QStringLiteral("型号")},
                          {QStringLiteral("m_dj"), QStringLiteral("单价")},
                          {QStringLiteral("m_jp"), QStringLiteral("简拼")}});
    list_->setObjectName(QStringLiteral("itemGrid"));
    list_->horizontalHeader()->setStretchLastSection(true);
    // A double click anywhere in the grid opens the same dialog as F11, whichever cell was
    // clicked.
    connect(list_, &QTableView::doubleClicked, this, [this] { openMemberPrices(); });

    auto *group = new QGroupBox(QStringLiteral("编辑区："), this);
    const auto [left, right] = fieldColumns(new QVBoxLayout(group));
    // The code and price editors are built here rather than by lineField, so they can carry the
    // object names edt_code and edt_dj.
    auto *code = new QLineEdit(this);
    code->setObjectName(QStringLiteral("edt_code"));
    field(left, items_, QStringLiteral("编码："), code, QStringLiteral("m_code"));
    lineField(left, items_, QStringLiteral("项目名称："), QStringLiteral("m_name"));
    lineField(left, items_, QStringLiteral("规格"), QStringLiteral("m_dw"));
    lineField(left, items_, QStringLiteral("型    号："), QStringLiteral("m_xh"));
    auto *price = new QLineEdit(this);
    price->setObjectName(QStringLiteral("edt_dj"));
    field(right, items_, QStringLiteral("单价："), price, QStringLiteral("m_dj"));
    lineField(right, items_, QStringLiteral("简    拼："), QStringLiteral("m_jp"));
    classList_ = new QComboBox(this);
    classList_->setObjectName(QStringLiteral("dbcomb_proclass"));
    classList_->setEditable(true);
    classList_->setInsertPolicy(QComboBox::NoInsert);
    field(right, items_, QStringLiteral("项目类别："), classList_, QStringLiteral("m_class"));
    auto *voucher = new QCheckBox(QStringLiteral("允许代金消费"), this);
    voucher->setObjectName(QStringLiteral("m_ordjxf"));
    // The checkbox goes in with an empty label and is bound to m_ordjxf directly through bind().
    right->addRow(QString(), voucher);
    items_->bind(voucher, QStringLiteral("m_ordjxf"));

    auto *note = new QLabel(QStringLiteral("注：按F11键，设置查看会员价"), this);
    note->setObjectName(QStringLiteral("note"));

    auto *memberPrices = new QAction(QStringLiteral("设置查看会员价"), this);
    memberPrices->setObjectName(QStringLiteral("hyj"));
    memberPrices->setShortcut(QKeySequence(Qt::Key_F11));
    // WindowShortcut lets F11 fire from any widget of this window. addAction below attaches the
    // action; without it the shortcut would not trigger.
    memberPrices->setShortcutContext(Qt::WindowShortcut);
    connect(memberPrices, &QAction::triggered, this, [this] { openMemberPrices(); });
    addAction(memberPrices);

    auto *top = new QVBoxLayout(this);
    top->addWidget(navigationBar(items_, {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Add, Nav::Save,
                                          Nav::Del, Nav::Close}));
    top->addWidget(list_, 1);
    top->addWidget(group);
    top->addWidget(note);
    resize(760, 540);
}

MemberPriceDialog *ItemWindow::memberPriceDialog() const
{
    // Null until the first open, and null again after the dialog finishes.
    return memberPrices_;
}

MemberPriceDialog *ItemWindow::openMemberPrices()
{
    if (!memberPrices_) {
        // The dialog works on the same items_ cursor, so it sees whichever item is current.
        memberPrices_ = new MemberPriceDialog(context().db, items_, this);
        // A closed dialog deletes itself later: it is never shown again.
        connect(memberPrices_, &QDialog::finished, this, [this] { memberPrices_ = nullptr; });
    }
    memberPrices_->show();
    memberPrices_->raise();
    memberPrices_->activateWindow();
    return memberPrices_;
}
