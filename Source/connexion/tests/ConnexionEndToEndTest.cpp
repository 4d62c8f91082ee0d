// A fresh session against the controller emulator through the real loader
// bridge, format converter, loader and Ethernet link driver: it connects,
// identifies the controller from its identity and ends the link.
#include <dlfcn.h>

#include <cstdlib>
#include <optional>

#include <QCoreApplication>

#include "ConnexionTestSupport.h"
#include "ModuleFiles.h"
#include "TestSupport.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevVexa.h"
#include "dll/DllK52DC46.h"
#include "platform/CodePage1252Qt.h"

namespace {

QString ProgramModule(const char* name)
{
    // The program folder: the tests run from it.
    const char* folder = std::getenv("K52_PROGRAM_DIR");
    return (folder ? QString::fromLocal8Bit(folder) : QCoreApplication::applicationDirPath()) + QLatin1Char('/')
           + QString::fromLatin1(name)
           + QStringLiteral(K52_MODULE_SUFFIX);
}

class EmulatorModules : public ILoaderModules {
public:
    void* GetModelLibrary() override { return model; }
    void* GetSimulatorLibrary() override { return nullptr; }
    void* GetCommLibrary(std::uint32_t) override { return driver; }
    void* model = nullptr;
    void* driver = nullptr;
};

// Over plain TCP and over TLS.
class SessionEndToEnd : public ConnexionTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        emulator.emplace(GetParam() ? linktest::TlsOptions() : k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator->Start()) << emulator->Error();
        modules.driver = dlopen(ProgramModule(K52_MODULE_COMM_ETHERNET).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(modules.driver, nullptr) << dlerror();
        modules.model = dlopen(ProgramModule(K52_MODULE_MODLOG).toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(modules.model, nullptr) << dlerror();
        ASSERT_EQ(converter.Load(ProgramModule(K52_MODULE_FORMAT)), 1);
        converter.SetModules(&modules);
        bridge.SetModules(&modules);
        ASSERT_EQ(bridge.Load(ProgramModule(K52_MODULE_CHARGEUR)), 1);
        bridge.SetConverter(&converter);
        bridge.SetErrorDisplay(0);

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
        services.bindLoader = [this](const std::shared_ptr<CSessionComm>& session) -> IConnexionLoader* {
            bridge.BindSession(std::static_pointer_cast<IDllLinkSession>(session));
            return &orders;
        };
        services.findDevice = [this](const QString& reference, std::uint32_t kind) -> CDevBase* {
            return kind == kDevKindVexa && reference == QStringLiteral("SR3B261") ? &controller : nullptr;
        };
        SetConnexionServices(services);
        GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
    }
    void TearDown() override
    {
        DeleteGestSessionComm();
        bridge.Unload();
        converter.Unload();
        if (emulator)
            emulator->Stop();
        if (modules.driver)
            dlclose(modules.driver);
        if (modules.model)
            dlclose(modules.model);
    }

    // 127.0.0.1, first octet in the lowest byte.
    static constexpr std::uint32_t kLoopback = 0x0100007F;

    linktest::TempConfig config;
    std::optional<k52emu::ControllerEmulator> emulator;
    EmulatorModules modules;
    CDllK52DC49 converter;
    CDllK52DC46 bridge;
    CConnexionLoaderDC46 orders{bridge, nullptr};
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
    EXPECT_EQ(bridge.TargetSettings().labelZoneBytes, kDllLabelZoneBytes);
    EXPECT_EQ(session->Close(), 1);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
}

INSTANTIATE_TEST_SUITE_P(Links, SessionEndToEnd, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Tcp"; });

}  // namespace
