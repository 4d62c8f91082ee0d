// Program, configuration and function-block orders against the emulator.
#include "EmulatedController.h"

#include <mbedtls/sha256.h>

#include <algorithm>

namespace loadertest {
namespace {

using k52emu::AddressSpace;
using k52emu::ControllerState;

// One complete set of zones, at the sizes the tests rely on and with a separate seed for each, so
// that zones swapped on the way don't compare equal.
struct Application {
    Bytes init = Pattern(20480, 1), prog = Pattern(20480, 2), params = Pattern(16384, 3), table = Pattern(847, 4);
    Bytes contact = Pattern(4003, 5), message = Pattern(15959, 6), paramCF = Pattern(459, 7),
          labels = Pattern(15394, 8), client = Pattern(600, 9), server = Pattern(700, 10);
    Application()
    {
        // This byte marks the table as belonging to a program. With 0 in its place, the read order
        // returns 17 and no program zones.
        table[250] = 0x55;
        std::fill(prog.begin() + 4000, prog.begin() + 12000, 0xFF); // erased blocks are skipped
    }
};

// The application whose table announces no new Ethernet name: a controller
// takes an announced name as its own, so its table reads back with it.
Application KeepingTheName()
{
    Application app;
    app.table[k52emu::kEthernetLabelChangeOffset] = 0;
    return app;
}

// Without extensions only the four zones of the base are set, and the rest stay absent from the
// message rather than empty.
void AddWriteZones(RequestChargeur& request, const Application& app, bool extensions)
{
    SetZone(request.mutable_zoneinit(), app.init);
    SetZone(request.mutable_zoneprog(), app.prog);
    SetZone(request.mutable_zoneparam(), app.params);
    SetZone(request.mutable_zonetabconf(), app.table);
    if (!extensions)
        return;
    SetZone(request.mutable_zonecontact(), app.contact);
    SetZone(request.mutable_zonemessage(), app.message);
    SetZone(request.mutable_zoneparamcf(), app.paramCF);
    SetZone(request.mutable_zonelabels(), app.labels);
    SetZone(request.mutable_zoneclientmodbustable(), app.client);
    SetZone(request.mutable_zoneservermodbustable(), app.server);
}

// Asks for each zone at the length it was written with. The 544 bytes of ZoneMetier are requested
// too, although Application has no such zone, so tests can check only their size or what they
// stored themselves.
void AddReadLengths(RequestChargeur& request, const Application& app)
{
    SetLength(request.mutable_zonetabconf(), 847);
    SetLength(request.mutable_zonemetier(), 544);
    SetLength(request.mutable_zoneinit(), static_cast<std::uint32_t>(app.init.size()));
    SetLength(request.mutable_zoneprog(), static_cast<std::uint32_t>(app.prog.size()));
    SetLength(request.mutable_zoneparam(), static_cast<std::uint32_t>(app.params.size()));
    SetLength(request.mutable_zonecontact(), static_cast<std::uint32_t>(app.contact.size()));
    SetLength(request.mutable_zonemessage(), static_cast<std::uint32_t>(app.message.size()));
    SetLength(request.mutable_zoneparamcf(), static_cast<std::uint32_t>(app.paramCF.size()));
    SetLength(request.mutable_zonelabels(), static_cast<std::uint32_t>(app.labels.size()));
    SetLength(request.mutable_zoneclientmodbustable(), static_cast<std::uint32_t>(app.client.size()));
    SetLength(request.mutable_zoneservermodbustable(), static_cast<std::uint32_t>(app.server.size()));
}

// Protobuf returns byte fields as std::string; converting them allows a direct comparison with the
// vectors that were sent.
Bytes B(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The parameter is handed to StartEmulator and chooses between plain TCP and TLS, so each test of
// this suite runs twice.
class ProgramOrders : public EmulatedController, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramOrders, WrittenProgramReadsBackTheSame)
{
    StartEmulator(GetParam());
    // The table must come back unchanged for the comparison below, which is why the name change is
    // switched off here and not in the digest test.
    const Application app = KeepingTheName();
    RequestChargeur write = Eth(9);
    AddWriteZones(write, app, true);
    ASSERT_EQ(Call(write), 0);
    // The total announced first is 94459 bytes. It leaves out the 847 of the table but counts the
    // program at its full 20480, even though its erased blocks are never sent.
    EXPECT_EQ(std::get<0>(ProgressCalls().front()),
              static_cast<std::int32_t>(20480 * 2 + 16384 + 4003 + 15959 + 459 + 15394 + 600 + 700));

