/*
 * Builds a grid of labelled editors for a chosen list of member fields, with an optional photo
 * frame on the right, and maps each field to its caption, column name and value in a MemberInfo.
 * showMember keeps a copy of the member and fills the editors through fill(), which raises
 * filling_ so that signals fired by programmatic changes do not count as operator edits. Operator
 * changes go through markEdited(), which sets edited_ and emits edited(). editedMember() starts
 * from the copy and overwrites only the personal fields that have an editor. The constructor ends
 * with clear(), so a new panel shows nobody.
 */
#include "members/member_panel.h"

#include "members/photo_frame.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

const QDate kNoDate(1900, 1, 1); // the date editor's "empty" value

QString dateText(const QDate &d)
{
    // An invalid or null date gives an empty string, so an unset birthday, registration or expiry
    // shows as a blank field.
    return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

} // namespace

MemberPanel::MemberPanel(const Options &options, QWidget *parent) : QWidget(parent), options_(options)
{
    setObjectName(QStringLiteral("memberPanel"));
    fields_ = options_.fields;
    // An explicit field list is used as given and cardData is then ignored; only the default list
    // gets the card data fields appended.
    if (fields_.isEmpty()) {
        fields_ = personalFields();
        if (options_.cardData)
            fields_ += cardDataFields();
    }
    createEditors();
    // Resets every editor and edited_ through showMember with an empty member, so the panel starts
    // in the "nobody" state.
    clear();
}

QList<MemberPanel::Field> MemberPanel::personalFields()
{
    return {Field::Name,    Field::Class,   Field::IdNumber,   Field::Sex,   Field::Education,
            Field::Employer, Field::Address, Field::PostCode,  Field::Occupation, Field::Phone,
            Field::Mobile,  Field::Email,   Field::Birthday,   Field::Salesman, Field::Remark};
}

QList<MemberPanel::Field> MemberPanel::cardDataFields()
{
    return {Field::Registered, Field::Validity, Field::Balance, Field::Voucher};
}

QString MemberPanel::caption(Field field)
{
    switch (field) {
    case Field::Name: return QStringLiteral("姓名：");
    case Field::Class: return QStringLiteral("级别：");
    case Field::IdNumber: return QStringLiteral("身份证：");
    case Field::Sex: return QStringLiteral("性别：");
    case Field::Education: return QStringLiteral("学历：");
    case Field::Employer: return QStringLiteral("单位：");
    case Field::Address: return QStringLiteral("地址：");
    case Field::PostCode: return QStringLiteral("邮编：");
    case Field::Occupation: return QStringLiteral("职业：");
    case Field::Phone: return QStringLiteral("固定电话：");
    case Field::Mobile: return QStringLiteral("手机：");
    case Field::Email: return QStringLiteral("Email:");
    case Field::Birthday: return QStringLiteral("出生日期：");
    case Field::Salesman: return QStringLiteral("业务员：");
    case Field::Remark: return QStringLiteral("备注：");
    case Field::Registered: return QStringLiteral("注册日期：");
    case Field::Validity: return QStringLiteral("有效期:");
    case Field::Balance: return QStringLiteral("余额：");
    case Field::Voucher: return QStringLiteral("代金：");
    case Field::CardNumber: return QStringLiteral("卡号：");
    case Field::Expires: return QStringLiteral("到期日期：");
    case Field::Status: return QStringLiteral("状态：");
    case Field::Points: return QStringLiteral("可用积分：");
    case Field::Spend: return QStringLiteral("可用消费额：");
    case Field::Count: return QStringLiteral("剩余消费次数：");
    }
    // Reached only for a value outside the enumerators; it gives an empty caption.
    return {};
}

