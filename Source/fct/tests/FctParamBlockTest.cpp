// The parameter block: filled for the pages, taken back in edition and on
// line, through the parameter dialog.
#include "FctTestSupport.h"
#include "fct/FctParamLookups.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace fct_param_block_test {

// The three types share one model and differ in how they are treated: 230 is the ordinary case, 98
// takes and recomputes its parameter count its own way, and 33 has the sliders rebuilt on line.
constexpr std::uint16_t kParamBlockType = 230;
constexpr std::uint16_t kText = 98;
constexpr std::uint16_t kAnalogue = 33;

// The initial values are all different (parameters 10 to 50, outputs 5 and 6), so a value that
// lands in the wrong entry shows at once.
TestModel ParamModel()
{
    return TestModel("PARAMS")
        .Input("I1L_A")
        .Input("I2L_B")
        .Output("O1R_S", kKindWord)
        .Ps("O2R", kKindWord, 5)
        .Ps("O3R", kKindWord, 6)
        .Param("P1_ADRESSE", kKindWord, 10)
        .Param("P2_VALEUR", kKindWord, 20)
        .Param("P3_MODE", kKindByteVar, 30)
        .Param("P4_X", kKindWord, 40)
        .Param("P5_Y", kKindWord, 50);
}

class FctParamBlockTest : public FctTest {
protected:
    void SetUp() override
    {
        FctTest::SetUp();
        for (std::uint16_t type : {kParamBlockType, kText, kAnalogue})
            models.Provide(type, ParamModel());
    }

    template <std::uint16_t N>
    std::unique_ptr<TestBlock<N>> MakeBlock(std::uint16_t number = 1)
    {
        // The model is loaded first and the instance created after it; number and list are set
        // last. The returned pointer owns the block, while the list set here holds no entry for it
        // unless a test adds one.
        auto block = std::make_unique<TestBlock<N>>();
        EXPECT_EQ(block->LoadModel(), 1);
        EXPECT_TRUE(block->TryCreateInstance());
        block->SetNumber(number);
        block->SetGestFonction(&blockList);
        return block;
    }

    // An active document is needed, otherwise GetParamValues answers 0 and the check fails. With
    // programmed set, the stored values are taken even on line.
    static std::unique_ptr<ParamBlock> Filled(const CFctBase& block, bool programmed = false)
    {
        auto params = std::make_unique<ParamBlock>();
        EXPECT_EQ(block.GetParamValues(params.get(), programmed), 1);
        return params;
    }
};

}  // namespace fct_param_block_test
using namespace fct_param_block_test;

TEST_F(FctParamBlockTest, WithoutDocumentNothingIsFilledOrTaken)
{
    auto block = MakeBlock<kParamBlockType>();
    auto params = std::make_unique<ParamBlock>();
    EXPECT_EQ(block->GetParamValues(params.get(), false), 0);
    // make_unique zeroes the new block, so a null name shows that the refused call wrote nothing
    // into it.
    EXPECT_EQ(params->Entries[0].Nom, nullptr);
    EXPECT_EQ(block->UpdateParamValues(params.get()), 0);
    EXPECT_EQ(block->GetParamValue(0), 10);
    EXPECT_EQ(block->GetEffectiveParamValue(0), 10) << "the programmed value without document";
}

