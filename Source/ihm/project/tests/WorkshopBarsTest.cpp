// The workshop's bars in the real window: the standard bar, the function
// bar's tabs reaching the frame, the gauge, and a block dragged from the
// palette onto the program.
#include <QApplication>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QDir>
#include <QMimeData>
#include <QTest>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <map>

#include "AppCommandsFixture.h"
#include "FakeAppState.h"
#include "CatalogueWorkshop.h"
#include "FlushedFrame.h"
#include "ProjectMacros.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroDef.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctWizardFolder.h"
#include "shell/ProgramFolders.h"
#include "WorkshopEmulator.h"
#include "WorkshopFixture.h"
#include "base/BaseBuffer.h"
#include "dnd/IhmDragSource.h"
#include "dnd/IhmTransfer.h"
#include "fct/FctBase.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizard.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxPlotES.h"
#include "gfx/IhmGrille.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevExtension.h"
#include "dev/DevBarre.h"
#include "dev/DevBarrePersonnalisee.h"
#include "controls/IhmK7Button.h"
#include "platform/ui/Commands.h"
#include "project/UndoRedoCommand.h"
#include "doc/DocCommands.h"
#include "platform/ui/ControlBar.h"
#include "toolbars/IhmBarFBD.h"
#include "toolbars/IhmBarFct.h"
#include "toolbars/IhmBarStandard.h"
#include "toolbars/IhmK7BarZoomJauge.h"
#include "toolbars/IhmPaletteSource.h"
#include "views/IhmEditView.h"

#include <QTimer>

namespace workshop_bars_test {

template <typename Bar>
Bar* BarOf(CIhmMainFrame& frame, BarKind kind)
{
    k52::ui::ControlBar* bar = frame.Bar(kind);
    return bar ? dynamic_cast<Bar*>(bar->widget()) : nullptr;
}

// Plays a drag's drop on a view at a point, in place of the platform's loop.
struct DropOnView : IIhmDragRunner {
    CIhmBaseView* target = nullptr;
    QPoint at;
    std::uint32_t sourceKind = 0;
    bool dropped = false;
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        QByteArray record = TransferRecordOf(data.get()).value_or(QByteArray());
        CBaseBuffer stream(false, 128);
        if (target && target->ReadDropData(record, stream)) {
            sFctTransferHeader header;
            ReadTransferSource(stream, header);
            sourceKind = header.sourceKind;
        }
        if (!target || target->OnDragEnter(data.get(), 0, at) == kDropEffectNone)
            return;
        const std::uint32_t effect = target->OnDragOver(0, at);
        if (effect != kDropEffectNone)
            dropped = target->OnDrop(data.get(), effect, at);
    }
};

std::vector<CGfxFonction*> BlockGraphics(CIhmBaseView& view)
{
    std::vector<CGfxFonction*> graphics;
    for (CBaseObjet* element : view.Objects().Elements())
        if (element->GetKind() == BaseKind::kGfxFonction)
            graphics.push_back(static_cast<CGfxFonction*>(element));
    return graphics;
}

}  // namespace
using namespace workshop_bars_test;

TEST_F(WorkshopFixture, TheWindowShowsTheWorkshopsBars)
{
    ASSERT_NE(NewProject(), nullptr);
    auto* standard = BarOf<CIhmBarStandard>(Frame(), BarKind::Standard);
    ASSERT_NE(standard, nullptr);
    EXPECT_EQ(standard->GetItemCount(), 25u);

    auto* function = BarOf<CIhmBarFct>(Frame(), BarKind::Function);
    ASSERT_NE(function, nullptr);
    const std::size_t tabs = GetDevBarreFonctions().Onglets().size() + GetDevBarrePersonnalisee().Onglets().size();
    ASSERT_GT(tabs, 1u);
    EXPECT_EQ(function->GetItemCount(), tabs + 3);

    // A click on a tab's button comes back from the frame as its selection.
    CIhmToolBarItem* second = function->Item(2);
    ASSERT_NE(second->window, nullptr);
    QTest::mouseClick(second->window, Qt::LeftButton);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(second->window->GetCheck(), 1);
    ASSERT_NE(function->GetCurrentTab(), nullptr);
    EXPECT_EQ(function->GetCurrentTab()->displayPosition, 1);
    // The palette follows with that tab (its buttons: PaletteWorkshop).
    auto* palette = BarOf<CIhmBarFBD>(Frame(), BarKind::Fbd);
    ASSERT_NE(palette, nullptr);
    EXPECT_EQ(palette->GetCurrentTab(), function->GetCurrentTab());

    auto* strip = BarOf<CIhmK7BarZoomJauge>(Frame(), BarKind::ZoomGauge);
    ASSERT_NE(strip, nullptr);
    strip->resize(900, CIhmK7BarZoomJauge::kHeight);
    Frame().show();
    ASSERT_FALSE(ShownFrame(*strip).isNull()) << "on the screen before the gauge moves";
    Frame().SetJauge(200, 100, true);
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("50%"));
    const QImage picture = ShownFrame(*strip);
    const QRect gauge = strip->GaugeRect();
    const int inside = gauge.width() - 4;
    const QColor fill(0xDE, 0xDF, 0xDF);
    EXPECT_EQ(QColor(picture.pixel(gauge.left() + 2 + inside / 4, gauge.center().y())), fill);
    EXPECT_NE(QColor(picture.pixel(gauge.left() + 2 + inside * 3 / 4, gauge.center().y())), fill);
}

