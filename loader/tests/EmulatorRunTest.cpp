// The emulated controller runs what is written to it: programs compiled by
// K7dc42_Compilateur go through the converter, the loader and the link driver
// into the emulator, which runs them with the simulator build; the
// monitoring's data reads see the outputs follow the inputs forced through
// the same path, and a stopped controller's values stay as they were.
#include "CommEntries.h"
#include "CompilerFixture.h"
#include "Converter.h"
#include "MonitoringRecords.h"
#include "TestSupport.h"

#include <dlfcn.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint16_t kAnd4 = 2;
constexpr std::uint16_t kNot = 23;
constexpr std::uint16_t kInTor = 35;
constexpr std::uint16_t kOutTor = 38;
constexpr std::uint16_t kResettableInitialStep = 42, kInitialStep = 43, kStep = 44;
constexpr std::uint32_t kController = 5;

// Loader orders of the run.
enum Order : std::uint32_t {
    kWriteProgram = 9,
    kStartMonitoring = 14,
    kReadMonitoringData = 20,
    kForce = 21,
    kPressKeys = 22,
    kReadScreen = 23,
    kRun = 27,
    kStop = 28,
    kReadClock = 29,
    kWriteClock = 30,
};

// Forcing request: width code (bit), mode (held), the target, the value.
constexpr std::uint8_t kBitWidth = 1;
constexpr std::uint8_t kHold = 2;

