/*
 * Builds the member register window over the m_memmsg cursor and wires together its edit page,
 * list page, toolbar, find bar, photo panel and fee panel. Picking a class runs the m_yxq
 * derivation. That derivation fetches the class terms into terms_, fills the fee boxes and leaves
 * terms_ for the m_count derivation. Every store passes validate(), which keeps the checked fees
 * in fees_. save() stamps the registration dates and sets registering_, so the after-store hook
 * writeFees() writes the fee rows only for that store. Photos reach storePhoto() from the camera's
 * captured signal or from a picture file, and each one stores the row at once.
 */
#include "members/member_register_window.h"

#include "catalogue/catalogue_names.h"

#include "db/database.h"
#include "db/db_error.h"
#include "db/sql.h"
#include "devices/card_reader.h"
#include "members/card_operations.h"
#include "members/member_lookup.h"
#include "members/member_photo.h"
#include "members/photo_camera.h"
#include "members/photo_frame.h"
#include "records/text_width.h"
#include "db/column_widths.h"
#include "app/session.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// The cursor's table. It is also used to look up the width of the m_pwd column for the
// confirmation box.
const QString kTable = QStringLiteral("m_memmsg");

// Creates one of the six fee line edits of the fee panel, owned by `parent` and carrying the given
// object name.
QLineEdit *feeBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

} // namespace

// The cursor is created before createLayout() because the layout passes members_ to field(),
// lineField(), grid() and navigationBar(). It must already be set at that point.
MemberRegisterWindow::MemberRegisterWindow(AppContext &ctx, QWidget *parent)
    : RecordWindow(ctx, QStringLiteral("TF_memmsg"), QStringLiteral("会员信息"), parent)
{
    RecordOptions options;
    options.deletedMessage = QStringLiteral("删除完成");
    options.large = true;
    members_ = addCursor(kTable, options);
    // The camera is a QObject child of the window, so it goes with it. Its destructor stops any
    // running session.
    camera_ = new PhotoCamera(this);
    createLayout();

    // The validator returns an empty string when the row passes and the DbError message when it
    // does not.
    members_->setValidator([this](const RecordCursor &c) { return validate(c); });
    // This runs after every store, including the ones made by storePhoto(). writeFees() returns at
    // once unless save() has set registering_.
    members_->setAfterStore([this] { writeFees(); });

    // Choosing a class copies its validity and count into the row and fills
    // the four fee boxes (an unknown class empties them and gives 0).
    members_->derive(QStringLiteral("m_class"), QStringLiteral("m_yxq"), [this](const QString &text) {
        // A database failure is treated like an unknown class: default terms and empty fee boxes.
        try {
            terms_ = MemberRegister::classTerms(context().db, text);
        } catch (const DbError &) {
            terms_ = ClassTerms{};
        }
        // Both received amounts start equal to the amounts due.
        cardFeeDue_->setText(terms_.cardFee);
        cardFeeReceived_->setText(terms_.cardFee);
        membershipFeeDue_->setText(terms_.membershipFee);
        membershipFeeReceived_->setText(terms_.membershipFee);
        // setText does not emit textEdited, so the fee panel's hooks stay quiet and the totals are
        // recomputed here. When parse throws, the total and discount boxes keep their previous
        // text.
        try {
            showTotals(RegistrationFees::parse(feeTexts()));
        } catch (const DbError &) {
        }
        // The class's months become the row's m_yxq. save() later passes that value to
        // RegistrationDates::at.
        return QVariant(terms_.months);
    });
    // This derivation does no lookup of its own. It reads terms_, which only the m_yxq derivation
    // refreshes, so it relies on that derivation having run for the same class change.
    members_->derive(QStringLiteral("m_class"), QStringLiteral("m_count"),
                     [this](const QString &) { return QVariant(terms_.count); });

    connect(members_, &RecordCursor::currentRowChanged, this, [this] {
        camera_->stop(); // a picture is taken for the member it was started for
        // A typed password belongs to one row only. After a move, validate() asks for a
        // confirmation only for a new row or once the password is typed into again.
        passwordTyped_ = false;
        confirmation_->clear();
        showPhoto();
    });
    // After a store the password counts as untyped again, so saving the same row again without a
    // new password needs no confirmation.
    connect(members_, &RecordCursor::saved, this, [this] { passwordTyped_ = false; });
    connect(members_, &RecordCursor::stateChanged, this, [this](RecordCursor::State s) {
        // On entering Browse the photo is redrawn from the row. Entering any other state first
        // puts the row's m_id back into the card box.
        if (s == RecordCursor::State::Browse)
            showPhoto();
        else if (card_->text() != members_->value(QStringLiteral("m_id")).toString())
            card_->setText(members_->value(QStringLiteral("m_id")).toString()); // a number read while browsing gives way
    });
    // A captured picture is stored straight away through storePhoto(); camera failures are only
    // shown.
    connect(camera_, &PhotoCamera::captured, this, [this](const QByteArray &bmp) { storePhoto(bmp); });
    connect(camera_, &PhotoCamera::failed, this, [this](const QString &message) { showError(message); });
}

