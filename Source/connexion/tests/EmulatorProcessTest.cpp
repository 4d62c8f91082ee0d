// The workshop reaching k52emu started as a program of its own, each case in
// a network namespace of its own where only loopback exists (the emulator
// holds the discovery port there, and no datagram leaves the machine): the
// discovery service finds it, a session identifies it from the delivered
// catalogue, a program written to it reads back the same.
#include <cstring>
#include <memory>
#include <optional>
#include <thread>

#include <QCoreApplication>

#include "CodeImage.h"
#include "ConnexionTestSupport.h"
#include "LoaderChain.h"
#include "NetworkNamespaceCase.h"
#include "TestSupport.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dev/DevVexa.h"
#include "discovery/DiscoveryClient.h"
#include "discovery/EthPlcList.h"
#include "shell/ProgramFolders.h"

namespace {

constexpr std::uint32_t kLoopbackHost = 0x0100007F;    // 127.0.0.1 in the `host` form
constexpr std::uint32_t kLoopbackAddress = 0x7F000001;  // first octet most significant
constexpr const char* kIdentification = "12345678123456";

QString ProgramFolder()
{
    return qEnvironmentVariable("K52_PROGRAM_DIR", QCoreApplication::applicationDirPath());
}

// Between two looks at the discovery service's publications: a look never
// waits, and a spinning case would take a core from the programs it waits for.
constexpr auto kPollPause = std::chrono::milliseconds(10);

// The entry heard from 127.0.0.1 in the next publications; false when none
// came within a bound that only a failing case reaches.
bool HeardFromLoopback(CDiscoveryClient& client, disc::DiscoveryTable& table, int& index)
{
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (client.ReceivePublished(table))
            for (index = 0; index < table.ligne_size(); ++index)
                if (GetEntryHost(table, index) == kLoopbackHost)
                    return true;
        std::this_thread::sleep_for(kPollPause);
    }
    return false;
}

// k52emu as a separate program, over plain TCP or TLS, with the delivered
// catalogue loaded as the workshop loads it.
class EmulatorProcess : public ConnexionTest {
protected:
    bool StartEmulator(bool tls, const std::vector<std::string>& more = {})
    {
        if (port == 0)  // the next emulator takes the same port: the session keeps it
            port = linktest::FreeLoopbackPort();
        std::vector<std::string> argv{K52_EMU_PROGRAM, "--port", std::to_string(port), "--seconds", "120"};
        if (tls)
            argv.insert(argv.end(), {"--tls", "--cert", linktest::PkiFile("server.pem"), "--key",
                                     linktest::PkiFile("server.key"), "--ca", linktest::PkiFile("ca.pem")});
        argv.insert(argv.end(), more.begin(), more.end());
        emulator = std::make_unique<linktest::ChildProcess>(argv);
        return emulator->WaitFor("listening on 127.0.0.1:" + std::to_string(port), std::chrono::seconds(20));
    }

    bool LoadCatalogue()
    {
        SetExeDirectoryOverride(ProgramFolder());
        SetDevCatalogue(&catalogue);
        return catalogue.Load(QString(), false);
    }

    void TearDown() override
    {
        DeleteGestSessionComm();
        chain.Unload();
        if (emulator)
            emulator->StopAndCollect();
        SetDevCatalogue(nullptr);
        SetExeDirectoryOverride(QString());
    }

    linktest::TempConfig config;
    std::unique_ptr<linktest::ChildProcess> emulator;
    std::uint16_t port = 0;
    CDevCatalogueK52 catalogue;
    LoaderChain chain;
};

TEST_F(EmulatorProcess, DiscoveryFindsItByBroadcastAndByAddress)
{
    RUN_IN_NAMESPACE();
    ASSERT_TRUE(StartEmulator(false, {"--label", "PUMP STATION"})) << emulator->Output();
    // The service as the workshop runs it: its own addresses, its own sockets.
    CDiscoveryClient client;
    ASSERT_EQ(client.Start(), 1);
    ASSERT_TRUE(client.SendSearch()) << "loopback alone is enough to search";
    disc::DiscoveryTable table;
    int index = -1;
    ASSERT_TRUE(HeardFromLoopback(client, table, index)) << emulator->Output();
    QString text;
    GetEntryLabel(text, table, index);
    EXPECT_EQ(text, QStringLiteral("PUMP STATION"));
    GetEntrySerialText(text, table, index);
    EXPECT_EQ(text, QString::fromLatin1(kIdentification)) << "the name its certificate carries";
    EXPECT_EQ(table.ligne(index).type(), disc::VEXA) << "it announces a controller";
    EXPECT_EQ(table.ligne_size(), 1) << "the workshop never lists itself";

    // The add-controller dialog's check: a search sent to the address.
    ASSERT_TRUE(client.DeleteByProdId(table.ligne(index).code8(), table.ligne(index).productid()));
    EXPECT_FALSE(client.IsHostKnown(kLoopbackAddress));
    ASSERT_TRUE(client.SendSearchToIp(kLoopbackAddress, 0));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!client.IsHostKnown(kLoopbackAddress) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(kPollPause);
    EXPECT_TRUE(client.IsHostKnown(kLoopbackAddress));
    EXPECT_TRUE(client.Kill());
}

