#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One right of an operator: a boolean column of m_sys, the check box that sets
// it in the rights window (on one of its tabs) and the main-window command it
// enables.
struct Right {
    QString column;  // the m_sys column ("A1")
    int tab = 0;     // the rights window's tab: index into Rights::tabs()
    QString caption; // caption of its check box; empty: the column has none
    QString command; // name of the command it enables ("A1"); empty: none

    // A right that a login reads and that enables a command.
    bool grants() const { return !command.isEmpty(); }
};

// The one table of the operators' rights, read by the login (Operators), the
// operator rights window and the command table. It lists every rights column
// of m_sys in column order, the two that grant nothing (B18, E3) included.
class Rights {
public:
    // Captions of the rights window's tabs, in tab order.
    static const QStringList &tabs();
    // Every rights column of m_sys, in column order.
    static const QList<Right> &all();
    // The columns a login reads, in column order (those that grant).
    static QStringList grantable();
    // The right of a column (case-insensitive), or null.
    static const Right *find(const QString &column);
    // The right that enables the command `name`, or null when none does.
    static const Right *enabling(const QString &commandName);
};
