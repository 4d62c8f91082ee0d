// The ini reader and writer: any bytes parse, and what is set reads back.
#include "platform/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using k52::platform::IniFile;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile file = IniFile::Parse(bytes);
    file.GetString(u"Link", u"TlsKeyFile", u"");
    file.GetInt(u"FM", u"00042", 7);
    // A value taken from the input itself, set and read back through a rewrite.
    std::u16string value;
    for (std::size_t i = 0; i < size && i < 16; ++i)
        value.push_back(static_cast<char16_t>(data[i] | (i % 3 == 0 ? 0x100 : 0)));
    // As the profile rules read a value: outer blanks and one pair of quotes go.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f'; };
    const bool readsAsWritten = value.empty()
                                || (!blank(value.front()) && !blank(value.back()) && value.front() != u'"'
                                    && value.front() != u'\'');
    if (file.SetString(u" Fuzz ", u" key ", value) && readsAsWritten) {
        const IniFile back = IniFile::Parse(file.Serialize());
        if (back.GetString(u"fuzz", u"KEY", u"<none>") != value)
            std::abort();
    }
    return 0;
}
