// The entry and the cycle control: commands, initialisation, steps, keys,
// panel schedule, clock advance and the error state.
#include <cstring>
#include <string>
#include <vector>

#include "Clock.h"
#include "SimTest.h"

namespace simu::test {
namespace {

// The sample program: init sets the word 0x6002 to 1; the cyclic segment adds
// it to the word 0x6000 ("ADD_SUB" 0x6000 + 0x6002 - 0x6004 -> 0x6000).
void LoadCounterProgram(std::uint16_t cycleMs = 10)
{
    Segment().Raw({0x0C, 0x00, 0x01, 0x00, 0x02, 0x60, 0x01, 0x00, 0x00, 0x00}).Write(kInitSegment, false);
    Segment()
        .Raw({0x50, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x60, 0x02, 0x60, 0x04, 0x60, 0x01, 0x00,
              0x00, 0x60, 0x00, 0x00})
        .Write(kCyclicSegment, false);
    W8(kProgramLoaded, 'U');
    // The cycle time also sets how far the clock moves: each program cycle counts for this many
    // milliseconds, so ten cycles at the default 10 advance it by 100 ms.
    W16(kCycleTime, cycleMs);
}

// The program adds 1 to this word in each run of the cyclic segment, so from a cold start the word
// is the number of program runs. It is read as signed and stays a plain count only up to 32767.
std::int16_t Runs() { return std::int16_t(R16(kFirstDataArea)); }

class CycleTest : public SimTest {};

TEST_F(CycleTest, IdentityCommandsAndUnknownCommandsChangeNothing)
{
    DllIdentity id{};
    EXPECT_EQ(DC44_SIMUFBD(0, &id), 0);
    EXPECT_EQ(id.component, 44);
    EXPECT_EQ(id.version, 1);
    EXPECT_EQ(id.index, 0);
    EXPECT_EQ(DC44_SIMUFBD(4, &id), 0);
    EXPECT_EQ(id.component, 51);
    EXPECT_EQ(id.version, 1);
    EXPECT_EQ(id.index, 4);

    LoadCounterProgram();
    // The copies are taken after the program is loaded, so the comparisons below cover a record
    // and a flash with real content in them.
    std::vector<std::uint8_t> record(Rec(), Rec() + kRecordSize), flash(Flash(), Flash() + kFlashSize);
    // Filled with sevens so that a command writing an identity here would show; 7 is neither of
    // the components 44 and 51 reported above.
    DllIdentity scratch{7, 7, 7};
    for (std::uint32_t command : {5u, 7u, 0xFFFFFFFFu}) {
        EXPECT_EQ(DC44_SIMUFBD(command, &scratch), 1) << command;
        EXPECT_EQ(std::memcmp(record.data(), Rec(), kRecordSize), 0) << command;
        EXPECT_EQ(std::memcmp(flash.data(), Flash(), kFlashSize), 0) << command;
    }
    EXPECT_EQ(scratch.component, 7);
}

TEST_F(CycleTest, InitialisationStartsTheProgramAtTheFirstOfJanuary2001)
{
    LoadCounterProgram();
    ASSERT_EQ(DC44_SIMUFBD(1, nullptr), 0);
    const std::uint8_t expectedClock[7] = {0, 0, 0, 0, 1, 1, 1};
    EXPECT_EQ(std::memcmp(Rec() + kClock, expectedClock, 7), 0);
    // The local time counts 100 ns ticks from the start of 1601. The 400 years up to 2001 have
    // 146097 days, and 146097 x 86400 s x 10,000,000 gives this value.
    EXPECT_EQ(NanoHeureLocale, 126227808000000000ull);
    EXPECT_EQ(Status(), 0x81u);
    EXPECT_EQ(Runs(), 1);  // one program cycle; the six panel cycles hold the program
    EXPECT_EQ(R8(kPanelSubCycle), 7);
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_EQ(Library_State().powerUpMarker, 5);
}

// With nine panel sub-cycles the initialisation ends before the first panel
// pass, and the loader may read the screen before the first step: it must
// read a blank display, neither a fresh module's zero cells (block glyphs on
// the front face) nor what an earlier run left.
TEST_F(CycleTest, InitialisationLeavesABlankScreenUntilTheFirstPanelPass)
{
    struct Case {
        const char* name;
        std::uint8_t code, bank;
    };
    // The code check bites in both cases. The bank check bites only in the first, because the
    // second already starts with the expected 0x11.
    for (const Case& left : {Case{"fresh module", 0, 0}, Case{"earlier run", 'X', 0x11}}) {
        SCOPED_TRACE(left.name);
        LoadCounterProgram();
        // Both settings must be in place before command 1, which runs the panel cycles itself.
        DescHard1 = 1;
        Nb_Sous_Cycle = 9;
        // The buffers are dirtied just before the initialisation, so blanks found afterwards can
        // only come from that call.
        std::memset(IS144_Ecran, left.code, sizeof IS144_Ecran);
        std::memset(IS144_Bank, left.bank, sizeof IS144_Bank);
        ASSERT_EQ(DC44_SIMUFBD(1, nullptr), 0);
        for (unsigned cell = 0; cell < 72; ++cell) {
            ASSERT_EQ(IS144_Ecran[cell], ' ') << cell;
            ASSERT_EQ(IS144_Bank[cell], 0x11) << cell;
        }
    }
}

TEST_F(CycleTest, StepRunsTheProgramAndAdvancesTheClockByTheCyclesRun)
{
    LoadCounterProgram(10);
    DC44_SIMUFBD(1, nullptr);
    SetStatusBits(kMonitor);
    // Ten cycles x factor 1 x 10 ms make 100 ms, which is 1,000,000 ticks of 100 ns in the local
    // time and 100 in the millisecond counter. The seconds byte therefore stays at 0.
    NbrCycleSimu = 10;
    Coeff_Acceleration = 1;
    SimuTime = 1;
    const std::uint64_t before = NanoHeureLocale;
    const std::uint16_t ms = R16(kMilliseconds);
    ASSERT_EQ(DC44_SIMUFBD(2, nullptr), 0);
    EXPECT_EQ(Runs(), 1 + 10);
    EXPECT_EQ(R16(kMilliseconds), ms + 100);
    EXPECT_EQ(NanoHeureLocale, before + 1'000'000);
    EXPECT_EQ(R8(kClock + kSecond), 0);  // 100 ms later

    // SimuTime stretches the time each cycle stands for, but adds no program runs: 200 x 2 gives
    // 400 runs, each worth 3 x 10 ms. That is 12 s on top of the earlier 100 ms.
    SimuTime = 3;
    NbrCycleSimu = 200;
    Coeff_Acceleration = 2;
    ASSERT_EQ(DC44_SIMUFBD(2, nullptr), 0);
    EXPECT_EQ(Runs(), 11 + 400);
    EXPECT_EQ(NanoHeureLocale, before + 1'000'000 + 400ull * 3 * 10 * 10'000);
    EXPECT_EQ(R8(kClock + kSecond), 12);  // 12.1 s
}

TEST_F(CycleTest, AZeroFactorAnswersOneAfterTheBlankCycles)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    // The registration flag is the witness for the blank cycles: it is 1 after the initialisation
    // and must be 0 after the step, although the step answers 1, runs no program cycle and leaves
    // the time alone.
    ASSERT_EQ(R8(kDisplayRegistration), 1);
    Coeff_Acceleration = 0;
    const std::uint64_t before = NanoHeureLocale;
    EXPECT_EQ(DC44_SIMUFBD(2, nullptr), 1);
    EXPECT_EQ(R8(kDisplayRegistration), 0);
    EXPECT_EQ(Runs(), 1);
    EXPECT_EQ(NanoHeureLocale, before);
}

TEST_F(CycleTest, SubCycleCountSaturatesWhenTheProductOverflows)
{
    struct Row {
        std::uint8_t cycles;
        std::uint32_t factor;
        std::uint32_t count;
    };
    // The count is the product less one, the final cycle being run apart: 10 x 1 gives 9. 255 x
    // 0x01010101 is exactly 0xFFFFFFFF and still fits, giving 0xFFFFFFFE; one more in the factor
    // passes 32 bits, and the result is held at 0xFFFFFFFF.
    for (const Row& row : {Row{10, 1, 9}, Row{255, 0x01010101, 0xFFFFFFFE},
                           Row{255, 0x01010102, 0xFFFFFFFF}, Row{1, 0xFFFFFFFF, 0xFFFFFFFE}})
        EXPECT_EQ(Sub_Cycle_Count(row.cycles, row.factor), row.count) << int(row.cycles) << " x " << row.factor;
}

TEST_F(CycleTest, OneCallRunsAtMostAMillionProgramCycles)
{
    LoadCounterProgram(10);
    DC44_SIMUFBD(1, nullptr);
    // 255 x 0x01010102 no longer fits in 32 bits, so this asks for the largest count there is and
    // only the limit per call can end the step.
    NbrCycleSimu = 255;
    Coeff_Acceleration = 0x01010102;
    const std::uint64_t before = NanoHeureLocale;
    DC44_SIMUFBD(2, nullptr);
    // The clock serves as the cycle counter here, because the 16-bit word behind Runs() would wrap
    // long before a million. Each cycle is worth 10 ms, or 10 x 10,000 ticks.
    EXPECT_EQ(NanoHeureLocale - before, std::uint64_t(kMaxProgramCyclesPerCall) * 10 * 10'000);
}

// Records the panel's calls with the cycle they happen in.
class RecordingPanel : public PanelHooks {
public:
    struct Call {
        std::string what;
        bool blank;
        std::int16_t runs;
        std::uint8_t keys;
    };
    std::vector<Call> calls;

    // Logs first and then runs the real menu step, so the entry holds the keys and the run count
    // as they were before the menu could act on them.
    void Menu_Step() override
    {
        Log("menu");
        PanelHooks::Menu_Step();
    }
    // The screen and cursor hooks only record and do not call the base class, so nothing is drawn
    // while this panel is installed.
    void Build_Screen() override { Log("build"); }
    void Cursor_Overlay() override { Log("overlay"); }
    void Open_Display_Registration() override
    {
        Log("registration");
        PanelHooks::Open_Display_Registration();
    }

private:
    // Everything is sampled at the moment of the call. The run count shows whether a hook came
    // before or after the program run of its cycle.
    void Log(const char* what) { calls.push_back({what, FlagSimuRunABlanc != 0, Runs(), Touches}); }
};

TEST_F(CycleTest, EachStepRunsOnePanelPassInItsFinalCycle)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    RecordingPanel panel;
    // The panel is installed after the initialisation, so the log starts with the first step and
    // holds none of the initialisation's own panel calls.
    Set_Panel(&panel);
    NbrCycleSimu = 3;
    DC44_SIMUFBD(2, nullptr);
    DC44_SIMUFBD(2, nullptr);

    std::vector<std::string> seen;
    // Blank calls drop the run count, since the program is held there. The others carry it, which
    // ties each call to one program run.
    for (const auto& call : panel.calls)
        seen.push_back(call.what + (call.blank ? "/blank" : "/" + std::to_string(call.runs)));
    // Blank cycles first, then the accelerated cycles (cursor only), then the
    // final cycle with the panel pass after its program run, then six blank
    // cycles that draw the cursor over the new screen.
    std::vector<std::string> expected;
    for (int step = 0; step < 2; ++step) {
        // One run comes from the initialisation and three from each earlier step, so the first
        // step starts at 1 and puts its menu and build at run 4; the second starts at 4 and puts
        // them at run 7.
        const int before = 1 + 3 * step;
        expected.insert(expected.end(), {"overlay/blank", "registration/blank",
                                         "overlay/" + std::to_string(before + 1),
                                         "overlay/" + std::to_string(before + 2),
                                         "menu/" + std::to_string(before + 3),
                                         "build/" + std::to_string(before + 3)});
        for (int i = 0; i < 6; ++i)
            expected.push_back("overlay/blank");
    }
    EXPECT_EQ(seen, expected);
}

TEST_F(CycleTest, AcceleratedCyclesStayInAMiddleSubCycleWithThreeSubCycles)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    RecordingPanel panel;
    Set_Panel(&panel);
    Nb_Sous_Cycle = 3;
    DescHard1 = 2;  // a variant whose panel runs three sub-cycles
    NbrCycleSimu = 5;
    DC44_SIMUFBD(2, nullptr);
    int registrations = 0;
    // The blank cycles at the head of a step do open the registration, so they are left out; in
    // the cycles that run the program the count must stay 0.
    for (const auto& call : panel.calls)
        registrations += call.what == "registration" && !call.blank;
    EXPECT_EQ(registrations, 0);
}

TEST_F(CycleTest, HeldKeysReachThePanelAtThePressAndFromTheSixthStepOn)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    RecordingPanel panel;
    Set_Panel(&panel);
    std::vector<int> stepsWithKeys;
    // The keys are set once and never released, so all ten steps see the same held press.
    IS147_ToucheSim = 0x05;
    for (int step = 1; step <= 10; ++step) {
        // The log is emptied before each step, so a menu call found below belongs to this step.
        panel.calls.clear();
        DC44_SIMUFBD(2, nullptr);
        for (const auto& call : panel.calls)
            if (call.what == "menu" && call.keys == 0x05)
                stepsWithKeys.push_back(step);
        // The step keys hold the press in each step, also in those where the menu is not given it.
        EXPECT_EQ(R8(kStepKeys), 0x05);
    }
    // The press itself gets through in step 1, steps 2 to 6 are held back, and from step 7, the
    // sixth after the press, the menu gets the keys in each step.
    EXPECT_EQ(stepsWithKeys, (std::vector<int>{1, 7, 8, 9, 10}));
    EXPECT_EQ(Nbre_Appels_RUN_SIMU, 10);
}