// Builds both tab pages and the toolbar row. It stores in members the widgets that other methods
// read later: card_, password_, confirmation_, classBox_, salesmanBox_, and the fee and find
// boxes.
void MemberRegisterWindow::createLayout()
{
    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("pages"));

    // Edit page: the fields in two columns, the photo beside them, the fees below.
    auto *editPage = new QWidget(pages);
    auto *editBox = new QVBoxLayout(editPage);
    auto *upper = new QHBoxLayout;
    auto *fieldsBox = new QVBoxLayout;
    // These are the left and right form columns inside fieldsBox; the fields below are split
    // between them.
    const auto [left, right] = fieldColumns(fieldsBox, 16);

    card_ = new QLineEdit(this);
    card_->setObjectName(QStringLiteral("code"));
    card_->setEchoMode(QLineEdit::Password); // "*" for every character
    field(left, members_, QStringLiteral("卡号："), card_, QStringLiteral("m_id"));
    password_ = new QLineEdit(this);
    password_->setObjectName(QStringLiteral("pwd1"));
    password_->setEchoMode(QLineEdit::Password);
    field(left, members_, QStringLiteral("密码："), password_, QStringLiteral("m_pwd"));
    // textEdited comes only from the user's typing, not from the cursor filling in m_pwd. So the
    // flag is set only when the operator really typed a password for this row.
    connect(password_, &QLineEdit::textEdited, this, [this] { passwordTyped_ = true; });
    // The confirmation box is bound to no column; only validate() reads it.
    confirmation_ = new QLineEdit(this);
    confirmation_->setObjectName(QStringLiteral("pwd2"));
    confirmation_->setEchoMode(QLineEdit::Password);
    // Its length is held to the width of m_pwd, so it can take any password the column can hold.
    TextWidth::limit(confirmation_, ColumnWidths::of(kTable, QStringLiteral("m_pwd")));
    auto *confirmationLabel = new QLabel(QStringLiteral("确认密码："), this);
    confirmationLabel->setBuddy(confirmation_);
    left->addRow(confirmationLabel, confirmation_);
    lineField(left, members_, QStringLiteral("姓名："), QStringLiteral("m_name"));
    auto *sex = new QComboBox(this);
    sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    field(left, members_, QStringLiteral("性别："), sex, QStringLiteral("m_sex"));
    classBox_ = new QComboBox(this);
    classBox_->setObjectName(QStringLiteral("dbcomb_cls"));
    // The box is editable so a class name can be typed. NoInsert keeps typed names out of the list
    // that fillPickLists() fills.
    classBox_->setEditable(true);
    classBox_->setInsertPolicy(QComboBox::NoInsert);
    field(left, members_, QStringLiteral("会员类别："), classBox_, QStringLiteral("m_class"));
    lineField(left, members_, QStringLiteral("学历："), QStringLiteral("m_xl"));
    lineField(left, members_, QStringLiteral("身份证号："), QStringLiteral("m_sfz"));

    lineField(right, members_, QStringLiteral("职业："), QStringLiteral("m_zy"));
    lineField(right, members_, QStringLiteral("Email："), QStringLiteral("m_email"));
    lineField(right, members_, QStringLiteral("地址："), QStringLiteral("m_dz"));
    lineField(right, members_, QStringLiteral("固话："), QStringLiteral("m_phone"));
    lineField(right, members_, QStringLiteral("手机："), QStringLiteral("m_mobile"));
    salesmanBox_ = new QComboBox(this);
    field(right, members_, QStringLiteral("业务员："), salesmanBox_, QStringLiteral("m_ywy"));
    auto *remark = new QLineEdit(this);
    remark->setObjectName(QStringLiteral("db_bz"));
    field(right, members_, QStringLiteral("备注："), remark, QStringLiteral("m_bz"));
    auto *birthday = new QDateEdit(this);
    birthday->setCalendarPopup(true);
    birthday->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    birthday->setMinimumDate(QDate(1900, 1, 1));
    // A QDateEdit shows its special value text when the date equals the minimum. So a birthday at
    // the minimum date appears blank.
    birthday->setSpecialValueText(QStringLiteral(" ")); // no birthday given
    field(right, members_, QStringLiteral("出生日："), birthday, QStringLiteral("m_birthday"));

    upper->addLayout(fieldsBox, 1);
    upper->addWidget(createPhotoPanel());
    editBox->addLayout(upper);
    editBox->addWidget(createFeePanel());
    editBox->addStretch();
    pages->addTab(editPage, QStringLiteral("编辑区"));

    // List page: the rows without card number and photo, a page at a time.
    QTableView *list = grid(members_, {{QStringLiteral("m_name"), QStringLiteral("姓名")},
                                       {QStringLiteral("m_sex"), QStringLiteral("性别")},
                                       {QStringLiteral("m_class"), QStringLiteral("类别")},
                                       {QStringLiteral("m_xl"), QStringLiteral("学历")},
                                       {QStringLiteral("m_sfz"), QStringLiteral("身份证")},
                                       {QStringLiteral("m_zy"), QStringLiteral("职业")},
                                       {QStringLiteral("m_email"), QStringLiteral("Email")},
                                       {QStringLiteral("m_dz"), QStringLiteral("地址")},
                                       {QStringLiteral("m_phone"), QStringLiteral("电话")},
                                       {QStringLiteral("m_mobile"), QStringLiteral("手机")},
                                       {QStringLiteral("m_ywy"), QStringLiteral("业务员")},
                                       {QStringLiteral("m_bz"), QStringLiteral("备注")},
                                       {QStringLiteral("m_birthday"), QStringLiteral("出生日")}});
    list->setObjectName(QStringLiteral("memberGrid"));
    // Null birthdays show as empty cells; other dates show in the ISO yyyy-MM-dd form.
    formatColumn(list, QStringLiteral("m_birthday"),
                 [](const QVariant &v) { return v.isNull() ? QString() : v.toDate().toString(Qt::ISODate); });
    pages->addTab(list, QStringLiteral("列表区"));

    // Toolbar in the register's order; "写卡" first, "保存" before "删除".
    QToolBar *bar = navigationBar(members_, {Nav::First, Nav::Prior, Nav::Next, Nav::Last, Nav::Add, Nav::Save,
                                             Nav::Del, Nav::Close});
    bar->setObjectName(QStringLiteral("toolbar"));
    auto *read = new QAction(style()->standardIcon(QStyle::SP_DriveHDIcon), QStringLiteral("写卡"), bar);
    read->setObjectName(QStringLiteral("TB_xk"));
    // actions().value(0) is null on an empty bar, and insertAction with a null `before` appends.
    // Either way 写卡 ends up first or alone.
    bar->insertAction(bar->actions().value(0), read);
    connect(read, &QAction::triggered, this, &MemberRegisterWindow::readCard);
    // For the actions named TBItem1 and TB_del, every receiver of triggered is disconnected and
    // replaced by save() or remove(). As a result, only this window's versions run when they are
    // clicked.
    for (QAction *a : bar->actions()) {
        if (a->objectName() == QStringLiteral("TBItem1")) {
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &MemberRegisterWindow::save);
        } else if (a->objectName() == QStringLiteral("TB_del")) {
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, &MemberRegisterWindow::remove);
        }
    }

    auto *barRow = new QHBoxLayout;
    barRow->addWidget(bar);
    barRow->addStretch();
    barRow->addWidget(createFindBar());

    auto *top = new QVBoxLayout(this);
    top->addLayout(barRow);
    top->addWidget(pages, 1);
    resize(980, 600);
}

