// The compiler bridge: the compile worker's arguments, stop request, trace,
// error texts.
#include <cstring>
#include <vector>

#include <gmock/gmock.h>

#include "DllFixture.h"
#include "TraceRecorder.h"
#include "dll/DllDC41.h"
#include "dll/DllDC42.h"
#include "dll/DllTrace.h"
#include "instru/InstruSession.h"
#include "instru/InstruXmlDocument.h"
#include "instru/elements/CompilerElements.h"
#include "instru/elements/GraphElements.h"
#include "instru/elements/InstruDllTrace.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using k52::platform::Event;

namespace compile_test {

// Upper bound for waiting on the compile worker, so that a worker that never signals fails the
// test instead of hanging it.
constexpr auto kCompileWait = std::chrono::seconds(10);

// Does nothing when called; the tests only compare its address with the one that reached the
// compiler.
void ProgressFunction() {}

// Fixture that owns everything a compilation points to: controller, extension, output and
// performance buffers. The worker uses them through raw pointers, so they have to outlive the run.
// The tests start a compilation, wait for its event, then inspect the arguments recorded by the
// compiler module.
class CompileTest : public DllTest {
protected:
    CompileTest()
    {
        // Both module files have to be in place before SetUp loads them.
        Install(ModuleFile(K52_MODULE_MODLOG));
        Install(ModuleFile(K52_MODULE_COMPILATEUR));
    }

    void SetUp() override
    {
        ASSERT_EQ(m_models.Load(PathOf(ModuleFile(K52_MODULE_MODLOG))), 1);
        ASSERT_EQ(m_compiler.Load(PathOf(ModuleFile(K52_MODULE_COMPILATEUR))), 1);
        // The 0xAA fill gives the outputWasZero checks their meaning: the flag can only be true if
        // the bridge cleared the buffer before it called the compiler.
        m_output.assign(kDc42WorkAreaSize, 0xAA);
    }

    void TearDown() override
    {
        // The trace session and the progress function are set through a free function and a static
        // one, so they are not tied to this fixture. Clearing them keeps a test's local trace
        // object from being used by the next test.
        SetDllTraceSession(nullptr);
        CDllDC42::SetProgressFunction(nullptr);
    }

    // Starts a compilation and waits for its end; the compiler's code.
    int Compile(std::uint32_t command, ProgramTable* table, bool progress = false,
                const DES_X_K5* second = nullptr)
    {
        // The worker reports through pointers to these two locals, so Compile has to wait for the
        // event before it returns. The start value -100 is none of the codes the tests expect, so
        // a result that was never written shows up.
        Event done(Event::ResetMode::Manual);
        int result = -100;
        EXPECT_EQ(m_compiler.StartCompile(command, table, &m_controller, &m_extension, second, &m_extension,
                                          m_output.data(), m_performance, &result, &done, progress),
                  1);
        // The result may only be read once the event is set; before that the worker can still be
        // about to write it.
        EXPECT_TRUE(done.Wait(kCompileWait));
        return result;
    }