QString MemberPanel::column(Field field)
{
    switch (field) {
    case Field::Name: return QStringLiteral("m_name");
    case Field::Class: return QStringLiteral("m_class");
    case Field::IdNumber: return QStringLiteral("m_sfz");
    case Field::Sex: return QStringLiteral("m_sex");
    case Field::Education: return QStringLiteral("m_xl");
    case Field::Employer: return QStringLiteral("m_dw");
    case Field::Address: return QStringLiteral("m_dz");
    case Field::PostCode: return QStringLiteral("m_yb");
    case Field::Occupation: return QStringLiteral("m_zy");
    case Field::Phone: return QStringLiteral("m_phone");
    case Field::Mobile: return QStringLiteral("m_mobile");
    case Field::Email: return QStringLiteral("m_email");
    case Field::Birthday: return QStringLiteral("m_birthday");
    case Field::Salesman: return QStringLiteral("m_ywy");
    case Field::Remark: return QStringLiteral("m_bz");
    case Field::Registered: return QStringLiteral("m_zcrq");
    case Field::Validity: return QStringLiteral("m_yxq");
    case Field::Balance: return QStringLiteral("m_ckye");
    case Field::Voucher: return QStringLiteral("m_djye");
    // The card number field maps to m_id, the card number column, not to the surrogate key id.
    case Field::CardNumber: return QStringLiteral("m_id");
    case Field::Expires: return QStringLiteral("m_dqrq");
    case Field::Status: return QStringLiteral("m_zt");
    case Field::Points: return QStringLiteral("m_yxjf");
    case Field::Spend: return QStringLiteral("m_yxxfe");
    case Field::Count: return QStringLiteral("m_count");
    }
    return {};
}

void MemberPanel::createEditors()
{
    const bool personal = options_.mode == Mode::Personal;
    // Decides which text fields may accept typing: only the fields in personalFields(), so card
    // data and the further fields stay read-only.
    const auto isPersonal = [](Field f) { return personalFields().contains(f); };

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    // Guards against a columns option of zero or less, which would otherwise divide by zero in the
    // row and column arithmetic below.
    const int columns = qMax(1, options_.columns);
    int index = 0;
    for (Field f : fields_) {
        QWidget *editor = nullptr;
        if (f == Field::Class && options_.mode == Mode::ClassChoice) {
            classChoice_ = new QComboBox(this);
            classChoice_->setEditable(true);
            classChoice_->setInsertPolicy(QComboBox::NoInsert);
            classChoice_->setObjectName(QStringLiteral("edt_memclass")); // bound to m_class
            // currentTextChanged also fires when fill() or setClassNames() set the text, hence the
            // filling_ check, which keeps those changes from marking the panel edited.
            connect(classChoice_, &QComboBox::currentTextChanged, this, [this](const QString &t) {
                if (filling_)
                    return;
                markEdited();
                emit classTextChanged(t);
            });
            editor = classChoice_;
        } else if (f == Field::Sex && options_.mode != Mode::ReadOnly) {
            auto *box = new QComboBox(this);
            box->addItems({QStringLiteral("男"), QStringLiteral("女")});
            // In ReadOnly mode a sex field gets no combo box at all and falls through to a
            // read-only line edit; in ClassChoice mode the box is shown but disabled.
            box->setEnabled(personal);
            // activated fires only on a user's choice, yet the filling_ check is kept for
            // consistency with the other editors.
            connect(box, &QComboBox::activated, this, [this] {
                if (!filling_)
                    markEdited();
            });
            editor = box;
        } else if (f == Field::Birthday && personal) {
            auto *date = new QDateEdit(this);
            date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
            date->setCalendarPopup(true);
            // The minimum date equals kNoDate, and the special value text is shown at the minimum,
            // so a blank space stands for "no birthday"; text() turns kNoDate back into an empty
            // string.
            date->setMinimumDate(kNoDate);
            date->setSpecialValueText(QStringLiteral(" "));
            // dateChanged also fires on setDate() from fill(), so the filling_ check is needed to
            // keep showing a member from counting as an edit.
            connect(date, &QDateEdit::dateChanged, this, [this] {
                if (!filling_)
                    markEdited();
            });
            editor = date;
        } else {
            auto *line = new QLineEdit(this);
            // The class field is never typed into as a line edit, even in Personal mode; it can
            // only be changed through the ClassChoice drop-down.
            const bool editable = personal && isPersonal(f) && f != Field::Class;
            line->setReadOnly(!editable);
            // textEdited fires only for user typing, not for setText(), so this connection needs
            // no filling_ check.
            if (editable)
                connect(line, &QLineEdit::textEdited, this, [this] { markEdited(); });
            editor = line;
        }
        // Object names default to the column name (for example "m_name"), except the class
        // drop-down, which keeps "edt_memclass"; the objectNames option overrides either.
        editor->setObjectName(options_.objectNames.value(f, editor == classChoice_ ? classChoice_->objectName()
                                                                                 : column(f)));
        editor->setMinimumWidth(120);
        auto *label = new QLabel(options_.captions.value(f, caption(f)), this);
        label->setBuddy(editor);
        editors_.insert(f, editor);
        labels_.insert(f, label);
        // Each field takes a label column and an editor column; with columns = 2, the field at
        // index 3 lands in row 1, with its label in grid column 2 and its editor in grid column 3.
        const int row = index / columns;
        const int col = (index % columns) * 2;
        grid->addWidget(label, row, col, Qt::AlignRight);
        grid->addWidget(editor, row, col + 1);
        ++index;
    }

    auto *top = new QHBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->addLayout(grid, 1);
    // Without the photo option, photo_ and photoColumn_ stay null, and setPhoto and addBelowPhoto
    // then only update the member or do nothing.
    if (options_.photo) {
        photo_ = new PhotoFrame(this);
        photoColumn_ = new QVBoxLayout;
        photoColumn_->addWidget(photo_);
        photoColumn_->addStretch();
        top->addLayout(photoColumn_);
    }
}

