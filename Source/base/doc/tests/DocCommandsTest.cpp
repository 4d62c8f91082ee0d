// The document's commands: properties, communication target, renumbering,
// toggles, macro creation, controller change, and undo as the user sees it.
#include "DocTestSupport.h"

#include "dev/DevModeFonc.h"
#include "dev/DevRemarqElem.h"
#include "fct/FctMacroDef.h"

#include <cstring>

namespace {

// Stands in for the window of a macro. It keeps the pointers it was handed and notes their return,
// so a test can tell graphics given back from graphics never taken. The pointers are borrowed: the
// view never frees them.
class MacroView : public IDocMacroView {
public:
    explicit MacroView(std::uint32_t id) : id(id) {}
    std::uint32_t GetWindowId() const override { return id; }
    CBaseObjet* GetObjectPart() override { return &part; }
    void TakeGraphics(const std::vector<CBaseObjet*>& graphics) override { held = graphics; }
    void GiveGraphicsBack() override
    {
        held.clear();
        gaveBack = true;
    }
    std::uint32_t id;
    CBaseObjet part;
    std::vector<CBaseObjet*> held;
    bool gaveBack = false;
};

// Records what the commands ask of the user interface; the dialogs answer
// with the edits the tests script.
class CommandHost : public IDocCommandHost {
public:
    bool RunProperties(CIhmProjetDoc&, DocProperties& data, DocPropertiesPage first) override
    {
        // The copy is taken before the scripted edit runs, so shownProperties holds what the
        // document put into the sheet, not what the test changed.
        shownProperties = data;
        firstPage = first;
        if (editProperties)
            editProperties(data);
        // The edit has already been written into data when the answer is given. With answerOk
        // false the document therefore receives changed data together with a refusal, and must
        // drop it by itself.
        return answerOk;
    }
    bool RunCommunicationTarget(CIhmProjetDoc&, DocCommTarget& data) override
    {
        shownComm = data;
        if (editComm)
            editComm(data);
        return answerOk;
    }
    void RunModuleChoiceSheet(bool flag) override { calls << QStringLiteral("module choice %1").arg(flag); }
    bool StoreDaughterBoardSettings(CIhmProjetDoc&) override
    {
        calls << QStringLiteral("store board");
        // Reports whether the daughter-board image changed. The communication target command has
        // to take this into account as well as the header bytes when it decides whether its step
        // is kept.
        return boardChanged;
    }
    void UpdateMessageModes(CIhmProjetDoc&) override { calls << QStringLiteral("message modes"); }
    void SetDaughterBoardLanguage(CIhmProjetDoc&, unsigned language) override
    {
        calls << QStringLiteral("board language %1").arg(language);
    }
    void SetPrintTexts(CIhmProjetDoc&, const QStringList& texts) override
    {
        calls << QStringLiteral("print texts %1").arg(texts.join(u','));
    }
    void ResetPrintRefSettings(CIhmProjetDoc&) override { calls << QStringLiteral("print ref"); }
    void RefreshIoPlots(CIhmProjetDoc&) override { calls << QStringLiteral("plots"); }
    void ToggleEditFrameBar(CIhmProjetDoc&, std::uint32_t bar) override { calls << QStringLiteral("bar %1").arg(bar); }
    bool IsAnalogInputsShown(CIhmProjetDoc&) override { return analogShown; }
    void ShowAnalogInputs(CIhmProjetDoc&, const QString& title) override
    {
        calls << QStringLiteral("show analog ") + title;
        // The flag changes along with the logged call because the document asks
        // IsAnalogInputsShown before it chooses to show or hide. Without this, the same command
        // sent twice would show the inputs twice.
        analogShown = true;
    }
    void HideAnalogInputs(CIhmProjetDoc&) override
    {
        calls << QStringLiteral("hide analog");
        analogShown = false;
    }
    void FillSummaryBlockList(CIhmProjetDoc&) override { calls << QStringLiteral("fill summary"); }
    bool IsActiveEditFrameVisible(CIhmProjetDoc&) override { return editFrameVisible; }
    void LayoutEditFrame(CIhmProjetDoc&) override { calls << QStringLiteral("layout"); }
    void ShowFramesAfterChange(CIhmProjetDoc&, bool maximized, const std::function<void()>& afterEachView) override
    {
        calls << QStringLiteral("frames %1").arg(maximized);
        // The callback runs once for each simulated frame. With framesShown at 2, whatever the
        // document does after a view must appear twice in the logs.
        for (int view = 0; view < framesShown; ++view)
            afterEachView();
    }
    void UpdateFrameTitles(CIhmProjetDoc&) override { calls << QStringLiteral("frame titles"); }
    void FillMacroCombo(CIhmProjetDoc&) override { calls << QStringLiteral("macro combo"); }
    void RefreshEditFrame(CIhmProjetDoc&) override { calls << QStringLiteral("edit frame"); }
    void SetMacroFrameState(CIhmProjetDoc&, int flags) override { calls << QStringLiteral("macro state %1").arg(flags); }
    IDocMacroView* CreateMacroView(CIhmProjetDoc&, std::uint32_t id) override
    {
        // The host owns the views and the document gets a bare pointer. Each view is allocated
        // separately, so the pointers handed out stay valid when the vector grows.
        views.push_back(std::make_unique<MacroView>(id));
        return views.back().get();
    }
    void DestroyMacroView(CIhmProjetDoc&, IDocMacroView* view) override
    {
        // Only the identifier is noted and the view stays alive in views. That is what lets a test
        // read gaveBack after the document has asked for the destruction. The cast holds because
        // CreateMacroView makes nothing but MacroView objects.
        destroyed.push_back(static_cast<MacroView*>(view)->id);
    }
    void ShowMacroView(CIhmProjetDoc&, IDocMacroView* view, IDocBlock*) override
    {
        calls << QStringLiteral("show macro %1").arg(view->GetWindowId());
    }