// The slot gauge shows the program's slots while it is open; File > Close
// of the last document takes them off the strip: the gauge stayed on it with
// the closed program's share.
TEST_F(WorkshopFixture, TheSlotGaugeGoesWithTheLastDocumentClosed)
{
    FakeAppState appState;
    appState.gauge = true;
    struct AppStateScope {
        explicit AppStateScope(IBaseAppState* state) : previous(GetBaseAppState()) { SetBaseAppState(state); }
        ~AppStateScope() { SetBaseAppState(previous); }
        IBaseAppState* previous;
    } appStateScope(&appState);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_NE(project, nullptr);
    auto* strip = BarOf<CIhmK7BarZoomJauge>(Frame(), BarKind::ZoomGauge);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(project->GetController(), nullptr);
    project->GetController()->Record().Memoire.NbSlots = 8;
    const int total = project->GetNbSlotsMetier();
    ASSERT_EQ(total, 8);
    ASSERT_TRUE(project->ReserveSlotsMetier(total / 2));
    project->OnProgramChanged();
    EXPECT_TRUE(strip->IsGaugeShown());
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("%1%").arg(total / 2 * 100 / total));
    project->SetModifiedFlag(false);

    ASSERT_TRUE(Run(CIhmFrameProjetDoc::kCmdFileClose));
    QCoreApplication::processEvents();
    EXPECT_FALSE(strip->IsGaugeShown());
    EXPECT_EQ(strip->GaugeText(), QStringLiteral("0%"));
}

namespace workshop_bars_test {

// The window with the palette built, on a new project.
struct RecordDrag : IIhmDragRunner {
    std::unique_ptr<QMimeData> data;
    void Run(QWidget*, std::unique_ptr<QMimeData> dragged) override { data = std::move(dragged); }
};

struct PaletteWorkshop : CatalogueWorkshop {
    ~PaletteWorkshop() override { GetDevBarrePersonnalisee().DeleteAllOnglets(); }
    bool Start()
    {
        // The user tabs a first session starts with.
        if (GetDevBarrePersonnalisee().Onglets().empty())
            GetDevBarrePersonnalisee().CreateDefaultOnglets();
        if (!BuildPalette())
            return false;
        project = NewProject();
        view = project ? dynamic_cast<CIhmEditView*>(project->GetWindowObjectPart(kViewEdit)) : nullptr;
        function = BarOf<CIhmBarFct>(Frame(), BarKind::Function);
        palette = BarOf<CIhmBarFBD>(Frame(), BarKind::Fbd);
        if (!view || !function || !palette)
            return false;
        Frame().resize(1000, 800);
        Frame().show();
        return true;
    }
    // Chooses the tab with a click on its function-bar button.
    void ChooseTab(CIhmToolBarItem& tab)
    {
        QTest::mouseClick(tab.window, Qt::LeftButton);
        QCoreApplication::sendPostedEvents();
    }
    // The user tabs' buttons, or the others'.
    std::vector<CIhmToolBarItem*> Tabs(bool user)
    {
        std::vector<CIhmToolBarItem*> tabs;
        for (unsigned i = 0; i < function->GetItemCount(); ++i) {
            CIhmToolBarItem* item = function->Item(i);
            if (item->window && item->command >= CIhmBarFct::kFirstCommand && item->command <= CIhmBarFct::kLastCommand)
                if (CDevBarreFonctionsOnglet* tab = function->TabOf(item->command); tab && (tab->type == CDevBarreFonctionsOnglet::kUser) == user)
                    tabs.push_back(item);
        }
        return tabs;
    }
    // The first tab of the catalogue, chosen, whose palette offers a block
    // that may be placed: its button, and the model.
    std::pair<CIhmK7Button*, CFctBase*> PlaceableBlock()
    {
        for (CIhmToolBarItem* tab : Tabs(false)) {
            ChooseTab(*tab);
            EXPECT_EQ(palette->GetCurrentTab(), function->GetCurrentTab());
            for (unsigned j = 0; j < palette->GetItemCount(); ++j) {
                CIhmToolBarItem* item = palette->Item(j);
                auto* block = dynamic_cast<CFctBase*>(palette->ObjectOf(item->command));
                if (block && item->window && item->window->isEnabled())
                    return {item->window, block};
            }
        }
        return {nullptr, nullptr};
    }
    // The catalogue's macro tab.
    CIhmToolBarItem* MacroTab()
    {
        for (CIhmToolBarItem* tab : Tabs(false))
            if (function->TabOf(tab->command)->type == CDevBarreFonctionsOnglet::kMacros)
                return tab;
        return nullptr;
    }
    // The palette's item of the model or wizard on the current tab.
    CIhmToolBarItem* ItemOf(CBaseObjet* object)
    {
        for (unsigned i = 0; i < palette->GetItemCount(); ++i)
            if (palette->ObjectOf(palette->Item(i)->command) == object)
                return palette->Item(i);
        return nullptr;
    }
    // A new macro of the program, selected on the sheet.
    bool SelectNewProgramMacro(const QString& identifier)
    {
        CFctMacro* macro = AddProjectMacro(*project, identifier, 5);
        auto* graphic = dynamic_cast<CGfxFonction*>(macro->CreateGfxFonction());
        if (!graphic)
            return false;
        graphic->MoveTo({300, 200});
        view->Objects().Add(graphic);
        view->AddSelectionMark(graphic);
        view->Selection().SetAnchor(graphic->GetTopLeft());
        return true;
    }
    // The selection dragged from the sheet, the runner playing the drag;
    // then the loop the drag returns to runs what the drop left it.
    void DragSelection(IIhmDragRunner& runner)
    {
        SetDragRunner(&runner);
        view->GetDragSource()->StartDrag(view->Selection(), view, view->GetWindowHandle(), kDragDepthView);
        SetDragRunner(nullptr);
        QCoreApplication::sendPostedEvents();
    }
    // A new macro of the program, selected on the sheet and dragged from
    // there: the drag's data, null when none.
    std::unique_ptr<QMimeData> DragProgramMacro(const QString& identifier)
    {
        if (!SelectNewProgramMacro(identifier))
            return nullptr;
        RecordDrag recorder;
        DragSelection(recorder);
        return std::move(recorder.data);
    }

    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditView* view = nullptr;
    CIhmBarFct* function = nullptr;
    CIhmBarFBD* palette = nullptr;
};

}  // namespace

