// Where the TLS credentials come from: the settings file and the defaults.
#include "link/LinkSettings.h"
#include "link/TlsChannel.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
