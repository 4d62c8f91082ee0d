#include "app/ToolkitTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

#include "app/Languages.h"

void InstallToolkitTranslations(int languageIndex)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return;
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
