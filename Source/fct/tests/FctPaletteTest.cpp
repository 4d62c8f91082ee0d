// The model palette: building it from the function bar, the plug-in
// libraries and the wizards, "FMVis.ini", and the states it offers.
#include "FctWizardTestSupport.h"
#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctModeFonc.h"

#include <gtest/gtest.h>

// The type stays incomplete here, so the tests can pass its pointer around but must create and
// delete it through the two functions below, which FctPaletteRulesTest.cpp defines.
class CDevVexa;
CDevVexa* NewTestController(int ioKind, int commVariant, int extension2Kind, int extension3Kind);
void DeleteTestController(CDevVexa* controller);

namespace {

using Onglet = CDevBarreFonctionsOnglet;
using Bouton = CDevBarreFonctionsOngletBouton;

constexpr std::uint16_t kPluginA = 200;
constexpr std::uint16_t kPluginB = 201;

// One object plays both plug-in interfaces. The vectors types and visible run in parallel by
// index, so a test that sets one must keep the other at the same length, or visible[index] reads
// out of range.
class FakePluginLibraries : public IFctPluginLibraries, public IFctPluginManager {
public:
    int GetLibraryCount() const override { return static_cast<int>(types.size()); }
    std::uint16_t GetLibraryType(int index) const override { return types[index]; }
    bool IsLibraryVisible(int index) const override { return visible[index]; }
    void SetLibraryVisible(int index, bool on) override { visible[index] = on; }
    void* FindByType(std::uint16_t type) override
    {
        // The object's own address serves as a non-null "found" handle; the creator registered in
        // SetUp ignores its second argument, so nothing looks inside it.
        return std::find(types.begin(), types.end(), type) != types.end() ? this : nullptr;
    }
    std::vector<std::uint16_t> types;
    std::vector<bool> visible;
};

class ProgramDocument : public FakeDocument {
public:
    const CDevVexa* GetControllerDescription() const override { return controller; }
    // Null stands for a document without a controller, in which case the configuration rules
    // refuse no type.
    const CDevVexa* controller = nullptr;
};

template <std::uint16_t N>
class PluginBlock : public TestBlock<N> {
public:
    // The family is set in the constructor so that blocks made by the plug-in creator are plug-in
    // blocks from the start. The base depends on N, hence the explicit this->.
    PluginBlock() { this->SetFamily(kFamilyPlugin); }
};

class FctPaletteTest : public FctWizardTest {
protected:
    void SetUp() override
    {
        FctWizardTest::SetUp();
        for (std::uint16_t type : {std::uint16_t(0xFB80), std::uint16_t(0xFB81), std::uint16_t(0xFB82),
                                   kPluginA, kPluginB, std::uint16_t(100), std::uint16_t(115)})
            registry.Provide(type, TestModel("T", type).Input("I1L"));
        // Type 32 gets a class but is absent from the models provided above. It therefore has a
        // button on the standard tab and still must not appear in the palette.
        CFctGestFonction::RegisterFonctionClass(32, [] { return new TestBlock<32>; });  // no model
        CFctGestFonction::RegisterFonctionClass(100, [] { return new TestBlock<100>; });
        CFctGestFonction::RegisterFonctionClass(115, [] { return new TestBlock<115>; });
        // The creator answers a 201 block for anything that isn't 200, which is enough while these
        // two are the plug-in types in use. A third one would need its own branch.
        CFctGestFonction::SetPluginCreator([](std::uint16_t type, void*) -> CFctBase* {
            if (type == kPluginA)
                return new PluginBlock<kPluginA>;
            return new PluginBlock<kPluginB>;
        });
        plugins.types = {kPluginA, kPluginB};
        plugins.visible = {true, true};
        SetFctPluginLibraries(&plugins);
        SetFctPluginManager(&plugins);

        // The bar is shared by the whole process, so tabs left by another test are dropped before
        // this layout is built.
        CDevBarreFonctions& bar = GetDevBarreFonctions();
        bar.DeleteAllOnglets();
        standard = AddTab(1, Onglet::kStandard);
        standard->AddBouton(std::make_unique<Bouton>(30, Bouton::kFunction));
        standard->AddBouton(std::make_unique<Bouton>(32, Bouton::kFunction));
        standard->AddBouton(std::make_unique<Bouton>(1, Bouton::kWizard));
        // Type 31 sits on two tabs with swapped kinds: a function model here, a plain function on
        // the models tab. The build test expects a single palette entry for it, owned by the
        // models tab.
        standard->AddBouton(std::make_unique<Bouton>(31, Bouton::kFunctionModel));
        models = AddTab(2, Onglet::kFunctionModels);
        models->AddBouton(std::make_unique<Bouton>(31, Bouton::kFunction));
        models->AddBouton(std::make_unique<Bouton>(kPluginA, Bouton::kFunctionModel));
        models->AddBouton(std::make_unique<Bouton>(1, Bouton::kWizard));
        // No wizard has number 999. The button checks that an unknown number adds nothing: the
        // build test still counts two wizards, the timer and the one from the folder.
        models->AddBouton(std::make_unique<Bouton>(999, Bouton::kWizard));
        special = AddTab(3, Onglet::kSpecial);
        macros = AddTab(4, Onglet::kMacros);
    }
    void TearDown() override
    {
        // The palette is emptied before the tabs go, because its blocks and wizards refer to tabs
        // as owners. The plug-in pointers are then reset, since they point at a member of this
        // fixture that dies with it.
        CFctGestModele::Instance().Clear();
        GetDevBarreFonctions().DeleteAllOnglets();
        SetFctPluginLibraries(nullptr);
        SetFctPluginManager(nullptr);
        FctWizardTest::TearDown();
    }
    Onglet* AddTab(std::int32_t id, std::int32_t type)
    {
        auto tab = std::make_unique<Onglet>();
        tab->id = id;
        tab->type = type;
        // The bar takes ownership; the raw pointer returned is a view that stays good until the
        // tabs are deleted, which TearDown does.
        return GetDevBarreFonctions().AddOnglet(std::move(tab));
    }