// Builds the find row. The order of the items in findBy_ must match the criteria array in find():
// index 0 is card number, 1 is name, 2 is mobile.
QWidget *MemberRegisterWindow::createFindBar()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("findBar"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new QLabel(QStringLiteral("查找："), box));
    findBy_ = new QComboBox(box);
    findBy_->setObjectName(QStringLiteral("find_by"));
    findBy_->addItems({QStringLiteral("卡号"), QStringLiteral("姓名"), QStringLiteral("手机")});
    row->addWidget(findBy_);
    findText_ = new QLineEdit(box);
    findText_->setObjectName(QStringLiteral("edt_find"));
    findText_->setClearButtonEnabled(true);
    row->addWidget(findText_);
    auto *go = new QPushButton(QStringLiteral("查找"), box);
    go->setObjectName(QStringLiteral("btn_find"));
    row->addWidget(go);
    auto *readCard = new QPushButton(QStringLiteral("读卡"), box);
    readCard->setObjectName(QStringLiteral("btn_findcard"));
    row->addWidget(readCard);
    connect(findText_, &QLineEdit::returnPressed, this, [this] { find(); });
    connect(go, &QPushButton::clicked, this, [this] { find(); });
    connect(readCard, &QPushButton::clicked, this, [this] {
        // Reading a card always searches by card number.
        findBy_->setCurrentIndex(0);
        CardReader *reader = context().cardReader;
        // With no reader configured, the button does nothing.
        if (!reader)
            return;
        // A reader that types into the focused widget gets an empty, focused find box. The search
        // then runs when Enter is pressed there.
        if (reader->typesIntoFocus()) {
            findText_->clear();
            findText_->setFocus();
            return;
        }
        // Otherwise the number is read directly and searched at once.
        findText_->setText(reader->readCardText());
        find();
    });
    return box;
}

