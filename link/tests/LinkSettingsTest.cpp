// Where the TLS credentials come from: the settings file and the defaults.
#include "link/LinkSettings.h"
#include "link/TlsChannel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

TEST(LinkSettings, FilesStartInTheConfigFolder)
{
    linktest::TempConfig config;
    config.WriteIni("");
    TlsCredentialFiles files = ReadTlsCredentialFiles();
    EXPECT_EQ(files.caFile, config.Folder() / "tls/ca.pem");
    EXPECT_EQ(files.certFile, config.Folder() / "tls/client.pem");
    EXPECT_EQ(files.keyFile, config.Folder() / "tls/client.key");

    config.WriteIni("[Link]\nTlsCaFile=authority.pem\nTlsKeyFile=/abs/key.pem\n");
    files = ReadTlsCredentialFiles();
    EXPECT_EQ(files.caFile, config.Folder() / "authority.pem");
    EXPECT_EQ(files.keyFile, "/abs/key.pem");

    TlsCredentials credentials;
    EXPECT_FALSE(LoadTlsCredentials(files, credentials));
    EXPECT_TRUE(credentials.caPem.empty());
}

// The settings of the serial ports and of the link are looked for here: a
// relative $XDG_CONFIG_HOME would move with the working folder, so it is
// passed over as the desktop's rules ask.
TEST(LinkSettings, ConfigFolderFollowsAnAbsoluteXdgFolderThenTheHomeThenTheWorkingFolder)
{
    struct Saved {
        const char* name;
        std::optional<std::string> value;
    };
    std::vector<Saved> saved;
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
        const char* value = std::getenv(name);
        saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
    }
    const struct {
        const char* xdg;   // nullptr: unset
        const char* home;  // nullptr: unset
        std::filesystem::path expected; // empty: the working folder
    } cases[] = {
        {"/srv/cfg", "/home/ana", "/srv/cfg"},
        {"cfg", "/home/ana", "/home/ana/.config"},
        {"", "/home/ana", "/home/ana/.config"},
        {nullptr, "/home/ana", "/home/ana/.config"},
        {nullptr, "", {}},
        {nullptr, nullptr, {}},
    };
    for (const auto& c : cases) {
        const auto set = [](const char* name, const char* value) {
            value ? setenv(name, value, 1) : unsetenv(name);
        };
        set("XDG_CONFIG_HOME", c.xdg);
        set("HOME", c.home);
        const std::filesystem::path expected = c.expected.empty() ? std::filesystem::current_path() : c.expected;
        EXPECT_EQ(UserConfigFolder(), expected) << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)")
                                                << " HOME=" << (c.home ? c.home : "(unset)");
    }
    for (const auto& [name, value] : saved)
        value ? setenv(name, value->c_str(), 1) : unsetenv(name);
}

} // namespace