class EmulatorRun : public compiler_test::CompilerTest {
public:
    // An input block on base input `channel`: its output is the forced link.
    int Input(int channel)
    {
        const int block = program().Add(kInTor);
        program().block(block).P_FCT[0].Cnx->ValInit = channel;
        return block;
    }
    // A block of that type fed, input after input, by output 0 of `from`.
    int Gate(std::uint16_t type, const std::vector<int>& from)
    {
        const int block = program().Add(type);
        for (std::size_t i = 0; i < from.size(); ++i)
            program().Link(from[i], 0, block, static_cast<int>(i));
        return block;
    }
    // An output block on base output 1, fed by output 0 of `from`.
    void Output(int from)
    {
        const int block = program().Add(kOutTor);
        program().block(block).P_FCT[0].Cnx->ValInit = 1;
        program().Link(from, 0, block, 0);
    }

protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        setenv("K52_LOADER_TIME_SCALE", "0.001", 1);
        loader_ = dlopen(K52_LOADER_MODULE, RTLD_NOW | RTLD_LOCAL);
        driver_ = dlopen(serial_ ? K52_SERIAL_MODULE : K52_LINK_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(loader_ && driver_) << dlerror();
        entry_ = reinterpret_cast<K5dc46ChargeurEntry>(dlsym(loader_, "K5DC46_CHARGEUR"));
        controller_ = compiler_test::RoomyController();
        k52emu::EmulatorOptions options;
        options.lifetime = std::chrono::seconds(60);
        options.simulatorModule = K52_SIMULATOR_MODULE;
        // The controller's time moves only when the test moves it.
        options.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::nanoseconds(now_.load())); };
        emulator_ = std::make_unique<k52emu::ControllerEmulator>(options);
        emulator_->WithState([this](k52emu::ControllerState& state) {
            state.SetDataBitBytes((controller_->Memoire.TailleZoneVarProgBit + 7) / 8);
            state.SetBaseCycleMs(static_cast<std::uint8_t>(controller_->Temps.IncrementCycleBaseK7));
        });
        if (serial_) {
            ASSERT_TRUE(emulator_->StartPty()) << emulator_->Error();
            config_ = std::make_unique<linktest::TempConfig>();
            config_->WriteIni("[SerialPorts]\nCOM3=" + emulator_->PtyPath() + "\n");
        } else {
            ASSERT_TRUE(emulator_->Start()) << emulator_->Error();
        }
        area_ = std::make_unique<LoaderExchangeArea>();
        std::memset(area_.get(), 0, sizeof *area_);
        target_ = std::make_unique<TargetData>();
        program().table().Header.Cycle = 1;
        RegisterTimes(5, {{kAnd4, 10},
                          {kNot, 10},
                          {kInTor, 10},
                          {kOutTor, 10},
                          {kResettableInitialStep, 10},
                          {kInitialStep, 10},
                          {kStep, 10}});
    }
    void TearDown() override
    {
        if (emulator_)
            emulator_->Stop();
        if (loader_)
            dlclose(loader_);
        if (driver_)
            dlclose(driver_);
    }

    // Builds the order's request through the converter, runs it in the
    // loader and spreads its response over the target data.
    std::int32_t RunOrder(std::uint32_t order, std::vector<std::uint8_t> data = {})
    {
        CommLinkContext link = linktest::LoopbackContext(emulator_->Port());
        if (serial_) {
            link = CommLinkContext{};
            std::strcpy(link.PortCom, "COM3");
            link.LinkKind = kCommLinkSerial;
            link.TimeoutMs = 7000;
        }
        dc49::EncodeInputs in;
        in.programImage = workArea_.data();
        in.device = controller_.get();
        in.modelLibrary = models_.handle();
        in.data = data.empty() ? nullptr : data.data();
        in.dataLength = static_cast<std::uint32_t>(data.size());
        in.clock = clock_.data();
        in.labelTable = labels_.empty() ? nullptr : labels_.data();
        std::vector<std::uint8_t> request(1u << 20);
        std::uint32_t length = static_cast<std::uint32_t>(request.size());
        if (const std::int32_t built = dc49::EncodeRequest(*area_, &link, order, kController, in, request.data(), &length);
            built != 0)
            return 1000 + built;
        std::vector<std::uint8_t> response(1u << 20);
        std::uint32_t responseLength = static_cast<std::uint32_t>(response.size());
        const std::int32_t result = entry_(request.data(), length, response.data(), &responseLength, nullptr,
                                           models_.handle(), nullptr, driver_);
        if (result != 0 || (order != kReadMonitoringData && order != kReadClock))
            return result;
        dc49::DecodeOutputs out;
        out.targetData = reinterpret_cast<std::uint8_t*>(target_.get());
        out.clock = clock_.data();
        return dc49::DecodeResponse(*area_, order, kController, response.data(), responseLength, out);
    }

    std::uint16_t Cell(int block) { return program().block(block).S_FCT[0].Cnx->Dplct; }

    // The controller's clock moves on by `time`.
    void Later(std::chrono::nanoseconds time) { now_ += time.count(); }
    // The program's cycle time.
    std::chrono::milliseconds CycleTime()
    {
        return std::chrono::milliseconds(program().table().Header.Cycle * controller_->Temps.IncrementCycleBaseK7);
    }

    // Compiles, writes, starts the monitoring and runs the controller.
    void Start()
    {
        ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
        ASSERT_EQ(RunOrder(kWriteProgram), 0);
        ASSERT_EQ(RunOrder(kStartMonitoring), 0);
        ASSERT_EQ(RunOrder(kRun), 0);
    }

    std::int32_t Force(std::uint16_t cell, bool on)
    {
        return RunOrder(kForce, {kBitWidth, kHold, static_cast<std::uint8_t>(cell >> 8), static_cast<std::uint8_t>(cell),
                                 0, static_cast<std::uint8_t>(on), 0, 0});
    }

    // The cell's value as the monitoring reads it; -1 when the read fails or
    // does not carry it.
    // The monitoring reads a tenth of a second after what came before.
    int Monitored(std::uint16_t cell)
    {
        Later(std::chrono::milliseconds(100));
        if (RunOrder(kReadMonitoringData) != 0 || cell >= kTargetBitEntries || !target_->ValBit[cell])
            return -1;
        return static_cast<int>(target_->Bit[cell]);
    }

    // The characters the front panel's memory holds after the last screen
    // read, row after row: each cell's code (after its bank); "." for what
    // is not a plain character.
    std::string ScreenText() const
    {
        constexpr std::uint32_t kFrontPanel = 0x6000;
        constexpr std::size_t kCells = 72;
        const k52emu::Bytes cells = emulator_->Read(k52emu::AddressSpace::Base, kFrontPanel, 2 * kCells);
        std::string text;
        for (std::size_t i = 0; i < kCells; ++i) {
            const int code = cells[2 * i + 1];
            text += code >= 0x20 && code < 0x7F ? static_cast<char>(code) : '.';
        }
        return text;
    }

    // Over the serial link to the emulator's pseudo-terminal, as port COM3;
    // over Ethernet on loopback otherwise.
    bool serial_ = false;
    // The data-log label table the program is written with; none when empty.
    std::vector<std::uint8_t> labels_;
    std::unique_ptr<linktest::TempConfig> config_;
    std::unique_ptr<k52emu::ControllerEmulator> emulator_;
    std::unique_ptr<LoaderExchangeArea> area_;
    std::unique_ptr<TargetData> target_;
    void* loader_ = nullptr;
    void* driver_ = nullptr;
    K5dc46ChargeurEntry entry_ = nullptr;
    std::atomic<std::int64_t> now_{0};
    // The clock record a clock order writes or reads.
    std::array<std::uint8_t, 16> clock_{};
};

