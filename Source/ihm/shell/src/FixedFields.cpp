/*
 * Moves texts in and out of fixed-size byte fields, converting one character to one byte through
 * the Windows-1252 tables. Writing clears the field first, so reading can stop at the first zero,
 * and comparing works on the converted bytes without building a string.
 */
#include "shell/FixedFields.h"

#include <algorithm>
#include <cstring>

#include "platform/CodePage1252.h"

using k52::platform::Cp1252FromUnicode;
using k52::platform::Cp1252ToUnicode;

int CStringToBytes(void* field, int size, const QString& text, int terminate)
{
    if (!field || size <= 0)
        return 0;
    auto* bytes = static_cast<char*>(field);
    std::memset(bytes, 0, static_cast<std::size_t>(size));
    const int copied = static_cast<int>(std::min<qsizetype>(text.size(), size));
    for (int i = 0; i < copied; ++i)
        bytes[i] = Cp1252FromUnicode(text.at(i).unicode());
    if (terminate != 1)
        return copied;
    // With size 8, a text of 3 characters ends at 3, while one of 8 or more loses its last copied
    // byte and ends at 7.
    const int end = copied < size ? copied : size - 1;
    bytes[end] = 0;
    return end;
}

void BytesToCString(const void* bytes, int length, QString& text)
{
    text.clear();
    if (!bytes || length <= 0)
        return;
    const auto* field = static_cast<const unsigned char*>(bytes);
    // The length test comes before the byte is read, since a completely filled field has no zero.
    for (int i = 0; i < length && field[i] != 0; ++i)
        text.append(QChar(Cp1252ToUnicode(field[i])));
}

QString BytesToCString(const void* bytes, int length)
{
    QString text;
    BytesToCString(bytes, length, text);
    return text;
}

bool EqualsFixedField(const void* field, int size, const QString& text)
{
    if (!field)
        return false;
    const auto* bytes = static_cast<const char*>(field);
    for (int i = 0; i < size; ++i) {
        if (i < text.size()) {
            if (bytes[i] != Cp1252FromUnicode(text.at(i).unicode()))
                return false;
        } else if (bytes[i] != 0 && bytes[i] != ' ') {
            return false;
        }
    }
    return true;
}
