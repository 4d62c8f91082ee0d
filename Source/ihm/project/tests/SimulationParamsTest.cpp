// The parameters a simulation reads back from the simulated controller: a
// simulation in which nobody changed a parameter ends without the question
// about taking the new values, whatever the monitor thread read first.
#include <gtest/gtest.h>

#include "SimulatorThreadWorkshop.h"

#include "fct/FctBase.h"
#include "project/WorkingMode.h"

namespace {

constexpr std::uint16_t kFlasher = 8;

struct FlasherSimulation : SimulatorThreadWorkshop {
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SimulatorThreadWorkshop::SetUp());
        ASSERT_TRUE(BuildPalette());
        flasher = PlaceBlock(*project, kFlasher);
        ASSERT_TRUE(flasher);
    }
    std::vector<std::int32_t> Parameters() const
    {
        std::vector<std::int32_t> values;
        for (int i = 0; i < flasher->GetParamCount(); ++i)
            values.push_back(flasher->GetParamValue(i));
        for (int i = 0; i < flasher->GetPsCount(); ++i)
            values.push_back(flasher->GetPsValue(i));
        return values;
    }

    CFctBase* flasher = nullptr;
};

// Each simulation is left after a few of the monitor thread's cycles, or
// before the document took the worker's first image (the block's current
// values then never came from a monitored image): no question, and the
// flasher keeps its mode (continuous), time base and times.
TEST_F(FlasherSimulation, LeavingASimulationWithUnchangedParametersAsksNothing)
{
    const std::vector<std::int32_t> initial = Parameters();
    ASSERT_EQ(initial.at(0), 3) << "continuous flashing";
    for (int cycles : {0, 1, 2, 5, 0, 1}) {
        SCOPED_TRACE(cycles);
        const std::size_t before = host.shown().size();
        ASSERT_TRUE(Run(kCmdModeSimulation));
        ASSERT_EQ(project->GetMode(), kDocModeSimulation);
        ASSERT_NO_FATAL_FAILURE(Cycles(cycles));
        gate.Open();
        ASSERT_TRUE(Run(kCmdModeEdition));
        ASSERT_EQ(project->GetMode(), kDocModeEdition);
        EXPECT_EQ(host.shown().size(), before) << "no question";
        EXPECT_EQ(Parameters(), initial);
        gate.Close();
    }
}

}  // namespace
