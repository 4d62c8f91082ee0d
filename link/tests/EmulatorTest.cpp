// The controller emulator as the loader's tests will use it: its memory,
// its mailbox, its faults, and k52emu started by hand.
#include "link/CommLink.h"

#include "CommEntries.h"
#include "ControllerEmulator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <string>
#include <thread>

namespace {

using k52emu::AddressSpace;
using k52emu::Bytes;
using k52emu::ControllerState;
using linktest::kProduct;

TEST(ControllerState, MailboxAndCommandAddresses)
{
    ControllerState state;
    EXPECT_EQ(state.Read(AddressSpace::Base, 0x123456, 3), Bytes(3, 0xFF)) << "never written";
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kConfigTable + 250, 1), Bytes{0}) << "no program yet";

    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {2, 0});
    EXPECT_TRUE(state.Running());
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kStateWord, 4), (Bytes{1, 0, 0, 0}))
        << "little-endian beside big-endian table fields";
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {1, 0});
    EXPECT_FALSE(state.Running());
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {4, 0});
    EXPECT_TRUE(state.Monitoring());
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {0x0A, 0});
    EXPECT_FALSE(state.Monitoring());

    state.Store(AddressSpace::Base, 0x70000, Bytes(10, 0));
    state.Store(AddressSpace::Base, k52emu::kConfigTable + 250, {0x55});
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {5, 3});
    EXPECT_EQ(state.Read(AddressSpace::Base, 0x70000, 10), Bytes(10, 0xFF));
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kConfigTable + 250, 1), Bytes{0});

    state.Store(AddressSpace::Base, k52emu::kConfigTable + 250, {0x55});
    state.Store(AddressSpace::Base, 0x80000, Bytes(5, 1));
    state.Store(AddressSpace::Extended, 0x48119000, Bytes(5, 1));
    state.ApplyWrite(AddressSpace::Extended, k52emu::kPrepareWriteCommand, {4});
    EXPECT_EQ(state.Read(AddressSpace::Base, 0x80000, 5), Bytes(5, 0xFF));
    EXPECT_EQ(state.Read(AddressSpace::Extended, 0x48119000, 5), Bytes(5, 0xFF));
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kConfigTable + 250, 1), Bytes{0});

    state.Store(AddressSpace::Base, k52emu::kFunctionBlockDirectory, Bytes(20, 0x11));
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {0x10, 0, 2, 0, 3});
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kFunctionBlockDirectory, 12),
              (Bytes{0x11, 0x11, 0x11, 0x11, 0, 0, 0, 0, 0, 0, 0x11, 0x11}));
    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {0x10, 0, 0});
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kFunctionBlockDirectory, 20), Bytes(20, 0));

    state.ApplyWrite(AddressSpace::Base, k52emu::kMailbox, {0x14, 0, 0, 0x14});
    ASSERT_EQ(state.Notes().size(), 1u);

    int seen = 0;
    state.AddWriteHook([&](ControllerState&, AddressSpace, std::uint32_t address, const Bytes&) {
        ++seen;
        return address == 0x300;
    });
    state.ApplyWrite(AddressSpace::Extended, 0x300, {0, 0x14});
    EXPECT_EQ(state.Read(AddressSpace::Extended, 0x300, 2), Bytes(2, 0xFF)) << "handled by the hook";
    EXPECT_EQ(seen, 1);
}

// A written configuration table renames the controller only in label mode 1;
// mode 2 (or 0) keeps its own label.
TEST(ControllerState, OnlyLabelModeOneRenamesTheController)
{
    const std::uint32_t table = k52emu::kConfigTable;
    for (const std::uint8_t mode : {0, 1, 2}) {
        SCOPED_TRACE(int(mode));
        ControllerState state;
        const Bytes own = state.Read(AddressSpace::Base, table + k52emu::kEthernetLabelOffset, k52emu::kEthernetLabelBytes);
        Bytes written(k52emu::kEthernetLabelBytes, 0);
        written[0] = 'N';
        written[1] = 'W';
        Bytes change{mode};
        change.insert(change.end(), written.begin(), written.end());
        state.ApplyWrite(AddressSpace::Base, table + k52emu::kEthernetLabelChangeOffset, change);
        EXPECT_EQ(state.Read(AddressSpace::Base, table + k52emu::kEthernetLabelOffset, k52emu::kEthernetLabelBytes),
                  mode == 1 ? written : own);
    }
}

