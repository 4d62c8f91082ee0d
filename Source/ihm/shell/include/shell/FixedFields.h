// Texts in the zero-filled fixed 8-bit fields of controller records,
// catalogue records and configuration blocks. The bytes are Windows-1252,
// both ways, whatever the machine's locale.
#pragma once

#include <QString>

// Fills the `size` bytes of `field` with zeros, then copies the text's
// characters while both last. With `terminate` == 1, a zero byte ends the
// text inside the field (at most size - 1 characters remain) and the result
// is the position of that zero; with 0 the field may be filled completely.
int CStringToBytes(void* field, int size, const QString& text, int terminate);

// The text held by `length` bytes, ending at the first zero byte.
void BytesToCString(const void* bytes, int length, QString& text);
QString BytesToCString(const void* bytes, int length);

// True when every byte of the field equals the text's character at that
// position, or, past the text's end, is a zero or a space. Characters of
// the text beyond the field are not looked at.
bool EqualsFixedField(const void* field, int size, const QString& text);