TEST_F(CycleTest, PanelPacingFollowsTheCycleTime)
{
    struct Row {
        std::uint16_t cycleMs;
        std::uint8_t chars, lines;
    };
    for (const Row& row : {Row{20, 18, 2}, Row{3, 9, 1}, Row{10, 18, 1}}) {
        // The rows share one test body, so the fixture is set up again by hand; otherwise a row
        // would start from the state the previous one left.
        SetUp();
        LoadCounterProgram(row.cycleMs);
        // A start request and a single cycle are enough to work out the pacing; no command is
        // sent.
        SetStatus(kStart);
        Run_Cycle();
        EXPECT_EQ(Nb_Char_Affi_Cycle, row.chars) << row.cycleMs;
        EXPECT_EQ(Nb_Ligne_Affiche, row.lines) << row.cycleMs;
    }
}

TEST_F(CycleTest, AProgramBuiltForOtherModulesStopsAtTheStart)
{
    struct Row {
        int module;
        std::uint32_t code;
    };
    for (const Row& row : {Row{0, kBaseMismatch}, Row{1, kFirstExtensionMismatch},
                           Row{2, kSecondExtensionMismatch}}) {
        SetUp();
        LoadCounterProgram();
        SimuHardwareProfile profile{};
        // Only one module gets a foreign identity and the rest of the profile stays zero. Each row
        // must report its own module's code, so the zero entries before it raise no mismatch of
        // their own.
        profile.identity[row.module][0] = '8';
        K52dc37_Profil_Materiel(&profile);
        DC44_SIMUFBD(1, nullptr);
        EXPECT_EQ(ErrorCode(), row.code) << row.module;
        EXPECT_EQ(Status() & (kRun | kFault), kFault) << row.module;
    }
}

