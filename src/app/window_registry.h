#pragma once

#include "app/app_context.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>

class ChildWindow;

// One reference per child window class: a command opens the window if none of
// its class exists, else brings the existing one to the front. Window classes
// are known by their class names ("TF_comp"); window_catalog.cpp lists them.
class WindowRegistry {
public:
    using Factory = std::function<ChildWindow *(AppContext &)>;

    explicit WindowRegistry(AppContext &ctx);

    void add(const QString &className, Factory factory);
    bool has(const QString &className) const { return factories_.contains(className); }

    // Creates the window if needed, shows it and brings it to the front.
    ChildWindow *open(const QString &className);
    // The existing window of the class, or null.
    ChildWindow *instance(const QString &className) const;

    // Every window class the program knows (window_catalog.cpp).
    void addAllWindows();

private:
    AppContext &ctx_;
    QHash<QString, Factory> factories_;
    QHash<QString, QPointer<ChildWindow>> instances_;
};