QString MemberPanel::fieldValue(const MemberInfo &m, Field field) const
{
    switch (field) {
    case Field::Name: return m.name;
    case Field::Class: return m.memberClass;
    case Field::IdNumber: return m.idNumber;
    case Field::Sex: return m.sex;
    case Field::Education: return m.education;
    case Field::Employer: return m.employer;
    case Field::Address: return m.address;
    case Field::PostCode: return m.postCode;
    case Field::Occupation: return m.occupation;
    case Field::Phone: return m.phone;
    case Field::Mobile: return m.mobile;
    case Field::Email: return m.email;
    case Field::Birthday: return dateText(m.birthday);
    case Field::Salesman: return m.salesman;
    case Field::Remark: return m.remark;
    case Field::Registered: return dateText(m.registered.date());
    // The numeric fields are blank rather than "0" when no valid member is shown, for example
    // after clear().
    case Field::Validity: return m.isValid() ? QString::number(m.validityMonths) : QString();
    case Field::Balance: return m.isValid() ? m.balance.toString() : QString();
    case Field::Voucher: return m.isValid() ? m.voucher.toString() : QString();
    case Field::CardNumber: return m.cardNumber;
    case Field::Expires: return dateText(m.expires.date());
    case Field::Status: return m.status;
    case Field::Points: return m.isValid() ? m.points.toString() : QString();
    case Field::Spend: return m.isValid() ? m.spend.toString() : QString();
    case Field::Count: return m.isValid() ? QString::number(m.count) : QString();
    }
    return {};
}

