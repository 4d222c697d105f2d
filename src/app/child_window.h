#pragma once

#include "app/app_context.h"

#include <QWidget>

// A window opened by a command of the main window: it disables the main window
// while it is shown, enables it again however it closes, and is destroyed when
// closed (its registry reference clears by itself). When first shown it takes
// a fixed size that fits its content (the size the window chose with resize(),
// grown where the content needs more; otherwise its layout's size hint) and
// opens centred over the main window; it keeps its minimise and close boxes.
class ChildWindow : public QWidget {
    Q_OBJECT
public:
    ChildWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent = nullptr);
    ~ChildWindow() override;

    AppContext &context() const { return ctx_; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // Shows the message of a failed operation in a box captioned with the
    // application title.
    void showError(const QString &message);
    void showInfo(const QString &message);

private:
    void releaseMainWindow();
    void fitAndCentre();
    AppContext &ctx_;
    bool holdsMainWindow_ = false;
    bool placed_ = false;
};
