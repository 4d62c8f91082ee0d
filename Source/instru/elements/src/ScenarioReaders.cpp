/*
 * Turns the text of XML nodes into numbers, fixed character fields and hexadecimal arrays, and
 * tests element names. Numbers go through ParseDecimal with the limits of the target type, while
 * arrays go through one of two templates: ReadCompact for digits without gaps and ReadSeparated
 * for blank-separated tokens. The separated form can also resolve a repeat mark from a
 * CInstruStorage, where each array read in full is kept under the caller's context plus an item
 * tag. Most failures are reported by a false result, and an array may then be partly written.
 */
#include "instru/elements/ScenarioReaders.h"

#include "instru/InstruKeywords.h"
#include "instru/InstruXmlDocument.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

bool IsBlank(char16_t ch)
{
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n' || ch == u'\f' || ch == u'\v';
}

// Returns -1 for a character that is no hexadecimal digit, which the parsing loops use as their
// stop sign.
int HexDigit(char16_t ch)
{
    if (ch >= u'0' && ch <= u'9')
        return ch - u'0';
    if (ch >= u'a' && ch <= u'f')
        return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F')
        return ch - u'A' + 10;
    return -1;
}

// One group of a compact array, read as the C library's strtoul reads base 16
// (blanks, a sign, an optional "0x", digits up to the first non-digit), but
// never through a locale. False when the group holds no digit.
bool ParseHexGroup(QStringView group, uint32_t& value)
{
    qsizetype i = 0;
    const qsizetype n = group.size();
    while (i < n && IsBlank(group[i].unicode()))
        ++i;
    bool negative = false;
    if (i < n && (group[i] == u'+' || group[i] == u'-')) {
        negative = group[i] == u'-';
        ++i;
    }
    // The prefix is skipped only if a digit follows it. In "0xZZ" the "0" is read as the number
    // and the "x" ends it, so the group gives 0 and is not refused.
    if (i + 2 < n && group[i] == u'0' && (group[i + 1] == u'x' || group[i + 1] == u'X') &&
        HexDigit(group[i + 2].unicode()) >= 0)
        i += 2;
    uint64_t result = 0;
    int digits = 0;
    for (; i < n; ++i) {
        const int digit = HexDigit(group[i].unicode());
        if (digit < 0)
            break;
        result = result * 16 + static_cast<uint64_t>(digit);
        ++digits;
    }
    if (digits == 0)
        return false;
    // A minus sign wraps modulo 2^32, as with strtoul: "-1" gives 0xFFFFFFFF, which a byte array
    // then stores as 0xFF.
    value = static_cast<uint32_t>(negative ? 0 - result : result);
    return true;
}

// The repeated-value mark: "...", a prefix of it, or (with `emptyCounts`) nothing.
bool IsMark(QStringView text, bool emptyCounts)
{
    // Empty text needs its own test, since startsWith accepts an empty prefix and would otherwise
    // make it a mark for every caller.
    if (text.isEmpty())
        return emptyCounts;
    // Only the first three characters count: ".", ".." and "..." are marks, and so is "...."
    // because it is cut to "...".
    return QStringView(u"...").startsWith(text.left(3));
}

// Reads up to `count` blank-separated items. Fewer tokens are no error: the remaining items keep
// what the destination held. A repeat mark is resolved only when both context and store are given.
template <class Item>
bool ReadSeparated(const pugi::xml_node& node, Item* destination, size_t count, int32_t item,
                   const InstruReadContext* context, CInstruStorage* store)
{
    constexpr size_t width = sizeof(Item);
    // Two digits per byte plus one separator. For 4 bytes the text is cut to 4 * 3 = 12
    // characters, and nothing beyond is examined, not even for invalid characters.
    const size_t charsPerItem = 2 * width + 1;
    const QString whole = ElementText(node);
    const QStringView text = QStringView(whole).left(
        static_cast<qsizetype>(std::min<size_t>(count * charsPerItem, static_cast<size_t>(whole.size()))));
    const size_t capacity = count * width;

    // Must come before the token loop, which would refuse the dots and take an empty text for an
    // array without items. Here empty text also means "same as before".
    if (context && store && IsMark(text, true)) {
        InstruReadContext key = *context;
        key.tag = item;
        const CInstruStorage::Entry* kept = store->Find(key);
        // A kept copy larger than the destination would overrun it. A smaller one is accepted and
        // fills only the beginning.
        if (!kept || kept->size() > capacity)
            return false;
        std::memcpy(destination, kept->data(), kept->size());
        return true;
    }

    size_t index = 0;
    qsizetype i = 0;
    while (index < count) {
        while (i < text.size() && IsBlank(text[i].unicode()))
            ++i;
        if (i >= text.size())
            break;
        if (HexDigit(text[i].unicode()) < 0)
            return false;
        uint64_t value = 0;
        // The value sticks at the 64-bit maximum instead of wrapping, so a token of 17 or more
        // significant digits ends as all ones. The later cast keeps the low bits: "1FF" in a byte
        // array becomes 0xFF.
        for (; i < text.size() && HexDigit(text[i].unicode()) >= 0; ++i)
            value = value > (std::numeric_limits<uint64_t>::max() >> 4)
                        ? std::numeric_limits<uint64_t>::max()
                        : value * 16 + static_cast<uint64_t>(HexDigit(text[i].unicode()));
        // What follows the digits up to the next blank belongs to the token.
        while (i < text.size() && !IsBlank(text[i].unicode()))
            ++i;
        destination[index++] = static_cast<Item>(value);
    }
    // Keeps the whole destination, including items the text did not supply, so a later mark
    // restores the complete array. An array that came from a mark has returned earlier and is not
    // stored again.
    if (context && store)
        KeepReadCopy(*context, item, *store, destination, capacity);
    return true;
}

