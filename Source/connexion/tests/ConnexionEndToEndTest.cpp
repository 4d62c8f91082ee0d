// A fresh session against the controller emulator through the real loader
// bridge, format converter, loader and Ethernet link driver: it connects,
// identifies the controller from its identity and ends the link.
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include <QElapsedTimer>

#include "LangTable.h"
#include "base/BaseUserInteraction.h"
#include "platform/ScriptedMessageHost.h"
#include "ScopedEnvironment.h"
#include "shell/FormatMessageText.h"

#include "CodeImage.h"
#include "ConnexionTestSupport.h"
#include "LoaderChain.h"
#include "TestSupport.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/EthernetSettings.h"
#include "connexion/IdentiteCible.h"
#include "connexion/IhmMonitorThread.h"
#include "dev/DevVexa.h"
#include "dll/DllK52DC46.h"
#include "MonitoringRecords.h"
#include "platform/CodePage1252Qt.h"

namespace {

// Over plain TCP and over TLS.
class SessionEndToEnd : public ConnexionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        emulator.emplace(GetParam() ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator->Start()) << emulator->Error();
        QString error;
        ASSERT_TRUE(chain.Load(error)) << error.toStdString();

        std::memcpy(controller.PristineRecord().RefCtlg, "SR3B261", 7);
        controller.registrationFlag = 0;
        controller.SelectOperatingMode(0);
        emulator->WithState([&](k52emu::ControllerState& state) {
            k52emu::Bytes identity = state.Read(k52emu::AddressSpace::Base, k52emu::kIdentity, k52emu::kIdentityBytes);
            const char reference[] = "SR3B261";
            std::copy(reference, reference + 7, identity.begin() + 18);
            state.Store(k52emu::AddressSpace::Base, k52emu::kIdentity, identity);
            // The product range: kind 4 and the reference.
            state.Store(k52emu::AddressSpace::Base, k52emu::kProductRange,
                        {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
        });

        ConnexionServices services = GetConnexionServices();
        services.findDevice = [this](const QString& reference, std::uint32_t kind) -> CDevBase* {
            return kind == kDevKindVexa && reference == QStringLiteral("SR3B261") ? &controller : nullptr;
        };
        SetConnexionServices(services);
        GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
    }
    void TearDown() override
    {
        DeleteGestSessionComm();
        chain.Unload();
        if (emulator)
            emulator->Stop();
    }

    // 127.0.0.1, first octet in the lowest byte.
    static constexpr std::uint32_t kLoopback = 0x0100007F;
    // Where the controller keeps its program's parameters.
    static constexpr std::uint32_t kParameterZone = 0x80000;

    linktest::TempConfig config;
    std::optional<k52emu::ControllerEmulator> emulator;
    LoaderChain chain;
    CDevVexa controller;
};

TEST_P(SessionEndToEnd, AFreshSessionConnectsAndIdentifiesTheController)
{
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    if (GetParam()) {
        ASSERT_EQ(session->Open(true), 0) << "TLS without a peer name is refused";
        session->SetPeerName(QString::fromLatin1(linktest::kPeerName));
    } else {
        session->GetParamComm()->TlsFlag = 0;
    }
    CDevVexa* found = nullptr;
    ASSERT_EQ(session->Open(true, &found), 1);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);
    EXPECT_EQ(found, &controller);
    EXPECT_EQ(chain.Bridge().TargetSettings().labelZoneBytes, kDllLabelZoneBytes);
    EXPECT_EQ(session->Close(), 1);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
}