TEST_F(FctParamBlockTest, FillingTakesNamesValuesConnectionsAndTheDirective)
{
    ActivateDocument(kFctModeEdition);
    auto block = MakeBlock<kParamBlockType>();
    S_CNX source{};
    // Just the second input is connected, so InputConnected must read 0 and then 1.
    block->SetInputSourceOutput(&source, 1);
    // The model has five parameters and the instance now says three: entries 0 to 2 are filled and
    // entry 3 keeps its null name.
    block->GetInstance()->Nb_p = 3;

    auto params = Filled(*block);
    // This compares addresses: the entry points at the model's own name, not at a copy, so it is
    // good no longer than the model is.
    EXPECT_EQ(params->Entries[0].Nom, block->GetParamModelName(0));
    EXPECT_EQ(params->Entries[2].Val, 30);
    EXPECT_EQ(params->Entries[3].Nom, nullptr) << "the instance count for ordinary types";
    // The output parameters have their own part of the table, starting at kParamBlockPsBase; the
    // offset 1 is therefore the second of them, O3R.
    EXPECT_STREQ(params->Entries[kParamBlockPsBase + 1].Nom, "O3R");
    EXPECT_EQ(params->Entries[kParamBlockPsBase + 1].Val, 6);
    EXPECT_EQ(params->InputConnected[0], 0);
    EXPECT_EQ(params->InputConnected[1], 1);
    EXPECT_EQ(params->Directive, 1);

    auto text = MakeBlock<kText>();
    text->GetInstance()->Nb_p = 3;
    EXPECT_STREQ(Filled(*text)->Entries[4].Nom, "P5_Y") << "types 7, 98, 125 cover the model's count";

    // The page sees a yes or no: directive 1 travels as 1, and both 0 and 2 travel as 0. The way
    // back must therefore not mistake that 0 for a change of a 2.
    for (std::uint32_t directive : {0u, 2u}) {
        block->GetInstance()->TypeDirective = directive;
        EXPECT_EQ(Filled(*block)->Directive, 0) << directive;
    }

    // On line the current values travel, unless programmed ones are asked for.
    document.mode = kFctModeDebug;
    // The current value is made to differ from the programmed 10, so the two results below tell
    // which one was read.
    block->GetInstance()->P_FCT[0].Cnx->ValCur = 77;
    EXPECT_EQ(Filled(*block)->Entries[0].Val, 77);
    EXPECT_EQ(Filled(*block, true)->Entries[0].Val, 10);
    EXPECT_EQ(block->GetEffectiveParamValue(0), 77);
}

TEST_F(FctParamBlockTest, EditionTakesBackOnlyMatchingEntries)
{
    ActivateDocument(kFctModeEdition);
    // Each case edits a freshly filled block; changed is the answer expected from
    // UpdateParamValues, and check looks at what the block kept.
    struct Case {
        const char* label;
        std::function<void(ParamBlock&, CFctBase&)> edit;
        int changed;
        std::function<void(CFctBase&)> check;
    };
    // The entries store bare pointers, so these strings live outside the lambdas and outlast the
    // update that reads them.
    const std::string psName = "O2R_PS1";
    const std::string shortName = "O3";
    const Case cases[] = {
        {"own block back", [](ParamBlock&, CFctBase&) {}, 0, [](CFctBase& b) { EXPECT_EQ(b.GetParamValue(0), 10); }},
        {"a value changed", [](ParamBlock& p, CFctBase&) { p.Entries[1].Val = 21; }, 1,
         [](CFctBase& b) { EXPECT_EQ(b.GetParamValue(1), 21); }},
        {"entry 0 names parameter 1",
         [](ParamBlock& p, CFctBase& b) {
             // The name and the position must agree. Entry 0 carries the name of parameter 1, so
             // its 99 goes to neither parameter and no change is reported.
             p.Entries[0].Nom = b.GetParamModelName(1);
             p.Entries[0].Val = 99;
         },
         0, [](CFctBase& b) { EXPECT_EQ(b.GetParamValue(0), 10); }},
        {"entry without a name",
         [](ParamBlock& p, CFctBase&) {
             p.Entries[0].Nom = nullptr;
             p.Entries[0].Val = 99;
         },
         0, [](CFctBase& b) { EXPECT_EQ(b.GetParamValue(0), 10); }},
        {"a copy of the name",
         [](ParamBlock& p, CFctBase&) {
             // Static, because the entry still points at it after the lambda returns. The address
             // differs from the model's name and the text doesn't, so the value is accepted.
             static char copy[] = "P1_ADRESSE";
             p.Entries[0].Nom = copy;
             p.Entries[0].Val = 11;
         },
         1, [](CFctBase& b) { EXPECT_EQ(b.GetParamValue(0), 11); }},
        {"O2R_PS1 names O2R",
         [&](ParamBlock& p, CFctBase&) {
             // Output parameters are compared on their first characters: O2R_PS1 begins with O2R,
             // which is enough to match.
             p.Entries[kParamBlockPsBase].Nom = psName.c_str();
             p.Entries[kParamBlockPsBase].Val = 55;
         },
         1, [](CFctBase& b) { EXPECT_EQ(b.GetPsValue(0), 55); }},
        {"a short name matches by its own length",
         [&](ParamBlock& p, CFctBase&) {
             // A name shorter than three characters is compared over its own length, so O3 matches
             // O3R.
             p.Entries[kParamBlockPsBase + 1].Nom = shortName.c_str();
             p.Entries[kParamBlockPsBase + 1].Val = 66;
         },
         1, [](CFctBase& b) { EXPECT_EQ(b.GetPsValue(1), 66); }},
        {"directive 1 -> 0", [](ParamBlock& p, CFctBase&) { p.Directive = 0; }, 1,
         [](CFctBase& b) { EXPECT_EQ(b.GetInstance()->TypeDirective, 0u); }},
        {"directive 2 untouched",
         [](ParamBlock& p, CFctBase& b) {
             // The edit runs after the filling, so the instance has 2 while the entry asks for 1.
             // Neither value of the page's yes or no may overwrite a 2.
             b.GetInstance()->TypeDirective = 2;
             p.Directive = 1;
         },
         0, [](CFctBase& b) { EXPECT_EQ(b.GetInstance()->TypeDirective, 2u); }},
        {"directive 0 -> 1",
         [](ParamBlock& p, CFctBase& b) {
             b.GetInstance()->TypeDirective = 0;
             p.Directive = 1;
         },
         1, [](CFctBase& b) { EXPECT_EQ(b.GetInstance()->TypeDirective, 1u); }},
    };
    for (const Case& c : cases) {
        auto block = MakeBlock<kParamBlockType>();
        auto params = Filled(*block);
        c.edit(*params, *block);
        EXPECT_EQ(block->UpdateParamValues(params.get()), c.changed) << c.label;
        c.check(*block);
        // The state is 4 after every case, including those that report no change, so it can't be
        // used to tell whether something was edited.
        EXPECT_EQ(block->GetInstance()->P_FCT[0].Cnx->Etat, 4) << c.label;
    }
}

