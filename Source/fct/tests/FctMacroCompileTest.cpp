// A macro definition checked by compiling it, with a scripted compiler that
// completes at once or on its own thread, and a scripted wait dialog.
#include "FctMacroTestSupport.h"

#include "fct/FctCompileServices.h"

#include <thread>

namespace {

// Runs CheckByCompiling against a scripted compiler, wait dialog and host, then checks what each
// was told and that the temporary connections are gone afterwards. The compiler writes its result
// through the out pointer and sets the done event, while the dialog polls until the check counts
// as finished. In threaded mode the compiler's release event ties the two together: the worker
// leaves the program alone until the dialog or RequestStop sets it. The fixture registers all
// three before each test and points the dialog at that event.
class FakeCompiler : public IFctCompilerBridge {
public:
    ~FakeCompiler() override
    {
        // Destroying a joinable std::thread ends the program, and the worker still uses this
        // object. A test may already have joined it, hence the check.
        if (worker.joinable())
            worker.join();
    }
    int StartCompile(std::uint32_t command, ProgramTable* program, const void*, const void*, const void*,
                     const void*, void*, void*, int* out, k52::platform::Event* done, bool progressFlag) override
    {
        commands.push_back(command);
        progress = progressFlag;
        // Captured by value because the worker may run this after StartCompile has returned. What
        // out and done point to must live until Set.
        auto finish = [this, program, out, done] {
            if (onCompile)
                onCompile(program);
            *out = result;
            // Set comes after the result is written, so whoever wakes on the event reads a
            // complete value.
            done->Set();
        };
        if (threaded)
            worker = std::thread([this, finish] {
                release.Wait();
                finish();
            });
        else
            finish();
        return 1;
    }
    void RequestStop() override
    {
        ++stops;
        // Without this a stopped worker would wait forever and the join in the destructor would
        // hang.
        release.Set();
    }
    // Only 0, 70 to 74 and 90 pass. So 72 lets a check succeed, while 37 and 60 make it fail.
    bool IsFatalError(int code) const override { return !(code == 0 || (code >= 70 && code <= 74) || code == 90); }
    void ReportError(int code) override { reported.push_back(code); }
    std::uint16_t GetFlaggedBlock(const void*) const override { return flagged; }

    int result = 0;
    std::uint16_t flagged = 0;
    bool threaded = false;
    bool progress = false;
    int stops = 0;
    std::vector<std::uint32_t> commands;
    std::vector<int> reported;
    std::function<void(ProgramTable*)> onCompile;
    // Manual reset keeps the event set after a wait, so a second threaded compile needs a Reset
    // first.
    k52::platform::Event release{k52::platform::Event::ResetMode::Manual};
    std::thread worker;
};

class ScriptedWait : public IFctWaitUi {
public:
    bool RunUntil(const QString& text, const std::function<bool()>& finished) override
    {
        texts.push_back(text);
        // Leaves release unset, so a threaded worker is still waiting when the check asks the
        // compiler to stop.
        if (userCloses)
            return false;
        // A threaded compile cannot finish before this point, which guarantees that the dialog is
        // really waiting on it.
        release->Set();
        while (!finished())
            std::this_thread::yield();
        return true;
    }
    bool userCloses = false;
    k52::platform::Event* release = nullptr;
    std::vector<QString> texts;
};

class RecordingHost : public IFctCompileHost {
public:
    int GetCompileOption() const override { return option; }
    void ShowMacroView(CFctMacro* macro) override { shown.push_back(macro); }
    void HighlightFlaggedBlock(CFctMacroDef*, std::uint16_t number) override { framed.push_back(number); }
    void PostPendingCommand() override { ++pendingPosts; }
    // Option 2 leads to command 5; the results test shows 0 and 1 leading to command 3.
    int option = 2;
    std::vector<CFctMacro*> shown;
    std::vector<std::uint16_t> framed;
    int pendingPosts = 0;
};

class FctMacroCompileTest : public FctMacroTest {
protected:
    void SetUp() override
    {
        FctMacroTest::SetUp();
        registry.Provide(0xFB80, TestModel("CONSO_B", 0xFB80).Input("I1L_E"));
        registry.Provide(0xFB81, TestModel("CONSO_W", 0xFB81).Input("I1L_E", kKindWord));
        SetFctCompilerBridge(&compiler);
        SetFctCompileHost(&host);
        SetFctWaitUi(&wait);
        wait.release = &compiler.release;
        definition = MakeDefinition(1);
        first = AddMacro(definition, 1);
        second = AddMacro(MakeDefinition(2), 2);
        // The mask keeps the low byte, so these blocks are found by their number inside the
        // definition, whatever the high byte holds.
        a = definition->CFctGestFonction::FindFonction(0, 0x00FF);
        b = definition->CFctGestFonction::FindFonction(1, 0x00FF);
        c = definition->CFctGestFonction::FindFonction(2, 0x00FF);
    }