// Builds the photo column: a fixed 240×280 frame that shows the stored photo or the live preview.
// Below it are buttons that open the camera (拍照), take the picture (保存) and import a file (导入).
QWidget *MemberRegisterWindow::createPhotoPanel()
{
    auto *panel = new QWidget(this);
    auto *box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    photo_ = new PhotoFrame(panel);
    photo_->setObjectName(QStringLiteral("m_image"));
    photo_->setFixedSize(240, 280);
    box->addWidget(photo_);
    auto *buttons = new QHBoxLayout;
    // Creates a named button on the panel and adds it to the button row. That row is attached to
    // the panel's box only after all three buttons exist.
    auto button = [panel, buttons](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, panel);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    connect(button("btn_pz", QStringLiteral("拍照")), &QPushButton::clicked, this,
            &MemberRegisterWindow::takePhoto);
    connect(button("btn_bc", QStringLiteral("保存")), &QPushButton::clicked, this,
            &MemberRegisterWindow::savePhoto);
    connect(button("btn_dr", QStringLiteral("导入")), &QPushButton::clicked, this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("导入照片"), QString(),
                                                          MemberPhoto::fileFilter());
        // getOpenFileName returns an empty path when the dialog is cancelled, and then nothing
        // changes.
        if (!path.isEmpty())
            importPhotoFile(path);
    });
    box->addLayout(buttons);
    box->addStretch();
    return panel;
}

// Builds the six fee boxes in a two-row, three-column grid. totalDue_ and discount_ show the
// results of showTotals(); the other four are amounts filled from the class or typed.
QWidget *MemberRegisterWindow::createFeePanel()
{
    auto *panel = new QGroupBox(this);
    panel->setObjectName(QStringLiteral("feePanel"));
    auto *g = new QGridLayout(panel);
    cardFeeDue_ = feeBox(panel, "db_yssxf");
    membershipFeeDue_ = feeBox(panel, "db_yjhf");
    totalDue_ = feeBox(panel, "db_ysje");
    cardFeeReceived_ = feeBox(panel, "db_sssxf");
    membershipFeeReceived_ = feeBox(panel, "db_sshf");
    discount_ = feeBox(panel, "db_yhje");
    const QList<QPair<QString, QLineEdit *>> boxes = {
        {QStringLiteral("应收手续费："), cardFeeDue_},    {QStringLiteral("应缴会费："), membershipFeeDue_},
        {QStringLiteral("应收金额："), totalDue_},        {QStringLiteral("实收手续费："), cardFeeReceived_},
        {QStringLiteral("实收会费："), membershipFeeReceived_}, {QStringLiteral("优惠金额："), discount_}};
    for (int i = 0; i < boxes.size(); ++i) {
        auto *label = new QLabel(boxes.at(i).first, panel);
        label->setBuddy(boxes.at(i).second);
        // Each entry takes a label column and a box column. i / 3 gives the row and (i % 3) * 2
        // the label column. For example, i = 4 (实收会费) goes to row 1, with the label in column 2
        // and the box in column 3.
        g->addWidget(label, i / 3, (i % 3) * 2);
        g->addWidget(boxes.at(i).second, i / 3, (i % 3) * 2 + 1);
    }
    // The totals follow the four amounts while they hold numbers.
    for (QLineEdit *source : {cardFeeDue_, membershipFeeDue_, cardFeeReceived_, membershipFeeReceived_}) {
        connect(source, &QLineEdit::textEdited, this, [this] {
            try {
                showTotals(RegistrationFees::parse(feeTexts()));
            } catch (const DbError &) {
            }
        });
    }
    return panel;
}

