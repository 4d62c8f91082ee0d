/*
 * Looks a port name up in the user's settings and yields its device path, or nothing. The settings
 * are read again at each call, so an edited table counts from the next one.
 */
#include "SerialPorts.h"

#include "link/LinkSettings.h"
#include "platform/IniFile.h"

#include <string>

std::optional<std::filesystem::path> ResolveSerialPort(std::string_view portName)
{
    if (portName.empty())
        return std::nullopt;
    std::u16string key;
    for (char c : portName) {
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7E || c == '=')
            return std::nullopt;
        key += static_cast<char16_t>(c);
    }
    const auto settings = k52::platform::IniFile::Read(UserConfigFolder() / "K52Comm.ini");
    const std::u16string device = settings.GetString(u"SerialPorts", key, u"");
    std::string path;
    for (char16_t c : device) {
        if (c > 0x7E)
            return std::nullopt;
        path += static_cast<char>(c);
    }
    // A key that is missing reads as empty and ends here, as does a relative path.
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    return std::filesystem::path(path);
}