// Each tab of the catalogue chosen with a click fills the palette with its
// buttons, each giving a block of the block library or a wizard of blocks.
TEST_F(PaletteWorkshop, EachTabsButtonsGiveTheirBlocks)
{
    ASSERT_TRUE(Start());
    const std::vector<CIhmToolBarItem*> tabs = Tabs(false);
    ASSERT_FALSE(tabs.empty());
    unsigned buttons = 0;
    for (CIhmToolBarItem* tab : tabs) {
        ChooseTab(*tab);
        ASSERT_EQ(palette->GetCurrentTab(), function->GetCurrentTab());
        for (unsigned i = 0; i < palette->GetItemCount(); ++i) {
            CIhmToolBarItem* item = palette->Item(i);
            if (!item->window || CIhmK7ToolBar::IsScrollArrow(item->command))
                continue;  // a separator or a scroll arrow
            ++buttons;
            // A block of the library, or a wizard that makes blocks (the timers').
            CBaseObjet* object = palette->ObjectOf(item->command);
            EXPECT_TRUE(dynamic_cast<CFctBase*>(object) || dynamic_cast<CFctBaseWizard*>(object))
                << "tab " << function->GetCurrentTab()->displayPosition << ", item " << i;
        }
    }
    EXPECT_GT(buttons, tabs.size()) << "the catalogue's tabs offer blocks";
}