TEST_F(FctParamBlockTest, TheTextBlockRecomputesItsCountInEdition)
{
    ActivateDocument(kFctModeEdition);
    auto text = MakeBlock<kText>();
    auto other = MakeBlock<kParamBlockType>();
    // The blocks are handed back unedited: the recount depends on the type 98 and not on a change.
    text->UpdateParamValues(Filled(*text).get());
    other->UpdateParamValues(Filled(*other).get());
    EXPECT_EQ(text->updateParamCountCalls, 1);
    EXPECT_EQ(other->updateParamCountCalls, 0);
}

TEST_F(FctParamBlockTest, OnLineValuesAreSentToTheTarget)
{
    // The destination depends on the mode and the program type: simulation gives 3 for an FBD
    // program and 4 for another type, debug gives 1.
    struct Case {
        int mode;
        int programType;
        int destination;
    } cases[] = {{kFctModeSimulation, kFctProgramFbd, 3}, {kFctModeSimulation, 1, 4}, {kFctModeDebug, kFctProgramFbd, 1}};
    for (const Case& c : cases) {
        // The fakes live across the three passes, so their records are emptied here; waitShown is
        // left to add up and is checked once at the end.
        ActivateDocument(c.mode);
        document.programType = c.programType;
        document.paramsSent.clear();
        graphics.notified.clear();
        bridge.writeParamDestinations.clear();
        // Two marker bytes follow the image both ways: 0xAB must go from the monitor to the
        // loader, and the 0xCD the bridge writes must come back.
        monitor.image[0] = 0xAB;
        bridge.imageFirstByteWritten = 0xCD;
        auto block = MakeBlock<kParamBlockType>();
        auto params = Filled(*block);
        params->Entries[1].Val = 123;
        params->Entries[kParamBlockPsBase].Val = 456;

        // On line the answer is 0 although two values were sent: what the program stores hasn't
        // changed, and 1 is the answer for an edition change.
        EXPECT_EQ(block->UpdateParamValues(params.get()), 0);

        // The sent value is kept apart as the new value with state 3, while the programmed 20
        // stays beside it.
        EXPECT_EQ(block->GetParamNewValue(1), 123);
        EXPECT_EQ(block->GetInstance()->P_FCT[1].Cnx->Etat, 3);
        EXPECT_EQ(block->GetParamValue(1), 20) << "the programmed value stays";
        EXPECT_EQ(block->GetPsNewValue(0), 456);
        EXPECT_EQ(block->GetInstance()->PS_FCT[0].Cnx->Etat, 3);
        EXPECT_EQ(bridge.writeParamDestinations, std::vector<int>{c.destination});
        EXPECT_EQ(bridge.lastTable, blockList.instanceTable);
        EXPECT_EQ(bridge.lastController, &document.controllerRecord);
        EXPECT_EQ(bridge.imageFirstByteSeen, 0xAB) << "the monitor image reached the loader buffer";
        EXPECT_EQ(monitor.image[0], 0xCD) << "the image came back to the monitor";
        // The depth is back at 0, so each wait display that was opened has been closed again.
        EXPECT_EQ(host.waitDepth, 0);
        if (c.mode == kFctModeSimulation) {
            // In simulation the sending is bracketed by a true and then a false, with a single
            // notification; in debug neither happens.
            EXPECT_EQ(document.paramsSent, (std::vector<bool>{true, false}));
            EXPECT_EQ(graphics.notified, (std::vector<std::pair<int, int>>{{2, 1}}));
        } else {
            EXPECT_TRUE(document.paramsSent.empty());
            EXPECT_TRUE(graphics.notified.empty());
        }
    }
    EXPECT_EQ(host.waitShown, 3);
}

