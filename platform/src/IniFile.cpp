/*
 * Holds an INI file as a list of lines, each with its own ending, so that an edit leaves the text
 * of the other lines as it was. Parse chooses the encoding from the byte order mark or by trying
 * UTF-8, and the work is done in UTF-16. Serialize returns to that encoding, except that
 * Windows-1252 gives way to UTF-8 when it could not carry the text. Reading and setting share the
 * same section and key search, so both act on the first match. The profile functions at the end
 * load the file anew on each call.
 */
#include "platform/IniFile.h"

#include <algorithm>
#include <climits>
#include <fstream>
#include <sstream>

#include "CaseFold.h"
#include "platform/FileReplace.h"
#include "Unicode.h"
#include "platform/CodePage1252.h"

namespace k52::platform {
namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";

bool IsBlank(char16_t ch)
{
    // A carriage return counts as blank because Parse removes only the one directly before a line
    // feed; a stray one stays in the line's text.
    return ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\v' || ch == u'\f';
}

std::u16string_view Trim(std::u16string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

std::u16string_view Unquote(std::u16string_view value)
{
    // Only one matching pair is removed. A lone quote character is too short to be a pair and is
    // kept, as are quotes of two different kinds.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The name of a "[section]" line, or nothing when the line is not one.
std::optional<std::u16string_view> SectionName(std::u16string_view line)
{
    line = Trim(line);
    if (!line.starts_with(u'['))
        return std::nullopt;
    line.remove_prefix(1);
    // Without a closing bracket, find returns npos and the rest of the line becomes the name, so
    // "[abc" names abc. Text after the bracket is ignored.
    return Trim(line.substr(0, line.find(u']')));
}

// Both members are views into the line they were split from, and must not be used once that line
// changes.
struct KeyValue {
    std::u16string_view key;
    std::u16string_view value;
};

// The key and raw value of a "key=value" line, or nothing for other lines.
std::optional<KeyValue> SplitKeyValue(std::u16string_view line)
{
    const std::u16string_view trimmed = Trim(line);
    if (trimmed.empty() || trimmed.front() == u';' || trimmed.front() == u'[')
        return std::nullopt;
    // The first equals sign divides the line: "a=b=c" gives key a and value b=c. The value may be
    // empty.
    const std::size_t equals = trimmed.find(u'=');
    if (equals == std::u16string_view::npos)
        return std::nullopt;
    return KeyValue{Trim(trimmed.substr(0, equals)), Trim(trimmed.substr(equals + 1))};
}

bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; });
}

std::u16string DecodeUtf16Le(std::string_view bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    // Units are built from bytes, low one first, so the result does not depend on the host's byte
    // order. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text.push_back(char16_t(static_cast<unsigned char>(bytes[i]) |
                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
}

std::string EncodeUtf16Le(std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t ch : text) {
        bytes.push_back(char(ch & 0xFF));
        bytes.push_back(char(ch >> 8));
    }
    return bytes;
}

}  // namespace

IniFile IniFile::Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened looks the same as an empty one. Callers that go on to write
    // must tell them apart themselves, as WriteProfileString does.
    if (!in)
        return IniFile();
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return Parse(std::move(bytes).str());
}

