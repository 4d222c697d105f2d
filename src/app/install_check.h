#pragma once

#include <QObject>
#include <QString>

// For checking an installation: with MEMBERCARD_INSTALL_CHECK=1 in the
// environment the program prints, on standard output, the configuration file
// it read, where it finds its report templates and, once the first window has
// been shown, the objectName of every window on screen (with the number of
// operators the login window lists), then ends (exit code 0). Without the variable it does
// nothing.
class InstallCheck : public QObject
{
    Q_OBJECT
public:
    // Installs the check on the application when the variable is set.
    static void installIfRequested(const QString &configPath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    using QObject::QObject;
    bool m_done = false;
};
