/*
 * Converts between QString and the fixed char arrays of records. WriteFixedText and ReadFixedText
 * go through code page 1252, while the two reference functions map each character to one byte of
 * an eight-byte array that may have no closing NUL.
 */
#include "dev/DevText.h"

#include "base/BaseUserInteraction.h"
#include "platform/CodePage1252.h"

#include <algorithm>
#include <cstring>

namespace k52::dev {

void WriteFixedText(char* field, std::size_t size, const QString& text)
{
    if (size == 0)
        return;
    const std::string bytes = k52::platform::EncodeCp1252(text.toStdU16String());
    // A NUL inside the text ends it, as it would when read back.
    const std::size_t length = std::min({bytes.size(), std::strlen(bytes.c_str()), size - 1});
    // Zeroing first and copying at most size - 1 bytes leaves a closing NUL: ten letters written
    // to a field of 8 keep the first seven.
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), length);
}

QString ReadFixedText(const char* field, std::size_t size)
{
    const auto end = std::find(field, field + size, '\0');
    return QString::fromStdU16String(
        k52::platform::DecodeCp1252(std::string_view(field, static_cast<std::size_t>(end - field))));
}

QString LabelLine(std::uint32_t label, const QString& value)
{
    return FormatText(QStringLiteral("%s : %s"), {LoadResString(label), value});
}

}  // namespace k52::dev

QString ReferenceToText(const char reference[8])
{
    QString text;
    for (int i = 0; i < 8 && reference[i] != '\0'; ++i)
        text.append(QChar(static_cast<unsigned char>(reference[i])));
    return text;
}

bool TextToReference(const QString& text, char reference[8])
{
    // A longer text leaves the array untouched. Exactly 8 characters fill it without a NUL, so
    // ReferenceToText also stops at 8.
    if (text.size() > 8)
        return false;
    std::memset(reference, 0, 8);
    for (qsizetype i = 0; i < text.size(); ++i)
        reference[i] = static_cast<char>(text[i].unicode() & 0xFF);
    return true;
}