IniFile IniFile::Parse(std::string_view bytes)
{
    IniFile file;
    std::u16string text;
    if (bytes.starts_with(kUtf16LeBom)) {
        file.encoding_ = Encoding::Utf16LeWithBom;
        text = DecodeUtf16Le(bytes.substr(kUtf16LeBom.size()));
    } else if (bytes.starts_with(kUtf8Bom)) {
        file.encoding_ = Encoding::Utf8WithBom;
        text = detail::Utf8ToUtf16Lossy(bytes.substr(kUtf8Bom.size()));
    } else if (auto utf8 = IsAscii(bytes) ? std::nullopt : detail::Utf8ToUtf16(bytes)) {
        file.encoding_ = Encoding::Utf8;
        text = std::move(*utf8);
    } else {
        // Reached by pure ASCII as well as by bytes that are not valid UTF-8. The encoding keeps
        // its initial value here.
        text = DecodeCp1252(bytes);
    }

    const std::u16string_view all = text;
    file.lines_.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), u'\n')) + 1);
    bool newlineSeen = false;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t feed = all.find(u'\n', start);
        if (feed == std::u16string_view::npos) {
            // Text after the last line feed is kept with an empty ending, so the file is written
            // back without gaining one. Insert adds the ending if a line has to follow.
            file.lines_.push_back({std::u16string(all.substr(start)), {}});
            break;
        }
        // The first test keeps the look-behind inside this line; for an empty line at the start of
        // the text, it would otherwise read before the first character.
        const bool crlf = feed > start && all[feed - 1] == u'\r';
        const std::size_t end = crlf ? feed - 1 : feed;
        file.lines_.push_back({std::u16string(all.substr(start, end - start)),
                               crlf ? u"\r\n" : u"\n"});
        // The first ending found becomes the one for inserted lines; existing lines keep theirs,
        // even in a file that mixes both kinds.
        if (!newlineSeen) {
            file.newline_ = file.lines_.back().ending;
            newlineSeen = true;
        }
        start = feed + 1;
    }
    return file;
}

std::optional<std::size_t> IniFile::FindSection(std::u16string_view section) const
{
    // The first section of that name wins. Keys in a later section with the same name are not
    // found.
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const auto name = SectionName(lines_[i].text);
        if (name && detail::EqualIgnoringCase(*name, section))
            return i;
    }
    return std::nullopt;
}

std::optional<std::size_t> IniFile::FindKey(std::size_t sectionLine, std::u16string_view key) const
{
    for (std::size_t i = sectionLine + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i) {
        const auto pair = SplitKeyValue(lines_[i].text);
        if (pair && detail::EqualIgnoringCase(pair->key, key))
            return i;
    }
    return std::nullopt;
}

std::optional<std::u16string> IniFile::Find(std::u16string_view section, std::u16string_view key) const
{
    // Names are stored and compared without their outer blanks.
    section = Trim(section);
    key = Trim(key);
    const auto sectionLine = FindSection(section);
    const auto keyLine = sectionLine ? FindKey(*sectionLine, key) : std::nullopt;
    if (!keyLine)
        return std::nullopt;
    // FindKey returns only lines that split into key and value, so the result can be dereferenced.
    // It is copied because the view points into the stored line.
    return std::u16string(Unquote(SplitKeyValue(lines_[*keyLine].text)->value));
}

std::u16string IniFile::GetString(std::u16string_view section, std::u16string_view key,
                                  std::u16string_view defaultValue) const
{
    // The default serves a missing key only: "key=" is found and gives an empty string.
    return Find(section, key).value_or(std::u16string(defaultValue));
}

int IniFile::GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) const
{
    const auto value = Find(section, key);
    if (!value)
        return defaultValue;
    std::u16string_view digits = *value;
    const bool negative = digits.starts_with(u'-');
    if (negative || digits.starts_with(u'+'))
        digits.remove_prefix(1);
    long long number = 0;
    for (char16_t ch : digits) {
        // Reading stops at the first character that is not a digit, so "12abc" gives 12 and "abc"
        // gives 0, not the default.
        if (ch < u'0' || ch > u'9')
            break;
        // Capping at each step keeps long inputs from overflowing. The cap is one above INT_MAX,
        // 2147483648, so that "-2147483648" can still reach INT_MIN; a positive number is brought
        // down to INT_MAX below.
        number = std::min<long long>(number * 10 + (ch - u'0'), 1LL + INT_MAX);
    }
    return static_cast<int>(negative ? std::max<long long>(-number, INT_MIN)
                                     : std::min<long long>(number, INT_MAX));
}

void IniFile::Insert(std::size_t at, std::u16string text)
{
    // A last line without an ending would otherwise run together with the inserted text.
    if (at > 0 && lines_[at - 1].ending.empty())
        lines_[at - 1].ending = newline_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), Line{std::move(text), newline_});
}

