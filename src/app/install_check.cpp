/*
 * Implements an opt-in installation check. installIfRequested does nothing unless
 * MEMBERCARD_INSTALL_CHECK is exactly "1"; otherwise it prints the config path and the template
 * folder, then installs an application-wide event filter. The filter waits for the first top-level
 * window's Show event and defers one event-loop pass. It then prints every visible top-level
 * window, plus the operator count where there is one, and exits the application with code 0.
 */
#include "app/install_check.h"

#include "reports/report_template.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

void printLine(const QString &line)
{
    // Flushes after each line so the output is complete even though the application exits right
    // after printing.
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

} // namespace

void InstallCheck::installIfRequested(const QString &configPath)
{
    if (qEnvironmentVariable("MEMBERCARD_INSTALL_CHECK") != QLatin1String("1"))
        return;
    printLine(QStringLiteral("orva.ini: ")
              + (configPath.isEmpty() ? QStringLiteral("(embedded default)") : QDir::cleanPath(configPath)));
    printLine(QStringLiteral("templates: ")
              + QDir::cleanPath(QFileInfo(ReportTemplate::locate(QStringLiteral("jiezhangdan.rmf"))).absolutePath()));
    qApp->installEventFilter(new InstallCheck(qApp));
}

bool InstallCheck::eventFilter(QObject *watched, QEvent *event)
{
    // m_done lets the check start only once. The filter stays installed and passes every event on
    // unchanged.
    if (!m_done && event->type() == QEvent::Show) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget->isWindow()) {
            m_done = true;
            // Once the window has done what showing it does (the login window
            // opens the database and lists the operators, or says it cannot),
            // every window then on screen is named.
            QTimer::singleShot(0, qApp, [] {
                const QWidgetList windows = QApplication::topLevelWidgets();
                for (QWidget *w : windows) {
                    if (!w->isVisible())
                        continue;
                    printLine(QStringLiteral("shown: ")
                              + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName()));
                    // Only a window with a QComboBox child named "code", as the login window has,
                    // reports an operator count.
                    if (const auto *codes = w->findChild<QComboBox *>(QStringLiteral("code")))
                        printLine(QStringLiteral("operators: ") + QString::number(codes->count()));
                }
                QCoreApplication::exit(0);
            });
        }
    }
    return QObject::eventFilter(watched, event);
}