// A written configuration table whose load flag is set gives the controller
// its addressing: a static one it then reports as the one it uses; with
// DHCP only the mode changes, the addresses being the server's.
TEST(ControllerState, TheAddressingLoadedIsTheOneTheControllerReports)
{
    const std::uint32_t table = k52emu::kConfigTable;
    // Address, mask and gateway, then the mode: static before the write.
    const Bytes before{10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 1};
    struct Row {
        const char* name;
        std::uint8_t mode;
        std::uint8_t load;
        Bytes reported;
    };
    const Row rows[] = {
        {"static, loaded", 1, 1, {192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1, 1}},
        {"static, not loaded", 1, 0, before},
        {"DHCP, loaded", 0, 1, {10, 0, 0, 5, 255, 0, 0, 0, 10, 0, 0, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ControllerState state;
        state.Store(AddressSpace::Base, table + k52emu::kCurrentAddressesOffset, before);
        // From the addressing mode to the load flag, as the workshop writes them.
        Bytes written(k52emu::kEthernetLoadOffset + 1 - k52emu::kEthernetAddressingOffset, 0);
        const Bytes addressing{row.mode, 192, 168, 1, 20, 255, 255, 255, 0, 192, 168, 1, 1};
        std::copy(addressing.begin(), addressing.end(), written.begin());
        written.back() = row.load;
        state.ApplyWrite(AddressSpace::Base, table + k52emu::kEthernetAddressingOffset, written);
        EXPECT_EQ(state.Read(AddressSpace::Base, table + k52emu::kCurrentAddressesOffset, before.size()), row.reported);
    }
}

// A fresh controller's clock reads as a real date and time in the layout of
// the workshop's clock record, its weekday that of its date.
TEST(ControllerState, TheFreshClockIsADateAndTimeOfTheClockRecord)
{
    using namespace std::chrono;
    const ControllerState state;
    const Bytes clock = state.Read(AddressSpace::Base, k52emu::kClock, 7);
    EXPECT_LT(clock[0], 60) << "seconds";
    EXPECT_LT(clock[1], 60) << "minutes";
    EXPECT_LT(clock[2], 24) << "hours";
    const year_month_day date{year{2000 + clock[6]}, month{clock[5]}, day{clock[4]}};
    ASSERT_TRUE(date.ok()) << int(clock[4]) << "/" << int(clock[5]) << "/" << int(clock[6]);
    EXPECT_EQ(weekday{sys_days{date}}.iso_encoding() - 1, clock[3]) << "weekday from Monday = 0";
}

TEST(ControllerState, SelectionsAliasesAndTheSerialPreparation)
{
    ControllerState state;
    const Bytes identity(361, 0x42);
    state.SetExtensionIdentity(identity);
    EXPECT_NE(state.Read(AddressSpace::Base, k52emu::kIdentity, 361), identity);
    state.ApplyWrite(AddressSpace::Modules, k52emu::kSelect, {});
    EXPECT_EQ(state.Selected(), AddressSpace::Modules);
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kIdentity, 361), identity) << "the extension answers";
    state.ApplyWrite(AddressSpace::Modules, k52emu::kRelease, {});
    EXPECT_FALSE(state.Selected().has_value());
    EXPECT_NE(state.Read(AddressSpace::Base, k52emu::kIdentity, 361), identity);

    // Program zones written through the extended area land in the base map.
    state.ApplyWrite(AddressSpace::Extended, 0x70000, Bytes(8, 7));
    EXPECT_EQ(state.Read(AddressSpace::Base, 0x70000, 8), Bytes(8, 7));

    // Over a serial link the preparation leaves the program alone.
    state.SetPrepareErasesApplication(false);
    state.Store(AddressSpace::Extended, 0x48119000, Bytes(5, 1));
    state.ApplyWrite(AddressSpace::Extended, k52emu::kPrepareWriteCommand, {4});
    EXPECT_EQ(state.Read(AddressSpace::Base, 0x70000, 8), Bytes(8, 7));
    EXPECT_EQ(state.Read(AddressSpace::Extended, 0x48119000, 5), Bytes(5, 0xFF));

    // The state word in the other order than big-endian table fields.
    state.SetStateWord(0x10001);
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kStateWord, 4), (Bytes{1, 0, 1, 0}));
    state.SetLittleEndianWords(true);
    state.SetStateWord(0x10001);
    EXPECT_EQ(state.Read(AddressSpace::Base, k52emu::kStateWord, 4), (Bytes{0, 1, 0, 1}));
    EXPECT_TRUE(state.Running());
}