    bool answerOk = true;
    bool boardChanged = false;
    std::function<void(DocProperties&)> editProperties;
    std::function<void(DocCommTarget&)> editComm;
    DocProperties shownProperties;
    DocPropertiesPage firstPage = DocPropertiesPage::kGeneral;
    DocCommTarget shownComm;
    bool analogShown = false;
    bool editFrameVisible = true;
    int framesShown = 2;
    QStringList calls;
    std::vector<std::unique_ptr<MacroView>> views;
    std::vector<std::uint32_t> destroyed;
};

// Logs the graph operations in call order and scripts the outcome of a macro creation: nextKey is
// the key handed out, macroSucceeds chooses between a block and null, and during runs in the
// middle of the creation.
class CommandGraph : public FakeGraph {
public:
    void RenumberBlocks() override { calls << QStringLiteral("renumber blocks"); }
    void RenumberAllMacroDefs() override { calls << QStringLiteral("renumber definitions"); }
    void AutoLabelConnexions() override { calls << QStringLiteral("label links"); }
    void CallSlot11OnAll() override { calls << QStringLiteral("slot 11"); }
    std::uint16_t AllocateMacroKey() override { return nextKey; }
    IDocBlock* CreateMacroFromBlocks(std::uint16_t number, const std::vector<IDocBlock*>& selection,
                                     const std::vector<SDescES>&, IDocMacroView&, const QString&, bool,
                                     bool& same) override
    {
        calls << QStringLiteral("macro %1 of %2").arg(number).arg(selection.size());
        // Gives the test a look at the document while the creation is still in progress, a state
        // that is gone once CreateMacro has returned.
        if (during)
            during();
        // Set before the success check, so the caller's flag becomes true on a failed creation
        // too.
        same = true;
        if (!macroSucceeds)
            return nullptr;
        // The type of the new block is built from the macro number: number 5 gives 0xFB05, the
        // same form as the keys of AllocateMacroKey.
        return &Add(static_cast<std::uint16_t>(0xFB00 + number), number);
    }
    QStringList calls;
    std::uint16_t nextKey = 0xFB05;
    bool macroSucceeds = true;
    std::function<void()> during;
};

// A history that records its steps and whether each was cancelled.
class StepLog : public FakeUndo {
public:
    bool EndStep(int position, bool cancel) override
    {
        // The flag is noted before the base class closes the step, so cancels holds one entry per
        // closed step, in order, with true for a step that was dropped.
        cancels.push_back(cancel);
        return FakeUndo::EndStep(position, cancel);
    }
    bool Undo(QString& error) override
    {
        // The result and the text are scripted and the base history is not consulted, so a test
        // can make an undo fail without preparing any step.
        error = undoError;
        return undoSucceeds;
    }
    std::vector<bool> cancels;
    bool undoSucceeds = true;
    QString undoError;
};

// Builds a document over the logging graph and history, with the scripted host installed. The
// document owns the graph and the history; the fixture keeps plain pointers to both, which are
// valid only as long as doc lives.
class CommandsTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        SetDocCommandHost(&host);
        auto graphOwned = std::make_unique<CommandGraph>();
        auto undoOwned = std::make_unique<StepLog>();
        // The plain pointers have to be read before the two moves below, since a moved-from
        // unique_ptr is null.
        graph = graphOwned.get();
        undo = undoOwned.get();
        doc = std::make_unique<CIhmProjetDoc>(std::move(graphOwned), std::move(undoOwned));
        ASSERT_TRUE(doc->OnNewDocument());
        doc->SetController(MakeDocController("VX12", 12));
        doc->SetViews(&views);
    }
    void TearDown() override
    {
        // The document goes first, while the host and the views it refers to still exist. Only
        // then is the host unregistered and the base fixture taken down.
        doc.reset();
        SetDocCommandHost(nullptr);
        DocTest::TearDown();
    }
    ProgramTableHeader& Header() { return doc->GetProgramTable()->Header; }

    CommandHost host;
    RecordingViews views;
    CommandGraph* graph = nullptr;
    StepLog* undo = nullptr;
    std::unique_ptr<CIhmProjetDoc> doc;
};

