// The workshop's window wired as the program does: an order through the
// frame's loader bridge opens the current document's session to the
// controller emulator, and the idle check closes it two minutes later.
#include <cstdlib>
#include <map>

#include "TestSupport.h"
#include "WorkshopFixture.h"
#include "connexion/ConnexionServices.h"
#include "connexion/SessionComm.h"
#include "connexion/EthernetSettings.h"
#include "connexion/ParamComm.h"
#include "dialogs/IhmDlgConfigDeviceEthernet.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "platform/ui/ModalRun.h"

#include <QLineEdit>
#include "dll/DllGestDll.h"
#include "dll/DllK52DC46.h"
#include "platform/ProgramFolder.h"
#include "platform/UiTimers.h"
#include "WorkshopEmulator.h"

namespace {

TEST_F(ConnectedWorkshop, AnOrderOpensTheCurrentSessionAndTwoIdleMinutesCloseIt)
{
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(workshop->Create());
    emulator.emplace(k52emu::EmulatorOptions{});
    ASSERT_TRUE(emulator->Start()) << emulator->Error();
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(k52emu::AddressSpace::Base, k52emu::kProductRange, {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
    });
    ConnexionServices services = GetConnexionServices();
    services.nowSeconds = [this] { return timers.nowMs / 1000; };
    SetConnexionServices(services);

    constexpr std::uint32_t kLoopback = 0x0100007F;
    GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    session->GetParamComm()->TlsFlag = 0;

    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->GetBoundSession(), session);
    loader->SetErrorDisplay(0);
    std::uint32_t status = 0;
    std::int32_t result = -1;
    EXPECT_EQ(loader->ReadStatus(kLoaderControllerOwn, &status, &result), 1) << result;
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen);

    // A second at a time: the keep-alive a step sends on a worker ends
    // before the next step's idle check, which would otherwise meet it in
    // progress and leave the session open for that check.
    const auto advanceSeconds = [&](int seconds) {
        for (int i = 0; i < seconds; ++i) {
            timers.Advance(1000);
            loader->WaitForWorkers();
        }
    };
    advanceSeconds(120);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen) << "two minutes are not yet more than two minutes";
    advanceSeconds(5);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed) << "keep-alives alone do not count as exchanges";
}

// The LAN list's "Configurer" on the controller emulator: the settings read
// from the controller, a label typed in the controller Ethernet dialog, and
// the new label in the controller's table.
struct ConfiguringList : CIhmDlgEthernetDiscovery {
    using CIhmDlgEthernetDiscovery::ConfigureController;
};

TEST_F(ConnectedWorkshop, ALabelSetThroughTheControllerDialogLandsInTheController)
{
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(workshop->Create());
    emulator.emplace(k52emu::EmulatorOptions{});
    ASSERT_TRUE(emulator->Start()) << emulator->Error();
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(k52emu::AddressSpace::Base, k52emu::kProductRange, {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
    });
    constexpr std::uint32_t kLoopback = 0x0100007F;
    GetMapPortEthernet().SetTcpPort(kLoopback, emulator->Port());
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
    session->GetParamComm()->TlsFlag = 0;

    host.Answer(k52::platform::kAnswerYes);  // stop the controller when it runs
    bool dialogShown = false;
    {
        k52::ui::ModalHookScope hook([&dialogShown](QDialog& shown) {
            dialogShown = true;
            auto& dialog = dynamic_cast<CIhmDlgConfigDeviceEthernet&>(shown);
            auto* label = dialog.Item<QLineEdit>(CIhmDlgConfigDeviceEthernet::kLabel);
            label->setText(QStringLiteral("Pompe-2 nord"));
            EXPECT_EQ(label->text(), QStringLiteral("Pompe2 nord"));
            dialog.OnCommand(k52::ui::kIdOk);
            return dialog.result();
        });
        ConfiguringList list;
        list.ConfigureController(QStringLiteral("Emulator"), QStringLiteral("127.0.0.1"), QString());
    }
    QStringList boxes;
    for (const auto& box : host.shown())
        boxes << box.text;
    ASSERT_TRUE(dialogShown) << "the settings were not read: " << boxes.join(u'|').toStdString();
    k52emu::Bytes table;
    emulator->WithState([&](k52emu::ControllerState& state) {
        table = state.Read(k52emu::AddressSpace::Base, k52emu::kConfigTable, k52emu::kConfigTableBytes);
    });
    ASSERT_GT(table.size(), kEthNewLabelOffset + kEthLabelBytes);
    EXPECT_EQ(std::string(table.begin() + kEthNewLabelOffset, table.begin() + kEthNewLabelOffset + 11), "Pompe2 nord");
    EXPECT_NE(table[kEthLabelChangeFlagOffset], 0) << "the controller is told to take the new label";
    std::string label;
    emulator->WithState([&](k52emu::ControllerState& state) { label = state.EthernetLabel(); });
    EXPECT_EQ(label, "Pompe2 nord") << "the controller took it as its name";
    if (CDllK52DC46* loader = Frame().GetCurrentDllChargeur())
        loader->WaitForWorkers();
}

}  // namespace
