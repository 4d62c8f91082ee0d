// Orders on the simulated controller: the real shared interface, a fake
// simulator build.
#include "LoaderHarness.h"

#include "SimuInterface.h"

#include <cstring>

namespace loadertest {
namespace {

// The record is a plain byte array, so values are copied out with memcpy, which works at offsets
// that are not aligned. They come back in the host's byte order.
std::uint32_t RecordWord(std::uint32_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, K52dc37_Interface + offset, 4);
    return value;
}
std::uint16_t RecordHalf(std::uint32_t offset)
{
    std::uint16_t value;
    std::memcpy(&value, K52dc37_Interface + offset, 2);
    return value;
}
void SetRecordWord(std::uint32_t offset, std::uint32_t value) { std::memcpy(K52dc37_Interface + offset, &value, 4); }

// The shared interface is global and outlives each test, so a test must set or clear the parts it
// reads. SetUp clears just the status word and the language states; the clock, the screen and the
// forcing lists are left to the tests that use them.
class SimulatorTest : public ChargeurTest {
protected:
    void SetUp() override
    {
        ChargeurTest::SetUp();
        SetRecordWord(simu::kStatus, 0);
        std::memset(K52dc37_Interface + simu::kLanguageStates, 0, 10);
    }
    // Sends one order to device 3 and answers the loader's result code. The command field is set
    // only for a non-empty `cmd`, so an order without data goes out with the field absent rather
    // than empty.
    std::int32_t Simu(std::uint32_t order, const Bytes& cmd = {}, RespChargeur* response = nullptr)
    {
        RequestChargeur request = Request(3, order);
        if (!cmd.empty())
            SetCmd(request, cmd);
        return Call(request, response);
    }
};

TEST_F(SimulatorTest, RunStateAndOrdersWithoutEffect)
{
    // The cases run in this order on one status word: order 1 answers 21 after 27 has set the run
    // bit, and 22 after 28 has cleared it. Reordering them changes the expected results.
    struct Case {
        std::uint32_t order;
        std::int32_t result;
    } cases[] = {{27, 0}, {1, 21}, {28, 0}, {1, 22}, {3, 30},  {4, 0},   {57, 0},  {58, 0},
                 {2, 11}, {8, 11}, {46, 11}, {61, 11}, {11, 14}, {59, 14}, {62, 14}, {90, 14}};
    for (const Case& c : cases)
        EXPECT_EQ(Simu(c.order), c.result) << c.order;
    EXPECT_TRUE(Simulator().commands.empty());
}

TEST_F(SimulatorTest, StartsAndStopSetTheirStatusBits)
{
    struct Case {
        std::uint32_t order;
        std::uint32_t status;
    } cases[] = {{25, 0x201}, {26, 0x221}, {27, 0x1}};
    for (const Case& c : cases) {
        // Cleared for each case, so the bits found afterwards come from this order alone.
        SetRecordWord(simu::kStatus, 0);
        EXPECT_EQ(Simu(c.order), 0);
        EXPECT_EQ(RecordWord(simu::kStatus), c.status) << c.order;
    }
    // A non-zero pattern, so that the zeros read after the stop show the stop cleared the outputs.
    for (std::uint32_t word : {simu::kBaseOutputWord, simu::kFirstExtensionOutputWord, simu::kSecondExtensionOutputWord})
        std::memset(K52dc37_Interface + word, 0x5A, 2);
    // The last case, order 27, left the status at 0x1, so the stop has a run bit to clear.
    EXPECT_EQ(Simu(28), 0);
    EXPECT_EQ(RecordWord(simu::kStatus) & 1, 0u);
    for (std::uint32_t word : {simu::kBaseOutputWord, simu::kFirstExtensionOutputWord, simu::kSecondExtensionOutputWord})
        EXPECT_EQ(RecordHalf(word), 0u);
}

TEST_F(SimulatorTest, MonitoringGuardsTheSimulationStep)
{
    // The 68 bytes are the base input word, low byte first (0x34, 0x12 gives 0x1234), one byte for
    // each extension, then big-endian analog values: 16 for the base from byte 4, 8 for the first
    // extension from 36 and 8 for the second from 52. The second extension's analog 8 is thus at
    // 52 + 14 = 66.
    Bytes inputs(68, 0);
    inputs[0] = 0x34;
    inputs[1] = 0x12;
    inputs[2] = 0x0F;
    inputs[3] = 0xF0;
    inputs[4] = 0x01; // base analog 1, big-endian 0x0102
    inputs[5] = 0x02;
    inputs[36] = 0x03; // first extension analog 1
    inputs[37] = 0x04;
    inputs[66] = 0x05; // second extension analog 8
    inputs[67] = 0x06;
    // With the monitoring bit clear, these orders answer 12 and nothing reaches the simulator.
    EXPECT_EQ(Simu(18, inputs), 12);
    EXPECT_EQ(Simu(19), 12);
    EXPECT_EQ(Simu(20), 12);
    EXPECT_EQ(Simu(21), 12);
    EXPECT_TRUE(Simulator().commands.empty());

    EXPECT_EQ(Simu(14), 0);
    EXPECT_EQ(RecordWord(simu::kStatus) & 2, 2u);
    EXPECT_EQ(Simu(18, Bytes(67, 0)), 15) << "a short inputs record";
    EXPECT_EQ(Simu(18, inputs), 0);
    // A single command 2: the refused short record before it did not start a step.
    EXPECT_EQ(Simulator().commands, std::vector<std::uint32_t>{2});
    EXPECT_EQ(RecordHalf(simu::kBaseInputWord), 0x1234);
    EXPECT_EQ(RecordHalf(simu::kFirstExtensionInputWord), 0x0F);
    EXPECT_EQ(RecordHalf(simu::kSecondExtensionInputWord), 0xF0);
    EXPECT_EQ(AnaInBase[0], 0x0102);
    // An extension's analog n lies 2n bytes after its input word: analog 1 at +2, analog 8 at +16.
    EXPECT_EQ(RecordHalf(simu::kFirstExtensionInputWord + 2), 0x0304);
    EXPECT_EQ(RecordHalf(simu::kSecondExtensionInputWord + 16), 0x0506);
    EXPECT_EQ(Simu(19), 0);
    EXPECT_EQ(Simu(20), 0) << "the monitoring data read answers as the full read does";

    EXPECT_EQ(Simu(15), 0);
    EXPECT_EQ(RecordWord(simu::kStatus) & 2, 0u);
    EXPECT_EQ(Simu(18, inputs), 12);
}

TEST_F(SimulatorTest, ForcingFillsTheOneShotEntryAndTheForcingList)
{
    // Both forcing areas are globals that another test may have filled, and the checks below
    // compare them from their first entry.
    std::fill(std::begin(IS164_ForcageVerrou), std::end(IS164_ForcageVerrou), std::uint16_t{0});
    std::fill(std::begin(IS164_ForcageFuj), std::end(IS164_ForcageFuj), std::uint8_t{0});
    // Forcing needs monitoring too; without it order 21 answers 12.
    ASSERT_EQ(Simu(14), 0);
    // Width, mode, target (most significant first), value bytes.
    const Bytes onceBit{0, 1, 0x00, 0x05, 0x00, 0x01, 0, 0};
    const Bytes holdWord{2, 2, 0x01, 0x02, 0x12, 0x34, 0, 0};
    const Bytes holdDword{4, 2, 0x00, 0x10, 0xA1, 0xB2, 0xC3, 0xD4};
    EXPECT_EQ(Simu(21, onceBit), 0);
    EXPECT_EQ(Bytes(IS164_ForcageFuj, IS164_ForcageFuj + 4), (Bytes{0xE0, 0x05, 0x00, 0x01}));
    EXPECT_EQ(Simu(21, holdWord), 0);
    EXPECT_EQ(Simu(21, holdDword), 0);
    // Each 16-bit cell of the list carries one byte of an entry, so the cells are narrowed to
    // compare them as bytes.
    auto words = [](std::size_t count) {
        Bytes out;
        for (std::size_t i = 0; i < count; ++i)
            out.push_back(static_cast<std::uint8_t>(IS164_ForcageVerrou[i]));
        return out;
    };
    // An entry starts with a width code joined to the target's high byte, then the target's low
    // byte and the value. Word target 0x0102 gives 0x40 | 0x01 = 0x41, 0x02 and two value bytes;
    // the double word has code 0x60 and four.
    EXPECT_EQ(words(10), (Bytes{0x41, 0x02, 0x12, 0x34, 0x60, 0x10, 0xA1, 0xB2, 0xC3, 0xD4}));
    // Held again with another value: one entry for the target.
    EXPECT_EQ(Simu(21, {2, 2, 0x01, 0x02, 0x56, 0x78, 0, 0}), 0);
    // The old entry is taken out, the double word moves down to the start, and the new value is
    // appended behind it.
    EXPECT_EQ(words(10), (Bytes{0x60, 0x10, 0xA1, 0xB2, 0xC3, 0xD4, 0x41, 0x02, 0x56, 0x78}));
    EXPECT_EQ(Simu(21, {4, 3, 0x00, 0x10, 0, 0, 0, 0}), 0) << "released";
    // Releasing closes the gap: the word entry is first again and zeros follow it.
    EXPECT_EQ(words(6), (Bytes{0x41, 0x02, 0x56, 0x78, 0, 0}));
    EXPECT_EQ(Simu(21, {0, 4, 0, 0, 0, 0, 0, 0}), 0) << "all released";
    EXPECT_EQ(words(4), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(IS164_ForcageFuj[0], 0);
    EXPECT_EQ(Simu(21, {0, 9, 0, 0, 0, 0, 0, 0}), 89) << "an unknown mode";
    EXPECT_EQ(Simu(21, Bytes(7, 0)), 15) << "a short request";
    EXPECT_EQ(Simu(15), 0);
}

TEST_F(SimulatorTest, TheClockReadGivesTheSimulatedClockAndItsRules)
{
    // Fields run second, minute, hour, weekday, day, month, year from 2000: 12:30:05 on 14 July
    // 2026.
    const std::uint8_t clock[7] = {5, 30, 12, 2, 14, 7, 26};
    const std::uint8_t rules[6] = {3, 5, 2, 10, 5, 3};
    std::memcpy(K52dc37_Interface + simu::kClock, clock, 7);
    std::memcpy(K52dc37_Interface + simu::kSummerRules, rules, 6);
    RespChargeur response;
    EXPECT_EQ(Simu(29, {}, &response), 0);
    ASSERT_TRUE(response.has_binairerecu());
    const std::string& record = response.binairerecu();
    // 7 clock bytes, 6 rule bytes and 1 drift byte.
    ASSERT_EQ(record.size(), 14u);
    EXPECT_EQ(Bytes(record.begin(), record.begin() + 7), Bytes(clock, clock + 7));
    EXPECT_EQ(Bytes(record.begin() + 7, record.begin() + 13), Bytes(rules, rules + 6));
    EXPECT_EQ(record[13], 0) << "no drift";
    EXPECT_TRUE(Simulator().commands.empty());
}

TEST_F(SimulatorTest, TheClockWriteSetsTheSimulatedClockThenTheSimulatorTakesItUp)
{
    const std::uint8_t before[7] = {0, 0, 0, 0, 1, 1, 1};
    // Puts back the known clock and empties the command list before each write, so every record is
    // judged alone. The record travels in the binary zone, not in the command field.
    const auto write = [&](const Bytes& record) {
        std::memcpy(K52dc37_Interface + simu::kClock, before, 7);
        Simulator().commands.clear();
        RequestChargeur request = Request(3, 30);
        SetZone(request.mutable_binaire2send(), record);
        return Call(request);
    };
    const auto clock = [] { return Bytes(K52dc37_Interface + simu::kClock, K52dc37_Interface + simu::kClock + 7); };

    // 10 March 2025, a Monday, 07:59:57; rules and drift are not the clock's.
    EXPECT_EQ(write({57, 59, 7, 0, 10, 3, 25, 3, 5, 2, 10, 5, 3, 0}), 0);
    EXPECT_EQ(clock(), (Bytes{57, 59, 7, 0, 10, 3, 25}));
    EXPECT_EQ(Simulator().commands, (std::vector<std::uint32_t>{3}));

    EXPECT_EQ(write({255, 255, 9, 255, 255, 255, 255, 0, 0, 0, 0, 0, 0, 0}), 0);
    // Only the hour was given; the other fields keep their values from `before`, and the merged
    // result is a valid date.
    EXPECT_EQ(clock(), (Bytes{0, 0, 9, 0, 1, 1, 1})) << "255 leaves a field as it is";

    const struct {
        Bytes record;
        const char* what;
    } notADate[] = {
        {Bytes(14, 0), "the zeroed record a simulation starts with"},
        {{60, 0, 0, 0, 1, 1, 25}, "second 60"},
        {{0, 0, 24, 0, 1, 1, 25}, "hour 24"},
        {{0, 0, 0, 7, 1, 1, 25}, "weekday 7"},
        {{0, 0, 0, 0, 0, 1, 25}, "day 0"},
        {{0, 0, 0, 0, 1, 13, 25}, "month 13"},
        {{0, 0, 0, 0, 1, 1, 100}, "year 2100"},
        {{0, 0, 0, 0, 1, 1}, "a short record"},
    };
    // A record that makes no date still answers 0 and still sends command 3; only the clock stays
    // untouched.
    for (const auto& c : notADate) {
        EXPECT_EQ(write(c.record), 0) << c.what;
        EXPECT_EQ(clock(), Bytes(before, before + 7)) << c.what;
        EXPECT_EQ(Simulator().commands, (std::vector<std::uint32_t>{3})) << c.what;
    }
}

TEST_F(SimulatorTest, ScreenKeysTimeAndCycles)
{
    // The two buffers get distinct values, 0 to 71 and 0x80 to 0xC7, so the answer shows which one
    // each byte came from.
    for (int i = 0; i < 72; ++i) {
        IS144_Bank[i] = static_cast<std::uint8_t>(i);
        IS144_Ecran[i] = static_cast<std::uint8_t>(0x80 + i);
    }
    SetRecordWord(simu::kPanelStatus, 0x11223344);
    SetRecordWord(simu::kStatus, 0x201);
    RespChargeur response;
    EXPECT_EQ(Simu(23, {}, &response), 0);
    const std::string& screen = response.datacmdcrret();
    // 2 x 72 interleaved screen bytes, one zero byte, then the panel status and the status word, 4
    // bytes each, low byte first.
    ASSERT_EQ(screen.size(), 153u);
    EXPECT_EQ(static_cast<std::uint8_t>(screen[2 * 5]), 5);
    EXPECT_EQ(static_cast<std::uint8_t>(screen[2 * 5 + 1]), 0x85);
    EXPECT_EQ(screen[144], 0);
    EXPECT_EQ(screen.substr(145, 4), std::string("\x44\x33\x22\x11", 4));
    // The explicit length is needed, since the string would otherwise end at its first zero byte.
    EXPECT_EQ(screen.substr(149, 4), std::string("\x01\x02\x00\x00", 4));

    EXPECT_EQ(Simu(22, {7}), 0);
    EXPECT_EQ(IS147_ToucheSim, 7);
    EXPECT_EQ(Simu(34, {3}), 0);
    EXPECT_EQ(Simu(35, {}, &response), 0);
    EXPECT_EQ(response.datacmdcrret(), std::string("\x03", 1));
    // One byte of cycles, then the acceleration, most significant byte first: 0, 0, 1, 0 is 256.
    EXPECT_EQ(Simu(36, {3, 0, 0, 1, 0}), 0);
    EXPECT_EQ(NbrCycleSimu, 3);
    EXPECT_EQ(Coeff_Acceleration, 256u);
    EXPECT_EQ(Simu(37, {}, &response), 0);
    EXPECT_EQ(response.datacmdcrret(), std::string("\x03", 1));
    EXPECT_EQ(Simu(30), 0);
    EXPECT_EQ(Simu(48), 0);
    // Two commands for the eight orders of this test: the others are served from the shared
    // interface alone.
    EXPECT_EQ(Simulator().commands, (std::vector<std::uint32_t>{3, 3}));
}

TEST_F(SimulatorTest, Languages)
{
    std::uint8_t* states = K52dc37_Interface + simu::kLanguageStates;
    // One state per language index, the last six being 0. State 2 marks the selected language and
    // 1 one that can be selected; index 10 lies past the ten states.
    const std::uint8_t initial[10] = {2, 1, 0, 3};
    std::memcpy(states, initial, 10);
    struct Case {
        std::uint32_t order;
        std::uint8_t index;
        std::int32_t result;
    } cases[] = {{43, 0, 0}, {43, 1, 72}, {43, 2, 70}, {43, 3, 15}, {43, 10, 15},
                 {42, 0, 11}, {42, 2, 70}, {42, 3, 15}};
    for (const Case& c : cases)
        EXPECT_EQ(Simu(c.order, {c.index}), c.result) << c.order << " " << int(c.index);
    // Selecting index 1 swaps the two states: the language selected before falls from 2 to 1.
    EXPECT_EQ(Simu(42, {1}), 0);
    EXPECT_EQ(states[0], 1);
    EXPECT_EQ(states[1], 2);
}

TEST_F(SimulatorTest, ProgramWritePlacesTheZonesBeforeInitialising)
{
    RequestChargeur request = Request(3, 9);
    // A different seed for each zone, so that a zone put in another's place is noticed.
    const Bytes slots = Pattern(1000, 1), init = Pattern(20480, 2), prog = Pattern(20480, 3),
                params = Pattern(16384, 4), table = Pattern(847, 5);
    SetZone(request.mutable_zonemetierslot(), slots);
    SetZone(request.mutable_zoneinit(), init);
    SetZone(request.mutable_zoneprog(), prog);
    SetZone(request.mutable_zoneparam(), params);
    SetZone(request.mutable_zonetabconf(), table);
    // Zeroed so that the 9 seen at initialisation must have been set by this write, before command
    // 1.
    Nb_Sous_Cycle = 0;
    ASSERT_EQ(Call(request), 0);
    ASSERT_EQ(Simulator().commands, std::vector<std::uint32_t>{1});
    EXPECT_EQ(Simulator().subCyclesAtInit, 9);
    // Copies taken by the fake at the initialise command, not the live memory: a zone placed after
    // that command would fail the checks below.
    const Bytes& flash = Simulator().flashAtInit;
    const Bytes& record = Simulator().recordAtInit;
    EXPECT_EQ(Bytes(flash.begin() + 0x800, flash.begin() + 0x800 + 1000), slots);
    EXPECT_EQ(flash[0x800 + 1000], 0);
    EXPECT_EQ(Bytes(flash.begin() + 0x11800, flash.begin() + 0x11800 + 20480), init);
    EXPECT_EQ(Bytes(flash.begin() + 0x16800, flash.begin() + 0x16800 + 20480), prog);
    // The parameters end where the configuration table starts: 2491 + 16384 = 18875.
    EXPECT_EQ(Bytes(record.begin() + 2491, record.begin() + 2491 + 16384), params);
    // The table goes in whole but for its program mark: the simulated
    // controller holds the program just written.
    Bytes marked = table;
    marked[250] = 0x55;
    EXPECT_EQ(Bytes(record.begin() + 18875, record.begin() + 18875 + 847), marked);

    // A zone longer than its area is cut at the area's end.
    SetZone(request.mutable_zoneprog(), Pattern(30000, 6));
    // The program area holds 20480 bytes, so 9520 of the 30000 must be dropped; this byte is
    // compared afterwards to show they did not spill into the interface.
    const std::uint8_t afterFlash = K52dc37_Interface[0];
    ASSERT_EQ(Call(request), 0);
    EXPECT_EQ(K52dc37_Flash_Utilisateur[0x16800 + 20479], Pattern(30000, 6)[20479]);
    EXPECT_EQ(K52dc37_Interface[0], afterFlash);
}

TEST_F(SimulatorTest, NullSimulatorHandleIsReported)
{
    std::string bytes;
    Request(3, 27).SerializeToString(&bytes);
    Bytes response(64, 0xAB);
    std::uint32_t length = 64;
    // Order 27 answers 0 with a proper simulator, so the 16 comes from the handle. A null handle
    // and one of another module are treated alike, and the response length stays at 64.
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, nullptr, commLib_), 16);
    EXPECT_EQ(CallRaw(Bytes(bytes.begin(), bytes.end()), response, length, models_, models_, commLib_), 16);
    EXPECT_EQ(length, 64u);
}

} // namespace
} // namespace loadertest
