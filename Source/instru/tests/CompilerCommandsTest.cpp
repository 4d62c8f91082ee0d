// A compiler step of a scenario against the real compiler module: the step
// replayed from a recorded compile gives the image the direct compile gave.
#include "DllFixture.h"
#include "LoaderFixture.h"
#include "ProgramBuilder.h"
#include "ScenarioFixture.h"
#include "TraceRecorder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <sstream>
#include <vector>

#include <gtest/gtest.h>

#include "CodeImage.h"
#include "dll/DllGestDll.h"
#include "dll/DllTrace.h"
#include "instru/InstruSession.h"
#include "instru/InstruXmlDocument.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/InstruDllTrace.h"
#include "instru/exec/InstruExec.h"

namespace {

DES_X_K5 Extension(const char* name, std::uint32_t family)
{
    DES_X_K5 extension{};
    std::strcpy(extension.NomX, name);
    extension.TypeX = family;
    extension.NumX = 7;
    return extension;
}

// The input of each DATA_IN section of a trace file's first step, by name.
std::vector<std::string> InputsOfFirstStep(const QString& trace)
{
    pugi::xml_document recorded;
    if (!LoadInstruXmlFile(recorded, trace).ok())
        return {"unreadable"};
    std::vector<std::string> inputs;
    const pugi::xml_node step = recorded.child("OSTRANE").child("LOGS").child("Log");
    for (const pugi::xml_node& section : step.children("DATA_IN"))
        for (const pugi::xml_node& input : section.children())
            inputs.push_back(input.name());
    return inputs;
}

class RealCompilerTest : public DllTest {
protected:
    void SetUp() override
    {
        CDllGestDll* holder = GetGestDll();
        ASSERT_TRUE(holder);
        ASSERT_EQ(holder->GetDllModele()->Load(ProgramModule(K52_MODULE_MODLOG)), 1);
        ASSERT_EQ(holder->GetDllCompilateur()->Load(ProgramModule(K52_MODULE_COMPILATEUR)), 1);
        ASSERT_EQ(holder->GetDllDecompilateur()->Load(ProgramModule(K52_MODULE_DECOMPILATEUR)), 1);
    }
    void TearDown() override
    {
        SetDllTraceSession(nullptr);
        DeleteGestDll();
    }

    // Compiles through `RunCompile`, recording the compile into `trace`: an
    // input through an inverter to an output, of the real block models.
    // The image; `result` the compiler's code (the figures of this small
    // controller may be unknown: 90, the image complete all the same).
    // `measured`: a controller whose capacities the compiler measures, so the
    // image's header holds the segment sizes; such a record is not one of
    // the catalogue, so a replayed step, which takes the catalogue's, would
    // not measure them.
    // `extensions`: the extension descriptions of the compiler's three slots,
    // null for an empty one.
    std::vector<std::uint8_t> RecordCompile(std::uint32_t command, const QString& trace, int& result,
                                            bool measured = false, std::array<const DES_X_K5*, 3> extensions = {})
    {
        constexpr std::uint16_t kInput = 35, kNot = 23, kOutput = 38;
        auto models = reinterpret_cast<K5DC41_MODELE_LOGIQUE_FN>(
            dlsym(GetGestDll()->GetDllModele()->GetModuleHandle(), "K5DC41_MODELE_LOGIQUE"));
        compiler_test::ProgramBuilder builder(models);
        const int input = builder.Add(kInput), inverter = builder.Add(kNot), output = builder.Add(kOutput);
        if (!models || input < 0 || inverter < 0 || output < 0) {
            ADD_FAILURE() << "the real block models";
            return {};
        }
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
        controller.Compat = measured ? 1 : 0;
        DES_MEM_K7& memory = controller.Memoire;
        memory.TailleZoneParam = memory.TailleZoneVarIntBit = memory.TailleZoneVarIntMot = 10000;
        memory.TailleZoneVarProgBit = memory.TailleZoneVarProgMot = memory.TailleZoneProg = memory.TailleZoneInit = 10000;
        memory.VolAdrZoneParam = memory.VolAdrZoneVarIntBit = memory.VolAdrZoneVarIntMot = 2;
        memory.VolAdrZoneVarProgBit = memory.VolAdrZoneVarProgMot = 2;
        controller.Temps.IncrementCycleBaseK7 = 10;
        controller.Temps.TpsNonDispoApp = 100;
        controller.Temps.CategPerfK7 = 5;

        std::vector<std::uint8_t> image(kDc42WorkAreaSize, 0xAA);
        CompileResultRecord performance{};
        CInstruSession session;
        session.SetOptions(kInstruCompiler);
        EXPECT_EQ(session.StartRecording(trace), 0) << session.LastError().toStdString();
        CInstruDllTrace recorder(session);
        SetDllTraceSession(&recorder);
        CompileParams params;
        params.command = command;
        params.program = &builder.table();
        params.controller = &controller;
        params.extensions = extensions;
        params.output = image.data();
        params.performance = &performance;
        params.modelLibrary = GetGestDll()->GetDllModele()->GetModuleHandle();
        params.result = &result;
        GetGestDll()->GetDllCompilateur()->RunCompile(params);
        SetDllTraceSession(nullptr);
        session.StopRecording();
        return image;
    }

