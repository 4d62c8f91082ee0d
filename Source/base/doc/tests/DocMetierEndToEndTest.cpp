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
