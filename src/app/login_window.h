#pragma once

#include <QDialog>

class Database;
class Session;
class QComboBox;
class QLineEdit;
class QPushButton;

// The login window "用户登录" (TF_login). Two instances exist: the start-up
// window, whose closing ends the application, and the handover window, which
// the main window shows for an operator handover and which only hides again.
// Every show reopens the connection and reloads the operator codes.
class LoginWindow : public QDialog {
    Q_OBJECT
public:
    enum class Role { StartUp, Handover };

    LoginWindow(Database &db, Session &session, Role role, QWidget *parent = nullptr);

    Role role() const { return role_; }
    // The window that a successful login shows and enables.
    void setMainWindow(QWidget *mainWindow) { mainWindow_ = mainWindow; }

    // "确定": checks name and password; on success sets the operator, grants
    // the rights, shows the main window and hides this one.
    bool login();

signals:
    // A login succeeded; the session holds the operator and the added rights.
    void loggedIn();
    // The application must end (cancel, the start-up window's close box, or a
    // connection that cannot be opened).
    void endApplication();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createLayout();
    void chooseCode();

    Database &db_;
    Session &session_;
    Role role_;
    QWidget *mainWindow_ = nullptr;
    QComboBox *code_ = nullptr;
    QLineEdit *user_ = nullptr;
    QLineEdit *pwd_ = nullptr;
    QPushButton *ok_ = nullptr;
    QPushButton *cancel_ = nullptr;
    bool placed_ = false;
};