class EmulatorFaults : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(emulator.Start()); }
    std::int32_t OpenLink() { return link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, 0, nullptr); }
    std::int32_t ReadStatus(Bytes& out, std::uint32_t timeoutMs = 2000)
    {
        out.assign(4, 0xEE);
        return link.Command(kProduct, kCommReadBase, nullptr, nullptr, timeoutMs, 3, 4, k52emu::kStatusWord, out.data());
    }

    k52emu::ControllerEmulator emulator;
    CommLinkContext ctx = linktest::LoopbackContext(0);
    CommLink link;
};

TEST_F(EmulatorFaults, RulesByRequest)
{
    ctx.TcpPort = emulator.Port();
    ASSERT_EQ(OpenLink(), 0);
    Bytes status;
    struct Case {
        k52emu::Fault fault;
        std::int32_t expected;
    };
    const Case cases[] = {
        {k52emu::Fault::Delay, 0},        {k52emu::Fault::PrefixAlone, 0}, {k52emu::Fault::OtherProduct, 1},
        {k52emu::Fault::OtherCode, 1},    {k52emu::Fault::CountLarger, 1}, {k52emu::Fault::CountSmaller, 1},
        {k52emu::Fault::CountZero, 0},    {k52emu::Fault::PublicBusy, 1},
    };
    for (const Case& c : cases) {
        emulator.AddFault({k52emu::RequestKind::Read, k52emu::kStatusWord, 0, 1, c.fault, 30});
        EXPECT_EQ(ReadStatus(status), c.expected) << static_cast<int>(c.fault);
    }
    EXPECT_EQ(ReadStatus(status), 0);

    emulator.AddFault({k52emu::RequestKind::Read, std::nullopt, 0, 2, k52emu::Fault::PublicBusy, 0});
    EXPECT_EQ(ReadStatus(status), 1);
    EXPECT_EQ(ReadStatus(status), 1);
    EXPECT_EQ(ReadStatus(status), 0) << "fail twice, then serve";

    Bytes payload{9};
    emulator.AddFault({k52emu::RequestKind::Write, std::nullopt, 0, 1, k52emu::Fault::PublicRejected, 0});
    EXPECT_EQ(link.Command(kProduct, kCommWriteBase, nullptr, nullptr, 2000, 3, 1, 0x1000, payload.data()), 4);
    EXPECT_EQ(emulator.Read(AddressSpace::Base, 0x1000, 1), Bytes{0}) << "a refused write stores nothing";

    emulator.AddFault({std::nullopt, std::nullopt, 0, 1, k52emu::Fault::OversizeLength, 0});
    EXPECT_EQ(ReadStatus(status), 1);
}

// A rule that waits for a request at another address counts only the
// requests after it: the same read is served before that request, refused
// once after it, then served again.
TEST_F(EmulatorFaults, ARuleAfterARequestCountsOnlyTheRequestsThatFollowIt)
{
    ctx.TcpPort = emulator.Port();
    ASSERT_EQ(OpenLink(), 0);
    emulator.AddFault({k52emu::RequestKind::Read, k52emu::kStatusWord, 0, 1, k52emu::Fault::PublicBusy, 0},
                      k52emu::kBootVersion);
    Bytes status;
    EXPECT_EQ(ReadStatus(status), 0) << "before the request it waits for";
    Bytes boot(3);
    EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 3, k52emu::kBootVersion, boot.data()),
              0)
        << "the request it waits for is not one it counts";
    EXPECT_EQ(ReadStatus(status), 1) << "the first after it";
    EXPECT_EQ(ReadStatus(status), 0) << "once only";
}

TEST_F(EmulatorFaults, RefusedConnections)
{
    emulator.SetRefuseConnections(true);
    ctx.TcpPort = emulator.Port();
    ASSERT_EQ(OpenLink(), 0) << "TCP accepts before the emulator closes";
    Bytes status;
    EXPECT_EQ(ReadStatus(status), 1);
    EXPECT_EQ(emulator.Connections(), 0);
}

// An emulator given no lifetime, as a test's is, serves until its owner
// stops it: one that stopped by itself at a fixed time went away in the
// middle of a case that a busy machine had made long, which then failed with
// "no answer".
TEST(ControllerEmulatorLifetime, WithoutOneItServesUntilItsOwnerStopsIt)
{
    k52emu::EmulatorOptions options;
    options.lifetime = std::chrono::milliseconds(0);
    k52emu::ControllerEmulator emulator(options);
    ASSERT_TRUE(emulator.Start());
    CommLinkContext ctx = linktest::LoopbackContext(emulator.Port());
    CommLink link;
    ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, 0, nullptr), 0);
    Bytes status(4, 0xEE);
    EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 4, k52emu::kStatusWord, status.data()),
              0);
    EXPECT_EQ(k52emu::EmulatorOptions{}.lifetime, std::chrono::milliseconds(0)) << "a test's emulator";
}

