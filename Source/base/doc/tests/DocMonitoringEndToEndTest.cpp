// Monitoring a simulation through the real bridges: the monitoring bridge and
// K7dc43_Monitoring over the loader bridge, the format converter, the loader
// and the simulator build that run the document's program. Forced inputs
// reach the blocks' outputs, parameters written come back and change what the
// program does, and the screen read is the simulated panel's.
#include "DocEndToEndSupport.h"

#include <cstring>

#include "MonitoringRecords.h"
#include "connexion/ConnexionLoaderDC46.h"
#include "connexion/IhmMonitorThread.h"
#include "dll/DllDC43.h"

namespace {

constexpr std::uint16_t kCounter = 5, kNot = 23, kInAna = 33, kInTor = 35, kOutTor = 38, kResettableInitialStep = 42,
                        kInitialStep = 43, kStep = 44;

class MonitoringEndToEnd : public SimulationEndToEnd {
protected:
    void SetUp() override
    {
        SimulationEndToEnd::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_EQ(monitoring.Load(ProgramModule(K52_MODULE_MONITORING)), 1);
        monitoring.SetLoaderSource([this] { return &loader.MonitoringLoader(); });
        harness.RegisterTimes(5, {{kCounter, 10},
                                  {kNot, 10},
                                  {kInAna, 10},
                                  {kInTor, 10},
                                  {kOutTor, 10},
                                  {kResettableInitialStep, 10},
                                  {kInitialStep, 10},
                                  {kStep, 10}});
    }
    void TearDown() override
    {
        monitoring.Unload();
        SimulationEndToEnd::TearDown();
    }

    // Input 1 feeds an inverter and the counter (preset 3, reset by input 2);
    // the counter drives output 1. The simulation is started by the document.
    void StartProgram()
    {
        compiler_test::ProgramBuilder& program = harness.program();
        input = program.Add(kInTor);
        program.block(input).P_FCT[0].Cnx->ValInit = 1;
        const int reset = program.Add(kInTor);
        program.block(reset).P_FCT[0].Cnx->ValInit = 2;
        inverter = program.Add(kNot);
        program.Link(input, 0, inverter, 0);
        counter = program.Add(kCounter);
        program.block(counter).PS_FCT[0].Cnx->ValInit = 3;
        program.Link(input, 0, counter, 0);
        program.Link(reset, 0, counter, 2);
        const int output = program.Add(kOutTor);
        program.block(output).P_FCT[0].Cnx->ValInit = 1;
        program.Link(counter, 0, output, 0);
        doc = Document(1);
        ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    }

    // One simulation step with input 1 (or the input of the given image
    // address) forced to `on` in the monitoring image.
    void Step(int on, std::uint8_t input = 0x00)
    {
        ASSERT_EQ(monitoring.WriteImageValue(input, 0, CDllDC43::kBit, on), 1);
        std::int32_t result = -1;
        ASSERT_EQ(loader.RunSimu(kLoaderSimulator, monitoring.GetImage(), &result), 1) << result;
    }

    Dc43DataArgs Args(std::int32_t& result)
    {
        Dc43DataArgs args;
        args.destination = kLoaderSimulator;
        args.application = &harness.program().table();
        args.targetData = loader.GetTargetData();
        args.result = &result;
        args.controller = &doc->GetController()->Record();
        return args;
    }

    // The values of the blocks' outputs after a data read and command 4.
    void ReadValues()
    {
        std::int32_t result = -1;
        ASSERT_EQ(loader.ReadDonnees(kLoaderSimulator, &result, &doc->GetController()->Record()), 1) << result;
        ASSERT_EQ(monitoring.ReadDataParam(Args(result)), 1) << result;
    }
    std::int32_t OutputOf(int block) { return harness.program().block(block).S_FCT[0].Cnx->Val; }
    static std::uint16_t OutputWord()
    {
        std::uint16_t outputs = 0;
        std::memcpy(&outputs, K52dc37_Interface + simu::kBaseOutputWord, sizeof outputs);
        return outputs;
    }
    PS_CNX& Preset() { return *harness.program().block(counter).PS_FCT[0].Cnx; }

    CDllDC43 monitoring;
    std::unique_ptr<CIhmProjetDoc> doc;
    int input = -1, inverter = -1, counter = -1;
};

TEST_F(MonitoringEndToEnd, AForcedInputGivesTheBlockOutputsTheirValues)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    for (const int on : {1, 0, 1}) {
        SCOPED_TRACE(on);
        ASSERT_NO_FATAL_FAILURE(Step(on));
        ASSERT_NO_FATAL_FAILURE(ReadValues());
        EXPECT_EQ(OutputOf(input), on);
        EXPECT_EQ(OutputOf(inverter), 1 - on);
    }
}