    // Type 30 forbidden, type 31 obsolete; answers the record of 31.
    static CFctInfo* FillUsage(CFctModeFonc& usage)
    {
        auto* forbidden = new CFctInfo(30);
        forbidden->SetState(kUsageForbidden);
        auto* obsolete = new CFctInfo(31);
        obsolete->SetState(kUsageObsolete);
        usage.Add(forbidden);
        usage.Add(obsolete);
        // The record is handed back so that a test can later change its mode flag and turn type 31
        // from obsolete into not allowed at all.
        return obsolete;
    }

    FakePluginLibraries plugins;
    Onglet* standard = nullptr;
    Onglet* models = nullptr;
    Onglet* special = nullptr;
    Onglet* macros = nullptr;
};

TEST_F(FctPaletteTest, BuildFollowsTheBarAndThePlugins)
{
    // The folder has to exist before LoadAll reads the wizards, and both come before Build, which
    // also puts the loaded wizard in the palette.
    MakeFolder(QStringLiteral("K7WizardM"), Texts("M", "M"));
    CFctGestWizard::Instance().LoadAll();
    CFctGestModele& palette = CFctGestModele::Instance();
    EXPECT_EQ(palette.Build(), 1);

    std::vector<std::uint16_t> types;
    for (CBaseObjet* element : palette.Elements())
        types.push_back(static_cast<CFctBase*>(element)->GetType());
    // The order follows the bar: 30 from the standard tab, then 31 and 200 from the models tab,
    // and last 201, which no tab lists. Type 32 is missing because it has no model.
    EXPECT_EQ(types, (std::vector<std::uint16_t>{30, 31, kPluginA, kPluginB}));
    EXPECT_TRUE(palette.FindByType(30)->HasOwner(standard));
    EXPECT_TRUE(palette.FindByType(31)->HasOwner(models));
    EXPECT_TRUE(palette.FindByType(kPluginA)->HasOwner(models));
    EXPECT_TRUE(palette.FindByType(kPluginB)->HasOwner(special));

    // One timer wizard, on the first tab that asked for it, then the folder's.
    CFctBaseWizard* timer = palette.FindWizard(kTimerWizardId);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(palette.GetWizardCount(), 2);
    EXPECT_EQ(CFctGestWizard::Instance().FindById(kTimerWizardId), timer);
    EXPECT_EQ(timer->GetContext(), standard);
    EXPECT_TRUE(timer->HasOwner(standard));
    EXPECT_FALSE(timer->HasOwner(models));
    EXPECT_EQ(timer->CountBlocks(), 4);
    EXPECT_EQ(timer->GetTooltip(), QStringLiteral("Temporisateurs"));
    // Asking again with another tab number gives the existing wizard rather than a second one for
    // tab 2.
    EXPECT_EQ(palette.GetOrCreateWizard(kTimerWizardId, 2), timer);
    CFctBaseWizard* library = palette.FindWizard(kFirstWizardId);
    ASSERT_NE(library, nullptr);
    // The library's macro is on the macro tab, as after its saving in an
    // earlier run; the timer is not.
    EXPECT_TRUE(macros->HasBouton(kFirstWizardId, Bouton::kWizard));
    EXPECT_TRUE(library->HasOwner(macros));
    EXPECT_FALSE(macros->HasBouton(kTimerWizardId, Bouton::kWizard));

    // The plug-in no tab lists is put on the special tab and reported once.
    EXPECT_TRUE(special->HasBouton(kPluginB, Bouton::kFunctionModel));
    EXPECT_FALSE(special->HasBouton(kPluginA, Bouton::kFunctionModel));
    // One message carries the uncategorised types; 200 isn't in it, as the models tab has a button
    // for it.
    EXPECT_EQ(messages.messages,
              (std::vector<QString>{QStringLiteral("Les fonctions métiers suivantes ne sont pas catégorisées.\n\t (201)")}));

    CFctBase* bit = palette.GetTemplateBlock(0xFB80);
    ASSERT_NE(bit, nullptr);
    EXPECT_EQ(bit->GetType(), 0xFB80);
    ASSERT_NE(palette.GetTemplateBlock(0xFB82), nullptr);
    // Clear drops the template blocks as well as the listed ones, so the pointer in bit must not
    // be used after this line.
    palette.Clear();
    EXPECT_EQ(palette.GetCount(), 0);
    EXPECT_EQ(palette.GetTemplateBlock(0xFB80), nullptr);
}

TEST_F(FctPaletteTest, ASecondBuildKeepsItsTemplates)
{
    CFctGestModele& palette = CFctGestModele::Instance();
    palette.Build();
    // The addresses are kept and compared after the second Build: equal pointers show that the
    // same objects survive, not just equal types, so a pointer obtained before a rebuild still
    // holds.
    CFctBase* templates[] = {palette.GetTemplateBlock(0xFB80), palette.GetTemplateBlock(0xFB81),
                             palette.GetTemplateBlock(0xFB82)};
    palette.Build();
    EXPECT_EQ(palette.GetTemplateBlock(0xFB80), templates[0]);
    EXPECT_EQ(palette.GetTemplateBlock(0xFB81), templates[1]);
    EXPECT_EQ(palette.GetTemplateBlock(0xFB82), templates[2]);
    // No folder was loaded here, so the timer is the single wizard, and a second Build must not
    // add it again.
    EXPECT_EQ(palette.GetWizardCount(), 1);
}

// The user tabs read from the settings of the last run name their blocks
// and wizards by number and name; the palette's entries then belong to them.
TEST_F(FctPaletteTest, StoredUserTabsOwnTheirPaletteBlocksAndWizards)
{
    MakeFolder(QStringLiteral("K7WizardP"), Texts("Pompe", "PUMP"));
    CFctGestWizard::Instance().LoadAll();
    CFctGestModele& palette = CFctGestModele::Instance();
    palette.Build();
    CDevBarrePersonnalisee& user = GetDevBarrePersonnalisee();
    // The user bar is another process-wide object, and the fixture's TearDown doesn't touch it. A
    // destructor does the clean-up so that it also runs when an ASSERT leaves the test early.
    struct Reset {
        ~Reset()
        {
            GetDevBarrePersonnalisee().DeleteAllOnglets();
            GetDevBarrePersonnalisee().modelsAssigned = 0;
        }
    } reset;
    user.CreateDefaultOnglets();
    Onglet* first = user.Onglets()[0].get();
    Onglet* third = user.Onglets()[2].get();
    CFctBaseWizard* pump = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP"));
    ASSERT_NE(pump, nullptr);
    first->AddBouton(std::make_unique<Bouton>(30, Bouton::kFunction));
    third->AddBouton(std::make_unique<Bouton>(pump->GetWizardId(), Bouton::kWizard, QStringLiteral("PUMP")));

    // The two buttons were added after Build, so the palette knows nothing of them until this
    // call. It adds owners without taking the earlier ones away: block 30 ends up on both the user
    // tab and the standard tab.
    user.AssignOngletsToModels();
    CFctBase* block = palette.FindByType(30);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->HasOwner(first));
    EXPECT_TRUE(block->HasOwner(standard)) << "still on its own tab";
    EXPECT_FALSE(block->HasOwner(third));
    EXPECT_TRUE(pump->HasOwner(third));
    EXPECT_FALSE(pump->HasOwner(first));
    // Index 0 is type 30, the first block the bar yields.
    EXPECT_TRUE(palette.ModelBelongsToTab(0, first->id));
    // The timer comes first and the folder's wizard last, so with two wizards PUMP is at index 1.
    // The name is asserted before the index is relied on.
    const int pumpIndex = palette.GetWizardCount() - 1;
    ASSERT_EQ(palette.GetWizardName(pumpIndex), QStringLiteral("PUMP"));
    EXPECT_TRUE(palette.WizardLiesOnTab(pumpIndex, third->id));
}

