// Private-profile (ini) files, with the rules the system's files were written for:
//
// - "[section]" lines open a section; "key=value" lines belong to the last one;
//   lines whose first non-blank character is ';' are comments;
// - section and key names compare ignoring case, and the first match wins;
// - values are trimmed, and one pair of matching quotes around them is dropped;
// - a missing file, section or key gives the caller's default;
// - writing changes only the line of the key (or adds it, and its section when
//   missing) and keeps every other line, comment and line ending as it was.
//
// Files are 8-bit Windows-1252 text unless they start with a UTF-16LE or UTF-8
// byte-order mark or are valid UTF-8 throughout; they are written back the same
// way. A value that Windows-1252 cannot hold turns a Windows-1252 file into UTF-8
// rather than losing characters.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace k52::platform {

class IniFile {
public:
    enum class Encoding : std::uint8_t { Cp1252, Utf8, Utf8WithBom, Utf16LeWithBom };

    IniFile() = default;

    // The file at `path`; a missing or unreadable file reads as an empty one.
    static IniFile Read(const std::filesystem::path& path);
    // The file whose bytes are `bytes`.
    static IniFile Parse(std::string_view bytes);

    std::optional<std::u16string> Find(std::u16string_view section, std::u16string_view key) const;
    std::u16string GetString(std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue) const;
    // The leading decimal number of the value (with an optional sign), 0 when it
    // has none; the default only when the key is missing.
    int GetInt(std::u16string_view section, std::u16string_view key, int defaultValue) const;

    // False, changing nothing, for names or values that cannot be written as one
    // line (a line break anywhere, '=' in a key, ']' in a section name, an empty
    // section or key name).
    bool SetString(std::u16string_view section, std::u16string_view key, std::u16string_view value);

    std::string Serialize() const;
    // False when the file cannot be written; the file on disk is then unchanged.
    bool Write(const std::filesystem::path& path) const;

    Encoding encoding() const { return encoding_; }

private:
    struct Line {
        std::u16string text;
        std::u16string ending;  // "\r\n", "\n", or empty for a last line without one
    };

    std::optional<std::size_t> FindSection(std::u16string_view section) const;
    std::optional<std::size_t> FindKey(std::size_t sectionLine, std::u16string_view key) const;
    void Insert(std::size_t at, std::u16string text);

    std::vector<Line> lines_;
    Encoding encoding_ = Encoding::Cp1252;
    std::u16string newline_ = u"\n";  // that of the file once read
};

// One-call forms: each reads the file afresh, as the system's callers expect.
std::u16string ReadProfileString(const std::filesystem::path& file, std::u16string_view section,
                                 std::u16string_view key, std::u16string_view defaultValue);
int ReadProfileInt(const std::filesystem::path& file, std::u16string_view section,
                   std::u16string_view key, int defaultValue);
bool WriteProfileString(const std::filesystem::path& file, std::u16string_view section,
                        std::u16string_view key, std::u16string_view value);

}  // namespace k52::platform
