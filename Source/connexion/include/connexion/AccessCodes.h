// The access codes that protect a controller's program: a code from 1 to
// 9999 and an optional text of up to 8 characters, as the controller keeps
// them and as the user types them.
#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

// A record of the controller's password check: a 16-bit code, then the text
// in an 8-byte zero-filled field.
inline constexpr int kAccessRecordBytes = 10;
inline constexpr int kAccessTextBytes = 8;

// Whether the given record opens the stored one: both codes valid, a given
// text, and either the stored text or, without one, the stored code written
// as four digits equal to it.
bool MatchAccessCodes(const std::uint8_t* given, const std::uint8_t* stored);

// Copies the 8-bit text and its terminator into a buffer of `size` bytes:
// 0, nothing written, when it does not fit; an empty text leaves the buffer
// as it is and gives 1.
int CopyCStringToBuffer(const QByteArray& text, std::uint8_t* buffer, std::size_t size);
