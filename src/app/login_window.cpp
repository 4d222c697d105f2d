/*
 * Builds and runs the login dialog. createLayout makes the fields and wires the signals. On every
 * show, showEvent reopens the database and refills the operator codes, and on the first show it
 * also centres the window. Choosing a code fills in the name, and login checks name and password
 * through Operators and hands the operator and rights to the session. The event filter and
 * keyPressEvent steer Enter and Escape, and closeEvent decides by role whether closing ends the
 * application.
 */
#include "app/login_window.h"

#include "app/messages.h"
#include "app/operators.h"
#include "app/session.h"
#include "db/database.h"
#include "db/db_error.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

LoginWindow::LoginWindow(Database &db, Session &session, Role role, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      db_(db), session_(session), role_(role)
{
    setObjectName(QStringLiteral("TF_login"));
    setWindowTitle(QStringLiteral("用户登录"));
    createLayout();
}

void LoginWindow::createLayout()
{
    code_ = new QComboBox(this);
    code_->setObjectName(QStringLiteral("code"));
    code_->setEditable(false);
    user_ = new QLineEdit(this);
    user_->setObjectName(QStringLiteral("user"));
    pwd_ = new QLineEdit(this);
    pwd_->setObjectName(QStringLiteral("pwd"));
    pwd_->setEchoMode(QLineEdit::Password);

    auto *form = new QGridLayout;
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(10);
    const auto row = [this, form](int r, const QString &caption, QWidget *w) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(w);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addWidget(label, r, 0);
        form->addWidget(w, r, 1);
        w->setMinimumWidth(170);
    };
    row(0, QStringLiteral("操作员编码："), code_);
    row(1, QStringLiteral("操作员名称："), user_);
    row(2, QStringLiteral("密码："), pwd_);
    auto *hint = new QLabel(QStringLiteral("(默认密码：8888)"), this);
    hint->setObjectName(QStringLiteral("Label4"));
    form->addWidget(hint, 3, 1);

    ok_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("确定"), this);
    ok_->setObjectName(QStringLiteral("BitBtn1"));
    ok_->setDefault(true);
    cancel_ = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("取消"), this);
    cancel_->setObjectName(QStringLiteral("BitBtn2"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok_);
    buttons->addSpacing(16);
    buttons->addWidget(cancel_);
    buttons->addStretch();

    auto *top = new QVBoxLayout(this);
    top->setContentsMargins(28, 22, 28, 18);
    top->addLayout(form);
    top->addSpacing(10);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Tab goes code, password, name. After a code is picked, which fills in the name, focus moves
    // straight to the password.
    setTabOrder(code_, pwd_);
    setTabOrder(pwd_, user_);
    setTabOrder(user_, ok_);
    setTabOrder(ok_, cancel_);

    code_->installEventFilter(this);
    user_->installEventFilter(this);
    // activated is emitted only for a user's choice, so the setCurrentIndex(-1) in showEvent does
    // not trigger a name lookup.
    connect(code_, &QComboBox::activated, this, [this](int) { chooseCode(); });
    connect(ok_, &QPushButton::clicked, this, [this] { login(); });
    connect(cancel_, &QPushButton::clicked, this, &LoginWindow::endApplication);
}

void LoginWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // placed_ limits centring to the first show; later shows leave the window where it was.
    if (!placed_) {
        placed_ = true;
        if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
            QRect r = frameGeometry();
            r.moveCenter(s->availableGeometry().center());
            move(r.topLeft());
        }
    }
    try {
        // Runs on every show, so each handover starts with a fresh connection. A failure emits
        // endApplication whatever the role.
        db_.reopen();
    } catch (const DbError &) {
        Messages::error(this, QStringLiteral("数据库未能正确连接或程序出故障,请与管理员联系"));
        emit endApplication();
        return;
    }
    code_->clear();
    try {
        // Failing to list the operators is reported but leaves the window open with an empty list.
        code_->addItems(Operators::codes(db_));
    } catch (const DbError &e) {
        Messages::error(this, e.message());
    }
    // No code is preselected. The name and password boxes are not cleared here, so text from an
    // earlier show remains.
    code_->setCurrentIndex(-1);
    code_->setFocus();
}

void LoginWindow::chooseCode()
{
    try {
        user_->setText(Operators::nameOf(db_, code_->currentText()));
    } catch (const DbError &e) {
        Messages::error(this, e.message());
    }
}

bool LoginWindow::login()
{
    std::optional<Operators::Login> found;
    try {
        // Checks the typed name, not the chosen code, so a login works without picking a code.
        found = Operators::login(db_, user_->text(), pwd_->text());
    } catch (const DbError &e) {
        Messages::error(this, e.message());
        return false;
    }
    if (!found) {
        Messages::info(this, QStringLiteral("密码错误或账号不存在，请重新输入！"));
        return false;
    }
    session_.setOperatorName(found->name);
    for (const QString &right : std::as_const(found->rights))
        session_.grant(right);
    emit loggedIn();
    // mainWindow_ may be null; then a successful login only hides this window.
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->setEnabled(true);
    }
    hide();
    return true;
}

void LoginWindow::closeEvent(QCloseEvent *event)
{
    if (mainWindow_)
        mainWindow_->setEnabled(true);
    if (role_ == Role::StartUp) {
        event->accept();
        emit endApplication();
        return;
    }
    // The handover window only hides: the main window goes on as before.
    event->accept();
}

bool LoginWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Enter in the code list goes on to the password; Enter in the name box
    // goes to the password, or logs in when a password is typed.
    if (event->type() == QEvent::KeyPress && (watched == code_ || watched == user_)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Example: Enter in the name box with 8888 already typed as the password logs in; with
            // the password box empty, it moves focus there instead. Returning true keeps Enter
            // from also reaching the default button.
            if (watched == user_ && !pwd_->text().isEmpty())
                login();
            else
                pwd_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void LoginWindow::keyPressEvent(QKeyEvent *event)
{
    // Escape does not close the window (closing the start-up window would end
    // the application); Enter in the password box runs "确定" (default button).
    if (event->key() == Qt::Key_Escape) {
        // Ignoring the key hands Escape on rather than letting QDialog reject the window.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
