/*
 * Corrects the text of an edit field to fit its value type and range. FilterEditText strips the
 * characters that EditAllowedCharacters does not list, applies the rule of the type, cuts to the
 * length limit and reports whether text or selection must be written back. Stripping has to come
 * first, because ReadEditNumber stops at the first character that is no digit.
 */
#include "controls/EditFilter.h"

#include <algorithm>
#include <array>
#include <limits>

namespace {

QString IdentifierCharacters()
{
    QString set = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    const char16_t extra[] = {0x2D, 0x5F, 0x40, 0x2E, 0x21, 0x22, 0x23, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x2B, 0x2C,
                              0x2F, 0x3A, 0x3B, 0x3C, 0x3E, 0x3D, 0x3F, 0xA3, 0x24, 0xA7, 0x7B, 0x7D, 0x5B, 0x5D};
    for (char16_t c : extra)
        set.append(QChar(c));
    return set;
}

struct Selection {
    int start;
    int end;
    // A position equal to index stays put: removing index 1 of "1x2" moves a caret at 2 to 1 but
    // leaves one at 1.
    void RemovedAt(int index)
    {
        if (start > index)
            --start;
        if (end > index)
            --end;
    }
};

// Removes, from `from` on, every character that `drop` names.
template <typename Drop>
void RemoveWhere(QString& text, Selection& selection, int from, Drop drop)
{
    for (int i = from; i < text.size();) {
        // After a removal the next character slides into i, so i advances only when a character is
        // kept.
        if (drop(text[i])) {
            text.remove(i, 1);
            selection.RemovedAt(i);
        } else {
            ++i;
        }
    }
}

int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return 10 + (u - u'a');
    if (u >= u'A' && u <= u'F')
        return 10 + (u - u'A');
    return -1;
}

QString Hex(std::int64_t value)
{
    return QString::number(static_cast<qulonglong>(value), 16).toUpper();
}

}  // namespace

// Leaves range untouched when it returns false.
bool DefaultEditRange(int valueType, EditRange& range)
{
    static constexpr std::array<EditRange, 7> defaults = {{{0, 1},
                                                           {-32768, 32767},
                                                           {-2147483648LL, 2147483647LL},
                                                           {0, 65535},
                                                           {0, 4294967295LL},
                                                           {0, 65535},
                                                           {0, 4294967295LL}}};
    if (valueType < 1 || valueType > 7)
        return false;
    range = defaults[valueType - 1];
    return true;
}

// Types outside 1 to 9 get the empty set, which FilterEditText takes as no character filter. The
// sets are static, so the returned reference stays valid.
const QString& EditAllowedCharacters(int valueType)
{
    static const std::array<QString, 10> sets = {
        QStringLiteral("01"),
        QStringLiteral("0123456789-+"),
        QStringLiteral("0123456789-+"),
        QStringLiteral("0123456789"),
        QStringLiteral("0123456789"),
        QStringLiteral("0123456789aAbBcCdDeEfF"),
        QStringLiteral("0123456789aAbBcCdDeEfF"),
        QStringLiteral("0123456789+"),
        IdentifierCharacters(),
        QString(),
    };
    return valueType >= 1 && valueType <= 9 ? sets[valueType - 1] : sets[9];
}

// Accepts one leading sign, then reads up to the first character that is no digit in base: "12x4"
// gives 12 in base 10, and empty text or a lone sign gives 0.
std::int64_t ReadEditNumber(const QString& text, int base)
{
    int i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    // Accumulated as a magnitude up to one past the largest value, so that
    // both ends of the signed range are reached exactly.
    constexpr std::uint64_t limit = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1;
    std::uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i]);
        if (digit < 0 || digit >= base)
            break;
        // Tested before multiplying so that the product cannot overflow. Once limit is reached,
        // magnitude stays there however many digits follow.
        magnitude = magnitude > (limit - digit) / base ? limit : magnitude * base + digit;
    }
    if (negative)
        return magnitude >= limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
    return magnitude >= limit ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(magnitude);
}

EditFilterResult FilterEditText(int valueType, const EditRange& range, int lengthLimit, const QString& original,
                                int selectionStart, int selectionEnd)
{
    QString text = original;
    const int length = static_cast<int>(text.size());
    Selection selection{std::clamp(selectionStart, 0, length), std::clamp(selectionEnd, 0, length)};
    const Selection read = selection;
    bool ruleChanged = false;

    const QString& allowed = EditAllowedCharacters(valueType);
    if (!allowed.isEmpty())
        RemoveWhere(text, selection, 0, [&](QChar c) { return !allowed.contains(c); });

    const auto replace = [&](const QString& value) {
        if (value != text) {
            text = value;
            ruleChanged = true;
        }
    };
    // Empty text skips the rules, so a cleared field is not filled with the minimum.
    if (!text.isEmpty()) {
        switch (valueType) {
        case 1:
            if (text.size() >= 2)
                text.truncate(1);
            break;
        case 2:
        case 3: {
            // Starts at 1 to keep a leading sign: "-1-2" becomes "-12".
            RemoveWhere(text, selection, 1, [](QChar c) { return c == u'-' || c == u'+'; });
            const std::int64_t value = ReadEditNumber(text, 10);
            // The minimum is checked only after a minus sign, so with a range of 10 to 50 "5"
            // stays, while "70" becomes "50".
            if (text.startsWith(u'-') && value < range.minimum)
                replace(QString::number(range.minimum));
            else if (value > range.maximum)
                replace(QString::number(range.maximum));
            break;
        }
        case 4:
        case 5: {
            const std::int64_t value = ReadEditNumber(text, 10);
            if (value > range.maximum)
                replace(QString::number(range.maximum));
            else if (value < range.minimum)
                replace(QString::number(range.minimum));
            break;
        }
        case 6:
        case 7: {
            // Cut before reading, so "12345" of type 6 is compared with the range as hex 1234.
            text.truncate(valueType == 6 ? 4 : 8);
            if (ReadEditNumber(text, 16) > range.maximum)
                replace(Hex(range.maximum));
            if (ReadEditNumber(text, 16) < range.minimum)
                replace(Hex(range.minimum));
            break;
        }
        case 8:
            RemoveWhere(text, selection, 1, [](QChar c) { return c == u'+'; });
            break;
        default:
            break;
        }
    }
    // Runs after the range rules, so a replacement value is cut as well. A limit of 0 or less
    // turns the cut off.
    if (lengthLimit > 0 && text.size() > lengthLimit)
        text.truncate(lengthLimit);

    const int finalLength = static_cast<int>(text.size());
    EditFilterResult result;
    // Truncating or replacing the text does not move the selection, so its ends are capped here.
    result.selectionStart = std::min(selection.start, finalLength);
    result.selectionEnd = std::min(selection.end, finalLength);
    // The comparison uses the clamped input positions, so an out-of-range selection alone asks for
    // no write-back. It must come before text is moved into the result.
    result.putBack = text != original || ruleChanged || result.selectionStart != read.start ||
                     result.selectionEnd != read.end;
    result.text = std::move(text);
    return result;
}