TEST_P(SessionEndToEnd, EthernetSettingsChangeOnlyTheirBytesOfTheControllersTable)
{
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    if (GetParam())
        session->SetPeerName(QString::fromLatin1(linktest::kPeerName));
    else
        session->GetParamComm()->TlsFlag = 0;
    k52emu::Bytes before;
    emulator->WithState([&](k52emu::ControllerState& state) {
        k52emu::Bytes table(k52emu::kConfigTableBytes);
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = static_cast<std::uint8_t>(i * 13 + 5);
        std::memset(&table[kEthBlockOffset], 'Q', kEthLabelBytes);
        state.Store(k52emu::AddressSpace::Base, k52emu::kConfigTable, table);
        before = table;
    });

    EthernetSettings settings;
    settings.name = QStringLiteral("PUMP1");
    settings.modeByte = 1;
    settings.addressMode = 1;
    settings.ipAddress = 0xC0A80114;
    settings.subnetMask = 0xFFFFFF00;
    settings.timeout = 10;
    ASSERT_EQ(WriteEthernetConfig(settings), 1);

    k52emu::Bytes after;
    emulator->WithState([&](k52emu::ControllerState& state) {
        after = state.Read(k52emu::AddressSpace::Base, k52emu::kConfigTable, k52emu::kConfigTableBytes);
    });
    ASSERT_EQ(after.size(), before.size());
    // The controller takes the new name the flag announces as its own, and
    // the static addressing loaded as the one it uses.
    const auto isName = [](std::size_t i) { return i >= kEthBlockOffset && i < kEthBlockOffset + kEthLabelBytes; };
    const auto isStatus = [](std::size_t i) { return i >= 767 && i <= 779; };
    for (std::size_t i = 0; i < after.size(); ++i) {
        const bool patched = i == 477 || (i >= 478 && i < 496) || (i >= 585 && i <= 606);
        if (!patched && !isName(i) && !isStatus(i)) {
            EXPECT_EQ(after[i], before[i]) << "byte " << i;
        }
    }
    EXPECT_EQ(std::string(after.begin() + 478, after.begin() + 496), "PUMP1             ");
    EXPECT_NE(after[477], 0) << "the controller is told to take the new name";
    EXPECT_EQ(after[606], 1);

    // The current addressing comes from the status block, where the
    // controller reports what it took: the dialog opened again shows what
    // was set.
    EthernetSettings read;
    ASSERT_EQ(ReadEthernetConfig(read), 1);
    EXPECT_EQ(read.addressMode, 1u);
    EXPECT_EQ(read.ipAddress, 0xC0A80114u);
    EXPECT_EQ(read.subnetMask, 0xFFFFFF00u);
    EXPECT_EQ(read.gateway, 0u);
    EXPECT_EQ(read.modeByte, 1u);
    EXPECT_EQ(read.timeout, 10);
    EXPECT_EQ(read.name.trimmed(), QStringLiteral("PUMP1")) << "the name written is read back";
}

// Debugging: a parameter the controller changes itself (a value set on its
// front panel) reaches the monitor's image as the values do. The refreshes
// read the values and ask whether the parameters changed; the image kept
// the parameters the session's first read brought, and a value set on the
// panel stayed unseen by the workshop.
TEST_P(SessionEndToEnd, AParameterChangedOnTheControllerReachesTheMonitorsImage)
{
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    if (GetParam())
        session->SetPeerName(QString::fromLatin1(linktest::kPeerName));
    else
        session->GetParamComm()->TlsFlag = 0;
    ASSERT_EQ(session->Open(true), 1);
    // A parameter zone of two pages, 1234 at its first address.
    controller.Record().Memoire.TailleZoneParam = 4096;
    controller.Record().Memoire.VolAdrZoneParam = 1;
    const auto setParameter = [this](std::uint8_t high, std::uint8_t low) {
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.Store(k52emu::AddressSpace::Base, kParameterZone, {high, low, 0, 0});
        });
    };
    setParameter(0x04, 0xD2);
    std::int32_t result = 0;
    ASSERT_EQ(chain.Bridge().StartMonitoring(1, &result, &controller.Record()), 1);

    CIhmMonitorThread monitor;
    monitor.SetLoader(&chain.Orders());
    monitor.SetTiming({{}, [](std::uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }, {}});
    // The parameter at the first address as the image holds it, once read;
    // the image is taken as the document takes it, so that the next is read.
    const auto imageParameter = [&monitor]() -> std::optional<std::uint32_t> {
        monitor.TakeNewData();
        std::vector<std::uint8_t> image(kTargetDataSize);
        monitor.GetData(image.data(), 1);
        const auto& tables = *reinterpret_cast<const TargetData*>(image.data());
        return tables.ValParam[0] ? std::optional(tables.Param[0]) : std::nullopt;
    };
    const auto eventually = [](const std::function<bool()>& condition) {
        QElapsedTimer guard;  // a hang guard only
        guard.start();
        while (!condition() && guard.elapsed() < 20000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return condition();
    };
    ASSERT_TRUE(monitor.Start(1, 1, &controller, false));
    ASSERT_TRUE(eventually([&] { return imageParameter().has_value(); })) << "the first read";
    const std::uint32_t started = *imageParameter();

    setParameter(0x00, 0x18);  // 24, set on the panel
    EXPECT_TRUE(eventually([&] { return imageParameter() != started; })) << "the image still holds 1234";
    EXPECT_TRUE(monitor.GetStatus().dataValid);
    monitor.StopAndWait();
    EXPECT_EQ(chain.Bridge().StopMonitoring(1, &result, &controller.Record()), 1);
    EXPECT_EQ(session->Close(), 1);
}

