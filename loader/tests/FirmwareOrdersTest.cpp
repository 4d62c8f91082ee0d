// Firmware and boot-loader loads (waits scaled down by the harness).
#include "EmulatedController.h"

namespace loadertest {
namespace {

// Both tests that put this value in the status word expect the load to return 20 instead of 0.
constexpr std::uint32_t kStatusLoaded = 0x400001F5;

// A serial controller whose status and state words the test sets.
struct ScriptedController {
    std::uint32_t status = 0;
    std::uint32_t state = 0; // decoded as the loader does with big-endian fields: little-endian bytes

    // Answers 0 to each call and ignores writes, so status and state stay the same for a whole
    // load. A test that needs other values installs a new object as the script.
    std::int32_t operator()(const CommCall& call, std::uint8_t* buffer) const
    {
        if (call.command == kCommReadBase && call.address == 0x5000) {
            // The status goes out high byte first, the opposite of the state word below.
            const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(status >> 24), static_cast<std::uint8_t>(status >> 16),
                                           static_cast<std::uint8_t>(status >> 8), static_cast<std::uint8_t>(status)};
            std::copy(bytes, bytes + 4, buffer);
        } else if (call.command == kCommReadBase && call.address == 0x4000) {
            // Low byte first, so a state of 1 is sent as 01 00 00 00 and 0x10000 as 00 00 01 00.
            for (int i = 0; i < 4; ++i)
                buffer[i] = static_cast<std::uint8_t>(state >> (8 * i));
        } else if (call.command == kCommReadBase) {
            std::fill_n(buffer, call.count, 0);
        }
        return 0;
    }
};

// Keeps the order of the writes, so the tests can compare the whole command sequence, and a
// surplus or missing command fails as well as a wrong one.
std::vector<Bytes> Mailboxes(const std::vector<CommCall>& writes)
{
    std::vector<Bytes> mailboxes;
    for (const CommCall& call : writes)
        if (call.address == 0x7000)
            mailboxes.push_back(call.written);
    return mailboxes;
}

// The selector travels as the single byte of DataCmdCR and the image as Binaire2Send. In the tests
// below, selector 0 of order 24 erases the application and selector 1 keeps it.
RequestChargeur FirmwareRequest(std::uint32_t order, std::uint8_t selector, std::size_t imageBytes = 5000)
{
    RequestChargeur request = Request(5, order);
    Serial(request);
    SetCmd(request, {selector});
    SetZone(request.mutable_binaire2send(), Pattern(imageBytes, 9));
    return request;
}

// The mailbox must hold {6, 0} and {7, 0} alone: with selector 1, an erase command such as {5, 3}
// would fail the comparison.
TEST_F(ChargeurTest, SerialBaseLoadKeepingTheApplication)
{
    Comm().script = ScriptedController{};
    ASSERT_EQ(Call(FirmwareRequest(24, 1)), 0);
    const std::vector<CommCall> writes = Writes();
    EXPECT_EQ(Mailboxes(writes), (std::vector<Bytes>{{6, 0}, {7, 0}}));
    std::size_t imageBytes = 0;
    for (const CommCall& call : writes) {
        // Adding up the bytes written inside the image's range, without fixing a block size, lets
        // the loader cut the 5000 bytes as it likes. The serial mode must be 1 for these blocks
        // and back to 0 for the {7, 0} command.
        if (call.address >= 0x08000000 && call.address < 0x08000000 + 5000) {
            imageBytes += call.count;
            EXPECT_EQ(call.serialMode, 1u);
            EXPECT_EQ(call.command, kCommWriteBase);
        }
        if (call.written == Bytes{7, 0}) {
            EXPECT_EQ(call.serialMode, 0u);
        }
    }
    EXPECT_EQ(imageBytes, 5000u);
    // Index 1 of the reversed record is the next to last call: one more call follows the status
    // read, and the test leaves it open.
    EXPECT_EQ(Comm().calls.rbegin()[1].address, 0x5000u) << "the status is read last";
    EXPECT_EQ(Comm().calls.rbegin()[1].serialMode, 3u);
}

TEST_F(ChargeurTest, SerialBaseLoadErasesOnlyARunningApplication)
{
    struct Case {
        const char* name;
        std::uint32_t status;
        std::int32_t result;
        bool erases;
    } cases[] = {{"plain status", 0, 0, true}, {"loaded status", kStatusLoaded, 20, false}};
    // Each round clears the record and installs a new script, because the search for {5, 3} would
    // otherwise find the erase of the round before.
    for (const Case& c : cases) {
        Comm().calls.clear();
        Comm().script = ScriptedController{c.status, 0};
        EXPECT_EQ(Call(FirmwareRequest(24, 0)), c.result) << c.name;
        const std::vector<Bytes> mailboxes = Mailboxes(Writes());
        const bool erased = std::find(mailboxes.begin(), mailboxes.end(), Bytes{5, 3}) != mailboxes.end();
        EXPECT_EQ(erased, c.erases) << c.name;
    }
    // A state word of 1 stands for a running program and is refused with 12, even though the
    // status is the plain one that let the first case through.
    Comm().script = ScriptedController{0, 1};
    EXPECT_EQ(Call(FirmwareRequest(24, 0)), 12) << "a running program";
}

TEST_F(ChargeurTest, ExtensionThatNeverGetsReadyIsReleased)
{
    // An all-zero state never counts as ready, so the loader reads it three times, gives up with
    // 12 and sends no mailbox command.
    Comm().script = ScriptedController{};
    EXPECT_EQ(Call(FirmwareRequest(65, 1)), 12);
    std::size_t stateReads = 0;
    for (const CommCall& call : Comm().calls)
        stateReads += call.command == kCommReadBase && call.address == 0x4000;
    EXPECT_EQ(stateReads, 3u);
    const std::vector<CommCall> writes = Writes();
    // The two writes are the select at 0x100 and the release at 0x200. The release has to come
    // even when the load fails, or the extension would stay selected.
    ASSERT_EQ(writes.size(), 2u);
    EXPECT_EQ(writes[0].address, 0x100u);
    EXPECT_EQ(writes[1].address, 0x200u);
    EXPECT_EQ(writes[1].command, kCommWriteExtension);

    Comm().calls.clear();
    // A state of 0x10000 counts as ready for selector 2. The mailbox argument is then 4, not the
    // selector itself, and the release is again the last write.
    Comm().script = ScriptedController{0, 0x10000};
    EXPECT_EQ(Call(FirmwareRequest(65, 2)), 0);
    EXPECT_EQ(Mailboxes(Writes()), (std::vector<Bytes>{{6, 4}, {7, 4}}));
    EXPECT_EQ(Writes().back().address, 0x200u);
}

TEST_F(ChargeurTest, EthernetBaseLoadEntersTheLoaderUnderALongTimeout)
{
    RequestChargeur request = Request(5, 24);
    Ethernet(request, 4000);
    SetCmd(request, {0});
    SetZone(request.mutable_binaire2send(), Pattern(4500, 9));
    ASSERT_EQ(Call(request), 0);
    const std::vector<CommCall> writes = Writes();
    // One command without data and three image blocks: 4500 bytes go as 2000, 2000 and 500, at
    // offsets 0, 2000 and 4000.
    ASSERT_EQ(writes.size(), 4u);
    EXPECT_EQ(writes[0].address, 0x47000009u);
    EXPECT_EQ(writes[0].count, 0u);
    // The long time-out belongs to the entry command alone; the image blocks must be back at 7000
    // ms.
    EXPECT_EQ(writes[0].timeoutMs, 70000u);
    for (std::size_t i = 1; i < writes.size(); ++i) {
        EXPECT_EQ(writes[i].command, kCommWriteCf);
        EXPECT_EQ(writes[i].address, 0x08000000u + 2000 * (i - 1));
        EXPECT_EQ(writes[i].timeoutMs, 7000u);
    }
    EXPECT_EQ(writes[3].count, 500u);
}

TEST_F(EmulatedController, ExtensionBootIdentityBehindASelect)
{
    Bytes identity = Pattern(361, 42);
    State([&](k52emu::ControllerState& s) { s.SetExtensionIdentity(identity); });
    // Selector 1 must appear in the mailbox as 2, and selector 2 as 4. The log is cleared in each
    // round so that only that round's {6, x} and {7, x} are compared.
    for (const auto& [selector, argument] : {std::pair{1, 2}, std::pair{2, 4}}) {
        emulator_->ClearLog();
        RequestChargeur request = Eth(66);
        SetCmd(request, {static_cast<std::uint8_t>(selector)});
        RespChargeur response;
        ASSERT_EQ(Call(request, &response), 0);
        EXPECT_EQ(Bytes(response.datacmdcrret().begin(), response.datacmdcrret().end()), identity);
        std::vector<k52emu::Bytes> mailboxes;
        for (const k52emu::LogEntry& entry : emulator_->Log())
            if (entry.kind == k52emu::RequestKind::Write && entry.address == 0x7000)
                mailboxes.push_back(entry.payload);
        const std::uint8_t x = static_cast<std::uint8_t>(argument);
        EXPECT_EQ(mailboxes, (std::vector<k52emu::Bytes>{{6, x}, {7, x}}));
        EXPECT_FALSE(State([](k52emu::ControllerState& s) { return s.Selected().has_value(); })) << "released";
    }
}

TEST_F(EmulatedController, BoardBootLoaderRestartDropsTheLink)
{
    // The emulator closes the connection instead of answering the write to 0x4700000C. Order 80
    // must still return 0, because a restart that drops the link is the expected end of this load.
    emulator_->AddFault({k52emu::RequestKind::Write, 0x4700000Cu, 0, -1, k52emu::Fault::CloseBeforeReply, 0});
    RequestChargeur request = Eth(80);
    SetZone(request.mutable_binaire2send(), Pattern(3000, 1));
    EXPECT_EQ(Call(request), 0);
    // The image is checked in the emulator's memory, since the result alone can't show that the
    // data arrived before the link went down.
    EXPECT_EQ(Memory(k52emu::AddressSpace::Extended, 0x48000000, 3000), Pattern(3000, 1));
    EXPECT_EQ(Comm().calls.back().address, 0x4700000Cu);
    EXPECT_EQ(Comm().calls.back().timeoutMs, 120000u);

    // The dropped link fails the next exchange once, under the restored time-out.
    Comm().calls.clear();
    // This request has no link parameters and so uses those kept from the load. The result of the
    // first call is ignored on purpose; only its time-out counts.
    RequestChargeur status = Request(5, 46);
    Call(status);
    EXPECT_EQ(Comm().calls.front().timeoutMs, 7000u) << "the time-out was restored";
    EXPECT_EQ(Call(status), 0);
}

TEST_F(SerialController, BoardFirmwareLoadOverTheSerialLink)
{
    // The board answers ready once selected; the status reports the new
    // software after the leave-load command.
    emulator_.WithState([](k52emu::ControllerState& s) {
        s.SetStateWord(k52emu::kBoardReady);
        s.AddWriteHook([](k52emu::ControllerState& state, k52emu::AddressSpace space, std::uint32_t address,
                          const k52emu::Bytes& payload) {
            // The status changes only on the exact {7, 0} command, so the expected 20 also proves
            // that the status is read after that command and not before.
            if (space == k52emu::AddressSpace::Extended && address == k52emu::kMailbox && payload == k52emu::Bytes{7, 0})
                state.SetWord(k52emu::kStatusWord, kStatusLoaded);
            return false;
        });
    });
    RequestChargeur request = Ser(63);
    SetCmd(request, {0});
    SetZone(request.mutable_binaire2send(), Pattern(5000, 3));
    EXPECT_EQ(Call(request), 20);
    EXPECT_EQ(emulator_.Read(k52emu::AddressSpace::Extended, 0x48018000, 5000), Pattern(5000, 3));
    std::vector<std::pair<std::uint32_t, k52emu::Bytes>> commands;
    // Addresses under 0x1000 catch the select at 0x100 and the release at 0x200. With the mailbox
    // added, this leaves the control sequence and drops the image blocks written between {6, 6}
    // and {7, 0}.
    for (const k52emu::LogEntry& entry : emulator_.Log())
        if (entry.kind == k52emu::RequestKind::Write && (entry.address < 0x1000 || entry.address == 0x7000))
            commands.emplace_back(entry.address, entry.payload);
    const std::vector<std::pair<std::uint32_t, k52emu::Bytes>> expected = {
        {0x100, {}}, {0x7000, {6, 6}}, {0x7000, {7, 0}}, {0x200, {}}};
    EXPECT_EQ(commands, expected);
    EXPECT_FALSE(emulator_.WithState([](k52emu::ControllerState& s) { return s.Selected().has_value(); }));
}

} // namespace
} // namespace loadertest