void MemberPanel::fill(const MemberInfo &m)
{
    filling_ = true;
    // Each editor is filled by its widget type. A date editor always takes m.birthday, since only
    // the birthday field gets a QDateEdit.
    for (auto it = editors_.cbegin(); it != editors_.cend(); ++it) {
        const QString value = fieldValue(m, it.key());
        if (auto *line = qobject_cast<QLineEdit *>(it.value())) {
            line->setText(value);
            line->setCursorPosition(0);
        } else if (auto *date = qobject_cast<QDateEdit *>(it.value())) {
            date->setDate(m.birthday.isValid() ? m.birthday : kNoDate);
        } else if (auto *box = qobject_cast<QComboBox *>(it.value())) {
            if (box->isEditable()) {
                // Clearing the index first makes sure an editable box shows the member's text even
                // when that text is not among its items.
                box->setCurrentIndex(-1);
                box->setEditText(value);
            } else {
                // findText returns -1 for a value not in the list (including the empty sex of an
                // empty member), and that leaves the box with no selection.
                box->setCurrentIndex(box->findText(value));
            }
        }
    }
    filling_ = false;
}

void MemberPanel::showMember(const MemberInfo &member)
{
    member_ = member;
    edited_ = false;
    fill(member);
    if (photo_)
        photo_->setPhoto(member.photoLoaded ? member.photo : QByteArray());
}

void MemberPanel::clear()
{
    showMember(MemberInfo());
}

void MemberPanel::setPhoto(const QByteArray &bmp)
{
    // Keeps member_ in step so that member() returns the new bytes. It does not mark the panel
    // edited.
    member_.photo = bmp;
    member_.photoLoaded = true;
    if (photo_)
        photo_->setPhoto(bmp);
}

void MemberPanel::markEdited()
{
    edited_ = true;
    // Emitted on every operator change, not only on the first one after showMember.
    emit edited();
}

QString MemberPanel::text(Field field) const
{
    QWidget *w = editors_.value(field);
    if (auto *line = qobject_cast<QLineEdit *>(w))
        return line->text();
    if (auto *date = qobject_cast<QDateEdit *>(w))
        return date->date() == kNoDate ? QString() : dateText(date->date());
    if (auto *box = qobject_cast<QComboBox *>(w))
        return box->currentText();
    return {};
}

QWidget *MemberPanel::editor(Field field) const
{
    return editors_.value(field);
}

void MemberPanel::addBelowPhoto(QWidget *widget)
{
    if (!photoColumn_)
        return;
    widget->setParent(this);
    // Inserts just before the trailing stretch, so added widgets stack under the photo in the
    // order they are added and stay at the top of the column.
    photoColumn_->insertWidget(photoColumn_->count() - 1, widget);
}

QLabel *MemberPanel::label(Field field) const
{
    return labels_.value(field);
}

void MemberPanel::setClassNames(const QStringList &names)
{
    if (!classChoice_)
        return;
    // Rebuilding the item list fires currentTextChanged; filling_ suppresses the edited marking.
    // The text shown before the rebuild is then restored even if it is not among the new names.
    filling_ = true;
    const QString current = classChoice_->currentText();
    classChoice_->clear();
    classChoice_->addItems(names);
    classChoice_->setCurrentIndex(-1);
    classChoice_->setEditText(current);
    filling_ = false;
}

MemberInfo MemberPanel::editedMember() const
{
    // Starts from the member as shown, so every field without an editor, and every non-text field,
    // keeps the value the lookup read.
    MemberInfo m = member_;
    const auto take = [this](Field f, QString &target) {
        if (editors_.contains(f))
            target = text(f);
    };
    take(Field::Name, m.name);
    take(Field::Class, m.memberClass);
    take(Field::IdNumber, m.idNumber);
    take(Field::Sex, m.sex);
    take(Field::Education, m.education);
    take(Field::Employer, m.employer);
    take(Field::Address, m.address);
    take(Field::PostCode, m.postCode);
    take(Field::Occupation, m.occupation);
    take(Field::Phone, m.phone);
    take(Field::Mobile, m.mobile);
    take(Field::Email, m.email);
    take(Field::Salesman, m.salesman);
    take(Field::Remark, m.remark);
    if (editors_.contains(Field::Birthday))
        m.birthday = QDate::fromString(text(Field::Birthday), QStringLiteral("yyyy-MM-dd"));
    return m;
}