bool ReadNumber(const pugi::xml_node& node, int64_t min, int64_t max, int64_t& value)
{
    return ParseDecimal(node.text().get(), min, max, value);
}

}  // namespace

// --- Names -------------------------------------------------------------------------

bool IsKeywordName(int id, const char* name)
{
    const char* keyword = InstruKeyword(id);
    return QString::compare(QString::fromUtf8(keyword), QString::fromUtf8(name ? name : ""),
                            Qt::CaseInsensitive) == 0;
}

bool IsElementNamed(const pugi::xml_node& node, const char* keyword)
{
    return node.type() == pugi::node_element &&
           QString::compare(QString::fromUtf8(node.name()), QString::fromUtf8(keyword), Qt::CaseInsensitive) == 0;
}

// The case-sensitive counterpart of IsElementNamed, for names where a different case must not
// match.
bool IsElementNamedExactly(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

// Copies node handles, not the nodes, so changes made through them reach the document. Every kind
// of child is included, and a text node therefore counts in callers that demand an exact number of
// children.
std::vector<pugi::xml_node> ChildNodes(const pugi::xml_node& node)
{
    std::vector<pugi::xml_node> children;
    for (const pugi::xml_node& child : node.children())
        children.push_back(child);
    return children;
}

QString ElementText(const pugi::xml_node& node)
{
    return InstruXmlValue(node);
}

// An empty element is not a mark here, whereas ReadSeparated accepts one as such.
bool IsRepeatedMark(const pugi::xml_node& node)
{
    return IsMark(ElementText(node), false);
}

// --- Numbers ----------------------------------------------------------------------

bool ParseDecimal(const char* text, int64_t min, int64_t max, int64_t& value)
{
    if (!text)
        return false;
    const char* p = text;
    // The cast to unsigned char keeps bytes above 0x7F from being sign-extended when they become a
    // char16_t.
    while (IsBlank(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t magnitude = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits) {
        // Tested before the multiplication because signed overflow is undefined. The bound leaves
        // room for ten times the magnitude plus a digit of 9.
        if (magnitude > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return false;
        magnitude = magnitude * 10 + (*p - '0');
    }
    while (IsBlank(static_cast<unsigned char>(*p)))
        ++p;
    if (digits == 0 || *p != '\0')
        return false;
    const int64_t result = negative ? -magnitude : magnitude;
    if (result < min || result > max)
        return false;
    value = result;
    return true;
}

// The limits come from T, so the final cast loses nothing: for uint8_t "255" passes, while "256"
// and "-1" are refused instead of wrapping.
template <class T>
static bool ReadTyped(const pugi::xml_node& node, T& value)
{
    int64_t parsed = 0;
    if (!ReadNumber(node, std::numeric_limits<T>::min(), std::numeric_limits<T>::max(), parsed))
        return false;
    value = static_cast<T>(parsed);
    return true;
}

bool ReadUInt8(const pugi::xml_node& node, uint8_t& value) { return ReadTyped(node, value); }
bool ReadUInt16(const pugi::xml_node& node, uint16_t& value) { return ReadTyped(node, value); }
bool ReadUInt32(const pugi::xml_node& node, uint32_t& value) { return ReadTyped(node, value); }
bool ReadInt8(const pugi::xml_node& node, int8_t& value) { return ReadTyped(node, value); }
bool ReadInt16(const pugi::xml_node& node, int16_t& value) { return ReadTyped(node, value); }
bool ReadInt32(const pugi::xml_node& node, int32_t& value) { return ReadTyped(node, value); }

// --- Texts ------------------------------------------------------------------------

bool ReadTextField(const pugi::xml_node& node, void* field, size_t size)
{
    const QString text = ElementText(node);
    auto* bytes = static_cast<uint8_t*>(field);
    std::memset(bytes, 0, size);
    const size_t n = std::min(size, static_cast<size_t>(text.size()));
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(text[static_cast<qsizetype>(i)].unicode() & 0xFF);
    return true;
}

// Differs from ReadTextField in what follows the text: one zero is added if there is room, and the
// bytes after it are left alone.
bool ReadTextBytes(const pugi::xml_node& node, void* destination, size_t capacity)
{
    const QString text = ElementText(node);
    auto* bytes = static_cast<uint8_t*>(destination);
    size_t i = 0;
    for (; i < capacity && i < static_cast<size_t>(text.size()); ++i)
        bytes[i] = static_cast<uint8_t>(text[static_cast<qsizetype>(i)].unicode() & 0xFF);
    if (i < capacity)
        bytes[i] = 0;
    return true;
}

bool ReadTextAnsi(const pugi::xml_node& node, std::unique_ptr<char[]>& text)
{
    if (node.type() != pugi::node_element)
        return false;
    const QString value = ElementText(node);
    // The extra element is the terminator; make_unique zeroes the array, so it needs no
    // assignment.
    auto bytes = std::make_unique<char[]>(static_cast<size_t>(value.size()) + 1);
    for (qsizetype i = 0; i < value.size(); ++i)
        bytes[static_cast<size_t>(i)] = static_cast<char>(value[i].unicode() & 0xFF);
    text = std::move(bytes);
    return true;
}

bool ReadTextWide(const pugi::xml_node& node, QString& text, size_t capacity)
{
    // The cap keeps a very large capacity from turning negative in the cast to qsizetype, which
    // left() would treat differently.
    text = ElementText(node).left(static_cast<qsizetype>(std::min<size_t>(capacity, 0x7FFFFFFF)));
    return true;
}

// --- Compact hexadecimal ------------------------------------------------------------

namespace {

// Reads fixed groups of two digits per byte of Item. `stored` counts the items written and stays
// correct on failure, which ReadHexBytesCompactCounted relies on.
template <class Item>
bool ReadCompact(const pugi::xml_node& node, Item* destination, size_t count, size_t& stored)
{
    constexpr qsizetype group = 2 * static_cast<qsizetype>(sizeof(Item));
    stored = 0;
    const QString whole = ElementText(node);
    // The text is cut to the room first and checked for whole groups afterwards. For 4 words, 20
    // digits are cut to 16 and accepted, whereas 10 digits leave a remainder of 2 and are refused
    // before anything is written.
    const qsizetype length =
        static_cast<qsizetype>(std::min<size_t>(count * static_cast<size_t>(group), static_cast<size_t>(whole.size())));
    if (length % group != 0)
        return false;
    for (qsizetype i = 0; i < length; i += group) {
        uint32_t value = 0;
        if (!ParseHexGroup(QStringView(whole).mid(i, group), value))
            return false;
        destination[stored++] = static_cast<Item>(value);
    }
    return true;
}

}  // namespace

// Succeeds on a short or empty text too, without telling how many bytes were filled; the others
// keep their content.
bool ReadHexBytesCompact(const pugi::xml_node& node, uint8_t* destination, size_t count)
{
    size_t stored = 0;
    return ReadCompact(node, destination, count, stored);
}

// Takes what was readable before a bad pair: "12zz" stores one byte and counts as success.
bool ReadHexBytesCompactCounted(const pugi::xml_node& node, uint8_t* destination, size_t count, size_t& stored)
{
    // An odd length, an empty text or a first pair without a digit store nothing.
    ReadCompact(node, destination, count, stored);
    return stored > 0;
}

bool ReadHexWordsCompact(const pugi::xml_node& node, uint16_t* destination, size_t count)
{
    size_t stored = 0;
    return ReadCompact(node, destination, count, stored);
}

bool ReadHexDWordsCompact(const pugi::xml_node& node, uint32_t* destination, size_t count)
{
    size_t stored = 0;
    return ReadCompact(node, destination, count, stored);
}

// --- Separated hexadecimal ----------------------------------------------------------

bool ReadHexBytesSeparated(const pugi::xml_node& node, uint8_t* destination, size_t count,
                           const InstruReadContext* context, CInstruStorage* store)
{
    return ReadSeparated(node, destination, count, kTagBytes, context, store);
}

bool ReadHexWordsSeparated(const pugi::xml_node& node, uint16_t* destination, size_t count,
                           const InstruReadContext* context, CInstruStorage* store)
{
    return ReadSeparated(node, destination, count, kTagWords, context, store);
}

bool ReadHexDWordsSeparated(const pugi::xml_node& node, uint32_t* destination, size_t count,
                            const InstruReadContext* context, CInstruStorage* store)
{
    return ReadSeparated(node, destination, count, kTagDWords, context, store);
}

// --- Kept copies ----------------------------------------------------------------------

void KeepReadCopy(const InstruReadContext& context, int32_t item, CInstruStorage& store, const void* data,
                  size_t size)
{
    InstruReadContext key = context;
    key.tag = item;
    const auto* bytes = static_cast<const uint8_t*>(data);
    store.Set(key, CInstruStorage::Entry(bytes, bytes + size));
}

// Demands the exact size, unlike ReadSeparated, which also accepts a smaller copy. Null means that
// no usable copy exists or that context or store is missing.
const CInstruStorage::Entry* FindReadCopy(const InstruReadContext* context, int32_t item,
                                          const CInstruStorage* store, size_t size)
{
    if (!context || !store)
        return nullptr;
    InstruReadContext key = *context;
    key.tag = item;
    const CInstruStorage::Entry* kept = store->Find(key);
    return kept && kept->size() == size ? kept : nullptr;
}