// The palette of the chosen tab shows the blocks of the program's controller
// after the controller's change is undone and done again, not those of the
// controller the step left.
TEST_F(PaletteWorkshop, AnUndoneControllerChangeGivesThePaletteTheBlocksOfTheControllerBack)
{
    ASSERT_TRUE(Start());
    ScriptedModuleChoice wizard;
    SetModuleChoiceWizard(&wizard);
    struct Restore {
        ~Restore() { SetModuleChoiceWizard(nullptr); }
    } restore;
    // The current tab's blocks and whether each may be placed.
    const auto shown = [this] {
        std::vector<std::pair<CBaseObjet*, bool>> items;
        for (unsigned i = 0; i < palette->GetItemCount(); ++i) {
            CIhmToolBarItem* item = palette->Item(i);
            if (item->window && !CIhmK7ToolBar::IsScrollArrow(item->command))
                items.emplace_back(palette->ObjectOf(item->command), item->window->isEnabled());
        }
        return items;
    };
    const std::string first = project->GetController()->GetName().toStdString();
    // A tab and a choice whose blocks there differ: another controller, or
    // this one with an extension.
    struct Choice {
        const CDevVexa* controller;
        const CDevExtension* extension;
    };
    std::vector<Choice> choices;
    const CDevVexa* same = nullptr;
    for (CBaseObjet* object : catalogue.Elements()) {
        auto* controller = dynamic_cast<CDevVexa*>(object);
        if (controller && controller->GetName() == project->GetController()->GetName())
            same = controller;
        else if (controller)
            choices.push_back({controller, nullptr});
    }
    ASSERT_NE(same, nullptr);
    for (CBaseObjet* object : catalogue.Elements())
        if (auto* extension = dynamic_cast<CDevExtension*>(object))
            choices.push_back({same, extension});
    using Shown = std::vector<std::pair<CBaseObjet*, bool>>;
    const std::vector<CIhmToolBarItem*> tabs = Tabs(false);
    Shown before, changed;
    bool found = false;
    for (const Choice& choice : choices) {
        std::vector<Shown> tabsBefore;
        for (CIhmToolBarItem* tab : tabs) {
            ChooseTab(*tab);
            tabsBefore.push_back(shown());
        }
        wizard.Choose(choice.controller);
        if (choice.extension) {
            auto extension = std::make_unique<CDevExtension>();
            extension->CopyRecord(*choice.extension);
            extension->position = 2;
            wizard.chosen->AddExtension(extension.release());
        }
        ASSERT_TRUE(Run(kDocCmdModuleChoice + 1));
        QCoreApplication::sendPostedEvents();
        if (!project->CanUndo())
            continue;
        // The tab left chosen is the first whose blocks differ.
        for (std::size_t i = 0; i < tabs.size() && !found; ++i) {
            ChooseTab(*tabs[i]);
            changed = shown();
            before = tabsBefore[i];
            found = changed != before;
        }
        if (found)
            break;
        RunUndoRedo(*project, false);
    }
    ASSERT_TRUE(found) << "no tab shows other blocks on another controller";
    RunUndoRedo(*project, false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(project->GetController()->GetName().toStdString(), first);
    EXPECT_TRUE(shown() == before) << "the palette keeps the blocks of the controller undone";
    RunUndoRedo(*project, true);
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(shown() == changed) << "the palette keeps the blocks of the controller redone";
}

TEST_F(PaletteWorkshop, ABlockDraggedFromThePaletteLandsInTheProgramWhereItIsDropped)
{
    ASSERT_TRUE(Start());
    auto [button, model] = PlaceableBlock();
    ASSERT_NE(button, nullptr) << "no tab of the palette offers a block";

    const BaseRect sheet = view->GetGrille()->GetRect();
    const BasePoint target{sheet.left + 300, sheet.top + 200};
    const BasePoint client = view->DocToClientPoint(target, 1);
    DropOnView runner;
    runner.target = view;
    runner.at = {client.x, client.y};
    SetDragRunner(&runner);
    auto* program = static_cast<CFctGestFonction*>(project->GetBlockList());
    const int blocks = program->GetCount();
    // A press on the button starts the drag.
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    SetDragRunner(nullptr);

    EXPECT_EQ(runner.sourceKind, kDndKindPalette);
    ASSERT_TRUE(runner.dropped);
    const std::vector<CGfxFonction*> graphics = BlockGraphics(*view);
    ASSERT_EQ(graphics.size(), 1u);
    CFctBase* placed = graphics.front()->GetGraphicBlock();
    ASSERT_NE(placed, nullptr);
    EXPECT_NE(placed, model) << "the palette's model stays on the palette";
    EXPECT_EQ(placed->GetType(), model->GetType());
    EXPECT_EQ(program->GetCount(), blocks + 1);
    EXPECT_TRUE(program->Find(placed));
    // Carried by its centre, it lands around the drop point.
    const BaseRect r = graphics.front()->Rect();
    EXPECT_LE(r.left, target.x);
    EXPECT_GE(r.right, target.x);
    EXPECT_LE(r.top, target.y);
    EXPECT_GE(r.bottom, target.y);
}

// An input block dragged from the palette onto an input terminal that does
// not take its kind (the analogue input on a digital-only terminal): the
// box says the types do not match, and once answered the block stands
// inside the sheet, moved off the terminal by twice the terminal's width
// and 5 and level with its top, left free; the drop is one step that undo
// takes back. The screen shows the terminal as before and the block at its
// new place.
TEST_F(PaletteWorkshop, AnInputBlockDroppedOnATerminalThatRefusesItsKindStandsBesideIt)
{
    ASSERT_TRUE(Start());
    std::vector<CGfxPlotES*> inputs;
    for (CBaseObjet* element : view->GetPlotList()->Elements())
        if (auto* terminal = dynamic_cast<CGfxPlotES*>(element); terminal && terminal->IsInput())
            inputs.push_back(terminal);
    std::sort(inputs.begin(), inputs.end(),
              [](CGfxPlotES* x, CGfxPlotES* y) { return x->Rect().top < y->Rect().top; });
    // The first palette block that one input terminal takes and a higher
    // one refuses.
    CIhmK7Button* button = nullptr;
    CGfxPlotES* refusing = nullptr;
    for (CIhmToolBarItem* tab : Tabs(false)) {
        ChooseTab(*tab);
        for (unsigned i = 0; i < palette->GetItemCount() && !button; ++i) {
            CIhmToolBarItem* item = palette->Item(i);
            auto* model = dynamic_cast<CFctBase*>(palette->ObjectOf(item->command));
            if (!model || !item->window || !item->window->isEnabled() || model->GetFamily() != kFamilyStandard)
                continue;
            const auto taking = std::find_if(inputs.begin(), inputs.end(),
                                             [model](CGfxPlotES* t) { return t->AcceptsBlock(model); });
            const auto refused = std::find_if(inputs.begin(), taking,
                                              [model](CGfxPlotES* t) { return !t->AcceptsBlock(model); });
            if (taking != inputs.end() && refused != taking) {
                button = item->window;
                refusing = *refused;
            }
        }
        if (button)
            break;
    }
    ASSERT_NE(button, nullptr) << "no palette block that one input terminal takes and another refuses";

    const BaseRect t = refusing->Rect();
    const BaseRect clientTerminal = view->DocToClientRect(t, 1);
    const QRect terminalOnScreen(clientTerminal.left, clientTerminal.top, clientTerminal.right - clientTerminal.left,
                                 clientTerminal.bottom - clientTerminal.top);
    const QImage terminalBefore = ShownFrame(*view->Viewport(), terminalOnScreen);
    ASSERT_FALSE(terminalBefore.isNull());
    const QImage sheetBefore = FlushedFrame(*view->Viewport());
    auto* program = static_cast<CFctGestFonction*>(project->GetBlockList());
    const int blocks = program->GetCount();
    const std::size_t boxes = host.shown().size();

    const BasePoint middle = view->DocToClientPoint({(t.left + t.right) / 2, (t.top + t.bottom) / 2}, 1);
    DropOnView runner;
    runner.target = view;
    runner.at = {middle.x, middle.y};
    SetDragRunner(&runner);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    SetDragRunner(nullptr);
    ASSERT_TRUE(runner.dropped);

    ASSERT_EQ(host.shown().size(), boxes + 1);
    EXPECT_EQ(host.shown().back().text, Text(37125));
    const std::vector<CGfxFonction*> graphics = BlockGraphics(*view);
    ASSERT_EQ(graphics.size(), 1u);
    CGfxFonction* block = graphics.front();
    EXPECT_EQ(program->GetCount(), blocks + 1);
    EXPECT_EQ(block->GetTerminal(), nullptr);
    EXPECT_FALSE(refusing->IsConnected());
    const BaseRect r = block->Rect();
    EXPECT_EQ(r.top, t.top);
    EXPECT_GT(r.left, t.right) << "inside the sheet, off the terminal";
    // Dropped over the terminal, then moved twice its width and 5 inwards.
    const int step = 2 * (t.right - t.left) + 5;
    EXPECT_TRUE(r.left - step < t.right && r.right - step > t.left) << r.left << " from a terminal at " << t.left;

    QCoreApplication::processEvents();
    EXPECT_EQ(FlushedFrame(*view->Viewport(), terminalOnScreen), terminalBefore) << "the terminal shows free";
    const BaseRect clientBlock = view->DocToClientRect(r, 1);
    const QRect blockOnScreen(clientBlock.left, clientBlock.top, clientBlock.right - clientBlock.left,
                              clientBlock.bottom - clientBlock.top);
    EXPECT_NE(FlushedFrame(*view->Viewport(), blockOnScreen), sheetBefore.copy(blockOnScreen))
        << "the block shows at its new place";

    EXPECT_EQ(project->GetUndoName(), Text(39004));
    ASSERT_TRUE(Run(57643));
    EXPECT_TRUE(BlockGraphics(*view).empty());
    EXPECT_EQ(program->GetCount(), blocks);
}

TEST_F(PaletteWorkshop, ABlockDroppedOnAUserTabGetsItsButtonThereAndNothingEntersTheProgram)
{
    ASSERT_TRUE(Start());
    auto [button, model] = PlaceableBlock();
    ASSERT_NE(button, nullptr);
    RecordDrag recorder;
    SetDragRunner(&recorder);
    QTest::mousePress(button, Qt::LeftButton);
    QTest::mouseRelease(button, Qt::LeftButton);
    SetDragRunner(nullptr);
    ASSERT_NE(recorder.data, nullptr);

    const std::vector<CIhmToolBarItem*> userTabs = Tabs(true);
    ASSERT_FALSE(userTabs.empty());
    ChooseTab(*userTabs.front());
    CDevBarreFonctionsOnglet* tab = palette->GetCurrentTab();
    ASSERT_NE(tab, nullptr);
    ASSERT_EQ(tab->type, CDevBarreFonctionsOnglet::kUser);
    ASSERT_FALSE(tab->HasBouton(model->GetType(), 0));
    auto* program = static_cast<CFctGestFonction*>(project->GetBlockList());
    const int blocks = program->GetCount();

    EXPECT_EQ(palette->OnDragEnter(recorder.data.get(), kKeyLeftButton, {5, 5}), kDropEffectCopy);
    EXPECT_EQ(palette->OnDragOver(kKeyLeftButton, {6, 6}), kDropEffectCopy);
    EXPECT_TRUE(palette->OnDrop(recorder.data.get(), kDropEffectCopy, {6, 6}));
    QCoreApplication::sendPostedEvents();
    EXPECT_TRUE(tab->HasBouton(model->GetType(), 0));
    EXPECT_EQ(program->GetCount(), blocks);
    EXPECT_FALSE(project->IsLoadingTransfer());
    // The tab shows its new button; a second drop adds nothing.
    ASSERT_GE(palette->GetItemCount(), 1u + 2 * palette->ArrowsOffset());
    const unsigned lastBlock = palette->GetItemCount() - 1 - palette->ArrowsOffset();
    EXPECT_EQ(palette->ObjectOf(palette->Item(lastBlock)->command), model);
    const std::size_t buttons = tab->Boutons().size();
    EXPECT_EQ(palette->OnDragEnter(recorder.data.get(), kKeyLeftButton, {5, 5}), kDropEffectNone);
    palette->OnDrop(recorder.data.get(), kDropEffectCopy, {6, 6});
    EXPECT_EQ(tab->Boutons().size(), buttons);
}

// A program's macro dragged from the sheet: the macro tab writes it into the
// library once (a second drop names the identifier already there), then a
// user tab takes a button for the library's macro; the program keeps its
// blocks.
TEST_F(PaletteWorkshop, AMacroDroppedOnTheMacroTabJoinsTheLibraryAndThenAUserTab)
{
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');
    ASSERT_TRUE(Start());
    // After the window, which installs its own library host.
    IconWritingHost library;
    IFctLibraryHost* previousLibrary = GetFctLibraryHost();
    SetFctLibraryHost(&library);

    const std::unique_ptr<QMimeData> drag = DragProgramMacro(QStringLiteral("PUMP"));
    ASSERT_NE(drag, nullptr);
    auto* graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
    const int blocks = graph->GetCount();
    const std::size_t definitions = graph->MacroDefs().size();

    CIhmToolBarItem* macroTab = MacroTab();
    ASSERT_NE(macroTab, nullptr);
    ChooseTab(*macroTab);
    EXPECT_EQ(palette->OnDragEnter(drag.get(), kKeyLeftButton, {5, 5}), kDropEffectCopy);
    EXPECT_TRUE(palette->OnDrop(drag.get(), kDropEffectCopy, {6, 6}));
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    EXPECT_NE(CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP")), nullptr);
    const std::uint16_t key = CFctMacroList::Instance().FindKeyByName(QStringLiteral("PUMP"));
    EXPECT_NE(key, 0);
    EXPECT_EQ(GetModelPaletteSource().StoredFormat(CFctGestModele::Instance().FindWizard(key)),
              CIhmBarFBD::kCurrentMacroFormat);
    EXPECT_EQ(graph->GetCount(), blocks);
    EXPECT_EQ(graph->MacroDefs().size(), definitions);
    EXPECT_FALSE(project->IsLoadingTransfer());

    palette->OnDragEnter(drag.get(), kKeyLeftButton, {5, 5});
    palette->OnDrop(drag.get(), kDropEffectCopy, {6, 6});
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().front().text,
              FormatText(LoadResString(36717), {QStringLiteral("PUMP")}));

    const std::vector<CIhmToolBarItem*> userTabs = Tabs(true);
    ASSERT_FALSE(userTabs.empty());
    ChooseTab(*userTabs.front());
    CDevBarreFonctionsOnglet* tab = palette->GetCurrentTab();
    EXPECT_EQ(palette->OnDragEnter(drag.get(), kKeyLeftButton, {5, 5}), kDropEffectCopy);
    EXPECT_TRUE(palette->OnDrop(drag.get(), kDropEffectCopy, {6, 6}));
    EXPECT_TRUE(tab->HasBouton(key, 2));
    EXPECT_EQ(graph->GetCount(), blocks);

    // Reconfigured with the same identifier from the macro tab: written
    // again, its button back in its place, its sheet kept.
    QTemporaryDir temporary;
    const QByteArray formerTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temporary.path().toLocal8Bit());
    QFile sheet(GetDocPdfPath(QStringLiteral("PUMP"), QStringLiteral("PUMP")));
    ASSERT_TRUE(sheet.open(QIODevice::WriteOnly));
    sheet.write("%PDF");
    sheet.close();
    const int place = tab->FindBouton(key, 2);
    std::vector<QString> configured;
    SetMacroReconfigurationDialog([&configured](IFctDocument*, CFctMacroDef& definition, bool silent) {
        configured.push_back(definition.GetIdentifier() + (silent ? QStringLiteral(" silent") : QString()));
        return true;
    });
    ChooseTab(*macroTab);
    CIhmToolBarItem* button = ItemOf(CFctGestModele::Instance().FindWizard(key));
    ASSERT_NE(button, nullptr);
    palette->SetMenuRunner([](const PopupEntries&, QPoint) { return int(CIhmBarFBD::kMenuReconfigure); });
    palette->ShowContextMenu(button->command);
    SetMacroReconfigurationDialog(nullptr);
    EXPECT_EQ(configured, std::vector<QString>{QStringLiteral("PUMP")});
    EXPECT_EQ(host.shown().size(), 1u) << host.shown().back().text.toStdString();
    const std::uint16_t rewritten = CFctMacroList::Instance().FindKeyByName(QStringLiteral("PUMP"));
    ASSERT_NE(rewritten, 0);
    EXPECT_EQ(tab->FindBouton(rewritten, 2), place);
    EXPECT_TRUE(QFileInfo(sheet.fileName()).isFile());
    if (formerTemp.isEmpty())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", formerTemp);

    RemoveWizardFolder(GetWizardFolder(QStringLiteral("PUMP")));
    SetFctLibraryHost(previousLibrary);
    SetUserDataFolderOverride(QString());
}