TEST_F(CycleTest, CycleOverrunIsReportedOnlyWithoutMonitoring)
{
    struct Row {
        std::uint8_t reaction;
        bool monitor;
        std::uint32_t code;
    };
    for (const Row& row : {Row{1, false, kOverrunWarning}, Row{2, false, kOverrunError},
                           Row{2, true, 0}, Row{0, false, 0}}) {
        SetUp();
        LoadCounterProgram();
        W8(kOverrunReaction, row.reaction);
        DC44_SIMUFBD(1, nullptr);
        if (row.monitor)
            SetStatusBits(kMonitor);
        // Clears whatever the initialisation reported, so the code read below comes from this step
        // alone.
        SetErrorCode(0);
        DC44_SIMUFBD(2, nullptr);
        EXPECT_EQ(ErrorCode(), row.code) << int(row.reaction) << " " << row.monitor;
    }
}

TEST_F(CycleTest, AWarningNeverReplacesAPendingError)
{
    SetErrorCode(kBadAddress);
    // A warning gives way to an error already pending, while an error replaces either: the later
    // error takes the place of the first one, and at the end an error takes the place of a
    // warning.
    Raise(kOverrunWarning);
    EXPECT_EQ(ErrorCode(), kBadAddress);
    Raise(kOverrunError);
    EXPECT_EQ(ErrorCode(), kOverrunError);
    SetErrorCode(kOverrunWarning);
    Raise(kBadInstruction);
    EXPECT_EQ(ErrorCode(), kBadInstruction);
}