bool IniFile::SetString(std::u16string_view section, std::u16string_view key,
                        std::u16string_view value)
{
    const auto breaksLine = [](std::u16string_view text) {
        return text.find_first_of(u"\r\n") != std::u16string_view::npos;
    };
    // Refuses, before anything is changed, names and values that would break the line structure or
    // be read back as something else, such as a key starting with a semicolon, which would become
    // a comment.
    if (breaksLine(section) || breaksLine(key) || breaksLine(value) ||
        key.find(u'=') != std::u16string_view::npos ||
        section.find(u']') != std::u16string_view::npos || Trim(section).empty() ||
        Trim(key).empty() || Trim(key).starts_with(u';') || Trim(key).starts_with(u'['))
        return false;
    // As the reader sees them: blanks around a name would add a line per set.
    section = Trim(section);
    key = Trim(key);

    // Rather than lose a character Windows-1252 lacks, the whole file moves to UTF-8.
    if (encoding_ == Encoding::Cp1252 &&
        !(FitsCp1252(section) && FitsCp1252(key) && FitsCp1252(value)))
        encoding_ = Encoding::Utf8;

    const auto sectionLine = FindSection(section);
    if (!sectionLine) {
        // The size is taken again for the second insertion, which puts the key below its new
        // section.
        Insert(lines_.size(), u"[" + std::u16string(section) + u"]");
        Insert(lines_.size(), std::u16string(key) + u"=" + std::u16string(value));
        return true;
    }
    if (const auto keyLine = FindKey(*sectionLine, key)) {
        // The key keeps the spelling already in the file: setting NAME to 2 on " Name = 1" gives
        // "Name=2". Blanks around the key and the equals sign are dropped.
        const std::u16string writtenKey(SplitKeyValue(lines_[*keyLine].text)->key);
        lines_[*keyLine].text = writtenKey + u"=" + std::u16string(value);
        return true;
    }
    // A new key goes after the last non-blank line of its section.
    std::size_t last = *sectionLine;
    // If the section is empty, the position stays at its header. Blank lines that separate it from
    // the next section remain below the new key; comments count as content.
    for (std::size_t i = last + 1; i < lines_.size() && !SectionName(lines_[i].text); ++i)
        if (!Trim(lines_[i].text).empty())
            last = i;
    Insert(last + 1, std::u16string(key) + u"=" + std::u16string(value));
    return true;
}

std::string IniFile::Serialize() const
{
    std::u16string text;
    for (const Line& line : lines_)
        text += line.text + line.ending;
    switch (encoding_) {
    case Encoding::Utf16LeWithBom:
        return std::string(kUtf16LeBom) + EncodeUtf16Le(text);
    case Encoding::Utf8WithBom:
        return std::string(kUtf8Bom) + detail::Utf16ToUtf8(text);
    case Encoding::Utf8:
        return detail::Utf16ToUtf8(text);
    case Encoding::Cp1252:
        break;
    }
    // Windows-1252 bytes that happen to form UTF-8 would be read back as
    // UTF-8, changing the text: such a file is written as UTF-8 whole.
    std::string bytes = EncodeCp1252(text);
    // For example, the two characters U+00C3 U+00A9 become bytes C3 A9, which UTF-8 reads as the
    // single U+00E9. Plain ASCII is exempt, being the same in both encodings.
    if (!IsAscii(bytes) && detail::Utf8ToUtf16(bytes))
        return detail::Utf16ToUtf8(text);
    return bytes;
}

bool IniFile::Write(const std::filesystem::path& path) const
{
    // The replacement is written to a temporary file and renamed into place, so a failure before
    // the rename leaves the old content.
    return ReplaceFileContents(path, Serialize());
}

std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue)
{
    return IniFile::Read(file).GetString(section, key, defaultValue);
}

int ReadProfileInt(const std::filesystem::path& file, std::u16string_view section,
                   std::u16string_view key, int defaultValue)
{
    return IniFile::Read(file).GetInt(section, key, defaultValue);
}

bool WriteProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value)
{
    std::error_code error;
    // A missing file passes this test and is read as empty, so setting a value creates it.
    if (std::filesystem::exists(file, error) && !std::ifstream(file, std::ios::binary))
        return false;  // unreadable: rewriting it would lose what it holds
    IniFile ini = IniFile::Read(file);
    // A refused name or value stops here, before the file on disk is touched.
    return ini.SetString(section, key, value) && ini.Write(file);
}

}  // namespace k52::platform