namespace workshop_bars_test {

// The window with a program's macro PUMP put into the library by a drop on
// the macro tab, the library in a user data folder of the case's own and
// written through the workshop's library host.
struct LibraryPumpWorkshop : PaletteWorkshop {
    void SetUp() override
    {
        SetUserDataFolderOverride(data.path() + u'/');
        ASSERT_TRUE(Start());
        // After the window, which installs its own library host.
        previousLibrary = GetFctLibraryHost();
        SetFctLibraryHost(&library);
        libraryInstalled = true;
        drag = DragProgramMacro(QStringLiteral("PUMP"));
        ASSERT_NE(drag, nullptr);
        macroTab = MacroTab();
        ASSERT_NE(macroTab, nullptr);
        ChooseTab(*macroTab);
        palette->OnDragEnter(drag.get(), kKeyLeftButton, {5, 5});
        ASSERT_TRUE(palette->OnDrop(drag.get(), kDropEffectCopy, {6, 6}));
        pump = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP"));
        ASSERT_NE(pump, nullptr);
    }
    void TearDown() override
    {
        if (libraryInstalled)
            SetFctLibraryHost(previousLibrary);
        SetUserDataFolderOverride(QString());
    }

    QTemporaryDir data;
    IconWritingHost library;
    IFctLibraryHost* previousLibrary = nullptr;
    bool libraryInstalled = false;
    std::unique_ptr<QMimeData> drag;
    CIhmToolBarItem* macroTab = nullptr;
    CFctWizardMacro* pump = nullptr;
};

// The desktop's drag, in the process: the data enters the widget, moves
// over it and drops there (at its centre unless told, with the keys held);
// what the boxes showed by the drop's end is noted.
struct DropOnWidget : IIhmDragRunner {
    DropOnWidget(QWidget& target, const k52::platform::ScriptedMessageHost& host) : target(target), host(host) {}
    void Run(QWidget*, std::unique_ptr<QMimeData> data) override
    {
        const QPoint at = point.isNull() ? target.rect().center() : point;
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
        QApplication::sendEvent(&target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton, keys);
        move.setDropAction(keys & Qt::ControlModifier ? Qt::CopyAction : Qt::MoveAction);
        QApplication::sendEvent(&target, &move);
        QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::NoButton, keys);
        drop.setDropAction(move.isAccepted() ? move.dropAction() : Qt::IgnoreAction);
        QApplication::sendEvent(&target, &drop);
        dropped = drop.isAccepted();
        shownBeforeTheEnd = host.shown().size();
    }
    QWidget& target;
    const k52::platform::ScriptedMessageHost& host;
    QPoint point;
    Qt::KeyboardModifiers keys;
    bool dropped = false;
    std::size_t shownBeforeTheEnd = 0;
};