TEST_F(CycleTest, LinkCountersRaiseAWarningWhileRunningAndClearItAfter)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    SetStatusBits(kMonitor);
    W32(kLinkCounters[1], 3);
    DC44_SIMUFBD(2, nullptr);
    EXPECT_EQ(ErrorCode(), kLinkWarning);
    EXPECT_TRUE(StatusHas(kFault | kRun));
    // The warning follows the counter and is not latched: with the counter back at zero, one more
    // step removes both the code and the fault bit.
    W32(kLinkCounters[1], 0);
    DC44_SIMUFBD(2, nullptr);
    EXPECT_EQ(ErrorCode(), 0u);
    EXPECT_FALSE(StatusHas(kFault));
}

TEST_F(CycleTest, WarmStartLastsUntilTheProgramRunOfTheSecondCycle)
{
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    // One program cycle per step lets the test look at the status between the first and the second
    // cycle after the restart.
    NbrCycleSimu = 1;
    DC44_SIMUFBD(2, nullptr);  // the second cycle after the initialisation
    SetStatusBits(kStart | kWarmStart | kMonitor);
    DC44_SIMUFBD(2, nullptr);  // restarts (the blank cycles keep the START request)
    EXPECT_TRUE(StatusHas(kWarmStart));
    DC44_SIMUFBD(2, nullptr);
    EXPECT_FALSE(StatusHas(kWarmStart));
    EXPECT_TRUE(StatusHas(kRun));
}