// A small program: its two inputs and the block whose output drives output 1.
struct Program {
    int first = -1;
    int second = -1;
    int driver = -1;
};

// The inputs forced, the output then expected.
struct Forced {
    bool first;
    bool second;
    int output;
};

struct RunCase {
    std::string name;
    std::function<Program(EmulatorRun&)> build;
    std::vector<Forced> steps;
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class ProgramRuns : public EmulatorRun, public ::testing::WithParamInterface<RunCase> {};

TEST_P(ProgramRuns, TheOutputFollowsTheForcedInputs)
{
    const Program built = GetParam().build(*this);
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const Forced& step : GetParam().steps) {
        ASSERT_EQ(Force(Cell(built.first), step.first), 0);
        if (built.second >= 0) {
            ASSERT_EQ(Force(Cell(built.second), step.second), 0);
        }
        EXPECT_EQ(Monitored(Cell(built.driver)), step.output)
            << "inputs " << step.first << step.second << ", after " << emulator_->CyclesRun() << " cycles";
    }
}

INSTANTIATE_TEST_SUITE_P(
    SmallPrograms, ProgramRuns,
    ::testing::Values(
        RunCase{"InputToOutput",
                [](EmulatorRun& run) {
                    const int in = run.Input(1);
                    run.Output(in);
                    return Program{in, -1, in};
                },
                {{true, false, 1}, {false, false, 0}, {true, false, 1}}},
        RunCase{"And",
                [](EmulatorRun& run) {
                    const int a = run.Input(1), b = run.Input(2);
                    const int gate = run.Gate(kAnd4, {a, b});
                    run.Output(gate);
                    return Program{a, b, gate};
                },
                {{false, false, 0}, {true, false, 0}, {true, true, 1}, {false, true, 0}}},
        RunCase{"Not",
                [](EmulatorRun& run) {
                    const int in = run.Input(1);
                    const int inverter = run.Gate(kNot, {in});
                    run.Output(inverter);
                    return Program{in, -1, inverter};
                },
                {{false, false, 1}, {true, false, 0}, {false, false, 1}}}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return info.param.name; });

// Written with its labels, which go to the controller's extended area after
// its program zones over a serial link and after the controller's
// preparation over Ethernet, the program runs over either link.
class ProgramWithLabels : public EmulatorRun, public ::testing::WithParamInterface<bool> {
public:
    ProgramWithLabels() { serial_ = GetParam(); }
};