// The library host that chooses the first macro of a library macro's body
// when it is asked which, and counts the times it was asked.
struct FirstMacroChooser : IconWritingHost {
    int RunMacroWizardDialog(CFctWizardMacro& wizard, CBaseGestObjet& receiver) override
    {
        ++asked;
        CBaseObjet* block = wizard.CreateBlock();
        if (!block)
            return 0;
        receiver.Add(block);
        return 1;
    }
    int asked = 0;
};

// The graphics of the macros on the view's sheet.
std::vector<CGfxFonction*> MacroGraphics(CIhmBaseView& view)
{
    std::vector<CGfxFonction*> macros;
    for (CGfxFonction* graphic : BlockGraphics(view))
        if (dynamic_cast<CFctMacro*>(graphic->GetGraphicBlock()))
            macros.push_back(graphic);
    return macros;
}

// Every file of a folder with its bytes, by name.
std::map<QString, QByteArray> FolderFiles(const QString& folder)
{
    std::map<QString, QByteArray> files;
    for (const QFileInfo& info : QDir(folder).entryInfoList(QDir::Files)) {
        QFile file(info.filePath());
        files[info.fileName()] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
    return files;
}

}  // namespace workshop_bars_test

// A macro dragged from the sheet onto the macro tab that cannot join the
// library (its identifier is there already) says so once the drag is over:
// a box of the drop's own inside the desktop's drag loop, one after
// another, brought the workshop down.
TEST_F(PaletteWorkshop, TheMacroTabTellsWhyADroppedMacroDidNotJoinTheLibraryOnceTheDragIsOver)
{
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');
    ASSERT_TRUE(Start());
    IconWritingHost library;
    IFctLibraryHost* previousLibrary = GetFctLibraryHost();
    SetFctLibraryHost(&library);
    CIhmToolBarItem* macroTab = MacroTab();
    ASSERT_NE(macroTab, nullptr);
    ChooseTab(*macroTab);
    ASSERT_TRUE(SelectNewProgramMacro(QStringLiteral("PUMP")));

    DropOnWidget first(*palette, host);
    DragSelection(first);
    ASSERT_TRUE(first.dropped);
    ASSERT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();
    ASSERT_TRUE(CFctMacroList::Instance().HasName(QStringLiteral("PUMP")));

    DropOnWidget again(*palette, host);
    DragSelection(again);
    EXPECT_TRUE(again.dropped);
    EXPECT_EQ(again.shownBeforeTheEnd, 0u) << "a box showed inside the drag";
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().front().text, FormatText(LoadResString(36717), {QStringLiteral("PUMP")}));

    RemoveWizardFolder(GetWizardFolder(QStringLiteral("PUMP")));
    SetFctLibraryHost(previousLibrary);
    SetUserDataFolderOverride(QString());
}