    // Declared before the compiler bridge, which takes its address. Members are destroyed in
    // reverse order, so the compiler bridge goes first and never outlives the model library it
    // refers to.
    CDllDC41 m_models;
    CDllDC42 m_compiler{&m_models};
    DES_K7 m_controller{};
    DES_X_K5 m_extension{};
    std::uint8_t m_performance[kDc42ResultSize]{};
    std::vector<std::uint8_t> m_output;
};

TEST_F(CompileTest, WorkerHandsTheThirteenArgumentsInOrderOnAZeroedOutput)
{
    auto table = std::make_unique<ProgramTable>();
    BlockInstance* blocks[3] = {new BlockInstance{}, new BlockInstance{}, new BlockInstance{}};
    // The block numbers are deliberately out of order, 3, 1, 2, so that the sort before the
    // compiler call can be observed.
    blocks[0]->Id_IHM = 3;
    blocks[1]->Id_IHM = 1;
    blocks[2]->Id_IHM = 2;
    std::copy(std::begin(blocks), std::end(blocks), table->Instances);

    EXPECT_EQ(Compile(kDc42Compile, table.get()), 0);

    const auto calls = dlltest::CompileCalls();
    ASSERT_EQ(calls.size(), 1u);
    const dlltest::CompileCall& call = calls.back();
    EXPECT_EQ(call.command, kDc42Compile);
    EXPECT_EQ(call.identity, nullptr);
    EXPECT_EQ(call.program, table.get());
    EXPECT_EQ(call.controller, &m_controller);
    // Compile passes the same extension as first and third slot and leaves the second at its null
    // default, so the null has to arrive in the middle and not be closed up.
    EXPECT_EQ(call.extensions[0], &m_extension);
    EXPECT_EQ(call.extensions[1], nullptr);
    EXPECT_EQ(call.extensions[2], &m_extension);
    EXPECT_EQ(call.output, m_output.data());
    EXPECT_EQ(call.performance, m_performance);
    EXPECT_EQ(call.loopLimit, 25000);
    EXPECT_EQ(call.progress, nullptr);
    // The compiler gets a stop argument even though nobody asks for a stop in this test.
    EXPECT_NE(call.stop, nullptr);
    EXPECT_EQ(call.modelLibrary, m_models.GetModuleHandle());
    EXPECT_TRUE(call.outputWasZero);
    EXPECT_EQ(call.firstBlockNumber, 1);  // sorted by block number first
    // The sort works on the caller's own table: the pointers go from 3, 1, 2 to 1, 2, 3. The local
    // array keeps its original order, so the loop below still deletes each block once.
    EXPECT_EQ(table->Instances[1]->Id_IHM, 2);
    EXPECT_EQ(table->Instances[2]->Id_IHM, 3);
    for (BlockInstance* block : blocks)
        delete block;
}

TEST_F(CompileTest, ProgressFunctionOnlyWhenWanted)
{
    // Registering the function is not enough: the progress flag of each start decides whether the
    // compiler receives it. The first run passes true and gets the address, the second passes
    // false and gets null.
    CDllDC42::SetProgressFunction(&ProgressFunction);
    Compile(kDc42Compile, nullptr, true);
    Compile(kDc42Compile, nullptr, false);
    const auto calls = dlltest::CompileCalls();
    ASSERT_GE(calls.size(), 2u);
    // Counted from the end of the log: the last but one call is the run with progress, the last
    // one the run without.
    EXPECT_EQ(calls[calls.size() - 2].progress, &ProgressFunction);
    EXPECT_EQ(calls.back().progress, nullptr);
}

TEST_F(CompileTest, StopRequestEndsTheCompilationWith53)
{
    // Keeps the compiler module busy polling its stop argument, so the run cannot finish by itself
    // before the request is made.
    dlltest::SetKnob("K7dc42_Compilateur.poll_stop", 1);
    Event done(Event::ResetMode::Manual);
    int result = -100;
    ASSERT_EQ(m_compiler.StartCompile(kDc42Compile, nullptr, &m_controller, nullptr, nullptr, nullptr,
                                      m_output.data(), m_performance, &result, &done, false),
              1);
    // The request has to come after the compiler has begun to poll. A start clears the stop
    // request, so one made too early could be lost.
    ASSERT_TRUE(dlltest::WaitPolling(10000));
    // Shows that the run is still going just before the request, so its end below is due to
    // RequestStop.
    EXPECT_FALSE(done.Wait(std::chrono::milliseconds(20)));
    m_compiler.RequestStop();
    ASSERT_TRUE(done.Wait(kCompileWait));
    EXPECT_EQ(result, 53);
    // An interrupted compilation counts as fatal, like a real compile error.
    EXPECT_EQ(CDllDC42::IsFatalError(result), 1);
    EXPECT_EQ(m_compiler.ReportError(result), k52::platform::kAnswerOk);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Compilation interrompue\n(erreur n° DC42_53)")));

    // The next start clears the request.
    dlltest::SetKnob("K7dc42_Compilateur.poll_stop", 0);
    dlltest::SetKnob("K7dc42_Compilateur.result", 0);
    EXPECT_EQ(Compile(kDc42Compile, nullptr), 0);
}

TEST_F(CompileTest, TraceHoldsInputsThenResultsWithTheErrorOnlyOnError)
{
    RecordingTrace trace;
    // Has to be set before the first Compile, since both runs are expected in the same recording.
    SetDllTraceSession(&trace);
    EXPECT_EQ(Compile(kDc42Check, nullptr), 0);
    // The second run ends with 60, so its result lines carry 60 and an extra ERREUR line appears
    // between IS42 and IS88. The first run, with 0, has no such line.
    dlltest::SetKnob("K7dc42_Compilateur.result", 60);
    EXPECT_EQ(Compile(kDc42Compile, nullptr), 60);
    // Compiler traffic is recorded on channel 1. In the lines below, the middle number is the
    // command for inputs and the compiler's code for results: the first run has 4 and then 0, the
    // second 2 and then 60.
    EXPECT_EQ(trace.channel, 1);
    // Each input in a section of its own; the three extension slots in
    // order, the absent second one too.
    EXPECT_THAT(trace.lines,
                ElementsAre("open", "1:4:IS41", "6:4:DES_K7", "6:4:DES_X_K5", "6:4:DES_X_K5 none", "6:4:DES_X_K5",
                            "6:4:NB_BOUCLE_COMP=25000", "8:0:IS42", "7:0:IS88", "close",  //
                            "open", "1:2:IS41", "6:2:DES_K7", "6:2:DES_X_K5", "6:2:DES_X_K5 none", "6:2:DES_X_K5",
                            "6:2:NB_BOUCLE_COMP=25000", "8:60:IS42",
                            "9:60:ERREUR=Erreur(s) fatale(s) SFC détectée(s)", "7:60:IS88", "close"));
}

TEST_F(CompileTest, BackToBackStartsEachCompileTheirOwnArguments)
{
    auto first = std::make_unique<ProgramTable>();
    auto second = std::make_unique<ProgramTable>();
    // Each start gets its own event and result, so one run finishing cannot be mistaken for the
    // other.
    Event firstDone(Event::ResetMode::Manual);
    Event secondDone(Event::ResetMode::Manual);
    int firstResult = -1;
    int secondResult = -1;
    ASSERT_EQ(m_compiler.StartCompile(kDc42Compile, first.get(), &m_controller, nullptr, nullptr, nullptr,
                                      m_output.data(), m_performance, &firstResult, &firstDone, false),
              1);
    std::vector<std::uint8_t> otherOutput(kDc42WorkAreaSize);
    // Started without waiting for the first run. Command, program, extension and output all
    // differ, so arguments kept in one shared place would be overwritten and show up in the wrong
    // call.
    ASSERT_EQ(m_compiler.StartCompile(kDc42Check, second.get(), &m_controller, &m_extension, nullptr, nullptr,
                                      otherOutput.data(), m_performance, &secondResult, &secondDone, false),
              1);
    ASSERT_TRUE(firstDone.Wait(kCompileWait));
    ASSERT_TRUE(secondDone.Wait(kCompileWait));
    EXPECT_EQ(firstResult, 0);
    EXPECT_EQ(secondResult, 0);

    // The calls are matched by command because their order in the log is not part of the check.
    // The counter proves that both were found; without it, a missing call would simply skip its
    // branch and pass.
    int seen = 0;
    for (const dlltest::CompileCall& call : dlltest::CompileCalls()) {
        if (call.command == kDc42Compile) {
            EXPECT_EQ(call.program, first.get());
            EXPECT_EQ(call.output, m_output.data());
            EXPECT_EQ(call.extensions[0], nullptr);
            ++seen;
        } else if (call.command == kDc42Check) {
            EXPECT_EQ(call.program, second.get());
            EXPECT_EQ(call.output, otherOutput.data());
            EXPECT_EQ(call.extensions[0], &m_extension);
            ++seen;
        }
    }
    EXPECT_EQ(seen, 2);
}

TEST_F(CompileTest, RunsSynchronouslyForTheCommandLayer)
{
    dlltest::SetKnob("K7dc42_Compilateur.result", 84);
    Event done(Event::ResetMode::Manual);
    int result = 0;
    // Only the command and the places to report to are filled in; the other fields keep their
    // defaults.
    CompileParams params;
    params.command = kDc42Compile;
    params.output = m_output.data();
    params.result = &result;
    params.done = &done;
    // The code comes back twice, as the return value and through the result pointer.
    EXPECT_EQ(m_compiler.RunCompile(params), 84);
    EXPECT_EQ(result, 84);
    // A wait of zero only succeeds if the event is already set when RunCompile returns.
    EXPECT_TRUE(done.Wait(std::chrono::milliseconds(0)));
    EXPECT_TRUE(dlltest::CompileCalls().back().outputWasZero);
}

TEST_F(CompileTest, MissingEntryStartsNothing)
{
    // Takes the compile entry away after SetUp has loaded it.
    m_compiler.Unload();
    Event done(Event::ResetMode::Manual);
    int result = -1;
    EXPECT_EQ(m_compiler.StartCompile(kDc42Compile, nullptr, &m_controller, nullptr, nullptr, nullptr,
                                      m_output.data(), m_performance, &result, &done, false),
              0);
    // A refused start must not set the event or touch the result, which stays at -1. The caller
    // learns of the failure from the 0 returned and from the message box, so it must not wait for
    // the event.
    EXPECT_FALSE(done.Wait(std::chrono::milliseconds(0)));
    EXPECT_EQ(result, -1);
    EXPECT_THAT(Shown(), ElementsAre(QStringLiteral("Module %1 : Erreur fonction compilateur inconnue..")
                                         .arg(PathOf(ModuleFile(K52_MODULE_COMPILATEUR)))));
}

TEST(CompileErrorsTest, FatalCodes)
{
    // Codes 0, 70 to 74 and 90 let the work go on. Their neighbours 69, 75, 89 and 91 are in the
    // fatal list below, which pins both edges of the range and the single exception.
    for (int code : {0, 70, 71, 72, 73, 74, 90})
        EXPECT_EQ(CDllDC42::IsFatalError(code), 0) << code;
    for (int code : {1, 53, 60, 61, 69, 75, 84, 89, 91, 99})
        EXPECT_EQ(CDllDC42::IsFatalError(code), 1) << code;
}

TEST(CompileErrorsTest, CommandNames)
{
    EXPECT_STREQ(CDllDC42::GetCommandName(0), "COMPIL_ID");
    EXPECT_STREQ(CDllDC42::GetCommandName(7), "RUN_GENERATION_BINAIRE_FBD_SANS_REORDONNANCEMENT");
    // Names exist up to command 7. The next number gives null and not an empty string, so callers
    // have to test for it.
    EXPECT_EQ(CDllDC42::GetCommandName(8), nullptr);
}

class CompileReportTest : public DllTest {};

TEST_F(CompileReportTest, TextsFormatsAndQuestion)
{
    // Codes 21 and 0 have no text of their own and fall back to the unknown error.
    const struct {
        int code;
        const char* text;
    } texts[] = {{1, "Commande inconnue"},        {52, "La fonction métier MODIF_TIME_PROG doit être reliée à une fonction TIME_PROG"},
                 {61, "Erreur(s) fatale(s) SFC détectée(s)"}, {72, "Warning(s) SFC détecté(s)"},
                 {92, "Mode d'adressage en zone mémoire inconnu."}, {21, "Erreur inconnue"}, {0, "Erreur inconnue"}};
    for (const auto& t : texts) {
        QString text;
        CDllDC42::GetErrorText(t.code, text);
        EXPECT_EQ(text, QString::fromUtf8(t.text)) << t.code;
    }

    // Neither loaded nor given a model library: reporting an error needs no module.
    CDllDC42 compiler;
    EXPECT_EQ(compiler.ReportError(84), k52::platform::kAnswerOk);
    // Presets the user's answer to the question; ReportError hands it back as its result.
    Host().Answer(k52::platform::kAnswerYes);
    EXPECT_EQ(compiler.ReportError(1, 38021), k52::platform::kAnswerYes);
    compiler.SetErrorDisplay(0);
    // Same arguments as the question above, but with the display off the preset Yes is not
    // returned and no third box appears.
    EXPECT_EQ(compiler.ReportError(1, 38021), 0);

    ASSERT_EQ(Boxes().size(), 2u);
    // Code 84 gets an additional remark after the error number.
    EXPECT_EQ(Boxes()[0].text, QStringLiteral("Dépassement capacité\n(erreur n° DC42_84) : Mémoire insuffisante "));
    EXPECT_EQ(Boxes()[1].text, QStringLiteral("Commande inconnue\n\nVoulez-vous continuer ?\n(erreur n° DC42_1)"));
    // The second argument turned the plain message into a yes/no question.
    EXPECT_EQ(Boxes()[1].type & k52::platform::kMbButtonMask, k52::platform::kMbYesNo);
}

}  // namespace compile_test
using namespace compile_test;

