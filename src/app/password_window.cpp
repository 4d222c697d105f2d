/*
 * Builds the password-change form and, on "修改", hands the four fields to
 * Operators::changePassword. The name and old-password edits are limited to the m_sys column
 * widths, and both new-password edits to 10 GBK bytes. The new password's length is checked again
 * before the call. Only a successful change is announced, and a database error is shown as it
 * comes.
 */
#include "app/password_window.h"

#include "app/operators.h"
#include "db/column_widths.h"
#include "db/db_error.h"
#include "db/gbk.h"
#include "records/text_width.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The limit is in GBK bytes, so five two-byte Chinese characters already fill it.
constexpr int kNewPasswordWidth = 10;
} // namespace

PasswordWindow::PasswordWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_pwd"), QStringLiteral("密码变更"), parent)
{
    createLayout();
}

void PasswordWindow::createLayout()
{
    // Every edit gets an object name matching its field and a minimum width of 180. The secret
    // ones hide what is typed.
    const auto edit = [this](const char *name, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        return e;
    };
    name_ = edit("m_name", false);
    old_ = edit("m_pwd", true);
    new_ = edit("m_new", true);
    confirm_ = edit("m_new2", true);
    // The widths of the operator columns, in GBK bytes; a new password at
    // most 10, as the window says.
    TextWidth::limit(name_, ColumnWidths::of(QStringLiteral("m_sys"), QStringLiteral("m_name")));
    TextWidth::limit(old_, ColumnWidths::of(QStringLiteral("m_sys"), QStringLiteral("m_pwd")));
    TextWidth::limit(new_, kNewPasswordWidth);
    TextWidth::limit(confirm_, kNewPasswordWidth);
    // The buddy ties each label to its edit, so focus goes to the edit through the label.
    const auto row = [this](QFormLayout *form, const QString &caption, QLineEdit *e) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(e);
        form->addRow(label, e);
    };

    auto *who = new QFormLayout;
    row(who, QStringLiteral("操作员："), name_);
    row(who, QStringLiteral("原密码："), old_);

    auto *group = new QGroupBox(QStringLiteral("密码更改："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *inGroup = new QVBoxLayout(group);
    auto *hint = new QLabel(QStringLiteral("（10个字符以内）"), group);
    hint->setObjectName(QStringLiteral("Label5"));
    auto *form = new QFormLayout;
    row(form, QStringLiteral("新密码："), new_);
    row(form, QStringLiteral("确  认："), confirm_);
    inGroup->addWidget(hint);
    inGroup->addLayout(form);

    auto *ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("修改"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &PasswordWindow::change);
    connect(cancel, &QPushButton::clicked, this, &QWidget::close);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addSpacing(16);
    buttons->addWidget(cancel);
    buttons->addStretch();

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(24, 18, 24, 14);
    top->addLayout(who);
    top->addWidget(group);
    top->addSpacing(6);
    top->addLayout(buttons);
    // With SetFixedSize the window takes its layout's size hint and cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Tab moves name → old → new → confirm → 修改 → 取消, following the visual order.
    setTabOrder(name_, old_);
    setTabOrder(old_, new_);
    setTabOrder(new_, confirm_);
    setTabOrder(confirm_, ok);
    setTabOrder(ok, cancel);
}

void PasswordWindow::change()
{
    // The length is measured in GBK bytes, the same unit as the edit's limit.
    if (Gbk::width(new_->text()) > kNewPasswordWidth) {
        showError(TextWidth::tooLongMessage(kNewPasswordWidth));
        return;
    }
    try {
        const auto result = Operators::changePassword(context().db, name_->text(), old_->text(), new_->text(),
                                                      confirm_->text());
        // Any other result falls through without a message.
        if (result == Operators::PasswordChange::Changed)
            showInfo(QStringLiteral("修改成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