TEST_F(FctParamBlockTest, OnLineEntriesMatchStoredNamesAsText)
{
    ActivateDocument(kFctModeDebug);
    auto block = MakeBlock<kParamBlockType>();
    auto params = Filled(*block);
    char copy[] = "P2_VALEUR";
    params->Entries[1].Nom = copy;  // a plug-in hands back its own copy
    params->Entries[1].Val = 8;
    // Entry 2 is given the name of parameter 3, so its 9 must reach neither of them.
    params->Entries[2].Nom = block->GetParamModelName(3);
    params->Entries[2].Val = 9;
    block->UpdateParamValues(params.get());
    EXPECT_EQ(block->GetParamNewValue(1), 8);
    EXPECT_EQ(block->GetParamNewValue(2), 0) << "another parameter's name is ignored";
}

TEST_F(FctParamBlockTest, ABlockOutsideAnyProgramStopsBeforeTheTarget)
{
    ActivateDocument(kFctModeSimulation);
    auto block = MakeBlock<kAnalogue>();
    // With no list there is no instance table to send. The new value is still stored and the
    // sliders rebuilt, since both come before the point where the update stops.
    block->SetGestFonction(nullptr);
    auto params = Filled(*block);
    params->Entries[0].Val = 3;
    EXPECT_EQ(block->UpdateParamValues(params.get()), 0);
    EXPECT_EQ(block->GetParamNewValue(0), 3);
    EXPECT_EQ(document.sliderRebuilds, 1) << "analogue inputs rebuild the sliders";
    EXPECT_TRUE(bridge.writeParamDestinations.empty());
    EXPECT_EQ(host.waitShown, 0);
}

TEST_F(FctParamBlockTest, ABlockInsideAMacroUpdatesItsTwin)
{
    ActivateDocument(kFctModeDebug);
    TestBlock<0xFB02> macro;
    macro.SetFamily(kFamilyMacro);
    ASSERT_TRUE(macro.TryCreateInstance());
    // The macro's number 0x0200 and the blocks' 0x0205 share their high byte. The twin is in the
    // macro's inner list under the same number, which is how the update reaches it from a separate
    // block object.
    macro.SetNumber(0x0200);
    FakeBlockList inner;
    macro.innerList = &inner;
    auto twin = MakeBlock<kParamBlockType>(0x0205);
    inner.blocks = {twin.get()};
    blockList.blocks = {&macro};

    auto block = MakeBlock<kParamBlockType>(0x0205);
    auto params = Filled(*block);
    params->Entries[4].Val = 44;
    block->UpdateParamValues(params.get());
    EXPECT_EQ(twin->GetParamNewValue(4), 44);
    EXPECT_EQ(twin->GetInstance()->P_FCT[4].Cnx->Etat, 3);
}

