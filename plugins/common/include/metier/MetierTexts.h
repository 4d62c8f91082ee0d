// The texts of a plug-in library: one file per language next to the library,
// named after it with "_%d.ini", section "CHAINES", keys in decimal.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/IniFile.h"

namespace metier {

// Escapes of a text value: backslash + n/N a line feed, + t/T a tab; before
// any other character the backslash stays and the character is dropped.
std::u16string UnescapeText(std::u16string_view value);

// The path of the text file of `language` for the library that holds
// `anchor` (any address inside it): the library's own path with everything
// from its last "." replaced by "_<language>.ini". Empty when the library's
// path cannot be found.
std::filesystem::path TextFilePath(const void* anchor, int language);

class MetierTextFile {
public:
    MetierTextFile() = default;
    explicit MetierTextFile(std::filesystem::path path);

    // The unescaped text of `key`, whatever its length; none when the key,
    // the section or the file is missing, or the value is "NULL".
    std::optional<std::u16string> Find(std::u16string_view key) const;
    std::optional<std::u16string> Find(int key) const;
    // The text as 8-bit Windows-1252 bytes.
    std::optional<std::string> FindBytes(std::u16string_view key) const;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    k52::platform::IniFile m_file;
};

// A missing page or print text: the line the library writes to the
// standard error, then the empty text.
void ReportMissingText(std::uint16_t type, int key, const std::filesystem::path& file);

}  // namespace metier
