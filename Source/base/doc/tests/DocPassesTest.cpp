// Consistency passes: plug-in blocks of the extensions, blocks the operating
// mode or the communication settings forbid, crossing out, the recipient
// directory.
#include "DocTestSupport.h"

#include "dev/DevModeFonc.h"
#include "dev/DevRemarqElem.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGestModele.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctModeFonc.h"

#include <set>

namespace {

// Runs the document's consistency passes and checks which blocks they list, cross out or remove,
// and which extension blocks or directory copies they make. Tests usually get a document from
// WithMode, whose controller has operating mode 2 selected, put blocks in a fake graph, set the
// controller or the program table's header, then call a pass and compare the collected types
// through Types. Where real load errors or sheet numbers matter, the document is built with its
// own graph instead. The fake directory here logs the direction of a copy and from then on reports
// both sides as equal.
class Recipients : public IDocRecipients {
public:
    // Either copy sets this, because both sides hold the same data afterwards; a test running
    // several cases has to set it again for each.
    bool equal = false;
    QStringList calls;
    bool ProgramMatchesDirectory(CIhmProjetDoc&) override { return equal; }
    void DirectoryFromProgram(CIhmProjetDoc&) override
    {
        calls << QStringLiteral("directory from program");
        equal = true;
    }
    void ProgramFromDirectory(CIhmProjetDoc&) override
    {
        calls << QStringLiteral("program from directory");
        equal = true;
    }
};

class PassesTest : public DocTest {
protected:
    // A document whose controller has one operating mode with these rules.
    std::unique_ptr<CIhmProjetDoc> WithMode(std::initializer_list<std::tuple<int, int, int, int>> rules)
    {
        // A rule is (type, kind, limit, extension family). As the tests show, kind 1 forbids the
        // type, 2 limits its number, 3 marks it obsolete, and 0 leaves it to the condition. So
        // {12, 2, 1, 0} allows one block of type 12.
        auto doc = NewDocument();
        auto controller = MakeDocController("VX12", 12);
        CDevModeFonc& mode = controller->AddOperatingMode();
        mode.number = 2;
        for (auto [type, kind, limit, extensionRef] : rules) {
            CDevRemarqBloc* rule = mode.AddRemarqBloc(static_cast<std::uint16_t>(type), kind,
                                                      static_cast<std::uint16_t>(limit));
            // Family 0 stands for "no condition", so a rule gets a condition entry just when the
            // fourth number is set.
            if (extensionRef)
                rule->Conditions().push_back({kPropExtensionFamily, extensionRef});
        }
        controller->SelectOperatingMode(2);
        // The controller moves into the document here; tests reach it afterwards through
        // GetController().
        doc->SetController(std::move(controller));
        doc->SetViews(&views);
        return doc;
    }

    static std::set<std::uint16_t> Types(const CIhmProjetDoc::BlockList& list)
    {
        // A set drops duplicates, so two listed blocks of one type look like one; a test that
        // cares about the number of blocks has to check the list's size as well.
        std::set<std::uint16_t> types;
        for (IDocBlock* b : list)
            types.insert(b->GetType());
        return types;
    }