TEST_P(ProgramWithLabels, RunsOnceWrittenAndStarted)
{
    labels_.assign(kLabelTableBytes, ' ');
    const int in = Input(1);
    const int inverter = Gate(kNot, {in});
    Output(inverter);
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(emulator_->WithState([](k52emu::ControllerState& state) { return state.Running(); }))
        << "the controller says it runs";
    ASSERT_EQ(Force(Cell(in), false), 0);
    EXPECT_EQ(Monitored(Cell(inverter)), 1);
    ASSERT_EQ(Force(Cell(in), true), 0);
    EXPECT_EQ(Monitored(Cell(inverter)), 0);
    EXPECT_GT(emulator_->CyclesRun(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramWithLabels, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Serial" : "Ethernet"); });

// Stopped, the controller runs nothing: a forced input no longer reaches the
// output, whose value stays; run again, it follows once more.
TEST_F(EmulatorRun, AStoppedControllerKeepsItsValues)
{
    const int in = Input(1);
    const int inverter = Gate(kNot, {in});
    Output(inverter);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Force(Cell(in), false), 0);
    ASSERT_EQ(Monitored(Cell(inverter)), 1);

    ASSERT_EQ(RunOrder(kStop), 0);
    const std::uint64_t cycles = emulator_->CyclesRun();
    ASSERT_EQ(Force(Cell(in), true), 0);
    EXPECT_EQ(Monitored(Cell(inverter)), 1) << "the value froze";
    EXPECT_EQ(emulator_->CyclesRun(), cycles) << "no cycle ran";

    ASSERT_EQ(RunOrder(kRun), 0);
    EXPECT_EQ(Monitored(Cell(inverter)), 0);
}

// The controller runs a cycle for every cycle time its clock goes on, however
// the workshop reads it: often, within a cycle, after a long pause, or not at
// all; no part of a cycle's time is lost between reads.
struct PaceCase {
    std::string name;
    int reads;                      // monitoring reads, one after each gap
    std::chrono::milliseconds gap;  // with no read, the whole time
};

void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class ProgramPace : public EmulatorRun, public ::testing::WithParamInterface<PaceCase> {};

TEST_P(ProgramPace, TheProgramRunsACycleForEveryCycleTimeOfItsClock)
{
    Output(Input(1));
    ASSERT_NO_FATAL_FAILURE(Start());
    const PaceCase& pace = GetParam();
    const std::uint64_t before = emulator_->CyclesRun();
    const std::chrono::milliseconds time = pace.gap * std::max(pace.reads, 1);
    if (pace.reads == 0)
        Later(pace.gap);
    for (int i = 0; i < pace.reads; ++i) {
        Later(pace.gap);
        ASSERT_EQ(RunOrder(kReadMonitoringData), 0);
    }
    const std::uint64_t expected = before + static_cast<std::uint64_t>(time / CycleTime());
    // Unread, the controller runs by itself: wait for it (a hang guard only).
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (emulator_->CyclesRun() < expected && std::chrono::steady_clock::now() < guard)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(emulator_->CyclesRun(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ProgramPace,
    ::testing::Values(PaceCase{"EveryTwoCyclesAndAHalf", 40, std::chrono::milliseconds(25)},
                      PaceCase{"SeveralWithinACycle", 30, std::chrono::milliseconds(4)},
                      PaceCase{"OnceAfterAMinute", 1, std::chrono::minutes(1)},
                      PaceCase{"NotAtAll", 0, std::chrono::minutes(1)}),
    [](const ::testing::TestParamInfo<PaceCase>& info) { return info.param.name; });

// Reading the controller's date and time gives its clock as it runs, the one
// its panel shows: running or stopped, after the clock was set, and through a
// new program written and run, to the fraction of a second.
using ClockBytes = std::array<std::uint8_t, 7>; // second, minute, hour, weekday, day, month, year - 2000

struct ClockStep {
    enum Kind { WriteProgram, RunIt, StopIt, SetClock, Wait } kind;
    std::chrono::milliseconds time{0}; // Wait
    ClockBytes clock{};                // SetClock
};

struct ClockCase {
    std::string name;
    std::vector<ClockStep> steps;
    ClockBytes read;
};

void PrintTo(const ClockCase& c, std::ostream* os) { *os << c.name; }

class ControllerClock : public EmulatorRun, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ControllerClock, AReadGivesTheClockAsItRuns)
{
    Output(Input(1));
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    for (const ClockStep& step : GetParam().steps) {
        switch (step.kind) {
        case ClockStep::WriteProgram: ASSERT_EQ(RunOrder(kWriteProgram), 0); break;
        case ClockStep::RunIt: ASSERT_EQ(RunOrder(kRun), 0); break;
        case ClockStep::StopIt: ASSERT_EQ(RunOrder(kStop), 0); break;
        case ClockStep::SetClock:
            std::copy(step.clock.begin(), step.clock.end(), clock_.begin());
            ASSERT_EQ(RunOrder(kWriteClock), 0);
            break;
        case ClockStep::Wait: Later(step.time); break;
        }
    }
    clock_.fill(0);
    ASSERT_EQ(RunOrder(kReadClock), 0);
    ClockBytes read;
    std::copy_n(clock_.begin(), read.size(), read.begin());
    EXPECT_EQ(read, GetParam().read);
}

using std::chrono::milliseconds;
using std::chrono::seconds;
// The controller's clock at its start: Saturday 12/12/2026 14:30:00.
INSTANTIATE_TEST_SUITE_P(
    Reads, ControllerClock,
    ::testing::Values(
        ClockCase{"Running",
                  {{ClockStep::WriteProgram}, {ClockStep::RunIt}, {ClockStep::Wait, seconds(90)}},
                  {30, 31, 14, 5, 12, 12, 26}},
        ClockCase{"Stopped", {{ClockStep::WriteProgram}, {ClockStep::Wait, seconds(90)}}, {30, 31, 14, 5, 12, 12, 26}},
        ClockCase{"SetThenRunningPastMidnight",
                  {{ClockStep::WriteProgram},
                   {ClockStep::RunIt},
                   {ClockStep::SetClock, {}, {30, 59, 23, 0, 14, 12, 26}},
                   {ClockStep::Wait, seconds(45)}},
                  {15, 0, 0, 1, 15, 12, 26}},
        ClockCase{"ThroughANewProgram",
                  {{ClockStep::WriteProgram},
                   {ClockStep::RunIt},
                   {ClockStep::Wait, milliseconds(30500)},
                   {ClockStep::StopIt},
                   {ClockStep::WriteProgram},
                   {ClockStep::RunIt},
                   {ClockStep::Wait, milliseconds(29500)}},
                  {0, 31, 14, 5, 12, 12, 26}}),
    [](const ::testing::TestParamInfo<ClockCase>& info) { return info.param.name; });

// Written and never run, the program shows its initial values, not the
// controller's erased memory (which would read every bit on).
TEST_F(EmulatorRun, AProgramNeverRunShowsItsInitialValues)
{
    const int a = Input(1), b = Input(2);
    const int gate = Gate(kAnd4, {a, b});
    Output(gate);
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    ASSERT_EQ(RunOrder(kWriteProgram), 0);
    ASSERT_EQ(RunOrder(kStartMonitoring), 0);
    for (const int block : {a, b, gate})
        EXPECT_EQ(Monitored(Cell(block)), 0) << "block " << block;
    EXPECT_EQ(emulator_->CyclesRun(), 0u) << "no cycle ran";

    ASSERT_EQ(RunOrder(kRun), 0);
    ASSERT_EQ(Force(Cell(a), true), 0);
    ASSERT_EQ(Force(Cell(b), true), 0);
    EXPECT_EQ(Monitored(Cell(gate)), 1) << "run, it computes";
}

// The workshop's front face shows the controller's own panel: its home
// screen, and its menu once OK is pressed and let go; a stopped program does
// not run meanwhile.
TEST_F(EmulatorRun, TheFrontPanelShowsThePanelAndAnswersItsKeys)
{
    // A controller of eight inputs and four outputs: its panel lists them.
    emulator_->WithState([](k52emu::ControllerState& state) {
        k52emu::ControllerIdentity identity;
        identity.base = {8, 4, 2, false};
        state.SetIdentity(identity);
    });
    Output(Input(1));
    ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
    ASSERT_EQ(RunOrder(kWriteProgram), 0);
    ASSERT_EQ(RunOrder(kReadScreen), 0);
    EXPECT_EQ(ScreenText().substr(0, 18), "12345678          ") << ScreenText();
    EXPECT_NE(ScreenText().find("BASE"), std::string::npos) << ScreenText();
    EXPECT_NE(ScreenText().find("1234      "), std::string::npos) << ScreenText();
    EXPECT_NE(ScreenText().find("14:30"), std::string::npos) << "the controller's clock: " << ScreenText();
    constexpr std::uint8_t kOkKey = 0x01;
    ASSERT_EQ(RunOrder(kPressKeys, {kOkKey, 0, 0, 0, 0, 0, 0, 0}), 0);
    ASSERT_EQ(RunOrder(kPressKeys, std::vector<std::uint8_t>(8, 0)), 0);
    ASSERT_EQ(RunOrder(kReadScreen), 0);
    EXPECT_NE(ScreenText().find("MENU"), std::string::npos) << ScreenText();
    EXPECT_EQ(emulator_->CyclesRun(), 0u) << "no cycle of the program ran";
}

// The controller's own panel stops and starts the program it runs, as the
// workshop's run and stop orders do: the workshop then finds it stopped, and
// its values stay.
TEST_F(EmulatorRun, ThePanelsMenuStopsAndStartsTheProgram)
{
    const int in = Input(1);
    const int inverter = Gate(kNot, {in});
    Output(inverter);
    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(Monitored(Cell(inverter)), 1);
    constexpr std::uint8_t kOk = 0x01, kEsc = 0x02, kDown = 0x08;
    // A key pressed and let go; the screen after it.
    const auto press = [this](std::uint8_t key) {
        EXPECT_EQ(RunOrder(kPressKeys, {key, 0, 0, 0, 0, 0, 0, 0}), 0);
        Later(CycleTime());
        EXPECT_EQ(RunOrder(kPressKeys, std::vector<std::uint8_t>(8, 0)), 0);
        Later(CycleTime());
        EXPECT_EQ(RunOrder(kReadScreen), 0);
        return ScreenText();
    };
    // The menu, its run/stop line, then the question and its "yes".
    press(kEsc);
    press(kDown);
    ASSERT_NE(press(kOk).find("ARRET CONTROLEUR"), std::string::npos) << ScreenText();
    press(kOk);
    const auto running = [this] {
        return emulator_->WithState([](k52emu::ControllerState& state) { return state.Running(); });
    };
    EXPECT_FALSE(running()) << "stopped from the panel";
    const std::uint64_t cycles = emulator_->CyclesRun();
    ASSERT_EQ(Force(Cell(in), true), 0);
    EXPECT_EQ(Monitored(Cell(inverter)), 1) << "the value froze";
    EXPECT_EQ(emulator_->CyclesRun(), cycles) << "no cycle ran";

    ASSERT_NE(press(kOk).find("MARCHE CONTROLEUR"), std::string::npos) << ScreenText();
    press(kOk);
    EXPECT_TRUE(running()) << "started from the panel";
    EXPECT_EQ(Monitored(Cell(inverter)), 0) << "it follows its input again";
}

// The initial step of a chain and the pins by which it is left and entered.
struct InitialStepCase {
    const char* name;
    std::uint16_t type;
    int leave, enter;
};
const InitialStepCase kInitialSteps[] = {
    {"Initial", kInitialStep, 0, 1},
    // Its chain's steps are initialised by its reset alone, which stays off.
    {"Resettable", kResettableInitialStep, 1, 2},
};
void PrintTo(const InitialStepCase& chain, std::ostream* out) { *out << chain.name; }

// A program written again starts from its initial state, as a controller
// starts after a write, not from the state the first write's run left. An
// initial step and two steps in a loop, each left on input 2: a pulse moves
// the tokens away from the initial step; after the controller is stopped and
// the same program written and run again, only the initial step is active.
class ProgramWrittenAgain : public EmulatorRun, public ::testing::WithParamInterface<InitialStepCase> {};

TEST_P(ProgramWrittenAgain, StartsTheStepsFromTheInitialStep)
{
    constexpr int kEnter = 1, kPass = 1;
    const InitialStepCase& chain = GetParam();
    const int transition = Input(2);
    const int initial = program().Add(chain.type);
    const int second = program().Add(kStep);
    const int third = program().Add(kStep);
    program().Link(initial, kPass, second, kEnter);
    program().Link(second, kPass, third, kEnter);
    program().Link(third, kPass, initial, chain.enter);
    program().Link(transition, 0, initial, chain.leave);
    for (const int step : {second, third})
        program().Link(transition, 0, step, 0);
    Output(third);
    const auto tokens = [&] {
        return std::vector<int>{Monitored(Cell(initial)), Monitored(Cell(second)), Monitored(Cell(third))};
    };
    const std::vector<int> start{1, 0, 0};

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(tokens(), start);
    ASSERT_EQ(Force(Cell(transition), true), 0);
    ASSERT_EQ(Monitored(Cell(transition)), 1);
    ASSERT_EQ(Force(Cell(transition), false), 0);
    ASSERT_EQ(tokens(), (std::vector<int>{1, 1, 1})) << "the pulse moved the tokens";

    ASSERT_EQ(RunOrder(kStop), 0);
    ASSERT_EQ(RunOrder(kWriteProgram), 0);
    ASSERT_EQ(RunOrder(kRun), 0);
    EXPECT_EQ(tokens(), start);
}

INSTANTIATE_TEST_SUITE_P(InitialSteps, ProgramWrittenAgain, ::testing::ValuesIn(kInitialSteps),
                         [](const auto& info) { return std::string(info.param.name); });

// The mappings of the file of that name in the process, whatever namespace
// loaded it.
int Mappings(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    int count = 0;
    for (std::string line; std::getline(maps, line);)
        count += line.ends_with('/' + name) ? 1 : 0;
    return count;
}

// Emulated controllers that run programs come and go in one process more
// often than the dynamic loader can make namespaces: each one loads its
// simulator build afresh, and the build and its own interface module are
// gone once it stops (the test program holds an interface of its own).
TEST(EmulatorSimulator, EveryEmulatorOfAProcessLoadsItsSimulatorAfresh)
{
    const std::string simulator = "K7dc44_SimuFBD_0.so";
    const std::string interface = "K7dc4c_Interf.so";
    const int interfaceMappings = Mappings(interface);
    for (int run = 0; run < 24; ++run) {
        {
            k52emu::EmulatorOptions options;
            options.lifetime = std::chrono::seconds(60);
            options.simulatorModule = K52_SIMULATOR_MODULE;
            k52emu::ControllerEmulator emulator(options);
            ASSERT_TRUE(emulator.Start()) << "emulator " << run << ": " << emulator.Error();
            EXPECT_GT(Mappings(simulator), 0);
        }
        ASSERT_EQ(Mappings(simulator), 0) << "after emulator " << run;
        ASSERT_EQ(Mappings(interface), interfaceMappings) << "after emulator " << run;
    }
}

} // namespace
