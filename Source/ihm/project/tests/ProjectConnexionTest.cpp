// The workshop's window wired as the program does: an order through the
// frame's loader bridge opens the current document's session to the
// controller emulator, and the idle check closes it two minutes later.
#include "WorkshopEmulator.h"

namespace {

TEST_F(ConnectedWorkshop, AnOrderOpensTheCurrentSessionAndTwoIdleMinutesCloseIt)
{
    ASSERT_TRUE(LoadLibraries());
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

    timers.Advance(119000);
    loader->WaitForWorkers();
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen) << "keep-alives alone do not count as exchanges";
    timers.Advance(6000);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    loader->WaitForWorkers();
}

}  // namespace
