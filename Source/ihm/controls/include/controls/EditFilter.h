// The rules of the filtered edit fields, as one pure function: which
// characters a kind of value allows, how a number is brought into its range,
// and where the selection goes when characters are removed.
#pragma once

#include <cstdint>

#include <QString>

// Kinds of value: 1 binary digit, 2 and 3 signed decimal of 16 and 32 bits,
// 4 and 5 unsigned decimal of 16 and 32 bits, 6 and 7 hexadecimal of 4 and 8
// digits, 8 digits with a leading plus sign, 9 identifier, 10 any text.
enum class EditValueType : int {
    Binary = 1,
    Signed16,
    Signed32,
    Unsigned16,
    Unsigned32,
    Hex16,
    Hex32,
    PlusDigits,
    Identifier,
    AnyText,
};

struct EditRange {
    std::int64_t minimum = 0;
    std::int64_t maximum = 4294967295LL;
};

// The range a kind of value takes by default; false for kinds 8 to 10, which
// have none.
bool DefaultEditRange(int valueType, EditRange& range);

// The characters a kind of value allows; empty for kind 10 and any unknown
// kind (every character passes).
const QString& EditAllowedCharacters(int valueType);

// A decimal (base 10) or hexadecimal (base 16) integer read from the start
// of the text: optional sign, digits up to the first other character; 0 when
// there are none; past 64 bits the value saturates.
std::int64_t ReadEditNumber(const QString& text, int base);

struct EditFilterResult {
    QString text;
    int selectionStart = 0;
    int selectionEnd = 0;
    bool putBack = false;  // the text or its selection must be written back
};

// The edit's text after a change, cleaned: disallowed characters removed
// (moving the selection), the kind's rule applied, the number clamped to the
// range, the text cut to `lengthLimit` (0: no limit). The selection is taken
// inside the text whatever is given.
EditFilterResult FilterEditText(int valueType, const EditRange& range, int lengthLimit, const QString& text,
                                int selectionStart, int selectionEnd);
