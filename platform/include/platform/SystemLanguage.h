// The language of the user's session.
#pragma once

#include <QLocale>

namespace k52::platform {

// The language the session runs in (LC_ALL, LC_MESSAGES, LANG).
QLocale::Language SystemLanguage();

// The primary language identifier that the system's language tables are keyed
// by (0x0C French, 0x09 English, 0x07 German, 0x0A Spanish, 0x10 Italian,
// 0x16 Portuguese, 0x13 Dutch); 0 for any other language.
int PrimaryLanguageId(QLocale::Language language);

}  // namespace k52::platform
