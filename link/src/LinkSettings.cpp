/*
 * Finds the TLS credential files through the user's configuration folder and loads their PEM
 * texts. Paths come from the ini file, key by key, with fixed defaults for the keys left empty.
 * Loading judges the key file's mode before it reads anything, and ends with either all three
 * texts or wiped credentials.
 */
#include "link/LinkSettings.h"

#include "link/TlsChannel.h"

#include "platform/IniFile.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kSettingsFile = "K52Comm.ini";
constexpr const char16_t* kSection = u"Link";
constexpr const char16_t* kCredentialKeys[] = {u"TlsCaFile", u"TlsCertFile", u"TlsKeyFile"};
constexpr const char* kDefaultCredentialFolder = "tls";
// A PEM certificate chain or key is a few kilobytes; anything far larger is not one.
constexpr std::uintmax_t kMaxCredentialFileBytes = 256 * 1024;

// An empty file gives an empty text with `ok` true, so callers must judge by `ok` and not by the
// text. A file of exactly `maxBytes` still passes.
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

std::filesystem::path Resolve(const std::filesystem::path& folder, const std::filesystem::path& path)
{
    return path.is_absolute() ? path : folder / path;
}

} // namespace

std::filesystem::path UserConfigFolder()
{
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules ask, and HOME decides
    // instead.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return xdg;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".config";
    // With neither variable usable, the settings depend on the directory the process runs in.
    return std::filesystem::current_path();
}

std::filesystem::path LinkSettingsFile()
{
    return UserConfigFolder() / kSettingsFile;
}

// One non-empty key makes the ini file the source, whether or not the file it names exists.
// Otherwise the default folder counts if it is a directory; an empty path means no settings.
std::filesystem::path TlsSettingsSource()
{
    const std::filesystem::path file = LinkSettingsFile();
    const auto settings = k52::platform::IniFile::Read(file);
    for (const char16_t* key : kCredentialKeys)
        if (!settings.GetString(kSection, key, u"").empty())
            return file;
    std::error_code error;
    const std::filesystem::path folder = UserConfigFolder() / kDefaultCredentialFolder;
    return std::filesystem::is_directory(folder, error) ? folder : std::filesystem::path();
}

bool TlsSettingsPresent()
{
    return !TlsSettingsSource().empty();
}

TlsCredentialFiles ReadTlsCredentialFiles()
{
    const std::filesystem::path folder = UserConfigFolder();
    const auto settings = k52::platform::IniFile::Read(folder / kSettingsFile);
    // Each key falls back on its own: with only TlsCaFile set, the certificate is still
    // tls/client.pem under the configuration folder.
    auto value = [&](const char16_t* key, const char* fallback) {
        const std::u16string found = settings.GetString(kSection, key, u"");
        return Resolve(folder, found.empty() ? std::filesystem::path(fallback) : std::filesystem::path(found));
    };
    return {value(u"TlsCaFile", "tls/ca.pem"), value(u"TlsCertFile", "tls/client.pem"),
            value(u"TlsKeyFile", "tls/client.key")};
}

std::string KeyFileExposure(const std::filesystem::path& keyFile)
{
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::perms mode = fs::status(keyFile, error).permissions();
    if (error)
        return {};  // a missing file is reported as unreadable
    // Any bit for group or others counts: 0640 leaves 0040 and is refused, while 0600 and 0400
    // leave nothing and pass.
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    if ((mode & others) == fs::perms::none)
        return {};
    return "The private key file " + keyFile.string()
           + " can be read by other users; set its mode to 0600 (chmod 600 " + keyFile.string() + ").";
}

bool LoadTlsCredentials(const TlsCredentialFiles& files, TlsCredentials& credentials, std::string* problem,
                        CredentialFailure* failure)
{
    if (std::string exposure = KeyFileExposure(files.keyFile); !exposure.empty()) {
        if (problem)
            *problem = std::move(exposure);
        if (failure)
            *failure = {files.keyFile, true};
        credentials.Wipe();
        return false;
    }
    bool ca = false, cert = false, key = false;
    credentials.caPem = ReadTextFile(files.caFile, kMaxCredentialFileBytes, ca);
    credentials.certPem = ReadTextFile(files.certFile, kMaxCredentialFileBytes, cert);
    credentials.keyPem = ReadTextFile(files.keyFile, kMaxCredentialFileBytes, key);
    if (ca && cert && key)
        return true;
    // When several files fail, only the first is reported, in the order authority, certificate,
    // key.
    const std::filesystem::path& missing = !ca ? files.caFile : !cert ? files.certFile : files.keyFile;
    if (failure)
        *failure = {missing, false};
    if (problem) {
        std::error_code error;
        *problem = std::filesystem::exists(missing, error)
                       ? "the file " + missing.string() + " cannot be read"
                       : "the file " + missing.string() + " does not exist";
    }
    // The texts that did load, perhaps the private key, must not outlive the failure.
    credentials.Wipe();
    return false;
}
