// The backslash escapes of the system's one-line texts (ini values of the
// customisation file and of the macro library): \n or \N is a line feed,
// \t or \T a tab, a backslash before any other character is one backslash
// (that character dropped), and a final backslash stays.
#pragma once

#include <QString>

QString ExpandBackslashEscapes(const QString& value);
// The text that ExpandBackslashEscapes reads back: backslashes, line feeds
// and tabs escaped; a CR is dropped (a CR LF pair reads back as one line feed).
QString EscapeForBackslashReading(const QString& value);
