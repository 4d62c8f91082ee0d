// A compiler step of a scenario against the real compiler module: the step
// replayed from a recorded compile gives the image the direct compile gave.
#include "DllFixture.h"
#include "LoaderFixture.h"
#include "ProgramBuilder.h"
#include "ScenarioFixture.h"
#include "TraceRecorder.h"

#include <algorithm>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "CodeImage.h"
#include "dll/DllGestDll.h"
#include "dll/DllTrace.h"
#include "instru/InstruSession.h"
#include "instru/elements/InstruDllTrace.h"
#include "instru/exec/InstruExec.h"

namespace {

class RealCompilerTest : public DllTest {
protected:
    void SetUp() override
    {
        CDllGestDll* holder = GetGestDll();
        ASSERT_TRUE(holder);
        ASSERT_EQ(holder->GetDllModele()->Load(ProgramModule(K52_MODULE_MODLOG)), 1);
        ASSERT_EQ(holder->GetDllCompilateur()->Load(ProgramModule(K52_MODULE_COMPILATEUR)), 1);
    }
    void TearDown() override
    {
        SetDllTraceSession(nullptr);
        DeleteGestDll();
    }
};

// The steps of the compiling orders, each recorded from a direct compile
// through `RunCompile` and replayed as a scenario.
TEST_F(RealCompilerTest, AReplayedCompileGivesTheImageOfTheDirectCompile)
{
    for (const std::uint32_t command : {kDc42CompileRemoving, kDc42CompileAccelerated, kDc42CompileOrdered}) {
        SCOPED_TRACE(command);
        CDllDC42& compiler = *GetGestDll()->GetDllCompilateur();
        // An input through an inverter to an output, of the real block models.
        constexpr std::uint16_t kInput = 35, kNot = 23, kOutput = 38;
        auto models = reinterpret_cast<K5DC41_MODELE_LOGIQUE_FN>(
            dlsym(GetGestDll()->GetDllModele()->GetModuleHandle(), "K5DC41_MODELE_LOGIQUE"));
        ASSERT_TRUE(models);
        compiler_test::ProgramBuilder builder(models);
        const int input = builder.Add(kInput), inverter = builder.Add(kNot), output = builder.Add(kOutput);
        ASSERT_TRUE(input >= 0 && inverter >= 0 && output >= 0);
        builder.Link(input, 0, inverter, 0);
        builder.Link(inverter, 0, output, 0);
        // The ordered generation takes the order numbers as they stand.
        for (int i = 0; i < builder.size(); ++i)
            builder.block(i).Rang_gene = static_cast<decltype(builder.block(i).Rang_gene)>(i + 1);
        // The reference codes as a real table holds them: the controller's,
        // and blanks for the extensions it does not have.
        ProgramTableHeader& header = builder.table().Header;
        std::memcpy(header.Code8Base, "K52TEST1", 8);
        std::memset(header.Ext1.Code8, ' ', 8);
        std::memset(header.Ext2.Code8, ' ', 8);
        DES_K7 controller{};
        std::strcpy(controller.NomK7, "K52");

        // The direct compile, recorded: its trace is the scenario.
        ScenarioFolder folder;
        const QString trace = folder.Path(QStringLiteral("compile.Log"));
        std::vector<std::uint8_t> direct(kDc42WorkAreaSize, 0xAA);
        CompileResultRecord performance{};
        int result = -1;
        {
            CInstruSession session;
            session.SetOptions(kInstruCompiler);
            ASSERT_EQ(session.StartRecording(trace), 0) << session.LastError().toStdString();
            CInstruDllTrace recorder(session);
            SetDllTraceSession(&recorder);
            CompileParams params;
            params.command = command;
            params.program = &builder.table();
            params.controller = &controller;
            params.output = direct.data();
            params.performance = &performance;
            params.modelLibrary = GetGestDll()->GetDllModele()->GetModuleHandle();
            params.result = &result;
            compiler.RunCompile(params);
            SetDllTraceSession(nullptr);
            session.StopRecording();
        }
        ASSERT_EQ(result, 0);
        ASSERT_NE(std::count(direct.begin(), direct.end(), 0), std::ptrdiff_t(direct.size())) << "the compile wrote an image";

        RecordingTrace replayTrace;
        SetDllTraceSession(&replayTrace);
        RecordingFrame frame;
        CInstruExec executor;
        executor.SetFrame(&frame);
        const RunOutcome outcome = RunScenario(executor, trace);
        SetDllTraceSession(nullptr);
        EXPECT_EQ(outcome.result, CInstruExec::Clean);
        EXPECT_EQ(outcome.count, 1u);
        ASSERT_EQ(replayTrace.images.size(), 1u) << "the step reached the compiler";
        EXPECT_TRUE(replayTrace.images.front() == direct) << "the same image";
    }
}

}  // namespace
