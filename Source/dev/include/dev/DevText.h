// Texts of the description records: fixed 8-bit fields and 8-byte references.
#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace k52::dev {

// Writes `text` as Windows-1252 into a field of `size` bytes: at most size - 1
// characters, NUL-terminated, the rest of the field zero.
void WriteFixedText(char* field, std::size_t size, const QString& text);

// Reads a NUL-terminated (or field-long) Windows-1252 text.
QString ReadFixedText(const char* field, std::size_t size);

// A summary line: the label of that string number, " : " and the value.
QString LabelLine(std::uint32_t label, const QString& value);

}  // namespace k52::dev

// The 8 bytes of a stored reference, one character per byte, up to the first
// zero byte.
QString ReferenceToText(const char reference[8]);
// Copies the first 8 characters of `text` into `reference` (zero-padded) when
// the text has at most 8 characters; false, and nothing written, otherwise.
bool TextToReference(const QString& text, char reference[8]);