// A cold start resets what the program saved: its bits, edge memories and
// data areas start from nothing (the count of the sample program starts
// again); a warm start keeps them. The parameter zone stays either way.
TEST_F(CycleTest, AColdStartClearsTheDataAreasAWarmOneKeepsThem)
{
    struct Row {
        const char* name;
        std::uint32_t start;
        bool cleared;
    };
    // Bytes the program itself does not write.
    constexpr std::uint32_t kMarked[] = {kBitArea + 100, kEdgeArea + 100, kSecondDataArea + kDataAreaSize - 1};
    for (const Row& row : {Row{"cold", kStart, true}, Row{"warm", kStart | kWarmStart, false}}) {
        SetUp();
        LoadCounterProgram();
        DC44_SIMUFBD(1, nullptr);
        NbrCycleSimu = 3;
        DC44_SIMUFBD(2, nullptr);
        const std::int16_t counted = Runs();
        // With a count above 1, the 1 expected after a cold start cannot be mistaken for a kept
        // count. Here 1 + 3 runs give 4, so a warm start must show 5.
        ASSERT_GT(counted, 1) << row.name;
        for (const std::uint32_t at : kMarked)
            W8(at, 0x5A);
        W8(kParameterZone, 0x5A);
        SetStatusBits(row.start);
        // The cycle is run directly, so exactly one program run follows the start request.
        Run_Cycle();
        EXPECT_EQ(Runs(), row.cleared ? 1 : counted + 1) << row.name;
        for (const std::uint32_t at : kMarked)
            EXPECT_EQ(R8(at), row.cleared ? 0 : 0x5A) << row.name << " at " << at;
        EXPECT_EQ(R8(kParameterZone), 0x5A) << row.name;
    }
}

TEST_F(CycleTest, AClockSetDuringAStepCarriesIntoTheLocalTime)
{
    struct ClockSettingPanel : PanelHooks {
        // The build hook runs in the panel pass of the final cycle, so the hour changes in the
        // middle of the step, after the program run.
        void Build_Screen() override { W8(kClock + kHour, 5); }
    } panel;
    LoadCounterProgram();
    DC44_SIMUFBD(1, nullptr);
    Set_Panel(&panel);
    DC44_SIMUFBD(2, nullptr);
    EXPECT_EQ(R8(kClock + kHour), 5);
    // Five hours are added to the start of 2001 and no fraction of a second remains, as the value
    // must match the clock bytes.
    EXPECT_EQ(NanoHeureLocale, 126227808000000000ull + 5ull * 3600 * 10'000'000);
}

TEST_F(CycleTest, TakingOverTheClockRecomputesTheLocalTimeAndTheSummerState)
{
    const std::uint8_t clock[7] = {0, 30, 12, 0, 10, 7, 17};  // 2017-07-10 12:30:00
    std::memcpy(Rec() + kClock, clock, 7);
    const std::uint8_t rules[6] = {60, 1, 3, 5, 10, 5};
    std::memcpy(Rec() + kSummerRules, rules, 6);
    W32(kSummerState, 1);
    EXPECT_EQ(DC44_SIMUFBD(3, nullptr), 0);
    EXPECT_EQ(R32(kSummerState), 0u);  // state 2 -> summer, no shift
    EXPECT_EQ(R8(kClock + kHour), 12);
    std::uint64_t expected = 0;
    // A failed conversion would leave nothing valid to compare with, so it ends the test here.
    ASSERT_TRUE(FileTime_From_Clock(expected));
    EXPECT_EQ(NanoHeureLocale, expected);
}

}  // namespace
}  // namespace simu::test