    // Runs a scenario with `trace` as the bridges' trace session.
    RunOutcome Replay(const QString& path, RecordingTrace& trace)
    {
        SetDllTraceSession(&trace);
        RecordingFrame frame;
        CInstruExec executor;
        executor.SetFrame(&frame);
        const RunOutcome outcome = RunScenario(executor, path);
        SetDllTraceSession(nullptr);
        return outcome;
    }
};

// The steps of the compiling orders, each recorded from a direct compile
// through `RunCompile` and replayed as a scenario.
TEST_F(RealCompilerTest, AReplayedCompileGivesTheImageOfTheDirectCompile)
{
    for (const std::uint32_t command : {kDc42CompileRemoving, kDc42CompileAccelerated, kDc42CompileOrdered}) {
        SCOPED_TRACE(command);
        ScenarioFolder folder;
        const QString trace = folder.Path(QStringLiteral("compile.Log"));
        int result = -1;
        const std::vector<std::uint8_t> direct = RecordCompile(command, trace, result);
        ASSERT_TRUE(result == kDc42Ok || result == kDc42Capacity) << result;
        ASSERT_NE(std::count(direct.begin(), direct.end(), 0), std::ptrdiff_t(direct.size())) << "the compile wrote an image";

        RecordingTrace replayTrace;
        const RunOutcome outcome = Replay(trace, replayTrace);
        EXPECT_EQ(outcome.result, CInstruExec::Clean);
        EXPECT_EQ(outcome.count, 1u);
        ASSERT_EQ(replayTrace.images.size(), 1u) << "the step reached the compiler";
        EXPECT_TRUE(replayTrace.images.front() == direct) << "the same image";
    }
}

// A recorded compile holds each input in a section of its own, the three
// extension slots in order, an empty one as an empty element: its replay
// compiles with the recorded controller and each extension in the slot it
// was recorded in, whatever slot its family names, and reports no refused
// step.
TEST_F(RealCompilerTest, AReplayedCompileGetsTheRecordedControllerAndEachExtensionInItsSlot)
{
    const DES_X_K5 first = Extension("XCS1TEST", 1);
    const DES_X_K5 second = Extension("XCS2TEST", 2);
    const DES_X_K5 other = Extension("OTHER", 0);
    const struct {
        const char* name;
        std::array<const DES_X_K5*, 3> extensions;
        std::vector<std::string> replayed;  // the descriptions the replayed compile was given
    } cases[] = {
        {"the first slot alone", {&first, nullptr, nullptr},
         {"DES_K7 K52", "DES_X_K5 1 XCS1TEST", "DES_X_K5 none", "DES_X_K5 none"}},
        {"the second slot alone", {nullptr, &second, nullptr},
         {"DES_K7 K52", "DES_X_K5 none", "DES_X_K5 2 XCS2TEST", "DES_X_K5 none"}},
        {"an extension of no family in the third slot", {&first, &second, &other},
         {"DES_K7 K52", "DES_X_K5 1 XCS1TEST", "DES_X_K5 2 XCS2TEST", "DES_X_K5 0 OTHER"}},
        {"families that name other slots", {&second, nullptr, &first},
         {"DES_K7 K52", "DES_X_K5 2 XCS2TEST", "DES_X_K5 none", "DES_X_K5 1 XCS1TEST"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFolder folder;
        const QString trace = folder.Path(QStringLiteral("compile.Log"));
        int result = -1;
        RecordCompile(kDc42CompileRemoving, trace, result, false, c.extensions);
        ASSERT_NE(result, -1) << "the compile ran";
        EXPECT_EQ(InputsOfFirstStep(trace),
                  (std::vector<std::string>{"IS41", "DES_K7", "DES_X_K5", "DES_X_K5", "DES_X_K5", "NB_BOUCLE_COMP"}));

        RecordingTrace replayTrace;
        const RunOutcome outcome = Replay(trace, replayTrace);
        EXPECT_EQ(outcome.result, CInstruExec::Clean) << "no step refused";
        EXPECT_EQ(outcome.count, 1u);
        EXPECT_EQ(replayTrace.descriptions, c.replayed) << replayTrace.Text();
    }
}

// A recording made while the empty slots were left out holds the present
// extensions alone: its replay puts each into the slot its family names, as
// it did then, and drops the step when a family names none.
TEST_F(RealCompilerTest, ARecordingWithoutItsEmptySlotsPlacesEachExtensionByItsFamily)
{
    const DES_X_K5 second = Extension("XCS2TEST", 2);
    const DES_X_K5 other = Extension("OTHER", 0);
    const struct {
        const char* name;
        std::array<const DES_X_K5*, 3> extensions;
        int result;
        std::vector<std::string> replayed;
    } cases[] = {
        {"the second slot alone", {nullptr, &second, nullptr}, CInstruExec::Clean,
         {"DES_K7 K52", "DES_X_K5 none", "DES_X_K5 2 XCS2TEST", "DES_X_K5 none"}},
        {"an extension of no family", {nullptr, nullptr, &other}, CInstruExec::StepFailed, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioFolder folder;
        const QString trace = folder.Path(QStringLiteral("compile.Log"));
        int result = -1;
        RecordCompile(kDc42CompileRemoving, trace, result, false, c.extensions);
        ASSERT_NE(result, -1) << "the compile ran";
        pugi::xml_document recorded;
        ASSERT_TRUE(LoadInstruXmlFile(recorded, trace).ok());
        pugi::xml_node step = recorded.child("OSTRANE").child("LOGS").child("Log");
        std::vector<pugi::xml_node> emptySlots;
        for (const pugi::xml_node& section : step.children("DATA_IN"))
            if (section.child("DES_X_K5") && !section.child("DES_X_K5").first_child())
                emptySlots.push_back(section);
        ASSERT_EQ(emptySlots.size(), 2u);
        for (const pugi::xml_node& section : emptySlots)
            ASSERT_TRUE(step.remove_child(section));
        ASSERT_TRUE(recorded.save_file(trace.toStdString().c_str(), "", pugi::format_raw, pugi::encoding_latin1));
        ASSERT_EQ(InputsOfFirstStep(trace), (std::vector<std::string>{"IS41", "DES_K7", "DES_X_K5", "NB_BOUCLE_COMP"}));

        RecordingTrace replayTrace;
        const RunOutcome outcome = Replay(trace, replayTrace);
        EXPECT_EQ(outcome.result, c.result);
        EXPECT_EQ(outcome.count, c.result == CInstruExec::Clean ? 1u : 0u);
        EXPECT_EQ(replayTrace.descriptions, c.replayed) << replayTrace.Text();
    }
}

// A decompile step rebuilds the blocks of a compiled image and frees them
// all: under the leak checker of the sanitizer build, anything left makes
// this test fail.
TEST_F(RealCompilerTest, ADecompileStepRebuildsTheProgramAndFreesIt)
{
    ScenarioFolder folder;
    int result = -1;
    RecordCompile(kDc42CompileRemoving, folder.Path(QStringLiteral("compile.Log")), result, true);
    ASSERT_TRUE(result == kDc42Ok || result == kDc42Capacity) << result;
    pugi::xml_document compiled;
    ASSERT_TRUE(LoadInstruXmlFile(compiled, folder.Path(QStringLiteral("compile.Log"))).ok());
    const pugi::xml_node image =
        compiled.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "IS42") == 0; });
    ASSERT_TRUE(image);
    std::ostringstream imageText;
    image.print(imageText, "", pugi::format_raw);

    const QString scenario = folder.Write(
        QStringLiteral("decompile.xml"),
        ScenarioText({LogOf(45, 2, QStringLiteral("RUN_DECOMPIL"), QString::fromStdString(imageText.str()))}));
    RecordingTrace replayTrace;
    const RunOutcome outcome = Replay(scenario, replayTrace);
    EXPECT_EQ(outcome.result, CInstruExec::Clean);
    EXPECT_EQ(outcome.count, 1u);
    EXPECT_TRUE(replayTrace.Has(std::to_string(dlltrace::kResult) + ":0:IS41")) << replayTrace.Text();
}

}  // namespace