TEST_F(FctParamBlockTest, TheTraceUnitIsClosedOnEveryPath)
{
    ActivateDocument(kFctModeEdition);
    // Tracing has to be switched on by kind, or no unit is opened at all.
    trace.enabledKinds = {kFctTraceUserCommand};
    auto block = MakeBlock<kParamBlockType>(0x0012);
    auto params = Filled(*block);

    block->UpdateParamValues(params.get());
    ASSERT_EQ(trace.closedUnits.size(), 1u);
    // The command SET_PARAM, then its inputs, each in a section of its own.
    EXPECT_EQ(trace.closedUnits[0],
              (std::vector<std::string>{"STEP 5 11", "6:Id_IHM=18", "6:NumGene=230", "FCTMET_DES_PARAM"}));

    block->UpdateParamValues(nullptr);  // early way out: no block
    // This block never had TryCreateInstance called, so it has no instance to update. Together
    // with the null call above, both early ways out must close the unit they opened, giving three
    // of each.
    TestBlock<kParamBlockType> noRecord;
    noRecord.UpdateParamValues(params.get());  // early way out: no record
    EXPECT_EQ(trace.opened, 3);
    EXPECT_EQ(trace.closed, 3);

    trace.enabledKinds.clear();
    block->UpdateParamValues(params.get());
    EXPECT_EQ(trace.opened, 3) << "nothing traced while kind 5 is off";
}

TEST_F(FctParamBlockTest, TheParamDialogAppliesPagesOnOk)
{
    ActivateDocument(kFctModeEdition);
    auto block = MakeBlock<kParamBlockType>();
    ScriptedPage page;
    // The pair is the parameter index and the value the page writes back, so parameter 0 should go
    // from 10 to 15 on OK.
    page.paramsToStore = {{0, 15}};
    ParamPageSet pages;
    pages.pages[0] = &page;
    pages.count = 1;
    host.script.autoInsert = true;
    host.script.showComment = true;
    host.script.showBlockNumber = false;
    host.script.commentChanged = true;

    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 1);
    ASSERT_TRUE(page.loaded);
    // The page keeps what it was given on loading, hence still 10, while the block already has the
    // 15 stored by OK.
    EXPECT_EQ(page.loaded->Entries[0].Val, 10) << "the page was given the block's values";
    EXPECT_EQ(block->GetParamValue(0), 15);
    EXPECT_TRUE(block->GetAutoInsert());
    EXPECT_TRUE(block->GetShowComment());
    EXPECT_FALSE(block->GetShowBlockNumber());
    EXPECT_EQ(host.script.commentsApplied, 1);
    EXPECT_EQ(document.redraws, 1);
    EXPECT_EQ(document.modifiedMarks, 1) << "OK marks the document modified";

    // An answer of 2 is Cancel. The page would still store 16, so an unchanged 15 shows that its
    // values were not applied.
    host.script.answer = 2;
    page.paramsToStore = {{0, 16}};
    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 2);
    EXPECT_EQ(block->GetParamValue(0), 15) << "a cancelled dialog changes nothing";
    EXPECT_EQ(document.modifiedMarks, 1) << "nor marks the document";

    block->SetObsolete(true);
    // An obsolete type gives the same 2 as a cancelled dialog, so the run counter is what tells
    // that none was opened.
    const int runs = host.script.runs;
    EXPECT_EQ(block->RunParamDialog(pages, QStringLiteral("Titre")), 2);
    EXPECT_EQ(host.script.runs, runs) << "no dialog for an obsolete type";
}

// A block whose parameter dialog runs its pages, as the block classes' do.
template <std::uint16_t N>
class PagedBlock : public TestBlock<N> {
public:
    // The page and the set can be locals because the dialog has ended by the time RunParamDialog
    // returns. Its answer is dropped here on purpose of the signature: the function returns
    // nothing, and EditParams still has to report it.
    void ShowParamDialog(std::uint8_t) override
    {
        ScriptedPage page;
        ParamPageSet pages;
        pages.pages[0] = &page;
        pages.count = 1;
        this->RunParamDialog(pages, QStringLiteral("Titre"));
    }
};