TEST_F(MonitoringEndToEnd, WrittenParametersReadBackAndRunInTheProgram)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // A first step initialises the program; the parameters are read from the
    // running program, one is changed and the block goes back.
    ASSERT_NO_FATAL_FAILURE(Step(0));
    const auto readParameters = [this] {
        std::int32_t result = -1;
        ASSERT_EQ(loader.ReadParams(kLoaderSimulator, &result, &doc->GetController()->Record()), 1) << result;
        ASSERT_EQ(monitoring.ReadParam(Args(result)), 1) << result;
    };
    ASSERT_NO_FATAL_FAILURE(readParameters());
    EXPECT_EQ(Preset().ValCur, 3);
    Preset().ValCur = 1;
    std::int32_t result = -1;
    ASSERT_EQ(monitoring.WriteParam(Args(result)), 1) << result;

    Preset().ValCur = 0;
    ASSERT_NO_FATAL_FAILURE(readParameters());
    EXPECT_EQ(Preset().ValCur, 1);

    // One rising edge now reaches the preset: output 1 comes on.
    ASSERT_NO_FATAL_FAILURE(Step(1));
    EXPECT_EQ(OutputWord() & 1, 1);
}

TEST_F(MonitoringEndToEnd, TheScreenReadIsTheSimulatedPanel)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Step(1));
    std::vector<std::uint8_t> buffer(kScreenRecordSize, 0xEE);
    std::int32_t result = -1;
    Dc43ScreenArgs args;
    args.destination = kLoaderSimulator;
    args.screen = buffer.data();
    args.result = &result;
    args.controller = &doc->GetController()->Record();
    ASSERT_EQ(monitoring.ReadEcran(args), 1) << result;

    ScreenRecord screen;
    std::memcpy(&screen, buffer.data(), sizeof screen);
    int written = 0;
    for (int cell = 0; cell < 72; ++cell) {
        EXPECT_EQ(screen.Ecran[cell], IS144_Bank[cell] << 8 | IS144_Ecran[cell]) << "cell " << cell;
        written += IS144_Ecran[cell] != 0;
    }
    EXPECT_GT(written, 0) << "the panel shows something";
    EXPECT_EQ(screen.RunSegt, 1);
}

// An Ethernet controller of eight inputs whose last two are analogue, and
// four outputs: the simulated base is that controller. The analogue inputs'
// window writes input 7 as the first analogue word of the image, input 8 as
// the second; the program reads each on its own input.
TEST_F(MonitoringEndToEnd, TheSimulatedBaseIsTheProgramsControllerAndReadsItsAnalogueInputs)
{
    compiler_test::ProgramBuilder& program = harness.program();
    const int seventh = program.Add(kInAna);
    program.block(seventh).P_FCT[0].Cnx->ValInit = 7;
    const int eighth = program.Add(kInAna);
    program.block(eighth).P_FCT[0].Cnx->ValInit = 8;
    doc = Document(1);
    DES_K7& controller = doc->GetController()->Record();
    controller.Nb_e = 8;
    controller.Nb_s = 4;
    for (const int analogue : {6, 7}) {
        controller.TabEK7[analogue].NbTypes = 2;
        std::strcpy(controller.TabEK7[analogue].NomType[0], "TOR");
        std::strcpy(controller.TabEK7[analogue].NomType[1], "S16");
    }
    doc->GetController()->SetCommVariant(kDevCommEthernet);
    ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    EXPECT_EQ(DescHard1 & kSimuVariantMask, kSimuEthernet);
    EXPECT_EQ(K52dc37_Interface[simu::kBaseInputs], 8);
    EXPECT_EQ(K52dc37_Interface[simu::kBaseOutputs], 4);
    EXPECT_EQ(K52dc37_Interface[simu::kBaseAnalogInputs], 2);

    ASSERT_EQ(monitoring.WriteImageValue(0x06, 0, CDllDC43::kWord, 1234), 1);
    ASSERT_EQ(monitoring.WriteImageValue(0x07, 1, CDllDC43::kWord, 3000), 1);
    std::int32_t result = -1;
    ASSERT_EQ(loader.RunSimu(kLoaderSimulator, monitoring.GetImage(), &result), 1) << result;
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    EXPECT_EQ(OutputOf(seventh), 1234);
    EXPECT_EQ(OutputOf(eighth), 3000);
}

// The simulated clock takes the time written to it and reads it back.
TEST_F(MonitoringEndToEnd, TheClockWrittenToTheSimulatorIsTheClockReadBack)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    // 10 March 2025, a Monday, 07:59:57; the rest of the record is not the clock's.
    const std::uint8_t written[14] = {57, 59, 7, 0, 10, 3, 25, 0, 0, 0, 0, 0, 0, 0};
    std::int32_t result = -1;
    ASSERT_EQ(loader.WriteHeure(kLoaderSimulator, written, &result), 1) << result;
    std::uint8_t read[14] = {};
    ASSERT_EQ(loader.ReadHeure(kLoaderSimulator, read, &result), 1) << result;
    EXPECT_EQ(std::vector<std::uint8_t>(read, read + 7), std::vector<std::uint8_t>(written, written + 7));
}

}  // namespace

