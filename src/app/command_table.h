#pragma once

#include <QList>
#include <QString>

// One command of the main window: a menu item, its enabling right, its toolbar
// button (where it has one) and what it does.
struct Command {
    enum class Action {
        Open,       // open the window `windowClass` (title `windowTitle`)
        Initialise, // data initialisation
        Handover,   // operator handover: the handover login window
        Exit,       // end the application at once
        About,      // always enabled; does nothing
    };

    QString menu;          // "A" … "F"
    QString name;          // objectName of the menu item ("A1", "N16")
    QString caption;       // menu item caption
    QString right;         // enabling right (an m_sys column, from Rights), empty: always enabled
    QString toolName;      // objectName of the toolbar button ("T1"), empty: none
    QString toolCaption;   // caption under the toolbar icon
    QString windowClass;   // for Open: the window class ("TF_comp")
    QString windowTitle;   // for Open: the window's title
    bool separatorBefore = false;
    Action action = Action::Open;
};

// The commands of the main window as data: the six menus and their items in
// menu order, and the toolbar buttons.
class CommandTable {
public:
    struct Menu {
        QString key;     // "A" … "F"
        QString caption; // "A.系统设置  "
    };

    static const QList<Menu> &menus();
    // Every command, in menu order.
    static const QList<Command> &commands();
    // The commands that have a toolbar button, in toolbar order (T1 … T12).
    static QList<Command> toolbarCommands();
    // The command with this item name, or null.
    static const Command *find(const QString &name);
};