    RecordingViews views;
};

TEST_F(PassesTest, OperatingModeRules)
{
    // Against the blocks added below: 10 is forbidden, 11 obsolete, 12 has two blocks for a limit
    // of 1, 13 has one for a limit of 5, 14 needs an extension of family 3 that this controller
    // lacks, and 15 has a rule but no block.
    auto doc = WithMode({{10, 1, 0, 0}, {11, 3, 0, 0}, {12, 2, 1, 0}, {13, 2, 5, 0}, {14, 0, 0, 3}, {15, 2, 0, 0}});
    FakeGraph* graph = Graph(*doc);
    for (std::uint16_t type : {10, 11, 12, 12, 13, 14, 16})
        graph->Add(type, static_cast<std::uint16_t>(graph->blocks.size() + 1));
    // Usage records as the palette gives them; type 16 keeps a rule of an
    // earlier mode and its count.
    CFctModeFonc* usage = doc->GetModeFonc();
    for (std::uint16_t type = 10; type <= 16; ++type)
        usage->Add(new CFctInfo(type));
    // This stale state has to go back to free, since the current mode has no rule for type 16,
    // while the count must survive: it tells how many blocks are placed, not what the mode allows.
    CFctInfo* sixteen = FindFctInfo(usage, 16);
    sixteen->SetState(kUsageForbidden);
    sixteen->SetCount(1);

    CIhmProjetDoc::BlockList forbidden, second;
    // The pass has two results: it sorts the graph's blocks into the two lists and stores the
    // mode's rules in the usage records, which are checked further down.
    doc->CollectOperatingModeBlocks(*doc->GetController()->GetOperatingMode(), forbidden, second);
    EXPECT_EQ(Types(forbidden), (std::set<std::uint16_t>{10, 12, 14}));
    // Four blocks for three types: 10, 12, 12 and 14. Once a limit is passed, every block of the
    // type is listed, not just the surplus one.
    EXPECT_EQ(forbidden.size(), 4u);
    EXPECT_EQ(Types(second), (std::set<std::uint16_t>{11}));
    struct Expected {
        std::uint16_t type;
        std::uint32_t state, limit;
        std::size_t conditions;
    };
    // The records keep the rule, not the verdict on the blocks: 12 is stored as limited although
    // its blocks were listed as forbidden, and 14 stays free with its condition attached.
    for (const Expected& e : {Expected{10, kUsageForbidden, 0, 0}, Expected{11, kUsageObsolete, 0, 0},
                              Expected{12, kUsageLimited, 1, 0}, Expected{13, kUsageLimited, 5, 0},
                              Expected{14, kUsageFree, 0, 1}, Expected{16, kUsageFree, 0, 0}}) {
        SCOPED_TRACE(e.type);
        const CFctInfo* info = FindFctInfo(usage, e.type);
        EXPECT_EQ(info->GetState(), e.state);
        EXPECT_EQ(info->GetLimit(), e.limit);
        // ASSERT rather than EXPECT, because the lines after the loop index the first condition of
        // type 14 and must not run on an empty list.
        ASSERT_EQ(info->Conditions().size(), e.conditions);
    }
    EXPECT_EQ(FindFctInfo(usage, 14)->Conditions()[0].kind, kPropExtensionFamily);
    EXPECT_EQ(FindFctInfo(usage, 14)->Conditions()[0].value, 3);
    EXPECT_EQ(sixteen->GetCount(), 1u);
}

// The rules of the mode checked last hold for the blocks placed afterwards:
// a forbidden type and a type past its limit come in with a load error.
TEST_F(PassesTest, OperatingModeRulesReachTheUsageRecords)
{
    // The palette is one shared instance. It is filled before the document is created and emptied
    // at the end, so that these types do not leak into other tests.
    CFctGestModele& palette = CFctGestModele::Instance();
    for (std::uint16_t type : {4310, 4311, 4312})
        palette.AddFonction(CFctGestFonction::CreateFonction(type));
    auto controller = MakeDocController("VX12", 12);
    CDevModeFonc& mode = controller->AddOperatingMode();
    mode.number = 2;
    mode.AddRemarqBloc(4310, 1, 0);
    mode.AddRemarqBloc(4311, 2, 1);
    controller->SelectOperatingMode(2);
    // With a null graph the document makes its own, which the cast below relies on; the load error
    // under test is set by the real insertion.
    CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
    ASSERT_TRUE(doc.OnNewDocument());
    doc.SetController(std::move(controller));
    CIhmProjetDoc::BlockList forbidden, second;
    doc.CollectOperatingModeBlocks(*doc.GetController()->GetOperatingMode(), forbidden, second);

    auto* graph = static_cast<CFctGestFonction*>(doc.GetBlockList());
    // Places one more block of the type and tells whether it came in with a load error. Blocks
    // stay in the graph between calls, so the results depend on the order of the calls.
    auto place = [&](std::uint16_t type) {
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        graph->InsertFonction(block, true, 0);
        return block->HasLoadError();
    };
    EXPECT_TRUE(place(4310));
    // The limit for 4311 is 1: the first block fits, the second is one too many. Type 4312 has no
    // rule and can be placed repeatedly.
    EXPECT_FALSE(place(4311));
    EXPECT_TRUE(place(4311));
    EXPECT_FALSE(place(4312));
    EXPECT_FALSE(place(4312));
    palette.DeleteAll();
}

TEST_F(PassesTest, CommunicationSettingsForbidModbusAndTcpBlocks)
{
    struct Case {
        std::uint8_t actif, mode, tcp;
        std::set<std::uint16_t> forbidden;
    };
    // The table amounts to three rules. 100 needs MdbsActif set and bit 0x80 of MdbsMode clear;
    // 139 needs MdbsActif set and that bit set; 135 needs byte 18 of ParamCarteFille set. Thus {1,
    // 0x80, 0} permits 139 and forbids 100 and 135. Type 50 depends on none of them.
    const Case cases[] = {
        {0, 0x00, 0, {100, 135, 139}},
        {1, 0x00, 0, {135, 139}},
        {1, 0x80, 0, {100, 135}},
        {1, 0x80, 1, {100}},
        {1, 0x00, 1, {139}},
        {0, 0x80, 1, {100, 139}},
    };
    for (const Case& c : cases) {
        // The sum differs for each row, for example 1 * 100 + 128 + 0 = 228 for the third, so a
        // failure names its case.
        SCOPED_TRACE(c.actif * 100 + c.mode + c.tcp);
        auto doc = WithMode({{142, 3, 0, 0}});
        // The record exists so that the last check can show that this pass, unlike
        // CollectOperatingModeBlocks, leaves the usage state alone although the mode calls type
        // 142 obsolete.
        doc->GetModeFonc()->Add(new CFctInfo(142));
        FakeGraph* graph = Graph(*doc);
        for (std::uint16_t type : {100, 135, 139, 142, 50})
            graph->Add(type, type);
        ProgramTableHeader& h = doc->GetProgramTable()->Header;
        h.MdbsActif = c.actif;
        h.MdbsMode = c.mode;
        h.ParamCarteFille[18] = c.tcp;
        CIhmProjetDoc::BlockList forbidden, second;
        doc->CollectForbiddenBlocks(forbidden, second);
        EXPECT_EQ(Types(forbidden), c.forbidden);
        // A type the mode lists apart stays in the second list only.
        EXPECT_EQ(Types(second), std::set<std::uint16_t>{142});
        EXPECT_EQ(FindFctInfo(doc->GetModeFonc(), 142)->GetState(), kUsageFree);  // nothing stored
    }
}

TEST_F(PassesTest, MisusedAndInvalidBlocks)
{
    auto doc = WithMode({});
    FakeGraph* graph = Graph(*doc);
    for (std::uint16_t type : {100, 107, 111, 115, 20})
        graph->Add(type, type);
    CIhmProjetDoc::BlockList list;
    // The result is false when the list receives blocks. Here Modbus is off and there is no
    // extension, so four types have nothing to work with; type 20 needs neither.
    EXPECT_FALSE(doc->CollectMisusedBlocks(list));
    EXPECT_EQ(Types(list), (std::set<std::uint16_t>{100, 107, 111, 115}));

    doc->GetProgramTable()->Header.MdbsActif = 1;
    auto first = MakeDocExtension("XN10", 1, 10);
    // Set before release(), since the extension belongs to the controller from the next line on.
    first->SetIoKind(2);
    doc->GetController()->AddExtension(first.release());
    doc->GetController()->AddExtension(MakeDocExtension("XA20", 2, 20).release());
    doc->GetController()->SetIoKind(2);
    // Cleared so that the next comparison sees the blocks of one pass alone.
    list.clear();
    EXPECT_FALSE(doc->CollectMisusedBlocks(list));
    // Modbus, the two extensions and the I/O kinds together satisfy 100, 107 and 115; type 111
    // still lacks what it needs.
    EXPECT_EQ(Types(list), (std::set<std::uint16_t>{111}));

    // Index 4 is the fifth block added, the one of type 20, which the previous pass did not object
    // to: invalid parameters are a separate check.
    graph->blocks[4]->paramsValid = false;
    list.clear();
    EXPECT_FALSE(doc->CollectInvalidParamBlocks(list));
    EXPECT_EQ(Types(list), (std::set<std::uint16_t>{20}));
}

TEST_F(PassesTest, MetierBlocksFollowTheExtensions)
{
    state.languageIndex = 2;
    FakePlugin plugin(QStringLiteral("Volet"), 1, 0);
    // The key is the block type expected below. The library has to be known under it, or no block
    // is made, as the end of the test shows.
    bridges.plugins[7] = &plugin;
    auto doc = WithMode({});
    auto extension = MakeDocExtension("XF05", 1, 30);
    extension->Record().NumGene = 5;
    extension->position = 3;
    // Kept before release() so that the test can still look at the extension once the controller
    // owns it.
    CDevExtension* ext = extension.get();
    doc->GetController()->AddExtension(extension.release());
    doc->GetController()->AddExtension(MakeDocExtension("XA20", 2, 20).release());  // no block id

    doc->SyncMetierBlocks();
    FakeGraph* graph = Graph(*doc);
    // Two extensions but one block: the second has no block id and is passed over.
    ASSERT_EQ(graph->metiers.size(), 1u);
    EXPECT_EQ(graph->metiers[0]->type, 7);
    EXPECT_EQ(graph->metiers[0]->address, 2);  // place 3
    EXPECT_EQ(ext->GetBlock(), graph->metiers[0]->GetObject());
    // The high byte of the address does not count: 0x102 finds the extension at address 2. Type 0
    // in the next check matches whatever type is there, while a wrong type such as 8 finds
    // nothing.
    EXPECT_EQ(doc->FindMetierExtension(7, 0x102), ext);
    EXPECT_EQ(doc->FindMetierExtension(0, 2), ext);
    EXPECT_EQ(doc->FindMetierExtension(8, 2), nullptr);
    EXPECT_TRUE(doc->FindMetierType(7, 2));
    EXPECT_FALSE(doc->FindMetierType(8, 2));

    // A second run must find the existing block and keep it: the creation count stays at 1 and the
    // extension still points to the same object.
    doc->SyncMetierBlocks();
    EXPECT_EQ(graph->created, 1);
    EXPECT_EQ(graph->purged, 2);
    EXPECT_EQ(ext->GetBlock(), graph->metiers[0]->GetObject());

    // A type no plug-in library knows makes no block.
    bridges.plugins.clear();
    graph->metiers.clear();
    // The link is dropped along with the graph's list, so that a block found afterwards could come
    // from this run alone.
    ext->SetBlock(nullptr);
    doc->SyncMetierBlocks();
    EXPECT_TRUE(graph->metiers.empty());
    EXPECT_EQ(ext->GetBlock(), nullptr);
}

TEST_F(PassesTest, CrossingAndRemoving)
{
    auto doc = WithMode({{10, 1, 0, 0}, {11, 3, 0, 0}});
    FakeGraph* graph = Graph(*doc);
    FakeBlock& forbidden = graph->Add(10, 1);
    FakeBlock& obsolete = graph->Add(11, 2);
    FakeBlock& fine = graph->Add(12, 3);
    doc->GetProgramTable()->Header.MdbsActif = 1;
    doc->GetProgramTable()->Header.ParamCarteFille[18] = 1;
    // Crossing out covers both lists, the forbidden block and the obsolete one.
    doc->CrossOutUnavailableBlocks();
    EXPECT_TRUE(views.crossed[&forbidden.graphic]);
    EXPECT_TRUE(views.crossed[&obsolete.graphic]);
    // Looked up with count(), since operator[] would insert an entry and hide whether the view was
    // ever told about this block.
    EXPECT_FALSE(views.crossed.count(&fine.graphic));
    doc->SetCrossedOutBlocks(graph->GetBlocks(), false);
    EXPECT_FALSE(views.crossed[&forbidden.graphic]);

    // Removal takes obsolete blocks as well as forbidden ones. The references to those two must
    // not be used from here on.
    doc->RemoveUnavailableBlocks();
    ASSERT_EQ(graph->blocks.size(), 1u);
    EXPECT_EQ(graph->blocks[0]->type, 12);
}

TEST_F(PassesTest, ModeCheckListsBlocksUnlessRestoring)
{
    ui.texts[41816] = QStringLiteral("Obsolète");
    auto undo = std::make_unique<FakeUndo>();
    // The raw pointer is taken before the undo history moves into the document, so that the test
    // can switch it to restoring later.
    FakeUndo* history = undo.get();
    auto doc = std::make_unique<CIhmProjetDoc>(std::make_unique<FakeGraph>(), std::move(undo));
    ASSERT_TRUE(doc->OnNewDocument());
    CDevModeFonc mode;
    mode.AddRemarqBloc(10, 1, 0);
    mode.AddRemarqBloc(11, 3, 0);
    Graph(*doc)->Add(10, 4);
    Graph(*doc)->Add(11, 5);
    // Without a mode there is nothing to check: the result is false and no list is shown, which
    // the single list counted below confirms.
    EXPECT_FALSE(doc->CheckOperatingModeBlocks(nullptr));
    EXPECT_TRUE(doc->CheckOperatingModeBlocks(&mode));
    ASSERT_EQ(dialogs.lists.size(), 1u);
    // Two heading texts come first, then the forbidden block, then the obsolete one with its
    // prefix.
    EXPECT_EQ(dialogs.lists[0], (QStringList{"37225", "37224", "B10 (4)", "Obsolète B11 (5)"}));

    history->restoring = true;
    // While the history restores a state, the result still reports the blocks but no second list
    // opens.
    EXPECT_TRUE(doc->CheckOperatingModeBlocks(&mode));
    EXPECT_EQ(dialogs.lists.size(), 1u);
}

// A listed block is named by its number as the sheet shows it under the
// block: inside a macro, the macro's number comes before the block's own.
TEST_F(PassesTest, ModeCheckNamesEachBlockByTheNumberItShowsOnTheSheet)
{
    constexpr std::uint16_t kForbidden = 4321;
    struct Case {
        const char* name;
        bool inMacro;
        const char* number;
    };
    const Case cases[] = {
        {"a block on the sheet", false, "B08"},
        {"a block in macro 4", true, "M04B08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.lists.clear();
        CIhmProjetDoc doc(nullptr, std::make_unique<FakeUndo>());
        ASSERT_TRUE(doc.OnNewDocument());
        // The null graph argument gives a real graph here, and its concrete class is needed for
        // the macro calls below.
        auto* graph = dynamic_cast<CFctGraphe*>(static_cast<IBaseDocument&>(doc).GetGraphe());
        ASSERT_NE(graph, nullptr);
        CFctBase* block = CFctGestFonction::CreateFonction(kForbidden);
        ASSERT_NE(block, nullptr);
        block->TryCreateInstance();
        block->SetNumber(8);
        if (c.inMacro) {
            // The block goes into definition 4, the definition into the graph, and a macro made
            // from it onto the sheet. The check therefore has to look inside macros to find the
            // block.
            auto* definition = new CFctMacroDef(4);
            definition->SetDocument(&doc);
            definition->AddFonction(block);
            graph->AddMacroDef(definition);
            graph->InsertFonction(definition->CreateMacro(4), false, 0);
        } else {
            graph->InsertFonction(block, false, 0);
        }
        CDevModeFonc mode;
        mode.AddRemarqBloc(kForbidden, 1, 0);
        EXPECT_TRUE(doc.CheckOperatingModeBlocks(&mode));
        // One list per case, as the lists are cleared at the top of the loop. Its two heading
        // lines are skipped in the comparison below.
        ASSERT_EQ(dialogs.lists.size(), 1u);
        // The type has no class here: the block stands as an unknown one.
        EXPECT_EQ(dialogs.lists[0].mid(2),
                  QStringList{QStringLiteral("INCONNUE %1 (%2)").arg(kForbidden).arg(c.number)});
    }
}

TEST_F(PassesTest, ChangeControllerTakesTheDescriptionAndFillsTheTable)
{
    auto doc = WithMode({});
    doc->GetController()->Record().Memoire.NbSlots = 4;
    // Three of four slots are taken, so carrying them over to the target's eight must leave 8 - 3
    // = 5 free.
    ASSERT_TRUE(doc->ReserveSlotsMetier(3));
    auto target = MakeDocController("VX20", 20);
    target->Record().Memoire.NbSlots = 8;
    // Saved after the slot count is set, so that the pristine record has the 8 slots too.
    target->SavePristineRecord();
    // Without an operating mode the change is refused.
    EXPECT_FALSE(doc->ChangeController(*target, true));
    EXPECT_EQ(doc->GetController()->GetCatalogueNumber(), 12u);
    target->AddOperatingMode().number = 1;
    target->SelectOperatingMode(1);
    EXPECT_TRUE(doc->ChangeController(*target, true));
    EXPECT_EQ(doc->GetController()->GetCatalogueNumber(), 20u);
    EXPECT_EQ(+doc->GetProgramTable()->Header.Compat, 20u);  // a copy: the field is packed
    EXPECT_EQ(views.headers, 1);
    // The slots in use stay reserved on the new controller.
    EXPECT_EQ(doc->GetFreeSlotsMetier(), 5);
}

TEST_F(PassesTest, RecipientDirectory)
{
    Recipients recipients;
    services.recipients = &recipients;
    SetDocServices(services);
    struct Case {
        bool equal, afterRead, silentAccept, silent;
        int answer;
        QStringList calls;
        int questions;
    };
    // Equal sides need nothing. After a read with messages allowed, the person decides: Yes
    // updates the directory, No the program. In silent mode, or when no read came before,
    // silentAccept decides in the same way without a question.
    const Case cases[] = {
        {true, true, false, false, 0, {}, 0},
        {false, true, false, false, kBaseIdYes, {"directory from program"}, 1},
        {false, true, false, false, kBaseIdNo, {"program from directory"}, 1},
        {false, true, true, true, 0, {"directory from program"}, 0},
        {false, true, false, true, 0, {"program from directory"}, 0},
        {false, false, true, false, 0, {"directory from program"}, 0},
        {false, false, false, false, 0, {"program from directory"}, 0},
    };
    for (const Case& c : cases) {
        auto undo = std::make_unique<FakeUndo>();
        FakeUndo* history = undo.get();
        CIhmProjetDoc doc(std::make_unique<FakeGraph>(), std::move(undo));
        recipients.equal = c.equal;
        recipients.calls.clear();
        ui.boxes.clear();
        // An answer is queued just for the cases that ask; one left over would be taken by a later
        // case.
        if (c.answer)
            ui.answers.push_back(c.answer);
        if (c.silent)
            BasePushSilentMode(1);
        doc.SyncRecipientDirectory(c.afterRead, c.silentAccept);
        if (c.silent)
            BasePopSilentMode();
        EXPECT_EQ(recipients.calls, c.calls);
        EXPECT_EQ(ui.Numbers(), c.questions ? std::vector<int>{41961} : std::vector<int>{});
        // The program takes the directory inside the undo step "Paramètres".
        const bool programChanged = c.calls == QStringList{"program from directory"};
        // Taking the directory changes the program and so makes one undo step; the opposite copy
        // leaves the program as it is and records none.
        EXPECT_EQ(history->names, programChanged ? std::vector<std::uint32_t>{39021} : std::vector<std::uint32_t>{});
    }
}

}  // namespace
