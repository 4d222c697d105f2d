/*
 * Keeps one factory per window class name and at most one live window per name; open either reuses
 * and raises that window or creates it through the factory.
 */
#include "app/window_registry.h"

#include "app/child_window.h"

WindowRegistry::WindowRegistry(AppContext &ctx) : ctx_(ctx) {}

void WindowRegistry::add(const QString &className, Factory factory)
{
    factories_.insert(className, std::move(factory));
}

ChildWindow *WindowRegistry::instance(const QString &className) const
{
    // value() on an unknown name gives a null QPointer, and a window that has been deleted also
    // reads as null.
    return instances_.value(className).data();
}

ChildWindow *WindowRegistry::open(const QString &className)
{
    ChildWindow *w = instance(className);
    if (!w) {
        const auto it = factories_.constFind(className);
        if (it == factories_.constEnd())
            return nullptr;
        w = (*it)(ctx_);
        if (!w)
            return nullptr;
        instances_.insert(className, w);
    }
    w->show();
    w->raise();
    w->activateWindow();
    return w;
}
