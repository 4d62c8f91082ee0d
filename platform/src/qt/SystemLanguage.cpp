#include "platform/SystemLanguage.h"

#include <QByteArray>

namespace k52::platform {

QLocale::Language SystemLanguage()
{
    // Read from the session's settings each time, in the order that decides
    // the language of messages: Qt's system locale is read once and kept for
    // the process's whole life, whatever a later start within it meets.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QByteArray value = qgetenv(name);
        if (!value.isEmpty())
            return QLocale(QString::fromLocal8Bit(value)).language();
    }
    return QLocale::C;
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
