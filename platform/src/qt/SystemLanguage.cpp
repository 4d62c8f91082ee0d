#include "platform/SystemLanguage.h"

namespace k52::platform {

QLocale::Language SystemLanguage()
{
    return QLocale::system().language();
}

int PrimaryLanguageId(QLocale::Language language)
{
    switch (language) {
    case QLocale::German:
        return 0x07;
    case QLocale::English:
        return 0x09;
    case QLocale::Spanish:
        return 0x0A;
    case QLocale::French:
        return 0x0C;
    case QLocale::Italian:
        return 0x10;
    case QLocale::Dutch:
        return 0x13;
    case QLocale::Portuguese:
        return 0x16;
    default:
        return 0;
    }
}

}  // namespace k52::platform
