/*
 * Finds the text file that lies beside a loaded library and serves its texts by key. TextFilePath
 * builds the path from an address inside the library, and MetierTextFile reads the file once on
 * construction. Its lookups all end in the string-key Find, which decodes escapes; FindBytes then
 * encodes the result as code page 1252.
 */
#include "metier/MetierTexts.h"

#include <dlfcn.h>

#include <cstdio>

#include "platform/CodePage1252.h"

namespace metier {

std::u16string UnescapeText(std::u16string_view value)
{
    std::u16string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char16_t c = value[i];
        // A backslash at the very end has no partner and is kept as it is.
        if (c != u'\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        const char16_t next = value[++i];
        if (next == u'n' || next == u'N')
            out += u'\n';
        else if (next == u't' || next == u'T')
            out += u'\t';
        else
            out += u'\\';
    }
    return out;
}

std::filesystem::path TextFilePath(const void* anchor, int language)
{
    Dl_info info{};
    // dladdr names the file that holds the anchor address, so the result depends on which library
    // the anchor belongs to. An empty path reports failure.
    if (!anchor || dladdr(anchor, &info) == 0 || !info.dli_fname || !*info.dli_fname)
        return {};
    std::error_code error;
    std::filesystem::path library(info.dli_fname);
    if (!library.is_absolute())
        library = std::filesystem::weakly_canonical(library, error);
    if (error)
        return {};
    std::string text = library.string();
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.erase(dot);
    // For language 3, "/x/K.so" becomes "/x/K_3.ini".
    return text + "_" + std::to_string(language) + ".ini";
}

MetierTextFile::MetierTextFile(std::filesystem::path path)
    : m_path(std::move(path)), m_file(k52::platform::IniFile::Read(m_path))
{
}

std::optional<std::u16string> MetierTextFile::Find(std::u16string_view key) const
{
    const std::optional<std::u16string> value = m_file.Find(u"CHAINES", key);
    // A text of "NULL" is treated like an absent key; the test comes before the escapes are
    // decoded.
    if (!value || *value == u"NULL")
        return std::nullopt;
    return UnescapeText(*value);
}

std::optional<std::u16string> MetierTextFile::Find(int key) const
{
    const std::string digits = std::to_string(key);
    return Find(std::u16string(digits.begin(), digits.end()));
}

std::optional<std::string> MetierTextFile::FindBytes(std::u16string_view key) const
{
    const std::optional<std::u16string> text = Find(key);
    if (!text)
        return std::nullopt;
    return k52::platform::EncodeCp1252(*text);
}

void ReportMissingText(std::uint16_t type, int key, const std::filesystem::path& file)
{
    std::fprintf(stderr, "FM N° %d. La chaîne suivante %d est introuvable dans le fichier %s\n", type, key,
                 file.string().c_str());
}

}  // namespace metier
