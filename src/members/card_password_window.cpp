/*
 * Builds the card password window: the card number and current password sit at the top, the new
 * password and its confirmation sit in a group box, and "修改" and "取消" buttons sit below. "修改"
 * passes all four texts to CardOperations::changePassword under the session's operator name. Only
 * a result of Changed shows a message. A database error thrown by that call is shown as an error.
 */
#include "members/card_password_window.h"

#include "app/session.h"
#include "db/db_error.h"
#include "members/card_operations.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

CardPasswordWindow::CardPasswordWindow(AppContext &ctx, QWidget *parent)
    : ChildWindow(ctx, QStringLiteral("TF_memmg"), QStringLiteral("会员卡密码更改"), parent)
{
    createLayout();
}

void CardPasswordWindow::createLayout()
{
    // Each box gets the object name given, and the secret ones echo as password characters.
    const auto edit = [this](const char *name, bool secret) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        if (secret)
            e->setEchoMode(QLineEdit::Password);
        e->setMinimumWidth(180);
        return e;
    };
    card_ = edit("m_id", false);
    old_ = edit("m_pwd", true);
    new_ = edit("new", true);
    confirm_ = edit("new1", true);
    const auto row = [this](QFormLayout *form, const QString &caption, QLineEdit *e) {
        auto *label = new QLabel(caption, this);
        // Making the box the label's buddy ties each caption to the box it describes.
        label->setBuddy(e);
        form->addRow(label, e);
    };

    auto *who = new QFormLayout;
    row(who, QStringLiteral("卡号："), card_);
    row(who, QStringLiteral("密码："), old_);

    auto *group = new QGroupBox(QStringLiteral("密码更改："), this);
    group->setObjectName(QStringLiteral("GroupBox1"));
    auto *form = new QFormLayout(group);
    row(form, QStringLiteral("新密码："), new_);
    row(form, QStringLiteral("确  认："), confirm_);

    auto *ok = new QPushButton(style()->standardIcon(QStyle::SP_DialogApplyButton), QStringLiteral("修改"), this);
    ok->setObjectName(QStringLiteral("BitBtn1"));
    auto *cancel = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("BitBtn2"));
    connect(ok, &QPushButton::clicked, this, &CardPasswordWindow::change);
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
    // SetFixedSize fixes the window at its layout's size hint, so it cannot be resized.
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void CardPasswordWindow::change()
{
    try {
        // A new CardOperations is built for every click from the database and the operator name.
        // The four texts go in unchecked, so matching and emptiness are judged inside
        // changePassword.
        const auto result = CardOperations(context().db, context().session.operatorName())
                                .changePassword(card_->text(), old_->text(), new_->text(), confirm_->text());
        // Any result other than Changed shows nothing at all.
        if (result == CardOperations::PasswordChange::Changed)
            showInfo(QStringLiteral("修改成功！"));
    } catch (const DbError &e) {
        showError(e.message());
    }
}