// A library macro dragged from the macro tab onto the sheet asks which of
// its macros to place once the drag is over: a window run inside the
// desktop's drag loop, which delivers the drop, could bring the workshop
// down. The drop still places the macro chosen where it was dropped, and
// one undo takes it back.
TEST_F(LibraryPumpWorkshop, AMacroOfTheLibraryDroppedOnTheSheetIsChosenOnceTheDragIsOver)
{
    FirstMacroChooser chooser;
    SetFctLibraryHost(&chooser);
    CIhmToolBarItem* button = ItemOf(pump);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->window, nullptr);
    auto* graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
    const std::size_t macros = MacroGraphics(*view).size();
    const int blocks = graph->GetCount();

    const BaseRect sheet = view->GetGrille()->GetRect();
    // Clear of the program's own PUMP.
    const BasePoint target{sheet.left + 100, sheet.top + 400};
    const BasePoint client = view->DocToClientPoint(target, 1);
    DropOnWidget drop(*view->Viewport(), host);
    drop.point = {client.x, client.y};
    SetDragRunner(&drop);
    // A press on the button starts the drag.
    QTest::mousePress(button->window, Qt::LeftButton);
    QTest::mouseRelease(button->window, Qt::LeftButton);
    SetDragRunner(nullptr);
    ASSERT_TRUE(drop.dropped);
    EXPECT_EQ(chooser.asked, 0) << "asked inside the drag";
    EXPECT_EQ(graph->GetCount(), blocks);

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(chooser.asked, 1);
    const std::vector<CGfxFonction*> placed = MacroGraphics(*view);
    ASSERT_EQ(placed.size(), macros + 1);
    auto* macro = static_cast<CFctMacro*>(placed.back()->GetGraphicBlock());
    EXPECT_EQ(macro->GetMacroDef()->GetIdentifier(), QStringLiteral("PUMP"));
    EXPECT_EQ(graph->GetCount(), blocks + 1);
    const BaseRect r = placed.back()->Rect();
    EXPECT_TRUE(r.left <= target.x && target.x <= r.right && r.top <= target.y && target.y <= r.bottom)
        << "placed away from the drop";
    EXPECT_TRUE(host.shown().empty()) << host.shown().front().text.toStdString();

    RunUndoRedo(*project, false);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(MacroGraphics(*view).size(), macros);
    EXPECT_EQ(graph->GetCount(), blocks);
    SetFctLibraryHost(&library);
}

// A copy of a macro without an identifier dropped on the sheet says why
// its identifier is asked, then asks it, once the drag is over and in that
// order: inside the desktop's drag loop the question ran at once and the
// notice, kept for the drag's end, came after it.
TEST_F(PaletteWorkshop, ACopiedMacroWithoutIdentifierIsNamedOnceTheDragIsOverAfterTheReason)
{
    ASSERT_TRUE(Start());
    ASSERT_TRUE(SelectNewProgramMacro(QString()));
    std::vector<std::size_t> shownWhenAsked;
    SetMacroConfigRunner([this, &shownWhenAsked](CIhmProjetDoc*, CFctMacroDef& definition) {
        shownWhenAsked.push_back(host.shown().size());
        definition.SetIdentifier(QStringLiteral("ADD"));
        return true;
    });
    const std::size_t macros = MacroGraphics(*view).size();
    const BaseRect sheet = view->GetGrille()->GetRect();
    const BasePoint client = view->DocToClientPoint({sheet.left + 100, sheet.top + 400}, 1);
    DropOnWidget copy(*view->Viewport(), host);
    copy.point = {client.x, client.y};
    copy.keys = Qt::ControlModifier;
    SetDragRunner(&copy);
    view->GetDragSource()->StartDrag(view->Selection(), view, view->GetWindowHandle(), kDragDepthView);
    SetDragRunner(nullptr);
    ASSERT_TRUE(copy.dropped);
    EXPECT_TRUE(shownWhenAsked.empty()) << "asked inside the drag";
    EXPECT_EQ(copy.shownBeforeTheEnd, 0u);

    QCoreApplication::sendPostedEvents();
    SetMacroConfigRunner(nullptr);
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown().front().text, LoadResString(37676));
    EXPECT_EQ(shownWhenAsked, std::vector<std::size_t>{1u}) << "asked before the reason was told";
    EXPECT_EQ(MacroGraphics(*view).size(), macros + 1);
}