// Fills the class list through CardOperations and the salesman list from the catalogue. Each read
// has its own try, so a failure of one still lets the other fill.
void MemberRegisterWindow::fillPickLists()
{
    // The class and salesman lists, read once; a failure leaves what was read.
    try {
        classBox_->addItems(CardOperations(context().db, context().session.operatorName()).classNames());
    } catch (const DbError &) {
    }
    // A leading empty entry lets a member have no salesman.
    salesmanBox_->addItem(QString());
    try {
        salesmanBox_->addItems(CatalogueNames::salesmen(context().db));
    } catch (const DbError &) {
    }
    // The lists arrived after the current row was shown.
    if (!members_->isEmpty() && !members_->isEditing()) {
        classBox_->setEditText(members_->value(QStringLiteral("m_class")).toString());
        // findText gives -1 for a salesman that is not listed, and index -1 leaves the combo with
        // no selection.
        salesmanBox_->setCurrentIndex(salesmanBox_->findText(members_->value(QStringLiteral("m_ywy")).toString()));
    }
}

// Returns the four amounts in the order of the RegistrationFeeTexts members: card fee due,
// membership fee due, card fee received, membership fee received.
RegistrationFeeTexts MemberRegisterWindow::feeTexts() const
{
    return {cardFeeDue_->text(), membershipFeeDue_->text(), cardFeeReceived_->text(), membershipFeeReceived_->text()};
}

void MemberRegisterWindow::showTotals(const RegistrationFees &fees)
{
    totalDue_->setText(fees.totalDue().toString());
    discount_->setText(fees.discount().toString());
}

// Checks the row about to be stored through MemberRegister::check. On success it keeps the parsed
// fees in fees_ for writeFees() and shows their totals.
QString MemberRegisterWindow::validate(const RecordCursor &c)
{
    try {
        // rowId stays empty while the row has no id yet; otherwise it holds the current id.
        std::optional<qint64> rowId;
        if (!c.currentId().isNull())
            rowId = c.currentId().toLongLong();
        // The confirmation is asked of a new member and of a changed password.
        std::optional<QString> confirmation;
        // An empty optional means no confirmation is required. Otherwise the confirmation box's
        // text is passed on, even when it is empty.
        if (c.state() == RecordCursor::State::Insert || passwordTyped_)
            confirmation = confirmation_->text();
        fees_ = MemberRegister::check(context().db, c.value(QStringLiteral("m_id")).toString(), rowId,
                                      c.value(QStringLiteral("m_pwd")).toString(), confirmation, feeTexts());
        showTotals(fees_);
        return QString();
    } catch (const DbError &e) {
        // Any DbError becomes the refusal message handed back to the cursor.
        return e.message();
    }
}

// Writes the registration's fee rows for the stored row, but only while save() is running. It
// takes m_id and m_bz from storedRecord(), together with the session's operator and today's date.
void MemberRegisterWindow::writeFees()
{
    if (!registering_)
        return;
    const QSqlRecord &row = members_->storedRecord();
    MemberRegister::writeRegistrationFees(context().db, row.value(QStringLiteral("m_id")).toString(), fees_,
                                          row.value(QStringLiteral("m_bz")).toString(),
                                          context().session.operatorName(), QDate::currentDate());
}

// Reads a card into the card box; with no reader configured it does nothing.
void MemberRegisterWindow::readCard()
{
    CardReader *reader = context().cardReader;
    if (!reader)
        return;
    if (reader->typesIntoFocus()) { // the reader types the number into the card box
        card_->setFocus();
        card_->selectAll();
        return;
    }
    const QString number = reader->readCardText();
    // While editing, the number goes into the row's m_id. When browsing it is only shown, and the
    // stateChanged hook puts the row's m_id back once editing starts.
    if (members_->isEditing())
        members_->setValue(QStringLiteral("m_id"), number);
    else
        card_->setText(number); // shown only, until the row changes or is edited
}

