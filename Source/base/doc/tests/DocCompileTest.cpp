// The compile step: refusals before the compiler, the check and compile
// passes, the cycle question of result 90, a cancelled wait, and the codes of
// the checked compile.
#include "DocTargetTestSupport.h"

#include "dev/DevModeFonc.h"
#include "dev/DevRemarqElem.h"

namespace {

constexpr int kQuestionCycle = 37037;

// A result record of a performance conflict.
std::function<void(std::uint8_t*)> Conflict(std::uint32_t needed, std::uint32_t available, bool memory = false)
{
    // The values are captured by copy because the returned function runs later, from a compiler
    // pass, when the arguments of this call are gone.
    return [=](std::uint8_t* record) {
        auto put = [&](std::size_t offset, std::uint32_t value) {
            // Writes the value lowest byte first, one byte at a time, so neither the alignment of
            // the record nor the byte order of the machine matters. For example 35000, or 0x88B8,
            // becomes B8 88 00 00.
            for (int i = 0; i < 4; ++i)
                record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
        };
        put(88, needed);
        put(92, available);
        // The value 3 at offset 52 marks the conflict as one of memory. With 0 there, the two
        // figures above are taken as times and can lead to a longer cycle.
        put(52, memory ? 3 : 0);
    };
}

class CompileTest : public DocTargetTest {
protected:
    // A document whose operating mode forbids type 10 and lists type 11 apart.
    std::unique_ptr<CIhmProjetDoc> WithMode()
    {
        auto doc = NewSessionDocument();
        CDevVexa* controller = doc->GetController();
        CDevModeFonc& mode = controller->AddOperatingMode();
        // The number has to match the one given to SelectOperatingMode below; otherwise the
        // remarks added here would not belong to the selected mode.
        mode.number = 2;
        mode.AddRemarqBloc(10, 1, 0);
        mode.AddRemarqBloc(11, 3, 0);
        controller->SelectOperatingMode(2);
        return doc;
    }
};

// Each refusal must come back as code 1 with result 20 and one list dialog, and the empty command
// list shows that not even the check pass was started. Every case gets a new document, so the
// dialog lists only its own block.
TEST_F(CompileTest, RefusedBlocksNeverReachTheCompiler)
{
    struct Case {
        const char* name;
        std::uint16_t type;
        bool validParams;
        QStringList lines;
        bool unknown = false;  // a type the workshop cannot build
    };
    ui.texts[41816] = QStringLiteral("Fonction");
    // The first two lines are message numbers and the third names the block by type and number.
    // Only the lines that start with "Fonction" use text 41816; forbidden and unknown types go
    // without it. Type 0xFB83 appears in decimal, as B64387.
    const Case cases[] = {
        {"forbidden", 10, true, {"37225", "37224", "B10 (7)"}},
        {"second list", 11, true, {"37225", "37224", "Fonction B11 (7)"}},
        {"misused", 107, true, {"41910", "41909", "Fonction B107 (7)"}},
        {"invalid parameters", 20, false, {"41818", "41817", "Fonction B20 (7)"}},
        {"unknown type", 0xFB83, true, {"37225", "37224", "B64387 (7)"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sessionDialogs.lists.clear();
        compiler.commands.clear();
        auto doc = WithMode();
        FakeBlock& block = SessionGraph(*doc).Add(c.type, 7);
        block.paramsValid = c.validParams;
        block.unknown = c.unknown;
        int result = 0;
        EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), 1);
        EXPECT_EQ(result, 20);
        EXPECT_TRUE(compiler.commands.empty());
        ASSERT_EQ(sessionDialogs.lists.size(), 1u);
        EXPECT_EQ(sessionDialogs.lists[0], c.lines);
    }
    // Silent: the same refusal without the dialog.
    sessionDialogs.lists.clear();
    // Silent mode suppresses the dialog but not the refusal: the request still ends with result
    // 20. The push is paired with the pop at the end so that the mode does not stay on.
    ui.AppPushSilentMode(1);
    auto doc = WithMode();
    SessionGraph(*doc).Add(10, 7);
    CIhmProjetDoc::CompileRequest request;
    EXPECT_FALSE(doc->CompileProgram(request));
    EXPECT_EQ(request.result, 20);
    EXPECT_TRUE(sessionDialogs.lists.empty());
    ui.AppPopSilentMode();
}

TEST_F(CompileTest, PerformanceConflictRaisesTheCycleFactor)
{
    ui.texts[kQuestionCycle] = QStringLiteral("37037 %d * %d");
    struct Case {
        const char* name;
        std::uint16_t factor;
        std::uint8_t watchdog;
        std::deque<int> answers;
        bool compiled;
        std::uint16_t factorAfter;
        QStringList boxes;
        int compilePasses;
        std::vector<std::pair<int, std::uint32_t>> reports;
    };
    // At factor 2 the cycle is 20 ms with 18000 us available, so 2000 us are lost to other work. A
    // 30 ms cycle would leave 28000 us, too little for 35000, and 40 ms leaves 38000: the proposal
    // is 4. A "no" keeps factor 2 and still counts as compiled. With the watchdog off, the factor
    // rises without a question.
    const Case cases[] = {
        {"asked, yes", 2, 1, {kBaseIdYes}, true, 4, {"37037 4 * 10"}, 2, {}},
        {"asked, no", 2, 1, {kBaseIdNo}, true, 2, {"37037 4 * 10"}, 1, {}},
        {"watchdog off: no question", 2, 0, {}, true, 4, {}, 2, {}},
        {"already at the maximum", 5, 1, {}, false, 5, {}, 1, {{90, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.boxes.clear();
        ui.answers = c.answers;
        compiler = FakeCompiler{};
        // Check pass, then 90 with 35000 us needed and 18000 available, then fine.
        compiler.passes = {{0, {}}, {90, Conflict(35000, 18000)}, {0, {}}};
        auto doc = NewSessionDocument();
        doc->GetProgramTable()->Header.Cycle = c.factor;
        doc->GetProgramTable()->Header.Chien_gde_on = c.watchdog;
        CIhmProjetDoc::CompileRequest request;
        EXPECT_EQ(doc->CompileProgram(request), c.compiled);
        EXPECT_EQ(doc->GetCycleFactor(), c.factorAfter);
        QStringList shown;
        for (const auto& box : ui.boxes)
            shown << box.text;
        EXPECT_EQ(shown, c.boxes);
        // Command 7 is the compile pass. It runs twice only when the factor was raised; in the
        // other cases the third scripted pass stays unused.
        EXPECT_EQ(std::count(compiler.commands.begin(), compiler.commands.end(), 7u), c.compilePasses);
        EXPECT_EQ(compiler.reports, c.reports);
    }
}

// The compile a save makes of the program just compiled (for its application
// file) takes the answer already given to the cycle question; a program
// changed since is asked again.
TEST_F(CompileTest, TheCycleQuestionIsAskedOnceForAProgramAsCompiled)
{
    ui.texts[kQuestionCycle] = QStringLiteral("37037 %d * %d");
    ui.boxes.clear();
    // Two answers serve three compiles, since the second compile must not ask. A question too many
    // would show in the box counts.
    ui.answers = {kBaseIdNo, kBaseIdNo};
    compiler = FakeCompiler{};
    // One check pass and one conflict for each of the three compiles. The second compile thus
    // meets result 90 again, and only the remembered answer keeps the box from returning.
    for (int i = 0; i < 3; ++i) {
        compiler.passes.push_back({0, {}});
        compiler.passes.push_back({90, Conflict(35000, 18000)});
    }
    auto doc = NewSessionDocument();
    doc->GetProgramTable()->Header.Cycle = 2;
    doc->GetProgramTable()->Header.Chien_gde_on = 1;
    const auto compile = [&doc] {
        CIhmProjetDoc::CompileRequest request;
        EXPECT_TRUE(doc->CompileProgram(request));
    };
    compile();
    compile();
    EXPECT_EQ(ui.boxes.size(), 1u);
    EXPECT_EQ(doc->GetCycleFactor(), 2);
    // Marking the program as changed discards the remembered "no", so the next compile asks again
    // even though the conflict figures are identical.
    doc->OnProgramChanged();
    compile();
    EXPECT_EQ(ui.boxes.size(), 2u);
    EXPECT_EQ(doc->GetCycleFactor(), 2);
}

TEST_F(CompileTest, ExceededMemoryGoesThroughTheCompilersQuestion)
{
    struct Case {
        bool questionFlag;
        int warning;
        int answer;
        bool compiled;
        std::uint32_t question;
    };
    // An SFC warning with the question flag turns the question on; its "no"
    // fails; without the flag the memory overflow is reported and fails too.
    for (const Case& c : {Case{true, 71, kBaseIdNo, false, 38021}, Case{true, 71, kBaseIdYes, false, 38021},
                          Case{false, 0, kBaseIdOk, false, 0}}) {
        SCOPED_TRACE(c.question * 10 + c.answer);
        compiler = FakeCompiler{};
        // The needed 1000 lies below the available 2000, so time is no obstacle here and only the
        // memory mark makes the conflict. The first pass is the check, which returns the warning.
        compiler.passes = {{c.warning, {}}, {90, Conflict(1000, 2000, true)}};
        compiler.reportAnswers = {c.answer};
        auto doc = NewSessionDocument();
        CIhmProjetDoc::CompileRequest request;
        request.questionFlag = c.questionFlag;
        EXPECT_EQ(doc->CompileProgram(request), c.compiled);
        ASSERT_EQ(compiler.reports.size(), 1u);
        // The conflict reaches the compiler's report once, as code 90 with question 38021, or with
        // 0 when no question was turned on. In all three rows the compile then returns false.
        EXPECT_EQ(compiler.reports[0], std::make_pair(90, c.question));
        EXPECT_EQ(views.calls.contains(QStringLiteral("Highlight")), c.warning != 0);
        views.calls.clear();
    }
}

// Options 0 and 1 both check with command 4, but only 0 shows progress, and it turns into 1 after
// the compile. Option 2 checks with command 6 and stays as it is. The compile pass is command 7
// without progress in every case.
TEST_F(CompileTest, CompileOptionsChooseTheCheckCommand)
{
    struct Case {
        std::uint32_t option;
        std::uint32_t check;
        bool progress;
        std::uint32_t after;
    };
    for (const Case& c : {Case{0, 4, true, 1}, Case{1, 4, false, 1}, Case{2, 6, false, 2}}) {
        SCOPED_TRACE(c.option);
        compiler = FakeCompiler{};
        auto doc = NewSessionDocument();
        doc->SetCompileOption(c.option);
        // Sets the changed state on purpose, so that the later IsChangedSinceCompile check proves
        // that a successful compile clears it.
        doc->OnProgramChanged();
        int result = -1;
        EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), 0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(compiler.commands, (std::vector<std::uint32_t>{c.check, 7}));
        EXPECT_EQ(compiler.progress, (std::vector<bool>{c.progress, false}));
        EXPECT_EQ(doc->GetCompileOption(), c.after);
        EXPECT_FALSE(doc->IsChangedSinceCompile());
        EXPECT_EQ(doc->GetPendingCommand(), 0u);
        // The order matters as well as the calls: the program table is rebuilt first and the
        // macros are flattened after it, each once for both passes.
        EXPECT_EQ(SessionGraph(*doc).calls, (QStringList{"RebuildProgramTable", "FlattenMacros"}));
    }
}

// A cancelled wait stops the compiler; the command that started the compile
// runs again only when the accelerated mode was accepted meanwhile (the
// recompile request, used once), never after the user's own cancel.
TEST_F(CompileTest, CancelledWaitStopsTheCompilerAndPostsTheCommandOnlyForARecompile)
{
    for (const bool recompile : {false, true}) {
        SCOPED_TRACE(recompile ? "recompile requested" : "cancelled by the user");
        compiler = FakeCompiler{};
        sessionFrame.calls.clear();
        auto doc = NewSessionDocument();
        compiler.hang = true;
        // The worker ends a while after the request: the compile waits for it
        // before its buffers go away, and so sees the worker's own result.
        compiler.slowStop = true;
        waits.cancel = true;
        doc->SetRecompileRequested(recompile);
        int result = 0;
        EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32812), 1);
        // Result 53 is the worker's own, read after the document has waited for it to end.
        // Returning at once on the cancel would miss it and leave the worker writing into released
        // buffers.
        EXPECT_EQ(result, 53);
        EXPECT_TRUE(compiler.stopRequested);
        EXPECT_EQ(sessionFrame.calls.count(QStringLiteral("post 32812")), recompile ? 1 : 0);
        // The request is used up by the cancelled compile, so a later cancel by the user cannot
        // post the command again.
        EXPECT_FALSE(doc->IsRecompileRequested());
        EXPECT_EQ(compiler.commands.size(), 1u);  // nothing after the cancelled pass
    }
}

// Every compile, of the program or of a macro checked through the project,
// gives the compiler the extensions in places 2 and 3 and the device of
// catalogue number 3, each record once: the compiler takes each one's cycle
// time off the cycle, whatever place the extensions hold in the list.
TEST_F(CompileTest, TheCompilerGetsBothPlacesAndTheDeviceOfCatalogueNumber3EachOnce)
{
    struct Attached {
        const char* reference;
        std::uint8_t number;  // catalogue number
        std::int32_t position;
    };
    struct Case {
        const char* name;
        std::vector<Attached> attached;  // in list order
        // The three slots are place 2, place 3 and the device of number 3, in that order. In the
        // first row {1, 2, 0} means that XA21 and XB31 fill the places and XD03 is the device,
        // although it is listed first.
        std::array<int, 3> given;        // index into `attached`, -1 none
    };
    const Case cases[] = {
        {"number 3 listed first", {{"XD03", 3, 0}, {"XA21", 21, 2}, {"XB31", 31, 3}}, {1, 2, 0}},
        {"a third extension of another number", {{"XA21", 21, 2}, {"XB31", 31, 3}, {"XC40", 40, 0}}, {0, 1, -1}},
        {"number 3 in place 2, given there only", {{"XD03", 3, 2}}, {0, -1, -1}},
        {"places swapped in the list", {{"XB31", 31, 3}, {"XA21", 21, 2}}, {1, 0, -1}},
        {"none", {}, {-1, -1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compiler = FakeCompiler{};
        auto doc = NewSessionDocument();
        std::vector<const void*> records;
        for (const Attached& a : c.attached) {
            auto extension = MakeDocExtension(a.reference, 1, a.number);
            extension->position = a.position;
            // The address is noted before the extension is released to the controller. Only
            // ownership moves, not the object, so the comparison by address below holds.
            records.push_back(&extension->Record());
            doc->GetController()->AddExtension(extension.release());
        }
        std::array<const void*, 3> expected{};
        for (std::size_t slot = 0; slot < 3; ++slot)
            expected[slot] = c.given[slot] < 0 ? nullptr : records[static_cast<std::size_t>(c.given[slot])];
        int result = -1;
        EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), 0);
        ASSERT_EQ(compiler.extensions.size(), 2u) << "check and compile passes";
        EXPECT_EQ(compiler.extensions[0], expected);
        EXPECT_EQ(compiler.extensions[1], expected);
        const IFctCompileHost& host = doc->GetCompileHost();
        // The host interface used for macro checks must give the same three records, including
        // null for the device when number 3 already sits in place 2.
        EXPECT_EQ((std::array<const void*, 3>{host.GetExtension(2), host.GetExtension(3), host.GetDevice(3)}),
                  expected)
            << "a macro check compiles with the same records";
    }
}

TEST_F(CompileTest, CheckedCompileCodes)
{
    struct Case {
        const char* name;
        int commVariant;
        DocMailSettings mail;
        std::deque<FakeCompiler::Pass> passes;
        int code;
        int result;
    };
    // The settings build on each other so that each has one fault: noSender lacks a sender,
    // badSmtp selects one but has 0xFF as the first address byte, and badSender mends that byte
    // and has an invalid sender record. badFtp starts afresh with message kind 6.
    DocMailSettings noSender;
    noSender.messageKinds[2] = true;
    DocMailSettings badSmtp = noSender;
    badSmtp.senderSelected = true;
    badSmtp.smtpAddressFirst = 0xFF;
    DocMailSettings badSender = badSmtp;
    badSender.smtpAddressFirst = 'm';
    badSender.senderRecordValid = false;
    DocMailSettings badFtp;
    badFtp.messageKinds[6] = true;
    // The mail faults give codes 3 to 6 with result 91, and only under a nonzero communication
    // variant: the same noSender settings pass under variant 0. Exceeded memory gives code 2 and a
    // fatal check code 1, each with the compiler's own result.
    const Case cases[] = {
        {"no sender", 3, noSender, {}, 3, 91},
        {"sender refused", 1, badSender, {}, 4, 91},
        {"bad SMTP address", 4, badSmtp, {}, 5, 91},
        {"bad FTP host", 2, badFtp, {}, 6, 91},
        {"no sender, no messaging variant", 0, noSender, {}, 0, 0},
        {"memory exceeded", 0, {}, {{0, {}}, {90, Conflict(0, 1, true)}}, 2, 90},
        {"fatal check", 0, {}, {{52, {}}}, 1, 52},
        {"compiled", 0, {}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        compiler = FakeCompiler{};
        compiler.passes = c.passes;
        targetServices.mailSettings = [&](CIhmProjetDoc&) { return c.mail; };
        SetDocTargetServices(targetServices);
        auto doc = NewSessionDocument(c.commVariant);
        int result = 0;
        EXPECT_EQ(doc->CheckedCompile(result, doc->GetImage(), 32916), c.code);
        EXPECT_EQ(result, c.result);
    }
}

// Codes 3, 5 and 6 each have a message box of their own. Codes 0 and 2 open the compile result
// dialog instead, and codes 1 and 4 show nothing here.
TEST_F(CompileTest, ReportCompileCheckShowsTheTextOfEachCode)
{
    auto doc = NewSessionDocument();
    struct Case {
        int code;
        std::vector<int> boxes;
        std::size_t dialogs;
    };
    for (const Case& c : {Case{3, {41986}, 0}, Case{5, {10029}, 0}, Case{6, {10030}, 0}, Case{1, {}, 0},
                          Case{4, {}, 0}, Case{2, {}, 1}, Case{0, {}, 1}}) {
        SCOPED_TRACE(c.code);
        ui.boxes.clear();
        sessionDialogs.compileResults.clear();
        doc->ReportCompileCheck(c.code, 90);
        EXPECT_EQ(BoxNumbers(ui), c.boxes);
        EXPECT_EQ(sessionDialogs.compileResults.size(), c.dialogs);
    }
}

}  // namespace