    // The order of the zones: preparation, image, extension zones and tables, table, end command.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> starts = {
        {kWriteExtended, 0x47000002}, {kWriteExtended, 0x60000},    {kWriteExtended, 0x70000},
        {kWriteExtended, 0x80000},    {kWriteExtended, 0x48118000}, {kWriteExtended, 0x4811E000},
        {kWriteExtended, 0x48119000}, {kWriteExtended, 0x48123000}, {kWriteExtended, 0x48133000},
        {kWriteExtended, 0x48143000}, {kWriteExtended, 0x40000},    {kWriteExtended, 0x47000003}};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    // Zones are sent in several blocks, so only the writes that match a starting address are kept.
    // Comparing the result with the whole list checks the order and also catches a zone that was
    // started twice.
    for (const auto& write : LoggedWrites())
        if (std::find(starts.begin(), starts.end(), write) != starts.end())
            seen.push_back(write);
    EXPECT_EQ(seen, starts);
    // Offset 4000 is where the run of 0xFF bytes begins in the program.
    EXPECT_EQ(CountWrites(kWriteExtended, 0x70000 + 4000), 0u) << "an erased block is not sent";

    RequestChargeur read = Eth(6);
    AddReadLengths(read, app);
    RespChargeur response;
    ASSERT_EQ(Call(read, &response), 0);
    EXPECT_EQ(B(response.zonetabconf()), app.table);
    EXPECT_EQ(B(response.zoneinit()), app.init);
    EXPECT_EQ(B(response.zoneprog()), app.prog);
    EXPECT_EQ(B(response.zoneparam()), app.params);
    EXPECT_EQ(B(response.zonecontact()), app.contact);
    EXPECT_EQ(B(response.zonemessage()), app.message);
    EXPECT_EQ(B(response.zoneparamcf()), app.paramCF);
    EXPECT_EQ(B(response.zonelabels()), app.labels);
    EXPECT_EQ(B(response.zoneclientmodbustable()), app.client);
    EXPECT_EQ(B(response.zoneservermodbustable()), app.server);
    // The program write didn't send this directory, so its content is whatever the emulator held;
    // only the length can be checked.
    EXPECT_EQ(response.zonemetier().size(), 544u);
}

// Every request and reply of a whole program write, byte for byte as the
// emulator logged them, over TCP and over TLS: the digest was taken of the
// write as the link sent it before its transfers were made faster.
TEST_P(ProgramOrders, AProgramWriteSendsTheBytesItAlwaysSent)
{
    StartEmulator(GetParam());
    RequestChargeur write = Eth(9);
    // Any change to the patterns, sizes or flags of Application changes the bytes sent and so the
    // digest. This test uses the table as built, with its name-change byte left as the pattern
    // gives it.
    AddWriteZones(write, Application(), true);
    ASSERT_EQ(Call(write), 0);
    const std::vector<k52emu::LogEntry> log = emulator_->Log();
    mbedtls_sha256_context sha;
    mbedtls_sha256_init(&sha);
    // The final 0 selects SHA-256; a 1 would select SHA-224.
    mbedtls_sha256_starts_ret(&sha, 0);
    // Request and reply are hashed in turn, in log order, so a reordering changes the digest as
    // much as a different byte does. Both runs are held to the same value, so TLS must not alter
    // the logged exchanges.
    for (const k52emu::LogEntry& entry : log) {
        mbedtls_sha256_update_ret(&sha, entry.request.data(), entry.request.size());
        mbedtls_sha256_update_ret(&sha, entry.reply.data(), entry.reply.size());
    }
    Bytes digest(32);
    mbedtls_sha256_finish_ret(&sha, digest.data());
    mbedtls_sha256_free(&sha);
    // The count is checked apart from the digest because it tells a change in the number of
    // exchanges from a change in their content.
    EXPECT_EQ(log.size(), 53u);
    EXPECT_EQ(k52emu::ToHex(digest), "eee47f0e68ddc709f6813068a57bda6b0ab444fa94727ebedc2ebfd063454941");
}

INSTANTIATE_TEST_SUITE_P(PlainAndTls, ProgramOrders, ::testing::Bool());

TEST_F(EmulatedController, RunningControllerIsNotWritten)
{
    // A state word of 1 means that a program is running. Both orders must see it before their
    // first write, including the preparation command.
    State([](ControllerState& s) { s.SetStateWord(1); });
    const k52emu::Bytes before = Memory(AddressSpace::Base, 0x60000, 64);
    RequestChargeur write = Eth(9);
    AddWriteZones(write, Application(), false);
    EXPECT_EQ(Call(write), 12);
    EXPECT_TRUE(LoggedWrites().empty());
    EXPECT_EQ(Memory(AddressSpace::Base, 0x60000, 64), before);
    RequestChargeur erase = Eth(8);
    SetLength(erase.mutable_zonetabconf(), 847);
    SetLength(erase.mutable_zonemetier(), 544);
    EXPECT_EQ(Call(erase), 12);
    // The log has not been cleared since the start, so this covers the refused write and the
    // refused erase together.
    EXPECT_TRUE(LoggedWrites().empty());
}

TEST_F(EmulatedController, ReadWithoutProgramOrDirectory)
{
    const Application app;
    // Clearing the program mark leads to 17. The table is still returned, which lets the caller
    // see what was found, while the program and directory are not.
    State([](ControllerState& s) { s.Store(AddressSpace::Base, k52emu::kConfigTable + 250, {0}); });
    RequestChargeur read = Eth(6);
    AddReadLengths(read, app);
    RespChargeur response;
    EXPECT_EQ(Call(read, &response), 17);
    EXPECT_EQ(response.zonetabconf().size(), 847u);
    EXPECT_FALSE(response.has_zoneprog());
    EXPECT_FALSE(response.has_zonemetier());

    State([](ControllerState& s) {
        s.Store(AddressSpace::Base, k52emu::kConfigTable + 250, {0x55});
        // The stored directory is all zeros on purpose: the 0xFF bytes expected below can then
        // only be the loader's own filling after the failed read.
        s.Store(AddressSpace::Base, k52emu::kFunctionBlockDirectory, Bytes(544, 0));
    });
    // The connection closes on the read of the directory. The order must still succeed and go on
    // to return the program, so losing the directory is not fatal.
    emulator_->AddFault({k52emu::RequestKind::Read, 0xB0000u, 0, -1, k52emu::Fault::CloseBeforeReply, 0});
    EXPECT_EQ(Call(read, &response), 0);
    EXPECT_EQ(B(response.zonemetier()), Bytes(544, 0xFF));
    EXPECT_EQ(response.zoneprog().size(), 20480u);
}

TEST_F(EmulatedController, PreparationBeforeWritesAndFunctionBlockLoads)
{
    RequestChargeur write = Eth(9);
    AddWriteZones(write, Application(), false);
    RequestChargeur load = Eth(13);
    SetZone(load.mutable_zonemetierslot(), Pattern(2048, 1));
    SetZone(load.mutable_zonemetier(), Pattern(544, 2));

    ASSERT_EQ(Call(write), 0);
    ASSERT_EQ(Call(write), 0);
    EXPECT_EQ(CountWrites(kWriteExtended, 0x47000002), 2u) << "every program write prepares";
    // Only the log is cleared; what the loader remembers about a preparation carries over.
    emulator_->ClearLog();
    ASSERT_EQ(Call(write), 0);
    ASSERT_EQ(Call(load), 0);
    ASSERT_EQ(Call(write), 0);
    // Three orders give two preparations: one from the first write and one from the load. The
    // write after the load relies on the preparation already made, unlike two program writes in a
    // row, which prepare twice.
    EXPECT_EQ(CountWrites(kWriteExtended, 0x47000002), 2u) << "the load prepares, the next write does not";
    EXPECT_EQ(Memory(AddressSpace::Base, 0x90000, 2048), Pattern(2048, 1));
    EXPECT_EQ(Memory(AddressSpace::Base, 0xB0000, 544), Pattern(544, 2));
}

TEST_F(EmulatedController, EraseProgramPatchesTheTable)
{
    // A uniform 0x33 makes each patched byte stand out, and shows where the patched ranges end.
    Bytes table(847, 0x33);
    table[250] = 0x55;
    table[k52emu::kEthernetLabelChangeOffset] = 0;  // no new name announced
    State([&](ControllerState& s) { s.Store(AddressSpace::Base, k52emu::kConfigTable, table); });
    RequestChargeur erase = Eth(8);
    SetLength(erase.mutable_zonetabconf(), 847);
    SetLength(erase.mutable_zonemetier(), 544);
    SetZone(erase.mutable_zonelabels(), Bytes(16, 0));
    RespChargeur response;
    ASSERT_EQ(Call(erase, &response), 0);
    // The table length in the request serves the erase itself; the table is not sent back.
    EXPECT_FALSE(response.has_zonetabconf());

    const k52emu::Bytes after = Memory(AddressSpace::Base, k52emu::kConfigTable, 847);
    EXPECT_EQ(after[220], 2);
    for (int offset : {211, 212, 213, 218})
        EXPECT_EQ(after[offset], 0) << offset;
    EXPECT_EQ(after[216], 0);
    EXPECT_EQ(after[217], 1);
    EXPECT_EQ(after[214], 0xF0);
    EXPECT_EQ(after[215], 0x0F);
    // The filled range is 200 bytes long, 567 to 766. Byte 767 must keep its 0x33, which catches a
    // fill that runs one too far.
    EXPECT_TRUE(std::all_of(after.begin() + 567, after.begin() + 767, [](std::uint8_t b) { return b == 0xFF; }));
    EXPECT_EQ(after[767], 0x33);
    EXPECT_EQ(Memory(AddressSpace::Base, 0xB0000, 544), Bytes(544, 0));

    std::vector<k52emu::Bytes> mailboxes;
    for (const k52emu::LogEntry& entry : emulator_->Log())
        if (entry.kind == k52emu::RequestKind::Write && entry.address == k52emu::kMailbox)
            mailboxes.push_back(entry.payload);
    // Four erase commands, in the order 3, 2, 1, 4, and then {0x12, 0}. The serial program write
    // below sends the same four but ends with {0x11, 0}.
    EXPECT_EQ(mailboxes, (std::vector<k52emu::Bytes>{{5, 3}, {5, 2}, {5, 1}, {5, 4}, {0x12, 0}}));
    EXPECT_EQ(CountWrites(kWriteExtended, 0x47000002), 1u);
}

// A range is valid when its first entry holds a block and the others are 0xFFFF, marking its
// continuation. The length in the request counts entries, not bytes: 544 bytes hold 272, so 273 is
// refused, and with 7 the range 5 to 7 would need an entry beyond the last, number 6.
TEST_F(EmulatedController, EraseSlotRanges)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> entries; // from entry 5
        std::uint16_t first, count, directoryLength;
        std::int32_t result;
    } cases[] = {
        {"valid range", {0x0102, 0xFFFF, 0xFFFF}, 5, 3, 272, 0},
        {"later entry in use", {0x0102, 0xFFFF, 0}, 5, 3, 272, 15},
        {"first entry free", {0, 0xFFFF, 0xFFFF}, 5, 3, 272, 15},
        {"first entry continues", {0xFFFF, 0xFFFF, 0xFFFF}, 5, 3, 272, 15},
        {"past the table", {0x0102, 0xFFFF, 0xFFFF}, 5, 3, 7, 15},
        {"directory too long", {0x0102, 0xFFFF, 0xFFFF}, 5, 3, 273, 15},
    };
    for (const Case& c : cases) {
        State([&](ControllerState& s) {
            Bytes directory(544, 0x11);
            for (std::size_t i = 0; i < c.entries.size(); ++i) {
                // Entries are 16 bits, high byte first, so entry 5 starts at byte 10. The rest of
                // the directory is 0x11, which counts as in use and shows up stray writes.
                directory[2 * (5 + i)] = static_cast<std::uint8_t>(c.entries[i] >> 8);
                directory[2 * (5 + i) + 1] = static_cast<std::uint8_t>(c.entries[i]);
            }
            s.Store(AddressSpace::Base, k52emu::kFunctionBlockDirectory, directory);
        });
        emulator_->ClearLog();
        RequestChargeur request = Eth(40);
        // The first entry and the count are both sent high byte first: 5 and 3 become 0, 5, 0, 3.
        SetCmd(request, {static_cast<std::uint8_t>(c.first >> 8), static_cast<std::uint8_t>(c.first),
                         static_cast<std::uint8_t>(c.count >> 8), static_cast<std::uint8_t>(c.count)});
        SetLength(request.mutable_zonemetier(), c.directoryLength);
        EXPECT_EQ(Call(request), c.result) << c.name;
        if (c.result != 0) {
            // A refused range must leave the controller alone, so the checks come before the erase
            // command and not between it and the directory update.
            EXPECT_TRUE(LoggedWrites().empty()) << c.name;
            continue;
        }
        ASSERT_EQ(LoggedWrites().size(), 2u);
        // The log holds reads as well as writes, and the erase command is its second entry: 0x10
        // followed by the first entry and the count.
        EXPECT_EQ(emulator_->Log()[1].payload, (k52emu::Bytes{0x10, 0, 5, 0, 3}));
        // The ten bytes start at entry 4. Entries 5 to 7 are zeroed, while the neighbours 4 and 8
        // keep their 0x11.
        EXPECT_EQ(Memory(AddressSpace::Base, k52emu::kFunctionBlockDirectory + 8, 10),
                  (k52emu::Bytes{0x11, 0x11, 0, 0, 0, 0, 0, 0, 0x11, 0x11}));
    }
}