QString Label(const ProgramTableHeader& header)
{
    // The size is passed explicitly because the label fills a fixed array padded with spaces. The
    // result keeps that padding, so the expected strings must carry it too.
    return QString::fromLatin1(header.LabelText, sizeof header.LabelText);
}

// All the cases run on one document, so their edits add up: the title, cycle and history entry set
// by earlier cases are still there for the checks after the loop. Each case is judged only by the
// step names, message boxes and label of its own round.
TEST_F(CommandsTest, PropertiesMakeOneStepOnlyWhenSomethingChanged)
{
    struct Case {
        const char* label;
        std::function<void(DocProperties&)> edit;
        bool step;
        bool cycleMessage;
    };
    const Case cases[] = {
        {"nothing", [](DocProperties&) {}, false, false},
        {"title", [](DocProperties& p) { p.title = QStringLiteral("Pompe"); }, true, false},
        {"cycle", [](DocProperties& p) { p.cycle = 7; }, true, true},
        {"history", [](DocProperties& p) { p.history.push_back({"1.0", "moi", "hier", "début"}); }, true, false},
        {"label only", [](DocProperties& p) { p.label = QStringLiteral("Cuve"); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        undo->names.clear();
        ui.boxes.clear();
        // Cleared in every round, so the IsModified check after the loop speaks for the last case
        // alone. That case changes only the label: it opens no step but still marks the project as
        // modified.
        doc->SetModifiedFlag(false);
        // Label mode 1 and the text "Local" are set before each case's own edit. The "nothing"
        // case thus already writes a label and still must not open a step, while "label only"
        // overwrites the text with "Cuve".
        host.editProperties = [&](DocProperties& p) {
            p.labelMode = 1;
            p.label = QStringLiteral("Local");
            c.edit(p);
        };
        doc->OnProperties(kDocCmdProperties);
        EXPECT_EQ(undo->names, c.step ? std::vector<std::uint32_t>{39020} : std::vector<std::uint32_t>{});
        EXPECT_EQ(ui.Numbers(), c.cycleMessage ? std::vector<int>{36170} : std::vector<int>{});
        // The label of mode 1 is kept on every OK, padded to 18 with spaces.
        EXPECT_EQ(Header().LabelMode, 1);
        EXPECT_EQ(Label(Header()), std::strcmp(c.label, "label only") == 0 ? QStringLiteral("Cuve              ")
                                                                           : QStringLiteral("Local             "));
    }
    EXPECT_EQ(doc->GetProjectName(), QStringLiteral("Pompe"));
    EXPECT_EQ(Header().Cycle, 7);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetHisto().GetCount(), 1);
    // Three entries for five cases: title, cycle and history each closed a kept step. The other
    // two cases opened none at all, rather than opening one and cancelling it.
    EXPECT_EQ(undo->cancels, (std::vector<bool>{false, false, false}));
}

// Follows the values in both directions: first from the header, controller and extensions into the
// sheet, then from the edited sheet back to them, and last through a cancelled sheet.
TEST_F(CommandsTest, PropertiesRoundTheValuesThroughTheSheet)
{
    // The header holds the macro password in scrambled form while the sheet works with the plain
    // number. The test therefore scrambles 4321 here, expects 4321 in the sheet, and expects the
    // scrambled form of 1234 after the edit.
    Header().PwdMacro = ScrambleProgramPassword(4321);
    Header().LockIHM = 0x21;
    doc->GetController()->Record().Temps.RatioMaxCycle = 40;
    auto extension = MakeDocExtension("XE10", 1, 3);
    extension->position = 2;
    // Ownership passes to the controller with release. The plain pointer is kept only to read the
    // extension's settings after the sheet has been accepted.
    CDevExtension* attached = extension.release();
    doc->GetController()->AddExtension(attached);
    struct Case {
        std::uint32_t command;
        DocPropertiesPage page;
    };
    for (const Case& c : {Case{kDocCmdProperties, DocPropertiesPage::kGeneral},
                          Case{kDocCmdPropertiesGeneral, DocPropertiesPage::kGeneral},
                          Case{kDocCmdPropertiesConfig, DocPropertiesPage::kConfig},
                          Case{kDocCmdPropertiesDate, DocPropertiesPage::kDate}}) {
        ASSERT_TRUE(doc->OnDocCommand(c.command));
        EXPECT_EQ(host.firstPage, c.page) << c.command;
    }
    EXPECT_EQ(host.shownProperties.macroPassword, 4321);
    EXPECT_TRUE(host.shownProperties.panelRestricted);
    EXPECT_EQ(host.shownProperties.maxCycle, 40);
    ASSERT_EQ(host.shownProperties.extensions.size(), 1u);
    EXPECT_EQ(host.shownProperties.extensions[0].place, 2);
    EXPECT_EQ(host.shownProperties.extensions[0].page, DocExtensionPage::kGeneric);
    // A serial Modbus extension of its place takes the Modbus page.
    auto modbus = MakeDocExtension("K52XMB31", 1, 3);
    modbus->position = 3;
    doc->GetController()->AddExtension(modbus.release());
    ASSERT_TRUE(doc->OnDocCommand(kDocCmdProperties));
    ASSERT_EQ(host.shownProperties.extensions.size(), 2u);
    EXPECT_EQ(host.shownProperties.extensions[1].place, 3);
    EXPECT_EQ(host.shownProperties.extensions[1].page, DocExtensionPage::kModbus);

    // Summer time is kept only for a controller with a hardware clock.
    const auto summer = std::array<std::uint8_t, 6>{60, 1, 3, 5, 10, 5};
    // This edit asks for summer time while the controller has no hardware clock, so that value
    // must be dropped although the other fields of the same sheet are kept. The next edit repeats
    // it with hardClock set to 1.
    host.editProperties = [&](DocProperties& p) {
        p.macroPassword = 1234;
        p.panelRestricted = false;
        p.summerTime = summer;
        p.dateFormat = 2;
        p.extensions[0].settings[0] = 0x42;
    };
    doc->OnProperties(kDocCmdProperties);
    // The extension page's settings reach the extension and the table.
    EXPECT_EQ(attached->GetCommSettings()[0], 0x42);
    // The first setting of the extension in place 2 must also land at byte 274 of the program
    // header, so the table and the extension hold the same value.
    EXPECT_EQ(reinterpret_cast<const std::uint8_t*>(&Header())[274], 0x42);
    EXPECT_EQ(Header().PwdMacro, ScrambleProgramPassword(1234));
    EXPECT_EQ(Header().LockIHM, 0);
    EXPECT_EQ(Header().FmtDate, 2);
    EXPECT_NE(doc->GetSummerTime(), summer);
    doc->GetController()->hardClock = 1;
    host.editProperties = [&](DocProperties& p) { p.summerTime = summer; };
    doc->OnProperties(kDocCmdProperties);
    EXPECT_EQ(doc->GetSummerTime(), summer);

    // Cancel changes nothing.
    host.answerOk = false;
    // The scripted edit does put "Autre" into the sheet's data, but the host then answers false.
    // Neither a step nor the new title may come out of it.
    host.editProperties = [](DocProperties& p) { p.title = QStringLiteral("Autre"); };
    undo->names.clear();
    doc->OnProperties(kDocCmdProperties);
    EXPECT_TRUE(undo->names.empty());
    EXPECT_NE(doc->GetProjectName(), QStringLiteral("Autre"));
}

// The command opens its step after an accepted dialog and decides only at the end whether to keep
// it. The entries of cancels are therefore the main evidence, one for each accepted dialog in the
// order of the calls.
TEST_F(CommandsTest, CommunicationTargetStepIsCancelledWhenTheBytesStayTheSame)
{
    FakeBlock& rtu = graph->Add(100, 1);
    FakeBlock& tcp = graph->Add(139, 2);
    FakeBlock& ip = graph->Add(135, 3);
    doc->GetController()->SetCommVariant(kDevCommEthernet);

    // Cancel: no step, nothing changed.
    host.answerOk = false;
    // Offset 559 is the byte read back as MdbsActif and offset 563 the one read back as MdbsMode.
    // The dialog data is a raw image of the header, so a change of the header's layout must be
    // followed here.
    host.editComm = [](DocCommTarget& d) { d.header[559] = 1; };
    doc->OnCommunicationTarget();
    EXPECT_TRUE(undo->names.empty());
    EXPECT_EQ(Header().MdbsActif, 0);
    EXPECT_TRUE(host.shownComm.hasModbusBlocks && host.shownComm.hasModbusTcpBlocks && host.shownComm.hasModbusIpBlocks);

    // OK with the same bytes: the step is opened and cancelled.
    host.answerOk = true;
    host.editComm = nullptr;
    doc->OnCommunicationTarget();
    EXPECT_EQ(undo->names, std::vector<std::uint32_t>{41869});
    EXPECT_EQ(undo->cancels, std::vector<bool>{true});
    EXPECT_FALSE(frame.calls.contains(QStringLiteral("refresh bars")));
    EXPECT_FALSE(doc->IsModified());

    // Only the daughter-board image changed: the step stays, so that undo
    // takes the image back, and the project is to be saved.
    host.boardChanged = true;
    doc->OnCommunicationTarget();
    host.boardChanged = false;
    EXPECT_EQ(undo->cancels, (std::vector<bool>{true, false}));
    EXPECT_TRUE(doc->IsModified());

    // The crosses follow the bytes both ways.
    struct Case {
        std::uint8_t active, mode, tcpFlag;
        bool rtuCrossed, tcpCrossed, ipCrossed;
    };
    // With the active byte at 0 all three blocks are crossed. With it at 1, mode 0x80 crosses the
    // block of type 100 and frees type 139, and mode 0 does the opposite. Type 135 ignores the
    // mode here and is free only when the active byte and byte 585 are both 1.
    const Case cases[] = {
        {0, 0x00, 0, true, true, true},
        {1, 0x00, 1, false, true, false},
        {1, 0x80, 1, true, false, false},
        {1, 0x80, 0, true, false, true},
    };
    // Each case starts from the bytes the previous one left, so the order of the table decides
    // which steps are kept. The first case meets zeros and is cancelled; each later case differs
    // from the one before it in at least one byte.
    for (const Case& c : cases) {
        host.editComm = [&](DocCommTarget& d) {
            d.header[559] = c.active;
            d.header[563] = c.mode;
            d.header[585] = c.tcpFlag;
        };
        doc->OnCommunicationTarget();
        EXPECT_EQ(views.crossed[&rtu.graphic], c.rtuCrossed) << int(c.active) << int(c.mode);
        EXPECT_EQ(views.crossed[&tcp.graphic], c.tcpCrossed) << int(c.active) << int(c.mode);
        EXPECT_EQ(views.crossed[&ip.graphic], c.ipCrossed) << int(c.tcpFlag);
    }
    EXPECT_EQ(Header().MdbsMode, 0x80);
    EXPECT_TRUE(frame.calls.contains(QStringLiteral("refresh bars")));
    EXPECT_TRUE(host.calls.contains(QStringLiteral("message modes")));
    // The first case of the table finds the bytes it sets already there.
    EXPECT_EQ(undo->cancels, (std::vector<bool>{true, false, true, false, false, false}));
}

TEST_F(CommandsTest, RenumberingRunsInsideItsNamedSteps)
{
    EXPECT_TRUE(doc->OnDocCommand(kDocCmdRenumberBlocks));
    EXPECT_TRUE(doc->OnDocCommand(kDocCmdRenumberLinks));
    EXPECT_EQ(undo->names, (std::vector<std::uint32_t>{39023, 39024}));
    EXPECT_EQ(undo->cancels, (std::vector<bool>{false, false}));
    // Two commands give three graph calls, because the macro definitions are renumbered as well as
    // the blocks. The macro combo is refilled just once over both commands.
    EXPECT_EQ(graph->calls, (QStringList{"renumber blocks", "renumber definitions", "label links"}));
    EXPECT_EQ(host.calls, QStringList{"macro combo"});
    // An unknown command is reported as not handled, and its enabled state is an empty optional
    // rather than false, so a caller can pass it on to another handler.
    EXPECT_FALSE(doc->OnDocCommand(12345));
    EXPECT_FALSE(doc->IsDocCommandEnabled(12345).has_value());
}

TEST_F(CommandsTest, TogglesAndModuleChoice)
{
    ui.texts[36361] = QStringLiteral("Entrées analogiques");
    // Command 2064 is sent twice to go through both directions of the toggle: the first shows the
    // analog inputs and the second hides them. Seven commands give eight calls, since the summary
    // list is filled before its bar is toggled.
    for (std::uint32_t id : {2063u, 2064u, 2064u, 2065u, 32976u, 32977u, 32979u})
        EXPECT_TRUE(doc->OnDocCommand(id)) << id;
    EXPECT_EQ(host.calls, (QStringList{"bar 59451", "show analog Entrées analogiques", "hide analog", "fill summary",
                                       "bar 59443", "module choice 0", "module choice 1", "module choice 1"}));
}

// Goes through the exits of CreateMacro in turn: no free key, a macro inside the selection,
// success, and failure in the graph. The first two must leave before a view is made, while the
// last has a view to undo.
TEST_F(CommandsTest, CreateMacro)
{
    FakeBlock& a = graph->Add(10, 1);
    FakeBlock& b = graph->Add(11, 2);
    bool same = false;

    // All 127 numbers in use.
    graph->nextKey = 0xFB83;
    EXPECT_EQ(doc->CreateMacro({&a, &b}, {&a.graphic}, {}, false, same), nullptr);
    EXPECT_EQ(ui.Numbers(), std::vector<int>{37669});
    EXPECT_TRUE(host.views.empty());

    // A selection with a macro block: none, and no message.
    graph->nextKey = 0xFB05;
    // Type 0xFB02 marks this block as a macro. The message count stays at the 1 left by the
    // previous refusal, which shows that this one is silent.
    FakeBlock& macro = graph->Add(0xFB02, 0x200);
    EXPECT_EQ(doc->CreateMacro({&a, &macro}, {}, {}, false, same), nullptr);
    EXPECT_EQ(ui.Numbers().size(), 1u);
    EXPECT_TRUE(host.views.empty());

    bool buildingSeen = false;
    // Samples the building flag from inside the graph call. The flag must be up at that moment and
    // down again once CreateMacro has returned.
    graph->during = [&] { buildingSeen = doc->IsBuildingMacro(); };
    IDocMacroView* view = doc->CreateMacro({&a, &b}, {&a.graphic, &b.graphic}, {}, false, same);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(buildingSeen);
    EXPECT_FALSE(doc->IsBuildingMacro());
    // The window identifier is 59648 plus the macro number: key 0xFB05 gives number 5, hence
    // 59653.
    EXPECT_EQ(view->GetWindowId(), 59648u + 5);
    EXPECT_TRUE(same);
    EXPECT_EQ(host.views.back()->held.size(), 2u);
    EXPECT_TRUE(host.calls.contains(QStringLiteral("show macro 59653")));

    // A failure gives the graphics back and destroys the view.
    graph->macroSucceeds = false;
    EXPECT_EQ(doc->CreateMacro({&a, &b}, {&a.graphic}, {}, false, same), nullptr);
    EXPECT_TRUE(host.views.back()->gaveBack);
    EXPECT_EQ(host.destroyed, std::vector<std::uint32_t>{59653});

    // The object loader's macro views take the application's counter.
    IDocMacroView* loaded = doc->CreateMacroViewObject();
    ASSERT_NE(loaded, nullptr);
    // This identifier comes from a separate range starting at 59904 and does not depend on a macro
    // number, unlike the 59648 range used by CreateMacro.
    EXPECT_EQ(loaded->GetWindowId(), 59904u);
    EXPECT_NE(doc->CreateMacroDef(5), nullptr);
}

// Applies a controller whose operating mode forbids a block already in the program. The change
// still succeeds: the block is listed and crossed, the slot reservation is carried over, and the
// views are then refreshed in a fixed order.
TEST_F(CommandsTest, ApplyControllerChecksTheModeAndShowsTheViews)
{
    ui.texts[41816] = QStringLiteral("Obsolète");
    state.languageIndex = 2;
    FakeBlock& forbidden = graph->Add(40, 7);
    doc->GetController()->Record().Memoire.NbSlots = 4;
    ASSERT_TRUE(doc->ReserveSlotsMetier(3));
    auto target = MakeDocController("VX20", 20);
    target->Record().Memoire.NbSlots = 8;
    target->SavePristineRecord();
    CDevModeFonc& mode = target->AddOperatingMode();
    mode.number = 1;
    mode.AddRemarqBloc(40, CDevRemarqBloc::kForbidden, 0);
    target->SelectOperatingMode(1);

    ASSERT_TRUE(doc->ApplyController(*target, true));
    ASSERT_EQ(dialogs.lists.size(), 1u);
    EXPECT_EQ(dialogs.lists[0], (QStringList{"37225", "37224", "B40 (7)"}));
    EXPECT_TRUE(views.crossed[&forbidden.graphic]);
    // The 3 slots reserved under the old controller stay reserved, and the target offers 8, so 8 -
    // 3 = 5 remain free.
    EXPECT_EQ(doc->GetFreeSlotsMetier(), 5);
    EXPECT_TRUE(graph->calls.contains(QStringLiteral("slot 11")));
    EXPECT_EQ(host.calls, (QStringList{"plots", "layout", "frames 1", "macro state 0", "print texts ", "board language 2"}));
    // The message is posted from the callback that follows each view, so the count equals the
    // host's framesShown of 2.
    EXPECT_EQ(frame.calls.filter(QStringLiteral("post 57649")).size(), 2);
    EXPECT_EQ(frame.calls.last(), QStringLiteral("barmode 3"));

    // Without a visible edit frame the layout fails and the views stay as they are.
    host.editFrameVisible = false;
    host.calls.clear();
    // The plots are refreshed before the visibility of the edit frame is tested, so this is the
    // one host call left when the layout cannot be done.
    EXPECT_FALSE(doc->ApplyController(*target, true));
    EXPECT_EQ(host.calls, QStringList{"plots"});
}

// A failed undo ends with message 37129. When the history supplies an error text, that text comes
// first in a box without a number, written as -1 in the table; an empty text adds no box. A
// successful undo shows nothing.
TEST_F(CommandsTest, AFailedUndoShowsItsTextAndThatUndoIsOff)
{
    ui.texts[37129] = QStringLiteral("37129 La fonction Annuler a été désactivée");
    struct Case {
        bool succeeds;
        const char* text;
        std::vector<int> boxes;
    };
    for (const Case& c : {Case{true, "", {}}, Case{false, "", {37129}}, Case{false, "Disque plein", {-1, 37129}}}) {
        ui.boxes.clear();
        undo->undoSucceeds = c.succeeds;
        undo->undoError = QString::fromUtf8(c.text);
        EXPECT_EQ(doc->Undo(), c.succeeds);
        ASSERT_EQ(ui.boxes.size(), c.boxes.size()) << c.text;
        if (c.boxes.size() == 2) {
            EXPECT_EQ(ui.boxes[0].text, QStringLiteral("Disque plein"));
        }
    }
}

}  // namespace