TEST(K52emu, ServesAndLogsARead)
{
    // A folder of this run's own: another test program running meanwhile
    // writes its emulator's log elsewhere.
    const linktest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string logFile = (folder.Path() / "k52emu-log.jsonl").string();
    const std::uint16_t port = linktest::FreeLoopbackPort();
    // No discovery: the case runs beside others on the machine's own loopback.
    linktest::ChildProcess emu({K52_EMU_PROGRAM, "--port", std::to_string(port), "--seconds", "30", "--log", logFile,
                                "--discovery-port", "0"});
    ASSERT_TRUE(emu.WaitFor("listening on 127.0.0.1:" + std::to_string(port), std::chrono::seconds(10)))
        << emu.Output();

    CommLink link;
    CommLinkContext ctx = linktest::LoopbackContext(port);
    ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, 0, nullptr), 0);
    Bytes boot(3);
    EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 3, k52emu::kBootVersion, boot.data()),
              0);
    EXPECT_EQ(boot, (Bytes{1, 2, 0}));
    link.Command(kProduct, kCommClose, nullptr, nullptr, 0, 0, 0, 0, nullptr);
    emu.StopAndCollect();

    std::ifstream log(logFile);
    std::string line;
    ASSERT_TRUE(std::getline(log, line));
    EXPECT_NE(line.find("\"kind\":\"read\""), std::string::npos) << line;
    EXPECT_NE(line.find("\"address\":61440"), std::string::npos) << line;
    EXPECT_NE(line.find("\"count\":3"), std::string::npos) << line;
}

// k52emu holds the answer to the first read at an address that comes after a
// request at another: a read there before it is served, the one after it
// gets no answer until k52emu receives SIGUSR1, and then gets its answer.
TEST(K52emu, HoldsTheReadAfterARequestUntilItIsSignalled)
{
    const linktest::TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string logFile = (folder.Path() / "k52emu-log.jsonl").string();
    const std::string repliesFile = (folder.Path() / "k52emu-replies.jsonl").string();
    const std::uint16_t port = linktest::FreeLoopbackPort();
    linktest::ChildProcess emu({K52_EMU_PROGRAM, "--port", std::to_string(port), "--seconds", "60", "--log", logFile,
                                "--replies", repliesFile, "--discovery-port", "0", "--hold-read",
                                std::to_string(k52emu::kStatusWord), "--hold-after",
                                std::to_string(k52emu::kBootVersion)});
    ASSERT_TRUE(emu.WaitFor("listening on 127.0.0.1:" + std::to_string(port), std::chrono::seconds(10)))
        << emu.Output();
    const auto lines = [](const std::string& file) {
        std::ifstream log(file);
        int count = 0;
        for (std::string line; std::getline(log, line);)
            ++count;
        return count;
    };

    CommLink link;
    CommLinkContext ctx = linktest::LoopbackContext(port);
    ASSERT_EQ(link.Command(kProduct, kCommOpen, nullptr, &ctx, 2000, 0, 0, 0, nullptr), 0);
    const auto readStatus = [&link] {
        Bytes status(4);
        return link.Command(kProduct, kCommReadBase, nullptr, nullptr, 30000, 3, 4, k52emu::kStatusWord,
                            status.data());
    };
    EXPECT_EQ(readStatus(), 0) << "before the request it waits for";
    Bytes boot(3);
    EXPECT_EQ(link.Command(kProduct, kCommReadBase, nullptr, nullptr, 2000, 3, 3, k52emu::kBootVersion, boot.data()),
              0);
    std::int32_t held = -1;
    std::thread reader([&] { held = readStatus(); });
    // The request came; its answer waits for the signal.
    const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (lines(logFile) < 3 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines(logFile), 3);
    EXPECT_EQ(lines(repliesFile), 2) << "the held answer went before the signal";
    EXPECT_TRUE(emu.Signal(SIGUSR1));
    reader.join();
    EXPECT_EQ(held, 0) << "the held read got its answer once k52emu was signalled";
    // k52emu writes an answer's line once it has sent it, so after the reader
    // may have it.
    while (lines(repliesFile) < 3 && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(lines(repliesFile), 3);
    link.Command(kProduct, kCommClose, nullptr, nullptr, 0, 0, 0, 0, nullptr);
    emu.StopAndCollect();
}

} // namespace