// The same application over the serial stand-in and a pseudo-terminal.
TEST_F(SerialController, WrittenProgramReadsBackTheSame)
{
    const Application app = KeepingTheName();
    RequestChargeur write = Ser(9);
    AddWriteZones(write, app, true);
    ASSERT_EQ(Call(write), 0);

    // Over serial the three image zones go first, as base writes, and the preparation comes after
    // them. The extension zones lie between 0x47000000 and 0x47000001, and the table is written
    // last, so the mark in it arrives only once the zones are in place.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> starts = {
        {kWriteBase, 0x60000},         {kWriteBase, 0x70000},         {kWriteBase, 0x80000},
        {kWriteExtended, 0x47000000},  {kWriteExtended, 0x47000002},  {kWriteExtended, 0x48118000},
        {kWriteExtended, 0x4811E000},  {kWriteExtended, 0x48119000},  {kWriteExtended, 0x48123000},
        {kWriteExtended, 0x48133000},  {kWriteExtended, 0x48143000},  {kWriteExtended, 0x47000001},
        {kWriteBase, 0x40000}};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> seen;
    std::vector<k52emu::Bytes> mailboxes;
    for (const k52emu::LogEntry& entry : emulator_.Log()) {
        if (entry.kind != k52emu::RequestKind::Write)
            continue;
        if (std::find(starts.begin(), starts.end(), std::pair{entry.code, entry.address}) != starts.end())
            seen.emplace_back(entry.code, entry.address);
        if (entry.address == k52emu::kMailbox)
            mailboxes.push_back(entry.payload);
    }
    EXPECT_EQ(seen, starts);
    EXPECT_EQ(mailboxes, (std::vector<k52emu::Bytes>{{5, 3}, {5, 2}, {5, 1}, {5, 4}, {0x11, 0}}));
    // The log's last entry of any kind must be this command, so nothing, not even a read, may
    // follow it.
    EXPECT_EQ(emulator_.Log().back().payload, (k52emu::Bytes{0x11, 0}));

    RequestChargeur read = Ser(6);
    AddReadLengths(read, app);
    RespChargeur response;
    ASSERT_EQ(Call(read, &response), 0);
    EXPECT_EQ(B(response.zonetabconf()), app.table);
    EXPECT_EQ(B(response.zoneinit()), app.init);
    EXPECT_EQ(B(response.zoneprog()), app.prog);
    EXPECT_EQ(B(response.zoneparam()), app.params);
    EXPECT_EQ(B(response.zonemessage()), app.message);
    EXPECT_EQ(B(response.zonelabels()), app.labels);
    EXPECT_EQ(B(response.zoneservermodbustable()), app.server);
}