// Over plain TCP (no peer name) and over TLS (the peer name from discovery).
class EmulatorProcessLink : public EmulatorProcess, public ::testing::WithParamInterface<bool> {};

TEST_P(EmulatorProcessLink, ASessionIdentifiesItWritesAProgramAndReadsItBack)
{
    RUN_IN_NAMESPACE();
    setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
    ASSERT_TRUE(LoadCatalogue());
    QString error;
    ASSERT_TRUE(chain.Load(error)) << error.toStdString();
    ASSERT_TRUE(StartEmulator(GetParam())) << emulator->Output();

    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    GetMapPortEthernet().SetTcpPort(kLoopbackHost, port);
    session->SetEthernet(kLoopbackHost, QStringLiteral("K52EMU"));
    if (GetParam())
        session->SetPeerName(QString::fromLatin1(kIdentification));
    CDevVexa* found = nullptr;
    ASSERT_EQ(session->Open(true, &found), 1) << emulator->Output();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->GetReference(), QStringLiteral("51743133")) << "the catalogue's first Ethernet controller";
    EXPECT_TRUE(found->IsEthernetVariant());

    CDllK52DC46& bridge = chain.Bridge();
    std::int32_t result = 0;
    std::uint8_t answer[2] = {};
    ASSERT_EQ(bridge.ExistePasswd(5, answer, &result, nullptr), 1);
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    // An empty program with its author (bytes 128-159) and name (160-183).
    auto* bytes = reinterpret_cast<std::uint8_t*>(image.get());
    std::memcpy(bytes + 128, "Emulator test author", 20);
    std::memcpy(bytes + 160, "Emulated pump station", 21);
    ASSERT_EQ(bridge.WriteProgramme(5, bytes, nullptr, nullptr, &result, &found->Record(), nullptr), 1) << result;

    // Each transfer asks for the controller's permission (no password: granted).
    ASSERT_EQ(bridge.ExistePasswd(5, answer, &result, nullptr), 1);
    auto read = std::make_unique<CodeImage>();
    std::memset(read.get(), 0, sizeof *read);
    ASSERT_EQ(bridge.ReadProgramme(5, reinterpret_cast<std::uint8_t*>(read.get()), nullptr, nullptr, &result,
                                   &found->Record()),
              1)
        << result;
    const auto* back = reinterpret_cast<const std::uint8_t*>(read.get());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(back + 128), 56),
              std::string(reinterpret_cast<const char*>(bytes + 128), 56))
        << "the program's author and name read back as written";
    EXPECT_EQ(back[250], 0x55) << "the controller holds a program";
    EXPECT_EQ(session->Close(), 1);
}

// Each switch makes the emulator another controller of the catalogue: the
// workshop identifies it as that one, and its discovery answer comes from it.
TEST_F(EmulatorProcess, EachControllerSwitchIsIdentifiedAsThatController)
{
    RUN_IN_NAMESPACE();
    setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
    ASSERT_TRUE(LoadCatalogue());
    QString error;
    ASSERT_TRUE(chain.Load(error)) << error.toStdString();
    CDiscoveryClient client;
    ASSERT_EQ(client.Start(), 1);
    struct Case {
        std::string choice;
        QString reference;
    };
    const Case cases[] = {
        {"", QStringLiteral("51743133")},  // the first Ethernet controller
        {"51741103", QStringLiteral("51741103")},
        {"51741203", QStringLiteral("51741203")},
        {"51745103", QStringLiteral("51745103")},
        {"51741123", QStringLiteral("51741123")},
        {"1", QStringLiteral("51741103")},  // by its number in k52emu --list
        {"5", QStringLiteral("51743133")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        std::vector<std::string> switches{"--label", "EMU " + c.choice};
        if (!c.choice.empty())
            switches.insert(switches.end(), {"--controller", c.choice});
        ASSERT_TRUE(StartEmulator(false, switches)) << emulator->Output();

        ASSERT_TRUE(client.SendSearch());
        disc::DiscoveryTable table;
        int index = -1;
        QString label;
        // The label as the controller keeps it, without its trailing space.
        const QString expected = QString::fromStdString("EMU " + c.choice).trimmed();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (label != expected && std::chrono::steady_clock::now() < giveUp)
            if (HeardFromLoopback(client, table, index))
                GetEntryLabel(label, table, index);
        EXPECT_EQ(label, expected) << emulator->Output();

        CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
        GetMapPortEthernet().SetTcpPort(kLoopbackHost, port);
        session->SetEthernet(kLoopbackHost, label);
        CDevVexa* found = nullptr;
        ASSERT_EQ(session->Open(true, &found), 1) << emulator->Output();
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->GetReference(), c.reference);
        CIdentiteCible identity;
        EXPECT_EQ(identity.Read(), 0) << "identified, and its software fits its description; " << emulator->Output();
        EXPECT_EQ(identity.base, found);
        session->Close();
        emulator->StopAndCollect();
    }
    EXPECT_TRUE(client.Kill());
}

INSTANTIATE_TEST_SUITE_P(Links, EmulatorProcessLink, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Tcp"; });

}  // namespace