// Stores the row as a registration. It stamps m_zcrq and m_dqrq from the current time and the
// m_yxq months, then stores with registering_ set so the after-store hook writes the fee rows.
// When not editing, it only reports success.
void MemberRegisterWindow::save()
{
    if (!members_->isEditing()) {
        showInfo(QStringLiteral("保存完成"));
        return;
    }
    const QString registered = QStringLiteral("m_zcrq");
    const QString expires = QStringLiteral("m_dqrq");
    // The previous dates are kept so that a refused store can put them back.
    const QVariant oldRegistered = members_->value(registered);
    const QVariant oldExpires = members_->value(expires);
    const RegistrationDates dates =
        RegistrationDates::at(QDateTime::currentDateTime(), members_->value(QStringLiteral("m_yxq")).toInt());
    members_->setValue(registered, dates.registered);
    members_->setValue(expires, dates.expires);
    // registering_ covers the store call only. It is cleared on both outcomes, so a later photo
    // store writes no fee rows.
    registering_ = true;
    bool stored = false;
    const bool ok = members_->save(&stored);
    registering_ = false;
    if (!ok) {
        // Refused or failed: the row keeps what it had (the error was shown).
        if (members_->isEditing()) {
            members_->setValue(registered, oldRegistered);
            members_->setValue(expires, oldExpires);
        }
        return;
    }
    showInfo(QStringLiteral("保存完成"));
}

// Deletes through the cursor only when there is something to delete: a new unsaved row or a
// non-empty cursor. Only success is reported here.
void MemberRegisterWindow::remove()
{
    const bool hasRow = members_->state() == RecordCursor::State::Insert || !members_->isEmpty();
    if (hasRow && members_->remove())
        showInfo(QStringLiteral("删除完成"));
}

// Moves the cursor to the first member matching the find box. Blank text returns false without a
// message. No match or a DbError shows a message and returns false.
bool MemberRegisterWindow::find()
{
    static const MemberLookup::By criteria[] = {MemberLookup::By::CardNumber, MemberLookup::By::Name,
                                                MemberLookup::By::Mobile};
    const QString value = findText_->text().trimmed();
    if (value.isEmpty())
        return false;
    try {
        const auto member =
            MemberLookup(context().db).first(criteria[qBound(0, findBy_->currentIndex(), 2)], value);
        if (!member) {
            showInfo(QStringLiteral("没有找到该会员"));
            return false;
        }
        return members_->moveToId(member->id);
    } catch (const DbError &e) {
        showError(e.message());
        return false;
    }
}

void MemberRegisterWindow::showPhoto()
{
    // With an empty cursor, the frame is given an empty byte array.
    const QVariant bytes = members_->isEmpty() ? QVariant() : members_->value(QStringLiteral("m_image"));
    photo_->setPhoto(bytes.toByteArray());
}

// Opens the camera preview inside the photo frame. A failure, such as no camera or no multimedia
// support, is shown.
void MemberRegisterWindow::takePhoto()
{
    QString error;
    if (!camera_->start(photo_, &error))
        showError(error);
}

// Takes the picture from the running preview. The image arrives later through
// PhotoCamera::captured, which leads to storePhoto().
void MemberRegisterWindow::savePhoto()
{
    if (!camera_->isRunning())
        return; // nothing to take until "拍照"
    QString error;
    if (!camera_->capture(&error))
        showError(error);
}

void MemberRegisterWindow::importPhotoFile(const QString &path)
{
    QString error;
    const auto bmp = MemberPhoto::fromFile(path, &error);
    // A file that MemberPhoto cannot read is reported, and the photo and the row stay untouched.
    if (!bmp) {
        showError(error);
        return;
    }
    storePhoto(*bmp);
}

void MemberRegisterWindow::storePhoto(const QByteArray &bmp)
{
    // The row is stored as it stands: a new one without the registration's
    // dates and fee rows (those come with "保存").
    members_->setValue(QStringLiteral("m_image"), bmp);
    // The frame shows the new picture before the store, whatever the store's outcome.
    photo_->setPhoto(bmp);
    members_->save();
}
