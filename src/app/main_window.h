#pragma once

#include "app/app_context.h"
#include "app/command_table.h"
#include "app/window_registry.h"

#include <QHash>
#include <QMainWindow>
#include <memory>

class LoginWindow;
class QAction;
class QLabel;

// The main window "会员管理系统I" (TF_main): the menus and toolbar of the
// command table, gated by the rights that logins grant, the background
// picture and the status bar with the start date. It creates the handover
// login window and opens the child windows through the window registry.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppContext &ctx, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Makes a login window show and enable this window on success, enable the
    // granted commands, and end the application when it says so.
    void attachLogin(LoginWindow *login);
    LoginWindow *handoverLogin() const { return handoverLogin_.get(); }
    WindowRegistry &windows() { return registry_; }

    // The menu item and the toolbar button of a command ("A2", "T1"); null if none.
    QAction *menuItem(const QString &name) const { return menuItems_.value(name); }
    QAction *toolButton(const QString &name) const { return toolButtons_.value(name); }

    // Enables every command whose right the session holds (and whose window
    // exists); never disables one.
    void applyRights();
    // Runs a command as its menu item does.
    void run(const Command &command);

    // The commands that do not open a window.
    void initialiseData();
    void handover();

signals:
    // The application must end now (no further question).
    void endApplication();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createToolBar();
    void createStatusBar();
    bool isAvailable(const Command &command) const;

    AppContext &ctx_;
    WindowRegistry registry_;
    std::unique_ptr<LoginWindow> handoverLogin_;
    QHash<QString, QAction *> menuItems_;
    QHash<QString, QAction *> toolButtons_;
    QLabel *dateLabel_ = nullptr;
};
