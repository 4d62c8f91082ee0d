// The largest program (LargestProgram.h) run through phases that take its
// timers and counters down every path: each time base, counting down in
// pulse mode after a restart, forced items, accelerated steps. After every
// simulator step the whole interface record, the panel's screen and the
// local time are digested and compared with a run recorded once
// (data/LargestProgramRun.txt), so a faster block or cycle must leave every
// byte as it was. Both walks, pre-decoded and checked, must give the record.
//
// To record the run again after a deliberate change of the results, run this
// test with K52_RECORD_LARGEST_RUN=1: it writes the file instead of reading it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FrontPanel.h"
#include "LargestProgram.h"
#include "Predecoded.h"
#include "SimTest.h"

namespace simu::test {
namespace {

using namespace simu::largest;

#ifndef K52_LARGEST_RUN_FIXTURE
#error "the build names the recorded run's file"
#endif

struct Phase {
    const char* name;
    int steps;
    std::uint8_t cyclesPerStep;
    int forcings;
    std::uint8_t delayBase;        // 2: 100 ms, 3: clock second, 6: every run
    std::uint8_t counterDown;      // counter record +2
    std::uint8_t counterPulse;     // +3
    std::uint8_t counterReload;    // +4
    std::uint32_t extraStatus;     // status bits set before the first step
};

constexpr Phase kPhases[] = {
    {"100ms", 240, 1, 0, 2, 0, 0, 0, 0},
    {"second", 150, 1, 0, 3, 0, 0, 0, 0},
    {"every-run", 60, 1, 0, 6, 0, 0, 0, 0},
    {"down-pulse-restart", 120, 1, 0, 2, 1, 1, 1, kStart},
    {"up-pulse-warm-restart", 80, 1, 0, 2, 0, 1, 0, kStart | kWarmStart},
    {"forced", 80, 1, 20, 2, 0, 0, 0, 0},
    {"accelerated", 40, 100, 0, 2, 0, 0, 0, 0},
};

// Low inputs change every few steps, high ones seldom: delays both run out
// and get cut short.
std::uint8_t InputsAt(unsigned step)
{
    return std::uint8_t(((step / 4) * 5 & 0x0F) | ((step / 40) * 0x30 & 0xF0));
}

std::uint64_t Fnv(std::uint64_t hash, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001B3ull;
    return hash;
}

std::string Digest(const Phase& phase, int step)
{
    std::uint64_t hash = 0xCBF29CE484222325ull;
    hash = Fnv(hash, Rec(), kRecordSize);
    hash = Fnv(hash, IS144_Ecran, sizeof IS144_Ecran);
    hash = Fnv(hash, IS144_Bank, sizeof IS144_Bank);
    hash = Fnv(hash, &NanoHeureLocale, sizeof NanoHeureLocale);
    char head[64];
    std::snprintf(head, sizeof head, "%s %d %016llx ", phase.name, step, static_cast<unsigned long long>(hash));
    std::string line = head;
    for (std::uint32_t i = 0; i < 128; ++i) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", R8(kBitArea + i));
        line += hex;
    }
    return line;
}

class RecordedRunTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        Set_Panel(&panel::Front_Panel());
    }
    void TearDown() override
    {
        Set_Predecoding(true);
        SimTest::TearDown();
    }

    // One line per simulator step; notes which block outputs ever changed.
    std::vector<std::string> Run()
    {
        Load();
        EXPECT_TRUE(Running());
        std::vector<std::string> lines;
        unsigned step = 0;
        for (const Phase& phase : kPhases) {
            SetForcingEntries(phase.forcings);
            W8(kParameterZone + kDelayRecord + 1, phase.delayBase);
            W8(kParameterZone + kCounterRecord + 2, phase.counterDown);
            W8(kParameterZone + kCounterRecord + 3, phase.counterPulse);
            W8(kParameterZone + kCounterRecord + 4, phase.counterReload);
            SetStatusBits(phase.extraStatus);
            NbrCycleSimu = phase.cyclesPerStep;
            Coeff_Acceleration = 1;
            for (int i = 0; i < phase.steps; ++i, ++step) {
                SetInputs(InputsAt(step));
                std::uint8_t before[128];
                std::copy(Rec() + kBitArea, Rec() + kBitArea + 128, before);
                DC44_SIMUFBD(2, nullptr);
                for (std::uint32_t b = 0; b < 128; ++b)
                    changed[b] |= std::uint8_t(before[b] ^ R8(kBitArea + b));
                lines.push_back(Digest(phase, i));
            }
        }
        EXPECT_TRUE(Running()) << "error code " << std::hex << ErrorCode();
        return lines;
    }

    // Every kind of block had its output change at least once, but NOR4: in
    // this program it reads the OR4 and NAND4 of its group, one of which is
    // always set, so its output stays 0.
    void ExpectEveryKindSwitched() const
    {
        for (int j = 0; j < 8; ++j) {
            if (kGroupOrder[j] == kNor4)
                continue;
            bool any = false;
            for (int g = 0; g < kGroups && !any; ++g) {
                const std::uint16_t bit = Output(g, j);
                any = (changed[bit / 8] >> (bit % 8)) & 1;
            }
            EXPECT_TRUE(any) << "no output of block kind " << j << " ever changed";
        }
    }

    std::uint8_t changed[128] = {};
};

std::vector<std::string> ReadFixture()
{
    std::ifstream in(K52_LARGEST_RUN_FIXTURE);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void Compare(const std::vector<std::string>& run, const std::vector<std::string>& recorded)
{
    ASSERT_EQ(run.size(), recorded.size()) << "steps in the run and in " << K52_LARGEST_RUN_FIXTURE;
    for (std::size_t i = 0; i < run.size(); ++i)
        ASSERT_EQ(run[i], recorded[i]) << "first difference at step " << i << " (phase, step, digest, bits)";
}

TEST_F(RecordedRunTest, PredecodedWalkGivesTheRecordedRun)
{
    Set_Predecoding(true);
    const std::vector<std::string> run = Run();
    ExpectEveryKindSwitched();
    if (std::getenv("K52_RECORD_LARGEST_RUN")) {
        std::ofstream out(K52_LARGEST_RUN_FIXTURE);
        for (const std::string& line : run)
            out << line << '\n';
        GTEST_SKIP() << "recorded " << run.size() << " steps into " << K52_LARGEST_RUN_FIXTURE;
    }
    Compare(run, ReadFixture());
}

TEST_F(RecordedRunTest, CheckedWalkGivesTheRecordedRun)
{
    Set_Predecoding(false);
    Compare(Run(), ReadFixture());
}

}  // namespace
}  // namespace simu::test