INSTANTIATE_TEST_SUITE_P(Links, SessionEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Tcp"; });

// The program's French texts, and the boxes shown through the one message routine.
class FrenchTable : public IBaseUserInteraction {
public:
    QString LoadResString(uint32_t number) override
    {
        const char16_t* text = FindLangText(kBuiltinFrenchTexts, number);
        return text ? QString::fromUtf16(text) : QString();
    }
    int MessageBoxText(const QString& text, uint32_t boxType) override
    {
        return k52::platform::AppMessageBox(text, boxType);
    }
    void ShowDeletedFunctions(const QStringList&, bool) override {}
};

// A session opened on whatever listens at the address a person typed: the box
// of the failure names what was met there, over plain TCP as over TLS.
class LinkFailureBox : public ConnexionTest {
protected:
    LinkFailureBox()
    {
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        SetBaseUserInteraction(&texts);
    }
    ~LinkFailureBox() override { SetBaseUserInteraction(nullptr); }

    static constexpr std::uint32_t kLoopback = 0x0100007F;

    // A session opened on the peer at `port` of the loopback, over TLS when
    // a peer name is given; the one box it showed ("" when it showed none
    // or several). The session fails to open.
    std::string BoxOfOpening(std::uint16_t port, const char* peerName)
    {
        LoaderChain chain;
        QString error;
        EXPECT_TRUE(chain.Load(error)) << error.toStdString();
        chain.Bridge().SetErrorDisplay(1);
        GetMapPortEthernet().SetTcpPort(kLoopback, port);
        CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
        session->SetEthernet(kLoopback, QStringLiteral("Peer"));
        if (peerName)
            session->SetPeerName(QString::fromLatin1(peerName));
        else
            session->GetParamComm()->TlsFlag = 0;
        const std::size_t before = host.shown().size();
        EXPECT_EQ(session->Open(true), 0);
        EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
        const std::string shown = host.shown().size() == before + 1 ? host.shown().back().text.toStdString() : "";
        DeleteGestSessionComm();
        chain.Unload();
        return shown;
    }

    // The text of a loader result of the link, before the link's cause: the
    // connection not opened (86, naming the address) or the exchanges failed (10).
    QString OwnText(int loaderCode)
    {
        return loaderCode == 86 ? FormatMessageText(texts.LoadResString(37686), {QStringLiteral("127.0.0.1")})
                                : texts.LoadResString(37040);
    }

    // A silent peer is met without the standard wait.
    ScopedLinkTimeout linkTimeout{300};
    FrenchTable texts;
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
};

TEST_F(LinkFailureBox, TheBoxNamesWhatListensAtTheAddress)
{
    using linktest::ForeignPeer;
    const char* const kWebAnswer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    struct Row {
        const char* name;
        bool tls;
        // Starts the peer; its port, 0 for a port where nothing listens.
        std::function<std::uint16_t(std::unique_ptr<ForeignPeer>&)> start;
        std::uint32_t text;
        bool settingsFileNamed;  // the text's second subject
        int loaderCode;
        const char* told = nullptr;  // else the second subject
    };
    const auto listening = [](ForeignPeer::Manner manner, std::string bytes = {}) {
        return [manner, bytes](std::unique_ptr<ForeignPeer>& peer) {
            peer = std::make_unique<ForeignPeer>(manner, bytes);
            return peer->Port();
        };
    };
    const auto nothing = [](std::unique_ptr<ForeignPeer>&) { return linktest::FreeLoopbackPort(); };
    const Row rows[] = {
        {"nothing listens", false, nothing, 61150, false, 86},
        {"a web server", false, listening(ForeignPeer::Manner::AnswersAndCloses, kWebAnswer), 61163, false, 10},
        {"a service that greets in its own protocol", false,
         listening(ForeignPeer::Manner::Greets, "SSH-2.0-OpenSSH_9.2\r\n"), 61163, false, 10},
        {"a listener that closes at once", false, listening(ForeignPeer::Manner::ClosesAtOnce), 61160, true, 10},
        {"a listener that never answers", false, listening(ForeignPeer::Manner::Silent), 61155, false, 10},
        {"a web server, over TLS", true, listening(ForeignPeer::Manner::AnswersAndCloses, kWebAnswer), 61151, true,
         86},
        {"a controller that shares no cipher suite, over TLS", true,
         listening(ForeignPeer::Manner::AnswersAndCloses, std::string("\x15\x03\x03\x00\x02\x02\x28", 7)), 61167,
         false, 86, "TLS alert handshake_failure (40)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        if (!row.tls)
            std::filesystem::remove(config.Folder() / "K52Comm.ini");
        std::unique_ptr<ForeignPeer> peer;
        const std::uint16_t port = row.start(peer);
        ASSERT_NE(port, 0);
        const std::string shown = BoxOfOpening(port, row.tls ? linktest::kPeerName : nullptr);
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
        const QString settings = QString::fromStdString((config.Folder() / "K52Comm.ini").string());
        const QString expected =
            OwnText(row.loaderCode) + QStringLiteral("\n\n") +
            FormatMessageText(texts.LoadResString(row.text),
                              {endpoint, row.told ? QString::fromLatin1(row.told)
                                                  : row.settingsFileNamed ? settings : QString()})
            + QStringLiteral("\n(erreur n° DC46_%1)").arg(row.loaderCode);
        EXPECT_EQ(shown, expected.toStdString());
    }
}

// A controller whose certificate the workshop refuses: the box says what is
// wrong with it, the authority that did not sign it, the date its validity
// ended or begins, or its key.
TEST_F(LinkFailureBox, TheBoxSaysWhatIsWrongWithTheControllersCertificate)
{
    const QString ca = QString::fromStdString(linktest::PkiFile("ca.pem"));
    struct Row {
        const char* name;
        const char* certificate;
        std::uint32_t text;
        QString second;
        QString third;
    };
    const Row rows[] = {
        {"from a foreign authority", "foreign-server", 61152, ca, {}},
        {"expired", "expired-server", 61168, QStringLiteral("2021-12-31 23:59:59 UTC"), ca},
        {"not valid yet", "future-server", 61169, QStringLiteral("2090-01-01 00:00:00 UTC"), {}},
        {"on an RSA key of 1024 bits", "weak-server", 61170, ca, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        linktest::TempConfig config;
        k52emu::ControllerEmulator emulator(linktest::TlsOptions(row.certificate));
        ASSERT_TRUE(emulator.Start()) << emulator.Error();
        const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(emulator.Port());
        const QString expected = OwnText(86) + QStringLiteral("\n\n") +
                                 FormatMessageText(texts.LoadResString(row.text), {endpoint, row.second, row.third}) +
                                 QStringLiteral("\n(erreur n° DC46_86)");
        EXPECT_EQ(BoxOfOpening(emulator.Port(), linktest::kPeerName), expected.toStdString());
    }
}


// A controller that goes away in the middle of a program write (switched
// off, its process killed): the connection closes under the write and
// nothing takes a new one. The box says that the link was lost, under the
// loader's own text of a link whose exchanges failed, not that nothing
// listens at the address, as of a controller that never answered.
TEST_P(SessionEndToEnd, AControllerGoneInTheMiddleOfAProgramWriteIsToldAsALostLink)
{
    FrenchTable texts;
    struct Texts {
        explicit Texts(IBaseUserInteraction* table) { SetBaseUserInteraction(table); }
        ~Texts() { SetBaseUserInteraction(nullptr); }
    } installed(&texts);
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope scope{host};
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    if (GetParam())
        session->SetPeerName(QString::fromLatin1(linktest::kPeerName));
    else
        session->GetParamComm()->TlsFlag = 0;
    ASSERT_EQ(session->Open(true), 1);
    CDllK52DC46& bridge = chain.Bridge();
    bridge.SetErrorDisplay(1);
    std::int32_t result = 0;
    std::uint8_t answer[2] = {};
    ASSERT_EQ(bridge.ExistePasswd(5, answer, &result, nullptr), 1);

    // The first block of the program's initial values waits for its answer
    // until the controller goes.
    emulator->AddFault({k52emu::RequestKind::Write, k52emu::kApplicationStart, 1, 1, k52emu::Fault::HoldReply, 0});
    auto arrived = std::make_shared<std::promise<void>>();
    std::future<void> writing = arrived->get_future();
    emulator->SetLogSink([arrived, seen = false](const k52emu::LogEntry& entry) mutable {
        if (entry.kind == k52emu::RequestKind::Write && entry.address == k52emu::kApplicationStart &&
            !std::exchange(seen, true))
            arrived->set_value();
    });
    const std::uint16_t port = emulator->Port();
    std::thread switchOff([&] {
        // The bound only keeps a broken case from hanging.
        if (writing.wait_for(std::chrono::seconds(60)) == std::future_status::ready)
            emulator->Stop();
    });
    auto image = std::make_unique<CodeImage>();
    std::memset(image.get(), 0, sizeof *image);
    const std::size_t before = host.shown().size();
    EXPECT_EQ(bridge.WriteProgramme(5, reinterpret_cast<const std::uint8_t*>(image.get()), nullptr, nullptr, &result,
                                    &controller.Record(), nullptr),
              0);
    switchOff.join();
    ASSERT_EQ(writing.wait_for(std::chrono::seconds(0)), std::future_status::ready) << "the program was not written";
    EXPECT_EQ(result, 10);
    ASSERT_EQ(host.shown().size(), before + 1);
    const QString endpoint = QStringLiteral("127.0.0.1:%1").arg(port);
    const QString expected = texts.LoadResString(37040) + QStringLiteral("\n\n") +
                             FormatMessageText(texts.LoadResString(61171), {endpoint}) +
                             QStringLiteral("\n(erreur n° DC46_10)");
    EXPECT_EQ(host.shown().back().text.toStdString(), expected.toStdString());
}

}  // namespace

