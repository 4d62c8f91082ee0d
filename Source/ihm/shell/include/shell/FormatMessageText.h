// Fills the printf-style fields of a text that comes from a language file.
// The text is never handed to printf: each field takes the next argument
// only when its kind fits ("%s" a text, "%d", "%i", "%u", "%x", "%X", "%c"
// a number, with flags, width, precision and h/l sizes), "%%" is a percent
// sign, and a field without a fitting argument stays as it is written.
#pragma once

#include <initializer_list>
#include <variant>

#include <QString>

using FormatArg = std::variant<QString, long long>;

QString FormatMessageText(const QString& format, std::initializer_list<FormatArg> args);
