// Controller orders against the emulator: status and state, languages,
// passwords, and the link parameters as the driver uses them.
#include "Converter.h"
#include "EmulatedController.h"

#include <cstring>
#include <memory>

namespace loadertest {
namespace {

using k52emu::AddressSpace;
using k52emu::ControllerState;

void SetStatus(ControllerState& state, std::uint32_t status) { state.SetWord(k52emu::kStatusWord, status); }

TEST_F(EmulatedController, StatusWordsGiveTheirResults)
{
    // Neighbouring codes may share a result (0x400005DC and 0x400005DD both give 94), and the last
    // two rows check that a status outside the known codes, or 0, counts as success.
    const std::pair<std::uint32_t, std::int32_t> rows[] = {
        {0x400001F5, 20}, {0x400001F6, 88}, {0x400001F7, 89}, {0x400005DC, 94}, {0x400005DD, 94},
        {0x400009C4, 95}, {0x400009C5, 95}, {0x40000DAC, 93}, {0x40000DAD, 92}, {0x40000DAE, 92},
        {0x12345678, 0},  {0, 0}};
    for (const auto& [status, result] : rows) {
        State([status](ControllerState& s) { SetStatus(s, status); });
        RespChargeur response;
        EXPECT_EQ(Call(Eth(46), &response), result) << std::hex << status;
        // The status comes back most significant byte first, even with a non-zero result:
        // 0x400001F5 gives 40 00 01 F5. Listing the characters keeps zero bytes, so status 0
        // expects four of them and not an empty string.
        const std::string expected = {static_cast<char>(status >> 24), static_cast<char>(status >> 16),
                                      static_cast<char>(status >> 8), static_cast<char>(status)};
        EXPECT_EQ(response.datacmdcrret(), expected);
    }
}

TEST_F(EmulatedController, StateReadDependsOnTheStatus)
{
    // Order 1 checks the status before it reads the state, and its results differ from those of
    // order 46: 0x400001F6 gives 88 there but lets the state read go ahead here.
    const std::pair<std::uint32_t, std::int32_t> rows[] = {{0x400001F5, 20}, {0x400001F7, 89}, {0x400001F6, 0}};
    State([](ControllerState& s) { s.SetStateWord(0x4001); });
    for (const auto& [status, result] : rows) {
        State([status](ControllerState& s) { SetStatus(s, status); });
        // Without this, a state read logged by an earlier row would count for the current one.
        emulator_->ClearLog();
        RespChargeur response;
        EXPECT_EQ(Call(Eth(1), &response), result);
        bool stateRead = false;
        for (const k52emu::LogEntry& entry : emulator_->Log())
            stateRead |= entry.kind == k52emu::RequestKind::Read && entry.address == k52emu::kStateWord;
        EXPECT_EQ(stateRead, result == 0) << std::hex << status;
        if (result == 0) {
            // State 0x4001 is expected lowest byte first, unlike the status bytes of order 46. The
            // explicit length of 4 is needed because the text holds zero bytes.
            EXPECT_EQ(response.datacmdcrret(), std::string("\x01\x40\x00\x00", 4));
        }
    }
}

TEST_F(EmulatedController, LanguageEntries)
{
    // The ten language entries start at base address 0, and each of the first four holds its own
    // index, so a row's index is also the entry value that leads to its result.
    State([](ControllerState& s) { s.Store(AddressSpace::Base, 0, {0, 1, 2, 3, 0, 0, 0, 0, 0, 0}); });
    const std::pair<std::uint8_t, std::int32_t> rows[] = {{0, 70}, {1, 72}, {2, 0}, {3, 15}};
    for (const auto& [index, result] : rows) {
        RequestChargeur request = Eth(43);
        SetCmd(request, {index});
        EXPECT_EQ(Call(request), result) << int(index);
    }
    RequestChargeur modify = Eth(42);
    SetCmd(modify, {1});
    EXPECT_EQ(Call(modify), 0);
    // Selecting language 1 raises its entry from 1 to 2 and must leave no other entry set: the 2
    // and the 3 that stood at indexes 2 and 3 are now 0.
    EXPECT_EQ(Memory(AddressSpace::Base, 0, 10), (k52emu::Bytes{0, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(EmulatedController, PasswordPresence)
{
    RespChargeur response;
    EXPECT_EQ(Call(Eth(3), &response), 30);
    EXPECT_FALSE(response.has_mdp());
    EXPECT_EQ(response.presencemdp(), 0u);

    State([](ControllerState& s) {
        // The presence number is stored most significant byte first: 0x04 * 256 + 0xD2 = 1234, the
        // value expected in presencemdp below.
        s.Store(AddressSpace::Base, k52emu::kConfigTable + 212, {0x04, 0xD2});
        s.Store(AddressSpace::Base, k52emu::kConfigTable + 469, {'S', 'E', 'C', 'R', 'E', 'T', '1', '2'});
    });
    EXPECT_EQ(Call(Eth(3), &response), 31);
    EXPECT_EQ(response.mdp(), "SECRET12");
    EXPECT_EQ(response.presencemdp(), 1234u);
}

TEST_F(EmulatedController, FailedPasswordsLockTheGuard)
{
    // The guard starts with two failures counted, so the accepted password has something to reset;
    // the zeroed guard is then the starting point for the failures that follow.
    State([](ControllerState& s) { s.Store(AddressSpace::Base, k52emu::kPasswordGuard, {2, 0}); });
    RequestChargeur good = Eth(4);
    SetCmd(good, {1});
    EXPECT_EQ(Call(good), 0);
    EXPECT_EQ(Memory(AddressSpace::Base, k52emu::kPasswordGuard, 2), (k52emu::Bytes{0, 0}));

    RequestChargeur bad = Eth(4);
    SetCmd(bad, {0});
    // The first four failures have results of their own, and the fifth locks the guard with 33.
    // The sixth gives 33 again without counting further, which is why the first guard byte ends at
    // 5.
    for (std::int32_t expected : {34, 35, 36, 37, 33, 33}) {
        RespChargeur response;
        EXPECT_EQ(Call(bad, &response), expected);
        EXPECT_EQ(response.datacmdcrret().size(), 2u);
    }
    EXPECT_EQ(Memory(AddressSpace::Base, k52emu::kPasswordGuard, 2), (k52emu::Bytes{5, 61}));
    EXPECT_EQ(Call(good), 33) << "a locked guard stays locked";
}

TEST_F(EmulatedController, TcpPortKeepsItsLowSixteenBits)
{
    RequestChargeur request = Eth(46);
    // Adding 65536 changes only bits above the low sixteen: port 50000 would be sent as 115536 and
    // must come back to 50000. The single log entry shows that the request reached this emulator.
    request.mutable_commparam()->set_tcpport(65536u + emulator_->Port());
    EXPECT_EQ(Call(request), 0);
    EXPECT_EQ(emulator_->Log().size(), 1u);
}

TEST_F(EmulatedController, LongPeerNameIsCutAndKept)
{
    // This replaces the fixture's plain emulator, so it has to come before Eth, which takes the
    // port from the running one.
    StartEmulator(true);
    EXPECT_EQ(Call(Eth(46, "12345678123456ABCDEF")), 0);
    RequestChargeur end = Request(5, 58);
    EXPECT_EQ(Call(end), 0) << "closes the link";
    // This request carries no link parameters, so the connection can only be opened with those
    // kept from the first call. The name kept is the first 14 of the 20 characters given.
    RequestChargeur bare = Request(5, 46);
    EXPECT_EQ(Call(bare), 0) << "a new TLS link with the kept name";
    EXPECT_EQ(emulator_->Connections(), 2);
    EXPECT_EQ(emulator_->LastTlsSession().serverName, "12345678123456");
}

// The state word read by order 1 is the one the converter turns into the
// controller's state: running (21) or stopped (22), for either byte order.
TEST_F(EmulatedController, ConverterReadsTheStateTheLoaderRead)
{
    auto area = std::make_unique<LoaderExchangeArea>();
    std::memset(area.get(), 0, sizeof *area);
    for (const bool big : {true, false}) {
        // Only bit 0 decides between running and stopped: 0x4001 and 0x10001 give 21, 0x4000 gives
        // 22, whatever the higher bits hold.
        for (const std::uint32_t state : {0x4001u, 0x4000u, 0x10001u}) {
            State([&](ControllerState& s) {
                s.SetLittleEndianWords(!big);
                s.SetStateWord(state);
            });
            RequestChargeur request = Eth(1);
            request.set_endians(big ? ENDIAN_BIG : ENDIAN_LITTLE);
            RespChargeur response;
            ASSERT_EQ(Call(request, &response), 0);
            // The converter takes the byte order from the exchange area, so this byte must agree
            // with the request's setting and the emulator's word order in each round.
            area->converterBytes[dc49::layout::kByteOrderByte] = big ? 2 : 1;
            const std::string bytes = response.SerializeAsString();
            EXPECT_EQ(dc49::DecodeResponse(*area, 1, 5, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                           static_cast<std::uint32_t>(bytes.size()), {}),
                      (state & 1) ? 21 : 22)
                << big << " " << std::hex << state;
        }
    }
}

// Time, summer-time rules and drift each go to their address, from
// Binaire2Send; the exchange area's clock zone is not what they write.
TEST_F(EmulatedController, ClockWritesTakeTheirBytesFromBinaire2Send)
{
    struct Case {
        std::uint32_t order;
        std::uint32_t address;
        Bytes bytes;
    } cases[] = {
        {30, 0x1000, {0x30, 0x15, 0x10, 0x02, 0x16, 0x03, 0x26}},
        {48, 0x2000, {60, 1, 3, 5, 10, 5}},
        {49, 0x3000, {0xFE}},
    };
    for (const Case& c : cases) {
        RequestChargeur request = Eth(c.order);
        SetZone(request.mutable_binaire2send(), c.bytes);
        EXPECT_EQ(Call(request), 0) << c.order;
        EXPECT_EQ(Memory(AddressSpace::Base, c.address, c.bytes.size()), c.bytes) << c.order;

        // The log still holds the successful write above, which would make the check for no writes
        // fail. The same order with data only in the clock zone must end with 15 before anything
        // is sent.
        emulator_->ClearLog();
        RequestChargeur inClockZone = Eth(c.order);
        SetZone(inClockZone.mutable_zoneheure(), Bytes(6, 0x77));
        EXPECT_EQ(Call(inClockZone), 15) << c.order;
        EXPECT_TRUE(LoggedWrites().empty()) << c.order;
    }
}

} // namespace
// A parameter read of a program without parameters asks the controller for
// nothing; one with parameters reads them in one request.
TEST_F(EmulatedController, AnEmptyParameterReadSendsNoRequest)
{
    for (const std::uint32_t length : {0u, 6u}) {
        SCOPED_TRACE(length);
        // The log is not cleared between the two lengths, so requests are counted from this mark:
        // none for length 0, one for length 6.
        const std::size_t before = emulator_->Log().size();
        RequestChargeur request = Eth(72);
        request.mutable_zoneparam()->set_len(length);
        RespChargeur response;
        EXPECT_EQ(Call(request, &response), 0);
        EXPECT_EQ(response.zoneparam().size(), length);
        EXPECT_EQ(emulator_->Log().size() - before, length == 0 ? 0u : 1u);
    }
}

} // namespace loadertest