namespace {

// The monitor thread's forcing goes through the loader into the simulator's
// forcing list: the inverter sees its input held on whatever the panel says.
TEST_F(MonitoringEndToEnd, AForcingThroughTheMonitorThreadReachesTheBlocks)
{
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    ASSERT_NO_FATAL_FAILURE(Step(0));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    ASSERT_EQ(OutputOf(inverter), 1);

    CConnexionLoaderDC46 orders(loader, &monitoring);
    CIhmMonitorThread monitor;
    monitor.SetLoader(&orders);
    monitor.m_pDevice.store(doc->GetController());
    monitor.m_nDestinataire.store(kLoaderSimulator);
    monitor.m_nForceCode.store(0);
    const std::uint16_t target = harness.program().block(input).S_FCT[0].Cnx->Dplct;
    const std::uint8_t hold = 2;
    monitor.Force(std::vector<std::uint8_t>{0, hold, std::uint8_t(target >> 8), std::uint8_t(target), 0, 1, 0, 0});
    EXPECT_TRUE(monitor.IsForcingEnabled());
    EXPECT_EQ(monitor.GetLastLoaderStatus(), 0);

    ASSERT_NO_FATAL_FAILURE(Step(0));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    EXPECT_EQ(OutputOf(inverter), 0) << "the forced input is on";

    monitor.ReleaseAllForced();
    ASSERT_NO_FATAL_FAILURE(Step(0));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    EXPECT_EQ(OutputOf(inverter), 1) << "released";
}

}  // namespace

namespace {

// A counter of a new simulation counts from nothing: the output comes on
// after as many pulses as in the first simulation, not at once with the count
// that the first one left.
TEST_F(MonitoringEndToEnd, ANewSimulationCountsFromZero)
{
    const auto pulsesToOutput = [this] {
        for (int pulses = 1; pulses <= 10; ++pulses) {
            Step(1);
            Step(0);
            if (OutputWord() & 1)
                return pulses;
        }
        return 0;
    };
    ASSERT_NO_FATAL_FAILURE(StartProgram());
    const int first = pulsesToOutput();
    ASSERT_GT(first, 1);

    ASSERT_TRUE(doc->SetMode(kDocModeEdition));
    ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    EXPECT_EQ(pulsesToOutput(), first);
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

// A new simulation starts the program as the controller does after a write,
// whatever state the previous simulation left. An initial step and two steps
// in a loop, each left on input 2; the last step lights output 4. One pulse
// moves the tokens away from the initial step; after a return to edition and
// a new simulation, only the initial step is active and output 4 is off.
class SimulationRestart : public MonitoringEndToEnd, public ::testing::WithParamInterface<InitialStepCase> {};

TEST_P(SimulationRestart, ANewSimulationStartsTheStepsFromTheInitialStep)
{
    constexpr int kLeave = 0, kEnter = 1, kX = 0, kPass = 1;
    constexpr std::uint8_t kInput2 = 0x01;
    constexpr std::uint16_t kOutput4 = 1 << 3;
    const InitialStepCase& chain = GetParam();
    compiler_test::ProgramBuilder& program = harness.program();
    const int transition = program.Add(kInTor);
    program.block(transition).P_FCT[0].Cnx->ValInit = 2;
    const int initial = program.Add(chain.type);
    const int second = program.Add(kStep);
    const int third = program.Add(kStep);
    program.Link(initial, kPass, second, kEnter);
    program.Link(second, kPass, third, kEnter);
    program.Link(third, kPass, initial, chain.enter);
    program.Link(transition, 0, initial, chain.leave);
    for (const int step : {second, third})
        program.Link(transition, 0, step, kLeave);
    const int output = program.Add(kOutTor);
    program.block(output).P_FCT[0].Cnx->ValInit = 4;
    program.Link(third, kX, output, 0);
    doc = Document(1);
    const auto tokens = [&] {
        return std::vector<std::int32_t>{OutputOf(initial), OutputOf(second), OutputOf(third)};
    };
    const std::vector<std::int32_t> start{1, 0, 0};

    ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    ASSERT_NO_FATAL_FAILURE(Step(0, kInput2));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    ASSERT_EQ(tokens(), start);
    ASSERT_NO_FATAL_FAILURE(Step(1, kInput2));
    ASSERT_NO_FATAL_FAILURE(Step(0, kInput2));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    ASSERT_EQ(tokens(), (std::vector<std::int32_t>{1, 1, 1})) << "the pulse moved the tokens";
    ASSERT_NE(OutputWord() & kOutput4, 0);

    ASSERT_TRUE(doc->SetMode(kDocModeEdition));
    ASSERT_TRUE(doc->SetMode(kDocModeSimulation));
    ASSERT_NO_FATAL_FAILURE(Step(0, kInput2));
    ASSERT_NO_FATAL_FAILURE(ReadValues());
    EXPECT_EQ(tokens(), start);
    EXPECT_EQ(OutputWord() & kOutput4, 0);
}

INSTANTIATE_TEST_SUITE_P(InitialSteps, SimulationRestart, ::testing::ValuesIn(kInitialSteps),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