// A library macro that cannot be written again, because another folder of
// the library holds a body under its identifier, stays in the library when
// it is reconfigured: the reason is told, its files are back, the macro tab
// offers it and its button is back in its place on the user tab.
TEST_F(LibraryPumpWorkshop, AMacroThatCannotBeWrittenAgainStaysInTheLibrary)
{
    const QString folder = GetWizardFolder(QStringLiteral("PUMP"));
    const std::map<QString, QByteArray> files = workshop_bars_test::FolderFiles(folder);
    ASSERT_TRUE(files.count(QStringLiteral("data.dat")));
    ChooseTab(*Tabs(true).front());
    CDevBarreFonctionsOnglet* tab = palette->GetCurrentTab();
    palette->OnDragEnter(drag.get(), kKeyLeftButton, {5, 5});
    ASSERT_TRUE(palette->OnDrop(drag.get(), kDropEffectCopy, {6, 6}));
    const int place = tab->FindBouton(pump->GetWizardId(), 2);
    ASSERT_GE(place, 0);

    // The same body in a folder whose texts say NEWM: the macro list names
    // it by its body, PUMP.
    const QString other = GetWizardFolder(QStringLiteral("NEWM"));
    ASSERT_TRUE(QDir().mkpath(other));
    for (auto [name, bytes] : files) {
        if (name.startsWith(QStringLiteral("text_")))
            bytes.replace("ID=PUMP", "ID=NEWM");
        QFile file(other + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    ASSERT_NE(AddLibraryMacro(other, QStringLiteral("PUMP"), QStringLiteral("Pompe")), 0);

    SetMacroReconfigurationDialog([](IFctDocument*, CFctMacroDef&, bool) { return true; });
    ChooseTab(*macroTab);
    CIhmToolBarItem* button = ItemOf(pump);
    ASSERT_NE(button, nullptr);
    palette->SetMenuRunner([](const PopupEntries&, QPoint) { return int(CIhmBarFBD::kMenuReconfigure); });
    palette->ShowContextMenu(button->command);
    SetMacroReconfigurationDialog(nullptr);

    ASSERT_FALSE(host.shown().empty());
    EXPECT_EQ(host.shown().back().text, LoadResString(kTextMacroAlreadyInLibrary));
    EXPECT_TRUE(workshop_bars_test::FolderFiles(folder) == files) << "the macro's files are back";
    CFctWizardMacro* back = CFctGestWizard::Instance().FindByName(QStringLiteral("PUMP"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(QDir(back->GetFolder()).absolutePath(), QDir(folder).absolutePath());
    EXPECT_EQ(tab->FindBouton(back->GetWizardId(), 2), place);
    ChooseTab(*macroTab);
    EXPECT_NE(ItemOf(back), nullptr) << "the macro tab offers it";

    RemoveWizardFolder(folder);
    RemoveWizardFolder(other);
}

// A library macro stored before the current format whose body is damaged
// is told once, when the workshop reads its library: the macro tab, which
// takes each older macro it shows to write it again, finds the body as
// damaged as it was and says nothing more of it.
TEST_F(LibraryPumpWorkshop, AnOlderMacroWithADamagedBodyIsToldOnceAndNotAgainByTheMacroTab)
{
    ChooseTab(*Tabs(true).front());

    // Its body of format 70, cut in the middle of its records.
    const QString body = pump->GetBodyFile();
    QFile file(body);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    file.close();
    bytes = bytes.left(bytes.size() / 2);
    bytes[16] = char(70);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
    file.close();
    ASSERT_EQ(GetModelPaletteSource().StoredFormat(pump), 70);

    SetMacroReconfigurationDialog([](IFctDocument*, CFctMacroDef&, bool) { return true; });
    const std::size_t before = host.shown().size();
    const auto naming = [&] {
        return std::count_if(host.shown().begin() + std::ptrdiff_t(before), host.shown().end(),
                             [&](const auto& box) { return box.text.contains(body); });
    };
    // The library read as a program starts tells of it.
    QStringList names;
    project->CheckWorkshopMacros(names);
    EXPECT_EQ(naming(), 1);
    // The macro tab shown, left and shown again.
    ChooseTab(*macroTab);
    ChooseTab(*Tabs(true).front());
    ChooseTab(*macroTab);
    EXPECT_EQ(naming(), 1) << "the macro tab told of the damaged body again";
    EXPECT_EQ(QFile(body).size(), bytes.size()) << "the body is left as it was";
    SetMacroReconfigurationDialog(nullptr);

    RemoveWizardFolder(pump->GetFolder());
}

namespace workshop_bars_test {

// One pass of the window's command update over the bar, as the event loop
// gives it.
bool RunIdleUpdate(k52::ui::ControlBar* bar)
{
    QTimer* idle = bar ? bar->findChild<QTimer*>(QLatin1String(k52::ui::CommandRouter::kIdleTimerName),
                                                  Qt::FindDirectChildrenOnly)
                       : nullptr;
    return idle && QMetaObject::invokeMethod(idle, "timeout");
}

}  // namespace

// The strip's link button in the real window shows the session every
// controller command goes through: the Ethernet button for the emulator's
// link, checked once an order opened it, with the session's text; a click
// closes the link and the button goes unchecked.
TEST_F(ConnectedWorkshop, TheStripsLinkButtonFollowsTheControllersSessionAndAClickClosesIt)
{
    ASSERT_TRUE(LibrariesLoaded());
    ASSERT_TRUE(workshop->Create());
    auto* strip = BarOf<CIhmK7BarZoomJauge>(Frame(), BarKind::ZoomGauge);
    ASSERT_NE(strip, nullptr);
    k52::ui::ControlBar* bar = Frame().Bar(BarKind::ZoomGauge);
    CIhmK7Button* ethernet = strip->EthernetButton();
    CIhmK7Button* usb = strip->UsbButton();

    // No session yet: reading the link makes none.
    ASSERT_TRUE(RunIdleUpdate(bar));
    EXPECT_EQ(FindSessionComm(nullptr), nullptr) << "the strip made a session";
    EXPECT_FALSE(ethernet->isVisibleTo(strip));
    EXPECT_TRUE(usb->isVisibleTo(strip));
    EXPECT_EQ(usb->GetCheck(), 0);
    EXPECT_TRUE(usb->toolTip().isEmpty());

    CDllK52DC46* loader = ConnectToEmulator();
    ASSERT_NE(loader, nullptr);
    CSessionComm* session = FindSessionComm(nullptr);
    ASSERT_NE(session, nullptr);
    ASSERT_EQ(session->GetState(), IDllLinkSession::kClosed);
    ASSERT_TRUE(RunIdleUpdate(bar));
    EXPECT_TRUE(ethernet->isVisibleTo(strip));
    EXPECT_FALSE(usb->isVisibleTo(strip));
    EXPECT_EQ(ethernet->GetCheck(), 0) << "set up, not connected";
    EXPECT_EQ(ethernet->toolTip(), QStringLiteral("Emulator - IP: 127.0.0.1"));

    // An order opens the link; the next pass shows it.
    loader->SetErrorDisplay(0);
    std::uint32_t status = 0;
    std::int32_t result = -1;
    ASSERT_EQ(loader->ReadStatus(kLoaderControllerOwn, &status, &result), 1) << result;
    ASSERT_EQ(session->GetState(), IDllLinkSession::kOpen);
    ASSERT_TRUE(RunIdleUpdate(bar));
    EXPECT_TRUE(ethernet->isVisibleTo(strip));
    EXPECT_EQ(ethernet->GetCheck(), 1);
    EXPECT_EQ(ethernet->toolTip(), session->GetDisplayName());

    QTest::mouseClick(ethernet, Qt::LeftButton);
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed) << "the click closes the link";
    EXPECT_EQ(FindSessionComm(nullptr), session) << "closed, not forgotten";
    ASSERT_TRUE(RunIdleUpdate(bar));
    EXPECT_TRUE(ethernet->isVisibleTo(strip));
    EXPECT_EQ(ethernet->GetCheck(), 0);
    loader->WaitForWorkers();
}
