// The 8-bit texts of the daughter-board image: fixed fields in the
// Windows-1252 code page, zero-padded, with no terminator when full.
#pragma once

#include "platform/CodePage1252Qt.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace carte_fille_text {

// The field's text up to its first zero byte, never past its end.
inline QString Read(const std::uint8_t* field, std::size_t size)
{
    std::size_t length = 0;
    while (length < size && field[length] != 0)
        ++length;
    return k52::platform::DecodeCp1252(
        QByteArrayView(reinterpret_cast<const char*>(field), static_cast<qsizetype>(length)));
}

template <std::size_t N>
QString Read(const std::uint8_t (&field)[N])
{
    return Read(field, N);
}

// Writes at most `room` bytes of the text, then zeros to the end of the field.
inline void Write(std::uint8_t* field, std::size_t size, QStringView text, std::size_t room)
{
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    std::memset(field, 0, size);
    std::memcpy(field, bytes.constData(), std::min({static_cast<std::size_t>(bytes.size()), room, size}));
}

}  // namespace carte_fille_text
