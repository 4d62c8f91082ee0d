// A simulation start with a plug-in library of the program folder, loaded by
// the manager: its table entry reaches the simulated controller through the
// loader and the format converter, whose plug-in record then resolves to the
// library's own routine.
#include "DocEndToEndSupport.h"

#include "dll/DllGestMetier.h"
#include "doc/DocMetierDefs.h"

namespace {

TEST_F(SimulationEndToEnd, APluginLibrarysRoutineReachesTheSimulatedController)
{
    constexpr std::uint16_t kInTor = 35, kOutTor = 38;
    harness.RegisterTimes(5, {{kInTor, 10}, {kOutTor, 10}});
    compiler_test::ProgramBuilder& program = harness.program();
    program.Link(program.Add(kInTor), 0, program.Add(kOutTor), 0);
    auto doc = Document(1);

    CDllGestMetier libraries;  // the program folder's "K7DC1A/"
    ASSERT_EQ(libraries.LoadAll(false), 1);
    CDllMetier* cam = libraries.FindMetier(40422);
    ASSERT_NE(cam, nullptr);
    ASSERT_NE(cam->GetSimuRecord().routine, 0u);
    SessionGraph(*doc).metierDefs.push_back(std::make_unique<CDocMetierDef>(*cam));

    ASSERT_TRUE(doc->SetMode(kDocModeSimulation)) << real.reports.size();
    const std::uint8_t* record = K52dc37_Flash_Utilisateur + simu::kPluginRecords;
    std::uint32_t index = 0;
    std::memcpy(&index, record + simu::kPluginRoutineIndex, sizeof index);
    EXPECT_EQ(index, cam->GetSimuRecord().routine);
    EXPECT_EQ(record[simu::kPluginOperandLength], 54) << "the cam's operand bytes";
    Dl_info info{};
    ASSERT_NE(K52dc37_Routine(index), nullptr);
    ASSERT_NE(dladdr(reinterpret_cast<void*>(K52dc37_Routine(index)), &info), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(info.dli_fname).endsWith(QStringLiteral("K7DC1A40422.so")));
    EXPECT_TRUE(doc->SetMode(kDocModeEdition));
    SessionGraph(*doc).metierDefs.clear();
}

}  // namespace

namespace {

// A cam block of the program drives a physical output: every day ON at
// 00:00 and OFF at 10:30; the output follows the simulated time, which only
// the library's routine can do.
TEST_F(SimulationEndToEnd, ACamBlockDrivesItsOutputInTheSimulator)
{
    constexpr std::uint16_t kOutTor = 38, kCam = 40422;
    CDllGestMetier libraries;
    ASSERT_EQ(libraries.LoadAll(false), 1);
    CDllMetier* cam = libraries.FindMetier(kCam);
    ASSERT_NE(cam, nullptr);
    const int block = harness.AddPluginBlock(*cam->GetModele(), kCam, kOutTor);
    ASSERT_GE(block, 0);
    compiler_test::ProgramBuilder& program = harness.program();
    for (int e = 0; e < 42; ++e) {
        const int step = e % 6;
        program.block(block).P_FCT[e].Cnx->ValInit = step == 0 ? (1 << 14) : step == 1 ? (10 << 8 | 30) : (2 << 14);
    }
    const int output = program.Add(kOutTor);
    program.block(output).P_FCT[0].Cnx->ValInit = 1;
    program.Link(block, 0, output, 0);
    auto doc = Document(1);
    doc->GetController()->Record().Memoire.NbSlots = 50;
    SessionGraph(*doc).metierDefs.push_back(std::make_unique<CDocMetierDef>(*cam));
    ASSERT_TRUE(doc->SetMode(kDocModeSimulation)) << (real.reports.empty() ? -1 : real.reports[0]);

    for (const auto& [hour, minute, expected] : {std::tuple{10, 0, 1}, {10, 31, 0}, {9, 59, 1}}) {
        // The clock as the panel sets it (Saturday 12/12/26), taken over by
        // the simulator with the clock order.
        const std::uint8_t clock[7] = {0, static_cast<std::uint8_t>(minute), static_cast<std::uint8_t>(hour), 6, 12, 12, 26};
        std::memcpy(K52dc37_Interface + simu::kClock, clock, sizeof clock);
        int result = 0;
        std::uint8_t clockRecord[14] = {};
        ASSERT_EQ(loader.WriteHeure(kDocDestSimulator, clockRecord, &result), 1) << result;
        for (int step = 0; step < 3; ++step) {
            std::uint8_t image[128] = {};
            ASSERT_EQ(loader.RunSimu(kDocDestSimulator, image, &result), 1) << result;
        }
        std::uint16_t word = 0;
        std::memcpy(&word, K52dc37_Interface + simu::kBaseOutputWord, sizeof word);
        EXPECT_EQ(word & 1, expected) << hour << ":" << minute;
    }
    EXPECT_TRUE(doc->SetMode(kDocModeEdition));
    SessionGraph(*doc).metierDefs.clear();
}

}  // namespace
