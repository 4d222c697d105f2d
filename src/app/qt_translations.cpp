/*
 * Loads qtbase_zh_CN from Qt's translations path into a translator owned by the application and
 * installs it. A static pointer remembers it, so repeated calls install it only once.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace QtTranslations {

bool install()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // The QPointer becomes null if the translator is deleted, and a later call then loads it
    // again.
    static QPointer<QTranslator> installed;
    if (installed)
        return true;
    auto *translator = new QTranslator(app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

} // namespace QtTranslations
