#include "link/LinkSettings.h"

#include "link/TlsChannel.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

constexpr const char* kSettingsFile = "K52Comm.ini";
constexpr const char* kSection = "Link";
// A PEM certificate chain or key is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxCredentialFileBytes = 256 * 1024;

std::string Trim(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string ReadTextFile(const std::filesystem::path& path, std::uintmax_t maxBytes, bool& ok)
{
    ok = false;
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size > maxBytes)
        return {};
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = !in.bad();
    return text;
}

std::filesystem::path Resolve(const std::filesystem::path& folder, const std::string& name)
{
    const std::filesystem::path path(name);
    return path.is_absolute() ? path : folder / path;
}

} // namespace

std::filesystem::path UserConfigFolder()
{
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    return std::filesystem::current_path();
}

std::optional<std::string> IniValue(const std::string& text, const std::string& section, const std::string& key)
{
    std::istringstream lines(text);
    std::string line;
    bool inSection = false;
    while (std::getline(lines, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';')
            continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            inSection = close != std::string::npos && SameName(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        const auto equals = line.find('=');
        if (inSection && equals != std::string::npos && SameName(Trim(line.substr(0, equals)), key))
            return Trim(line.substr(equals + 1));
    }
    return std::nullopt;
}

TlsCredentialFiles ReadTlsCredentialFiles()
{
    const std::filesystem::path folder = UserConfigFolder();
    bool ok = false;
    const std::string text = ReadTextFile(folder / kSettingsFile, 64 * 1024, ok);
    auto value = [&](const char* key, const char* fallback) {
        const auto found = ok ? IniValue(text, kSection, key) : std::nullopt;
        return Resolve(folder, found && !found->empty() ? *found : fallback);
    };
    return {value("TlsCaFile", "tls/ca.pem"), value("TlsCertFile", "tls/client.pem"),
            value("TlsKeyFile", "tls/client.key")};
}

bool LoadTlsCredentials(const TlsCredentialFiles& files, TlsCredentials& credentials)
{
    bool ca = false, cert = false, key = false;
    credentials.caPem = ReadTextFile(files.caFile, kMaxCredentialFileBytes, ca);
    credentials.certPem = ReadTextFile(files.certFile, kMaxCredentialFileBytes, cert);
    credentials.keyPem = ReadTextFile(files.keyFile, kMaxCredentialFileBytes, key);
    if (ca && cert && key)
        return true;
    credentials.Wipe();
    return false;
}