    FakeCompiler compiler;
    RecordingHost host;
    ScriptedWait wait;
    CFctMacroDef* definition = nullptr;
    CFctMacro* first = nullptr;
    CFctMacro* second = nullptr;
    CFctBase* a = nullptr;
    CFctBase* b = nullptr;
    CFctBase* c = nullptr;
};

TEST_F(FctMacroCompileTest, ConsumersLiveOnlyDuringTheCompile)
{
    CFctBase* feeder = NewBlock(30, 9);
    definition->AddFonction(feeder);
    Connect(feeder, 0, c, 0);  // an exposed input with a source
    // Copied by value, so the later comparison is with the state before the consumers were
    // attached.
    const S_CNX before = *b->GetOutputRecord(0);
    const PS_CNX psBefore = *c->GetPsRecord(0);
    int seenTable = 0;
    // Runs inside StartCompile, the one moment when the consumers can be seen in place.
    compiler.onCompile = [&](ProgramTable* table) {
        int used = 0;
        // The instance list ends at the first null pointer, so counting stops there.
        while (table->Instances[used])
            ++used;
        seenTable = used;
        EXPECT_EQ(b->GetOutputRecord(0)->Nb_e, before.Nb_e + 1);
        EXPECT_EQ(c->GetPsRecord(0)->Nb_e, psBefore.Nb_e + 1);
        // The feeder's link to the exposed input is cut while the compile runs.
        EXPECT_EQ(c->GetInputCell(0)->SourceS, nullptr);
    };
    // An unusual order to look for later in macro 1's own copy of the block, number 0x0101: macro
    // 1 in the high byte, block 1 in the low byte.
    b->GetInstance()->Rang_gene = 6;
    compiler.result = 0;

    int result = -1;
    ASSERT_TRUE(definition->CheckByCompiling(&result));
    EXPECT_EQ(result, 0);
    // Blocks a, b and c plus the feeder make 4; the consumers bring the table to 6.
    EXPECT_EQ(seenTable, 4 + 2);  // the blocks and two consumers
    EXPECT_EQ(compiler.commands, std::vector<std::uint32_t>{5});
    EXPECT_FALSE(compiler.progress);
    // Compares the whole array, including slots past Nb_e, so a pointer to a removed consumer left
    // behind would show up.
    EXPECT_EQ(std::memcmp(b->GetOutputRecord(0)->Dest, before.Dest, sizeof(before.Dest)), 0);
    EXPECT_EQ(b->GetOutputRecord(0)->Nb_e, before.Nb_e);
    EXPECT_EQ(c->GetPsRecord(0)->Nb_e, psBefore.Nb_e);
    EXPECT_EQ(definition->GetProgramTable(), nullptr);
    // Execution orders went to every macro of the definition.
    EXPECT_EQ(first->GetInnerList().CFctGestFonction::FindFonction(0x0101, 0xFFFF)->GetInstance()->Rang_gene, 6);
}

TEST_F(FctMacroCompileTest, AFullDestinationListKeepsItsConnections)
{
    S_CNX* output = b->GetOutputRecord(0);
    std::vector<E_CNX> cells(kInstanceMaxDestinations);
    // Fills the slots still free, so no room remains for a consumer on this output.
    for (int i = output->Nb_e; i < kInstanceMaxDestinations; ++i)
        output->Dest[output->Nb_e++] = &cells[i];
    const S_CNX before = *output;
    // The check still succeeds without that consumer, and accepts a null result pointer.
    ASSERT_TRUE(definition->CheckByCompiling(nullptr));
    EXPECT_EQ(output->Nb_e, kInstanceMaxDestinations);
    EXPECT_EQ(std::memcmp(output->Dest, before.Dest, sizeof(before.Dest)), 0);
    output->Nb_e = 1;
}

TEST_F(FctMacroCompileTest, ResultsShowTheMacroOrFail)
{
    // Success and showing the macro are independent: 60 fails and shows it, 72 passes and shows
    // it, 90 passes without showing it, and 37 fails without showing it.
    struct Case {
        int result;
        int option;
        bool ok;
        bool shown;
        std::uint32_t command;
    };
    const Case cases[] = {
        {60, 2, false, true, 5}, {72, 0, true, true, 3}, {90, 1, true, false, 3}, {37, 2, false, false, 5},
    };
    for (const Case& c : cases) {
        // The recorders only append, so each case starts by emptying them.
        host.shown.clear();
        host.framed.clear();
        compiler.reported.clear();
        compiler.commands.clear();
        compiler.result = c.result;
        compiler.flagged = 0x0102;
        host.option = c.option;
        int result = 0;
        EXPECT_EQ(definition->CheckByCompiling(&result), c.ok) << c.result;
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(compiler.commands.front(), c.command) << c.result;
        if (c.shown) {
            ASSERT_EQ(host.shown.size(), 1u);
            EXPECT_EQ(host.shown[0], first);
            EXPECT_EQ(host.framed, std::vector<std::uint16_t>{0x0102});
        } else {
            EXPECT_TRUE(host.shown.empty());
        }
        // An error is reported exactly when the check fails; 72 shows the macro but reports
        // nothing.
        EXPECT_EQ(compiler.reported.empty(), c.ok) << c.result;
    }
}

TEST_F(FctMacroCompileTest, TheWaitDialogAndAUserClose)
{
    compiler.threaded = true;
    definition->SetMacroName(QStringLiteral("Compteur"));
    ASSERT_TRUE(definition->CheckByCompiling(nullptr));
    ASSERT_EQ(wait.texts.size(), 1u);
    EXPECT_EQ(wait.texts[0], QStringLiteral("Vérification de la macro Compteur"));
    // Starting a second worker assigns to this thread object, which ends the program if the first
    // is still joinable.
    compiler.worker.join();

    // Still set from the first run; otherwise the second worker would finish without waiting for
    // the stop.
    compiler.release.Reset();
    wait.userCloses = true;
    EXPECT_FALSE(definition->CheckByCompiling(nullptr));
    // The stop request is what frees the worker here, since the closed dialog never sets release.
    EXPECT_EQ(compiler.stops, 1);
    EXPECT_EQ(host.pendingPosts, 1);
    EXPECT_EQ(b->GetOutputRecord(0)->Nb_e, 0);  // the consumer is gone
}

}  // namespace
