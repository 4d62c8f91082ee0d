// The decompiler bridge: the decompilation call, its trace and its texts.
#include <cstdlib>
#include <memory>

#include <gmock/gmock.h>

#include "DllFixture.h"
#include "TraceRecorder.h"
#include "dll/DllDC45.h"

using ::testing::Contains;
using ::testing::ElementsAre;

namespace {

class DecompilerBridgeTest : public DllTest {
protected:
    DecompilerBridgeTest() { Install(ModuleFile(K52_MODULE_DECOMPILATEUR)); }
    void SetUp() override
    {
        ASSERT_EQ(bridge.Load(PathOf(ModuleFile(K52_MODULE_DECOMPILATEUR))), 1);
        // Loading leaves its own records, and the exact match on the call log below would trip
        // over them.
        dlltest::ClearCalls();
        SetDllTraceSession(&trace);
    }
    void TearDown() override
    {
        SetDllTraceSession(nullptr);
        // Works for tests that have already released the block as well, because they set the slot
        // to null and Release accepts null.
        CDllDC45::Release(program->Instances[0]);
    }

    CDllDC45 bridge;
    RecordingTrace trace;
    std::unique_ptr<ProgramTable> program = std::make_unique<ProgramTable>();
    const std::uint8_t binary[4] = {42, 0, 0, 0};
    std::int32_t result = -1;
};

TEST_F(DecompilerBridgeTest, DecompilesIntoTheProgramThroughTheProgramsRoutines)
{
    ASSERT_EQ(bridge.Decompile(program.get(), binary, &result), 1);
    EXPECT_EQ(result, 0);
    // The 42 is the leading byte of binary, which shows that the caller's bytes reached the
    // module.
    EXPECT_THAT(dlltest::Calls(), ElementsAre("K7dc45_decompilateur decompile 42 detail=0"));
    ASSERT_NE(program->Instances[0], nullptr);
    EXPECT_EQ(trace.channel, 3);
    EXPECT_THAT(trace.lines, ElementsAre("open", "3:2:IS42", "8:0:IS41", "close"));
}

TEST_F(DecompilerBridgeTest, ErrorsShowTheirTextWithTheDetailWord)
{
    struct Case {
        int code;
        int detail;
        const char* text;
    };
    // A detail of 57 is worked into the text of code 10, while 0 gives the wording without a
    // number. Code 99 has no text of its own and falls back to the unknown-error one.
    const Case cases[] = {
        {10, 57, "Modèle fonction n° 57 non chargé"},
        {10, 0, "Modèle fonction non chargé"},
        {60, 0, "Binaire illisible"},
        {99, 0, "Erreur inconnue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        dlltest::SetKnob("K7dc45_decompilateur.result.2", c.code);
        dlltest::SetKnob("K7dc45_decompilateur.detail", c.detail);
        // Boxes pile up over the rounds, so the check is for exactly one more than before.
        const auto before = Boxes().size();
        EXPECT_EQ(bridge.Decompile(program.get(), binary, &result), 0);
        EXPECT_EQ(result, c.code);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back().text,
                  QString::fromUtf8(c.text) + QStringLiteral("\n(erreur n° DC45_%1)").arg(c.code));
        EXPECT_THAT(trace.lines, Contains("9:" + std::to_string(c.code) + ":ERREUR=" + c.text));
        CDllDC45::Release(program->Instances[0]);
        // Without the null, a block released here would be released a second time in TearDown.
        program->Instances[0] = nullptr;
    }
}

TEST(DecompilerRoutinesTest, AllocationIsZeroedAndReleased)
{
    for (std::uint32_t length : {1u, 100u, 54760u}) {
        auto* block = static_cast<std::uint8_t*>(CDllDC45::Allocate(length));
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(std::count(block, block + length, 0), static_cast<long>(length));
        CDllDC45::Release(block);
    }
    CDllDC45::Release(nullptr);
}

}  // namespace