// The person's answer reaches whoever asked for the dialog, so that a
// cancelled dialog leaves no undo step behind; a block whose dialog code
// gives no answer counts as answered.
TEST_F(FctParamBlockTest, EditingTheParamsTellsWhetherThePersonCancelled)
{
    ActivateDocument(kFctModeEdition);
    PagedBlock<kParamBlockType> paged;
    ASSERT_EQ(paged.LoadModel(), 1);
    ASSERT_TRUE(paged.TryCreateInstance());
    // Cancel comes first and OK second, so a remembered answer would show up as a 2 in the second
    // call.
    host.script.answer = 2;
    EXPECT_EQ(paged.EditParams(255), 2);
    host.script.answer = 1;
    EXPECT_EQ(paged.EditParams(255), 1) << "an earlier Cancel is not remembered";
    EXPECT_EQ(host.script.runs, 2);

    // A block without a dialog changes nothing: no undo step is kept.
    auto silent = MakeBlock<kParamBlockType>();
    // The scripted answer is 1, so the 2 below can't come from a dialog; it is what EditParams
    // gives when the block opens none.
    host.script.answer = 1;
    EXPECT_EQ(silent->EditParams(255), 2);
}

TEST_F(FctParamBlockTest, TheValuesDialogForcesChangedOutputsOnLine)
{
    ActivateDocument(kFctModeSimulation);
    auto block = MakeBlock<kParamBlockType>();
    // Output 0 starts at 4 and the page stores 9. The difference is what causes forcing, and the
    // model's single output explains the single forced entry.
    block->StorePinValue(0, kPinGroupOutput, 4, false);
    ScriptedPage page;
    page.valuesToStore = {{0, 9}};
    ParamPageSet pages;
    pages.pages[0] = &page;
    pages.count = 1;

    EXPECT_EQ(block->RunValuesDialog(pages, QStringLiteral("Valeurs")), 1);
    EXPECT_TRUE(host.script.pagesOnly);
    EXPECT_EQ(page.block, block.get());
    EXPECT_EQ(page.loadedValues.Entries[0].Val, 4);
    EXPECT_STREQ(page.loadedValues.Entries[0].Nom, "O1R_S");
    EXPECT_EQ(block->GetPinValue(0, kPinGroupOutput), 9);
    ASSERT_EQ(monitor.forced.size(), 1u);
    EXPECT_EQ(monitor.forced[0][1], 1) << "mode 1";
}

// --- Lookups over the parameter block ----------------------------------------