// The trace session behind the bridges' interface: the compiler's arguments
// and results become elements of a well-formed trace that reads back.
TEST_F(CompileTest, TraceSessionWritesElementsThatReadBack)
{
    // Declared before the session, so the folder is removed only after the session object is gone.
    QTemporaryDir folder;
    CInstruSession session;
    session.SetOptions(kInstruCompiler);
    ASSERT_EQ(session.StartRecording(folder.path() + "/compile.Log"), 0) << session.LastError().toStdString();
    // Adapter between the session and the interface the bridges trace to. It holds on to the
    // session, so it must not be used after it.
    CInstruDllTrace trace(session);
    SetDllTraceSession(&trace);
    auto table = std::make_unique<ProgramTable>();
    // The table only points to this block, so it has to stay alive until the compilation has
    // ended.
    BlockInstance block{};
    block.Id_IHM = 3;
    table->Instances[0] = &block;
    std::strcpy(m_controller.NomK7, "K52");
    EXPECT_EQ(Compile(kDc42Compile, table.get()), 0);
    // Detached before the recording stops, so that no bridge writes into a closed trace.
    SetDllTraceSession(nullptr);
    const QString path = session.GetFilePath();
    session.StopRecording();

    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // The outside check of the file is optional: where xmllint is not installed it is skipped, and
    // loading the file below still proves that it parses.
    if (!xmllint.isEmpty()) {
        EXPECT_EQ(QProcess::execute(xmllint, {QStringLiteral("--noout"), path}), 0);
    }
    pugi::xml_document document;
    ASSERT_TRUE(LoadInstruXmlFile(document, path).ok());
    for (const char* name : {"IS41", "DES_K7", "DES_X_K5", "IS42", "IS88"})
        EXPECT_TRUE(document.find_node([name](const pugi::xml_node& n) { return std::strcmp(n.name(), name) == 0; }))
            << name;
    const pugi::xml_node is42 =
        document.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "IS42") == 0; });
    auto read = std::make_unique<CodeImage>();
    std::memset(read.get(), 0, sizeof *read);  // as a command clears its record
    ASSERT_TRUE(ReadIS42Element(is42, *read));
    // The buffer the compiler filled is the reference, adjusted for the one change that writing
    // and reading back makes.
    std::vector<std::uint8_t> expected = m_output;
    // A reference code of zeros comes back as the blanks that pad every code.
    for (const int code8 : {186, 254, 377})
        std::memset(expected.data() + code8, ' ', 8);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(read.get());
    for (int i = 0; i < 847; ++i) {
        // Byte 346 and bytes 469 to 495 are left out of the comparison; 468 and 496 are compared
        // again.
        if (i != 346 && (i < 469 || i > 495)) {
            EXPECT_EQ(bytes[i], expected[static_cast<size_t>(i)]) << "byte " << i;
        }
    }
    EXPECT_EQ(read->parameterCount, 0);

    auto program = std::make_unique<ProgramTable>();
    // Cleared first, so that slots the reader does not fill stay null.
    std::memset(program.get(), 0, sizeof *program);
    const pugi::xml_node is41 =
        document.find_node([](const pugi::xml_node& n) { return std::strcmp(n.name(), "IS41") == 0; });
    ASSERT_TRUE(ReadIS41Element(is41, *program));
    ASSERT_NE(program->Instances[0], nullptr);
    EXPECT_EQ(program->Instances[0]->Id_IHM, 3);
    // The reader creates its own records, separate from the local block that was traced, and they
    // have to be freed here.
    FreeFunctionRecords(program->Instances, kProgramTableSlots);
}