TEST_F(FctPaletteTest, TheVisibilityFileHidesPluginFunctions)
{
    EXPECT_TRUE(IsPluginFunctionVisible(42));  // no file
    struct Case {
        QByteArray line;
        bool visible;
    };
    // The key is the type padded to five digits, so 42 without zeros is ignored. The value is
    // matched exactly: FALSE and 0 hide the function, while lower-case false leaves it visible, as
    // does a line for another type.
    const Case cases[] = {
        {"00042=FALSE", false}, {"00042=0", false},   {"00042=false", true},
        {"00042=1", true},      {"00043=FALSE", true}, {"42=FALSE", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        WriteText(GetExeDirectory() + QStringLiteral("FMVis.ini"), "[FM]\n" + c.line + "\n");
        EXPECT_EQ(IsPluginFunctionVisible(42), c.visible);
    }

    // Where file names are case-sensitive this is a second file, and removing FMVis.ini leaves it
    // alone in the folder. Build must then find it, and its lower-case section, despite the
    // different case.
    WriteText(GetExeDirectory() + QStringLiteral("fmvis.INI"), "[fm]\n00200=FALSE\n");
    QFile::remove(GetExeDirectory() + QStringLiteral("FMVis.ini"));
    CFctGestModele::Instance().Build();
    // Positions match plugins.types: 200 was hidden by its line, 201 has no line and stays
    // visible.
    EXPECT_EQ(plugins.visible, (std::vector<bool>{false, true}));
}

TEST_F(FctPaletteTest, PaletteStatesFollowUsageAndConfiguration)
{
    CFctGestModele& palette = CFctGestModele::Instance();
    // The palette is filled by hand instead of by Build, so the indices used below are fixed: 0 is
    // type 30, 1 is 31, 2 is 100, 3 is 115, then the two plug-ins.
    CFctBase* blocks[] = {palette.CreateModelBlock(30, 1), palette.CreateModelBlock(31, 1),
                          palette.CreateModelBlock(100, 1), palette.CreateModelBlock(115, 1),
                          palette.CreateModelBlock(kPluginA, 1), palette.CreateModelBlock(kPluginB, 1)};
    for (CFctBase* block : blocks)
        ASSERT_NE(block, nullptr);
    EXPECT_EQ(palette.CreateModelBlock(32, 1), nullptr);

    CFctModeFonc usage;
    CFctInfo* obsolete = FillUsage(usage);
    ProgramDocument program;
    program.modeFonc = &usage;
    program.blockList = graph;
    plugins.visible = {false, true};

    auto offered = [&](CBaseGestObjet& list) {
        std::vector<std::uint16_t> types;
        for (CBaseObjet* element : list.Elements())
            types.push_back(static_cast<CFctBase*>(element)->GetType());
        return types;
    };
    // Counted once the blocks, the usage records and the program exist, so that the comparison at
    // the end concerns just what the three updates do.
    const std::size_t alive = CBaseObjet::GetLiveObjectCount();
    {
        SCOPED_TRACE("no controller");
        CBaseGestObjet list;
        // The list borrows the palette's own pointers. UpdatePaletteStates trims the list, not the
        // palette, and RemoveAll lets go of the rest before the list is destroyed.
        list.AppendList(palette);
        // Both flags start with the wrong values so that the update has to put them right itself:
        // offered back to 1, removed back to 0.
        blocks[0]->SetOffered(0);
        blocks[0]->SetRemoved(1);
        palette.UpdatePaletteStates(list, &program);
        // A forbidden type stays in the list and is merely flagged, as does an obsolete one; the
        // hidden plug-in 200 is the one taken out.
        EXPECT_EQ(offered(list), (std::vector<std::uint16_t>{30, 31, 100, 115, kPluginB}));
        EXPECT_TRUE(blocks[0]->IsForbidden());
        EXPECT_FALSE(blocks[0]->IsObsolete());
        EXPECT_EQ(blocks[0]->GetOffered(), 1u);
        EXPECT_EQ(blocks[0]->GetRemoved(), 0u);
        EXPECT_TRUE(blocks[1]->IsObsolete());
        EXPECT_FALSE(blocks[2]->IsForbidden());
        list.RemoveAll();
    }
    {
        SCOPED_TRACE("plain controller");
        CDevVexa* controller = NewTestController(1, 0, 0, 0);
        program.controller = controller;
        CBaseGestObjet list;
        list.AppendList(palette);
        palette.UpdatePaletteStates(list, &program);
        // A controller of I/O kind 1 with no extensions allows neither 100 nor 115. Unlike type
        // 30, forbidden by usage, these leave the list and are marked removed.
        EXPECT_EQ(offered(list), (std::vector<std::uint16_t>{30, 31, kPluginB}));
        EXPECT_TRUE(blocks[2]->IsForbidden());
        EXPECT_EQ(blocks[2]->GetRemoved(), 1u);
        EXPECT_EQ(blocks[3]->GetRemoved(), 1u);
        // The document lets go of the controller before it is deleted. The next section thus runs
        // without one, and 100 and 115 come back.
        program.controller = nullptr;
        DeleteTestController(controller);
        list.RemoveAll();
    }
    {
        SCOPED_TRACE("type not allowed by the mode");
        // Changing this flag on the record of 31 makes the mode refuse the type, so it now leaves
        // the list instead of being shown as obsolete.
        obsolete->SetModeFlag(0);
        CBaseGestObjet list;
        list.AppendList(palette);
        palette.UpdatePaletteStates(list, &program);
        EXPECT_EQ(offered(list), (std::vector<std::uint16_t>{30, 100, 115, kPluginB}));
        list.RemoveAll();
    }
    // Nothing was deleted, and the palette still holds every block.
    EXPECT_EQ(CBaseObjet::GetLiveObjectCount(), alive);
    EXPECT_EQ(palette.GetCount(), 6);
}

TEST_F(FctPaletteTest, WizardStatesAndTabsInNameOrder)
{
    CFctGestModele& palette = CFctGestModele::Instance();
    // The folder numbers, the order of creation and the mixed case all disagree with the wanted
    // order. A plain character comparison would put ZED before beta; the expected result ignores
    // case.
    MakeFolder(QStringLiteral("K7Wizard1"), Texts("t1", "beta"));
    MakeFolder(QStringLiteral("K7Wizard2"), Texts("t2", "Alpha"));
    MakeFolder(QStringLiteral("K7Wizard3"), Texts("t3", "gamma"));
    MakeFolder(QStringLiteral("K7Wizard4"), Texts("t4", "ZED"));
    CFctGestWizard::Instance().LoadAll();
    CFctBaseWizard* timer = palette.GetOrCreateWizard(kTimerWizardId, 4);
    palette.SyncWizards();
    // The second call checks that syncing is repeatable: four folder wizards and the timer stay
    // five.
    palette.SyncWizards();
    ASSERT_EQ(palette.GetWizardCount(), 5);
    // The catalogue is set before the macro tab is filled; tab 4 then holds the folder wizards
    // next to the timer, which was created for that tab.
    SetDevWizardCatalogue(&palette);
    GetDevBarreFonctions().FillMacroTab();

    CBaseGestObjet ofTab;
    palette.CollectWizardsOfTab(ofTab, 4);
    std::vector<QString> names;
    for (CBaseObjet* element : ofTab.Elements())
        names.push_back(element == timer ? QStringLiteral("timer") : GetWizardSortName(*static_cast<CFctBaseWizard*>(element)));
    EXPECT_EQ(names, (std::vector<QString>{"timer", "Alpha", "beta", "gamma", "ZED"}));
    ofTab.RemoveAll();

    auto* alpha = CFctGestWizard::Instance().FindByName(QStringLiteral("alpha"));
    auto* beta = CFctGestWizard::Instance().FindByName(QStringLiteral("beta"));
    auto* gamma = CFctGestWizard::Instance().FindByName(QStringLiteral("gamma"));
    // Each wizard gets one block type with a different fate: 30 is forbidden, 31 obsolete, 200 a
    // hidden plug-in. They should raise the first, second and third state in turn, and the third
    // also takes the wizard off the list.
    alpha->AddType(30);
    beta->AddType(31);
    gamma->AddType(kPluginA);
    CFctModeFonc usage;
    CFctInfo* obsolete = FillUsage(usage);
    FakeDocument program;
    program.modeFonc = &usage;
    plugins.visible = {false, true};

    CBaseGestObjet list;
    list.AppendList(palette.GetWizardList());
    palette.UpdateWizardStates(list, &program);
    EXPECT_TRUE(alpha->GetFirstState());
    EXPECT_FALSE(alpha->GetSecondState());
    EXPECT_TRUE(beta->GetSecondState());
    EXPECT_TRUE(gamma->GetThirdState());
    EXPECT_FALSE(list.Find(gamma));
    auto* zed = CFctGestWizard::Instance().FindByName(QStringLiteral("ZED"));
    EXPECT_TRUE(zed->GetFirstState());  // no block types known
    EXPECT_FALSE(timer->GetFirstState());
    // Five wizards less gamma.
    EXPECT_EQ(list.GetCount(), 4);

    obsolete->SetModeFlag(0);
    // The same list is updated again: beta now has a type the mode refuses, so it moves to the
    // third state and drops out as gamma did.
    palette.UpdateWizardStates(list, &program);
    EXPECT_FALSE(list.Find(beta));
    EXPECT_TRUE(beta->GetThirdState());
    list.RemoveAll();

    // The palette itself still had five wizards, as the updates trimmed the borrowed list alone.
    // Removing zed takes it out of the wizard manager too, so the pointer isn't used again.
    palette.RemoveWizard(zed);
    EXPECT_EQ(palette.GetWizardCount(), 4);
    EXPECT_EQ(CFctGestWizard::Instance().FindByName(QStringLiteral("ZED")), nullptr);
}

}  // namespace