namespace {

std::unique_ptr<ParamBlock> Params(std::initializer_list<ParamBlockEntry> entries,
                                   std::initializer_list<ParamBlockEntry> ps = {})
{
    auto params = std::make_unique<ParamBlock>();
    // Zeroing makes each unused name null, which is what ends a search over the entries. The
    // second list goes to the output part of the table, from kParamBlockPsBase on.
    std::memset(params.get(), 0, sizeof(ParamBlock));
    int i = 0;
    for (const ParamBlockEntry& entry : entries)
        params->Entries[i++] = entry;
    i = kParamBlockPsBase;
    for (const ParamBlockEntry& entry : ps)
        params->Entries[i++] = entry;
    return params;
}

TEST(FctParamLookups, ReadsAndWritesByExactNameUpToTheFirstNull)
{
    // An index of -1 means the name wasn't found. A value of -1 is ambiguous, as a stored -1 reads
    // the same, so the caller needs FindParam to tell the two apart.
    struct Case {
        const char* what;
        std::unique_ptr<ParamBlock> params;
        const char* name;
        int index;
        std::int32_t value;
    };
    Case cases[] = {
        {"first name null", Params({{nullptr, 7}, {"P1", 8}}), "P1", -1, -1},
        {"stops at the first null", Params({{"P1", 1}, {nullptr, 0}, {"P2", 2}}), "P2", -1, -1},
        {"duplicates: the first", Params({{"P1", 1}, {"P1", 2}}), "P1", 0, 1},
        {"stored -1 reads as absent", Params({{"P1", -1}}), "P1", 0, -1},
        {"exact name only", Params({{"P1_RECUP_COUPURE_SECT", 0}}), "RECUP_COUPURE_SECT", -1, -1},
        {"prefix is not a match", Params({{"P1_ADRESSE", 4}}), "P1", -1, -1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindParam(c.name, *c.params), c.index);
        EXPECT_EQ(GetParamValue(c.name, *c.params), c.value);
        // The copy is taken before the write so that the loop can prove that at most the found
        // entry changed. On a miss the index is -1, no i equals it, and the whole table must be as
        // before.
        const auto before = std::make_unique<ParamBlock>(*c.params);
        EXPECT_EQ(SetParamValue(c.name, 99, *c.params), c.index);
        for (int i = 0; i < kParamBlockEntries; ++i)
            EXPECT_EQ(c.params->Entries[i].Val, i == c.index ? 99 : before->Entries[i].Val) << i;
    }
}

TEST(FctParamLookups, AFullTableNeverReadsThePsEntriesAsParameters)
{
    std::vector<std::string> names;
    // The names are finished before their c_str pointers are taken below: a growing vector moves
    // its strings, and pointers to short ones would then dangle.
    for (int i = 0; i < kInstanceMaxParameters; ++i)
        names.push_back("P" + std::to_string(i));
    auto params = Params({}, {{"O2R_PS1", 5}, {"RECUP_COUPURE_SECT", 2}});
    // With no null name left among the parameters, the search must stop by count, or it would run
    // on into the output entries that follow.
    for (int i = 0; i < kInstanceMaxParameters; ++i)
        params->Entries[i] = {names[i].c_str(), i};
    EXPECT_EQ(GetParamValue("P2047", *params), 2047);
    EXPECT_EQ(FindParam("O2R_PS1", *params), -1);
    // The output part does hold the name, but this search covers parameters alone, so the write
    // after it also answers -1 and leaves the 2 in place.
    EXPECT_EQ(FindPowerCutParam(*params), -1);
    EXPECT_EQ(SetPowerCutRetentionParam(*params, 1), -1);
    EXPECT_EQ(params->Entries[kParamBlockPsBase + 1].Val, 2);
}

TEST(FctParamLookups, PowerCutRetentionIsFoundInsideANameAndStoredInverted)
{
    auto params = Params({{"P0", 0}, {"P1_RECUP_COUPURE_SECT", 2}});
    // Unlike FindParam, this search accepts the name within a longer one, so the prefix P1_
    // doesn't hinder it.
    EXPECT_EQ(FindPowerCutParam(*params), 1);
    EXPECT_EQ(IsPowerCutRetentionParamOn(*params), 1) << "any value but 1 is on";
    // The stored value is the opposite of the setting: turning retention on writes 0 and turning
    // it off writes 1. A parameter that is missing reads as off.
    EXPECT_EQ(SetPowerCutRetentionParam(*params, 1), 1);
    EXPECT_EQ(params->Entries[1].Val, 0);
    EXPECT_EQ(SetPowerCutRetentionParam(*params, 0), 1);
    EXPECT_EQ(params->Entries[1].Val, 1);
    EXPECT_EQ(IsPowerCutRetentionParamOn(*params), 0);
    EXPECT_EQ(IsPowerCutRetentionParamOn(*Params({{"P0", 0}})), 0);
}

TEST(FctParamLookups, OutputParametersMatchTheirFirstThreeCharacters)
{
    auto params = Params({}, {{"O2R_PS1", 10}, {"O4R_PS2", 20}});
    // The index counts from the start of the output part, so O4R_PS2, the second entry there, is
    // 1. O4R_OTHER finds it as well because the text after the first three characters is ignored.
    EXPECT_EQ(FindOutputParam("O4R_PS2", *params), 1);
    EXPECT_EQ(FindOutputParam("O4R_OTHER", *params), 1);
    EXPECT_EQ(FindOutputParam("O4", *params), 1) << "a two-character name uses two";
    EXPECT_EQ(FindOutputParam("O6R_PS3", *params), -1);
    EXPECT_EQ(GetOutputParamValue("O2R_PS1", *params), 10);
    EXPECT_EQ(GetOutputParamValue("O6R_PS3", *params), -1);
}

}  // namespace
