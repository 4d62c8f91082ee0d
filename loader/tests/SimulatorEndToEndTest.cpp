// Programs compiled by K7dc42_Compilateur, packed by the format converter and
// written by the loader to the simulated controller, then run step by step in
// a real simulator build as the workshop's simulation drives it: the outputs
// follow the inputs as each program's blocks say.
#include "CommEntries.h"
#include "CompilerFixture.h"
#include "Converter.h"
#include "SimuEntries.h"
#include "SimuInterface.h"

#include <dlfcn.h>

#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

namespace {

using compiler_test::CompilerTest;

// Block types of the programs.
constexpr std::uint16_t kAnd4 = 2;
constexpr std::uint16_t kCounter = 5;
constexpr std::uint16_t kDelay = 6;
constexpr std::uint16_t kNot = 23;
constexpr std::uint16_t kXor = 31;
constexpr std::uint16_t kInTor = 35;
constexpr std::uint16_t kOutTor = 38;
constexpr std::uint16_t kInConst = 49;
constexpr std::uint16_t kResettableInitialStep = 42;
constexpr std::uint16_t kStep = 44;

constexpr std::uint32_t kSimulator = 3;
// Program cycles per simulation step: with a 10 ms cycle, one step is 100 ms.
constexpr std::uint8_t kCyclesPerStep = 10;

// One simulation step: the base inputs (bit n-1 = input n) given before it,
// the base outputs expected after it.
struct Step {
    std::uint16_t inputs;
    std::uint16_t outputs;
};

class SimulatorEndToEnd : public CompilerTest {
protected:
    void SetUp() override
    {
        CompilerTest::SetUp();
        // Loading the build initialises the shared interface.
        simulator_ = dlopen(K52_SIMULATOR_MODULE, RTLD_NOW | RTLD_LOCAL);
        loader_ = dlopen(K52_LOADER_MODULE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_TRUE(simulator_ && loader_) << dlerror();
        entry_ = reinterpret_cast<K5dc46ChargeurEntry>(dlsym(loader_, "K5DC46_CHARGEUR"));
        ASSERT_NE(entry_, nullptr);
        area_ = std::make_unique<LoaderExchangeArea>();
        std::memset(area_.get(), 0, sizeof *area_);
        controller_ = compiler_test::RoomyController();
        program().table().Header.Cycle = 1;  // one base cycle of 10 ms
        RegisterTimes(5, {{kAnd4, 10}, {kCounter, 10}, {kDelay, 10}, {kNot, 10}, {kXor, 10}, {kInTor, 10},
                          {kOutTor, 10}, {kInConst, 10}, {kResettableInitialStep, 10}, {kStep, 10}});
    }
    void TearDown() override
    {
        if (loader_)
            dlclose(loader_);
        if (simulator_)
            dlclose(simulator_);
    }

    // An input block on base input `channel`.
    int Input(int channel)
    {
        const int block = program().Add(kInTor);
        program().block(block).P_FCT[0].Cnx->ValInit = channel;
        return block;
    }
    // An output block on base output `channel`, fed by output 0 of `from`.
    void Output(int from, int channel)
    {
        const int block = program().Add(kOutTor);
        program().block(block).P_FCT[0].Cnx->ValInit = channel;
        program().Link(from, 0, block, 0);
    }

    // Runs one order on the simulated controller: request built by the
    // converter, carried out by the loader with the simulator build.
    std::int32_t Order(std::uint32_t order, std::vector<std::uint8_t> data = {})
    {
        dc49::EncodeInputs in;
        in.programImage = workArea_.data();
        in.device = controller_.get();
        in.modelLibrary = models_.handle();
        in.data = data.empty() ? nullptr : data.data();
        in.dataLength = static_cast<std::uint32_t>(data.size());
        std::vector<std::uint8_t> request(1u << 20);
        std::uint32_t length = static_cast<std::uint32_t>(request.size());
        if (const std::int32_t built =
                dc49::EncodeRequest(*area_, nullptr, order, kSimulator, in, request.data(), &length);
            built != 0)
            return 1000 + built;
        std::vector<std::uint8_t> response(1u << 16);
        std::uint32_t responseLength = static_cast<std::uint32_t>(response.size());
        return entry_(request.data(), length, response.data(), &responseLength, nullptr, models_.handle(),
                      simulator_, nullptr);
    }

    // Compiles the program, writes it to the simulator and starts it as a
    // simulation does: program, cycles per step, monitoring, run.
    void Start()
    {
        ASSERT_EQ(Run(kDc42Compile), kDc42Ok);
        ASSERT_EQ(Order(9), 0);
        ASSERT_EQ(Order(36, {kCyclesPerStep, 0, 0, 0, 1}), 0);
        ASSERT_EQ(Order(14), 0);
        ASSERT_EQ(Order(25), 0);
    }

    // One step with the given inputs; answers the base output word.
    std::uint16_t RunStep(std::uint16_t inputs)
    {
        std::vector<std::uint8_t> record(68, 0);
        record[0] = static_cast<std::uint8_t>(inputs);
        record[1] = static_cast<std::uint8_t>(inputs >> 8);
        EXPECT_EQ(Order(18, record), 0);
        std::uint16_t outputs;
        std::memcpy(&outputs, K52dc37_Interface + simu::kBaseOutputWord, 2);
        return outputs;
    }

    void ExpectSteps(const std::vector<Step>& steps)
    {
        for (std::size_t i = 0; i < steps.size(); ++i)
            EXPECT_EQ(RunStep(steps[i].inputs), steps[i].outputs) << "step " << i + 1;
        std::uint32_t status;
        std::memcpy(&status, K52dc37_Interface + simu::kStatus, 4);
        EXPECT_EQ(status & (simu::kRun | simu::kFault), simu::kRun) << "the program ran throughout";
    }

    std::unique_ptr<LoaderExchangeArea> area_;
    void* simulator_ = nullptr;
    void* loader_ = nullptr;
    K5dc46ChargeurEntry entry_ = nullptr;
};

// Gates: output 1 = I1 and I2 and a constant (a word parameter read by a bit
// input, which reads bit 0 of its byte in the parameter zone; the fourth
// input is left open), output 2 = I1 xor I2, output 3 = not I1.
struct GateCase {
    std::int32_t constant;
    std::vector<Step> steps;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << "constant " << c.constant; }

class LogicGates : public SimulatorEndToEnd, public ::testing::WithParamInterface<GateCase> {};

TEST_P(LogicGates, OutputsFollowTheInputs)
{
    const int a = Input(1), b = Input(2);
    const int constant = program().Add(kInConst);
    program().block(constant).PS_FCT[0].Cnx->ValInit = GetParam().constant;
    const int gate = program().Add(kAnd4);
    program().Link(a, 0, gate, 0);
    program().Link(b, 0, gate, 1);
    program().LinkPs(constant, 0, gate, 2);
    Output(gate, 1);
    const int exclusive = program().Add(kXor);
    program().Link(a, 0, exclusive, 0);
    program().Link(b, 0, exclusive, 1);
    Output(exclusive, 2);
    const int inverter = program().Add(kNot);
    program().Link(a, 0, inverter, 0);
    Output(inverter, 3);
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectSteps(GetParam().steps);
}

INSTANTIATE_TEST_SUITE_P(
    ConstantOneAndZero, LogicGates,
    ::testing::Values(GateCase{1, {{0b00, 0b100}, {0b01, 0b010}, {0b10, 0b110}, {0b11, 0b001}, {0b00, 0b100}}},
                      GateCase{0, {{0b11, 0b000}, {0b01, 0b010}, {0b00, 0b100}}}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return "Constant" + std::to_string(info.param.constant); });

// An on-delay of 3 x 100 ms on I1, reset by I2.
TEST_F(SimulatorEndToEnd, OnDelay)
{
    const int in = Input(1), reset = Input(2);
    const int delay = program().Add(kDelay);
    program().block(delay).PS_FCT[0].Cnx->ValInit = 3;  // on after 3 units
    program().block(delay).PS_FCT[1].Cnx->ValInit = 0;  // off at once
    program().Link(in, 0, delay, 0);
    program().Link(reset, 0, delay, 1);
    Output(delay, 1);
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectSteps({{0b00, 0}, {0b01, 0}, {0b01, 0}, {0b01, 1}, {0b01, 1}, {0b00, 0},
                 {0b01, 0}, {0b01, 0}, {0b11, 0}, {0b01, 0}});
}

// An up-counter with preset 3 on the rising edges of I1, reset by I2.
TEST_F(SimulatorEndToEnd, Counter)
{
    const int up = Input(1), reset = Input(2);
    const int counter = program().Add(kCounter);
    program().block(counter).PS_FCT[0].Cnx->ValInit = 3;
    program().Link(up, 0, counter, 0);
    program().Link(reset, 0, counter, 2);
    Output(counter, 1);
    ASSERT_NO_FATAL_FAILURE(Start());
    ExpectSteps({{0b00, 0}, {0b01, 0}, {0b00, 0}, {0b01, 0}, {0b00, 0}, {0b01, 1}, {0b00, 1},
                 {0b10, 0}, {0b01, 0}});
}

// A start of the program within one simulation, by the workshop's orders or
// by the simulated panel's RUN/STOP menu.
class SimulationRestart;
struct RestartCase {
    const char* name;
    std::function<void(SimulationRestart&)> start;
    // A start without reset: the steps keep their tokens.
    bool keeps;
};
void PrintTo(const RestartCase& restart, std::ostream* out) { *out << restart.name; }

class SimulationRestart : public SimulatorEndToEnd, public ::testing::WithParamInterface<RestartCase> {
public:
    void StartOrder(std::uint32_t order) { ASSERT_EQ(Order(order), 0); }
    // Each key pressed for one step and let go for one, from the home screen.
    void PanelKeys(std::initializer_list<std::uint8_t> keys)
    {
        for (const std::uint8_t key : keys)
            for (const std::uint8_t held : {key, std::uint8_t{0}}) {
                ASSERT_EQ(Order(22, {held}), 0);
                RunStep(0);
            }
    }
};

// A cold start within the simulation starts the program from its initial
// state, as after a write; a warm one keeps what the program held. A
// resettable initial step, whose chain only its reset initialises, and two
// steps in a loop, each left on input 2; the last step lights output 4. A
// pulse brings the token to the last step; the program is stopped and
// started again.
TEST_P(SimulationRestart, AColdStartStartsTheStepsFromTheInitialStepAWarmOneKeepsThem)
{
    constexpr int kLeave = 1, kEnter = 2, kStepLeave = 0, kStepEnter = 1, kX = 0, kPass = 1;
    constexpr std::uint16_t kInput2 = 0b10, kOutput4 = 1 << 3;
    const int transition = Input(2);
    const int initial = program().Add(kResettableInitialStep);
    const int second = program().Add(kStep);
    const int third = program().Add(kStep);
    program().Link(initial, kPass, second, kStepEnter);
    program().Link(second, kPass, third, kStepEnter);
    program().Link(third, kPass, initial, kEnter);
    program().Link(transition, 0, initial, kLeave);
    for (const int step : {second, third})
        program().Link(transition, 0, step, kStepLeave);
    const int output = program().Add(kOutTor);
    program().block(output).P_FCT[0].Cnx->ValInit = 4;
    program().Link(third, kX, output, 0);

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_EQ(RunStep(0) & kOutput4, 0);
    RunStep(kInput2);
    ASSERT_NE(RunStep(0) & kOutput4, 0) << "the pulse brought a token to the last step";

    ASSERT_EQ(Order(28), 0);
    RunStep(0);
    ASSERT_NO_FATAL_FAILURE(GetParam().start(*this));
    const std::uint16_t outputs = RunStep(0);
    std::uint32_t status;
    std::memcpy(&status, K52dc37_Interface + simu::kStatus, 4);
    ASSERT_NE(status & simu::kRun, 0u) << "the program runs again";
    EXPECT_EQ((outputs & kOutput4) != 0, GetParam().keeps);
}

constexpr std::uint8_t kOkKey = 1, kDownKey = 8;

INSTANTIATE_TEST_SUITE_P(
    Starts, SimulationRestart,
    ::testing::Values(
        RestartCase{"ColdStartOrder", [](SimulationRestart& run) { run.StartOrder(25); }, false},
        RestartCase{"WarmStartOrder", [](SimulationRestart& run) { run.StartOrder(26); }, true},
        // Menu, RUN/STOP, RUN CONTROLLER? YES WITH RESET.
        RestartCase{"PanelRunWithReset", [](SimulationRestart& run) { run.PanelKeys({kOkKey, kDownKey, kOkKey, kOkKey}); },
                    false},
        // The same, YES WITHOUT RESET.
        RestartCase{"PanelRunWithoutReset",
                    [](SimulationRestart& run) { run.PanelKeys({kOkKey, kDownKey, kOkKey, kDownKey, kOkKey}); }, true}),
    [](const ::testing::TestParamInfo<RestartCase>& info) { return std::string(info.param.name); });

} // namespace
