#include "app/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

#include "app/Languages.h"

void InstallToolkitTranslations(int languageIndex)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
    // The toolkit's widgets name months and days in the default locale (the
    // clock's date, the time switch's calendar): the workshop's language,
    // not the session's.
    QLocale::setDefault(CLanguages::LocaleOf(languageIndex));
    // One translator at a time, owned by the application it serves.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    auto* translator = new QTranslator(application);
    if (!translator->load(CLanguages::LocaleOf(languageIndex), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
}