// A controller as it comes from the factory: its memory blank, its table
// without the program mark. Reading its program says it holds none, where a
// read of the blank memory would hand the workshop an erased program.
TEST_F(SerialController, AFreshControllerHoldsNoProgram)
{
    RequestChargeur read = Ser(6);
    AddReadLengths(read, KeepingTheName());
    RespChargeur response;
    // The result is the same 17 as for a table whose mark was cleared, and here too the table
    // comes back while the program and directory stay absent.
    EXPECT_EQ(Call(read, &response), 17);
    ASSERT_EQ(response.zonetabconf().size(), 847u);
    EXPECT_NE(static_cast<std::uint8_t>(response.zonetabconf()[250]), 0x55);
    EXPECT_FALSE(response.has_zoneprog());
    EXPECT_FALSE(response.has_zonemetier());
}

// The request is well formed and the order reports success, yet no call reaches the link. The
// result alone therefore doesn't tell a caller that slots were erased.
TEST_F(ChargeurTest, EraseSlotOverSerialSendsNothing)
{
    RequestChargeur request = Request(5, 40);
    Serial(request);
    SetCmd(request, {0, 5, 0, 3});
    SetLength(request.mutable_zonemetier(), 272);
    EXPECT_EQ(Call(request), 0);
    EXPECT_TRUE(Comm().calls.empty());
}

} // namespace
} // namespace loadertest
