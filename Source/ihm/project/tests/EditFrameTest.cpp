// The program's edit frame in the workshop's window: what it is made of and
// when its making fails, its title and status texts, the split and the
// splitter's rules, the view switch, the bars of each mode, the macro
// command states and its closing.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QSplitterHandle>
#include <QTest>
#include <QWheelEvent>

#include "CatalogueWorkshop.h"
#include "FctTestSupport.h"
#include "ProjectMacros.h"
#include "WorkshopFixture.h"
#include "ProgramTable.h"
#include "controls/IhmDialogBar.h"
#include "controls/IhmQu2Button.h"
#include "dev/DevVexa.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "doc/DocHosts.h"
#include "fct/FctBlocksOf.h"
#include "BlockInstance.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "project/AppFileCommands.h"
#include "toolbars/IhmK5BarCartouche.h"
#include "views/BaseSplitter.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmLdParamView.h"
#include "views/IhmMacroFrame.h"

namespace {

// Checks the program's edit frame in two ways. Plain tests build a frame by hand from a table of
// replaceable factory functions and a document that does nothing, while fixture tests open a new
// program in the workshop's window and work on the frame it gets. The fixture tests send menu
// commands through Run, read a command's text, check mark and enabled state through State, then
// inspect the frame, its splitter and its bars. Some tests install objects behind global pointers
// or add to a shared list, and clear them again at their end.
const char* const kControlId = "k52ControlId";

// A null widget and a widget without the property both give 0, so a missing view fails the
// comparison with its expected id instead of crashing the test.
int IdOf(const QWidget* widget)
{
    return widget ? widget->property(kControlId).toInt() : 0;
}

// A document of the window layer alone, for the frame's making.
class PlainDocument : public k52::ui::Document {
public:
    // Reports success without touching a file: the tests that use this document look only at the
    // frame made over it.
    bool OnOpenDocument(const QString&) override { return true; }
    bool OnSaveDocument(const QString&) override { return true; }
};

// NewEditFrame comes first in a test: it sets the project pointer, which the test bodies then use
// directly.
struct EditFrameWorkshop : WorkshopFixture {
    // Returns null when either the program or its edit frame is missing, so a caller has one
    // pointer to check before it goes on.
    CIhmEditFrame* NewEditFrame()
    {
        project = NewProject();
        return project ? project->FindEditFrame() : nullptr;
    }
    // Row 0 is the upper pane and any other row means the second one. A null pane, or one that is
    // not a base view, comes back as null, so callers assert the result before using it.
    CIhmBaseView* Pane(CIhmEditFrame& frame, int row)
    {
        return dynamic_cast<CIhmBaseView*>(row == 0 ? frame.Splitter().GetFirstPane()
                                                    : frame.Splitter().GetSecondPane());
    }
    // The frame at a size where each pane scrolls over a large sheet.
    void Size(CIhmEditFrame& frame)
    {
        Frame().resize(800, 600);
        Frame().show();
        // A new program's frame is maximised, so it goes back to normal before it is given a size
        // of its own. The pending events are then processed so that the layout has settled when
        // pane sizes and scroll bars are read.
        frame.showNormal();
        frame.resize(600, 500);
        QCoreApplication::processEvents();
    }
    void SheetOf(CIhmBaseView* view)
    {
        // The sheet is some 5000 units each way, far more than a 600 by 500 frame shows, so the
        // vertical bar has room to move when the wheel turns. The layout is updated after the
        // rectangle is set, since the scrolling depends on it.
        view->SetSheetRect({121, 22, 5121, 5022}, false);
        view->UpdateScrollLayout();
    }
    CIhmFrameProjetDoc* project = nullptr;
};

// Each part that cannot be made fails the frame's making.
TEST(EditFrame, CreationFailsForEachPartThatCannotBeMade)
{
    // The frame is a widget, and Qt needs its application object before any widget is made.
    TestApp();
    using Breaker = void (*)(CEditFrameEntries&);
    // Each case swaps one factory of the default table for one that returns null. The "none" case
    // leaves the table whole and proves that the same setup succeeds, so a failure in another row
    // comes from its replaced part. The lambdas capture nothing, which is what lets them convert
    // to the plain function pointer.
    const std::pair<const char*, Breaker> cases[] = {
        {"none", [](CEditFrameEntries&) {}},
        {"analogue inputs", [](CEditFrameEntries& e) { e.analogInputWindow = [](QWidget*) -> QWidget* { return nullptr; }; }},
        {"simulated time", [](CEditFrameEntries& e) { e.simulatedTimeWindow = []() -> QWidget* { return nullptr; }; }},
        {"function bar", [](CEditFrameEntries& e) { e.functionBarDialog = []() -> QWidget* { return nullptr; }; }},
        {"edit view", [](CEditFrameEntries& e) { e.editView = [](QWidget*) -> k52::ui::View* { return nullptr; }; }},
        {"block list", [](CEditFrameEntries& e) { e.paramView = [](QWidget*) -> CIhmLdParamView* { return nullptr; }; }},
    };
    for (const auto& [name, breaker] : cases) {
        SCOPED_TRACE(name);
        PlainDocument document;
        // The table is made afresh for each case: the frame takes it by move, and one case's
        // broken entry must not reach the next.
        CEditFrameEntries entries = CEditFrameEntries::Defaults();
        breaker(entries);
        CIhmEditFrame frame(std::move(entries));
        // The name is turned into a string so that the texts are compared and not the addresses of
        // two literals. Only "none" expects the making to succeed.
        EXPECT_EQ(frame.Create(document), std::string(name) == "none");
    }
}

// Posted messages: 47 passes its action to the simulated-time window, 44
// does nothing; both are answered 0.
TEST(EditFrame, PostedMessagesReachTheSimulatedTimeWindow)
{
    TestApp();
    std::vector<std::pair<QWidget*, int>> actions;
    CEditFrameEntries entries = CEditFrameEntries::Defaults();
    // The default action is replaced by one that records its window and number, so the test sees
    // what the frame passes on without the real window acting on it.
    entries.simulatedTimeAction = [&actions](QWidget* window, int action) { actions.emplace_back(window, action); };
    PlainDocument document;
    CIhmEditFrame frame(std::move(entries));
    ASSERT_TRUE(frame.Create(document));
    EXPECT_EQ(frame.OnFrameMessage(CIhmEditFrame::kMsgMagnetoAction, 2), 0);
    // The 5 differs from the 2 sent before: if this message were passed on as well, there would be
    // a second record and the count below would fail.
    EXPECT_EQ(frame.OnFrameMessage(CIhmEditFrame::kMsgAnswerZero, 5), 0);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(frame.GetWndMagneto(), 2));
}

// The lookup is a static method that goes by command number alone, so no frame is made here.
TEST(EditFrame, StatusTextsOfTheBarItemsWithoutTheirOwn)
{
    TestApp();
    CShellUserInteraction texts;
    // The interaction object lives on this test's stack while the pointer to it is global, so the
    // pointer is set back to null before the object goes out of scope.
    SetBaseUserInteraction(&texts);
    // Two commands may share a text, as 32977 and 32979 do, and a command without one, here 32980,
    // gives an empty string.
    const std::pair<unsigned, const char*> cases[] = {
        {32976, "Référence du contrôleur"},    {32977, "Référence de l'extension"},
        {32979, "Référence de l'extension"},   {33111, "Propriétés du programme"},
        {33134, "Configuration du programme"}, {42023, "Configuration de la communication du contrôleur"},
        {32980, ""},
    };
    for (const auto& [command, text] : cases)
        EXPECT_EQ(CIhmEditFrame::GetMessageString(command), QString::fromUtf8(text)) << command;
    SetBaseUserInteraction(nullptr);
}

// A new program's window, shown maximised, has a size of its own to go back
// to when restored, not the least one.
TEST_F(EditFrameWorkshop, ANewProgramsWindowRestoredKeepsAUsableSize)
{
    // The main window is created only if it does not exist yet. It gets its size before the
    // program is made, so the new frame is laid out in a window of 1000 by 800.
    ASSERT_TRUE(workshop->Frame() || workshop->Create());
    Frame().resize(1000, 800);
    Frame().show();
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    ASSERT_TRUE(frame->isMaximized());
    // Taken while the frame is still maximised. The restored frame must keep at least half of this
    // area each way: in an area 900 wide, at least 450.
    const QSize area = Frame().MdiArea()->viewport()->size();
    frame->showNormal();
    EXPECT_GE(frame->width(), area.width() / 2) << frame->width() << " of " << area.width();
    EXPECT_GE(frame->height(), area.height() / 2) << frame->height() << " of " << area.height();
}

// New: the edit frame maximised with its parts, the macro frame hidden.
TEST_F(EditFrameWorkshop, NewShowsTheEditFrameWithItsPartsAndHidesTheMacroFrame)
{
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->isMaximized());
    EXPECT_EQ(Frame().MdiArea()->activeSubWindow(), frame);
    CIhmMacroFrame* macro = project->FindMacroFrame();
    ASSERT_TRUE(macro);
    EXPECT_FALSE(macro->isVisible()) << "it shows its first view only";
    // An explicit show must leave the frame hidden too, so its state does not merely come from
    // nobody having shown it yet.
    macro->show();
    EXPECT_FALSE(macro->isVisible());

    EXPECT_EQ(frame->Splitter().GetRowCount(), 1);
    EXPECT_EQ(frame->Splitter().GetMaximumRows(), 2);
    EXPECT_EQ(frame->Splitter().GetMinimumPaneSize(), QSize(20, 20));
    // The view on display carries the id 0xE900 and the one waiting behind it 0xE901. Here that is
    // the edit view and the block list.
    EXPECT_EQ(IdOf(frame->GetFirstPane()), 0xE900);
    EXPECT_EQ(frame->GetFirstPane()->GetViewKind(), kViewEdit);
    ASSERT_TRUE(frame->ParamView());
    EXPECT_EQ(IdOf(frame->ParamView()), 0xE901);
    EXPECT_FALSE(frame->ParamView()->isVisible());
    EXPECT_EQ(frame->ParamView()->List()->GetColumnCount(), 7) << "no position column";
    // The cast turns the pane into the type the main window keeps for its command target, so that
    // the two pointers compare as the same object.
    EXPECT_EQ(Frame().GetActiveChild().viewCommands, static_cast<const k52::ui::CommandTarget*>(frame->GetFirstPane()));

    // The frame hands out its bars under a more general type, and the casts reach the bar's own
    // accessors. They are unchecked and rely on the frame making both bars as CIhmDialogBar.
    auto* time = static_cast<CIhmDialogBar*>(frame->GetMagnetoBar());
    auto* functions = static_cast<CIhmDialogBar*>(frame->GetFunctionDialogBar());
    EXPECT_EQ(time->BarId(), 59451);
    EXPECT_EQ(time->windowTitle(), QString::fromUtf8("Saut d'événement Time Prog"));
    EXPECT_EQ(time->Background(), QColor(0xF4, 0xDA, 0x66));
    EXPECT_TRUE(time->Style() & CIhmDialogBar::kStyleSizeFixed);
    EXPECT_EQ(frame->GetWndMagneto()->property("k52ChildId").toInt(), 438);
    EXPECT_EQ(time->FloatingPoint(), QPoint(0, 0));
    EXPECT_EQ(functions->BarId(), 59443);
    EXPECT_EQ(functions->windowTitle(), QStringLiteral("Blocs fonctionnels"));
    EXPECT_TRUE(functions->Style() & CIhmDialogBar::kStyleSizeDynamic);
    EXPECT_EQ(frame->GetBlocBarreFonct()->property("k52DialogTemplate").toUInt(), 2049u);
    EXPECT_TRUE(frame->GetBlocBarreFonct()->isEnabled());
    ASSERT_TRUE(frame->GetAnalogInputWindow());
    EXPECT_EQ(frame->GetAnalogInputWindow()->parentWidget(), frame);

    // The title block, made for the shown program, with its header and
    // controller texts.
    CIhmK5BarCartouche* title = frame->GetTitleBlockBar();
    ASSERT_TRUE(title);
    EXPECT_EQ(IdOf(title), 59440);
    EXPECT_EQ(title->property("k52BarStyle").toUInt(), 0x2800u);
    // Only the presence of an answer is checked for these two labels, not the value inside it.
    EXPECT_TRUE(title->IsShownActive(CIhmK5BarCartouche::kProgrammeLabel).has_value());
    EXPECT_TRUE(title->IsShownActive(CIhmK5BarCartouche::kCommunicationLabel).has_value());
    const ProgramTableHeader& header = project->GetProgramTable()->Header;
    // A header with version 1 and release 0 gives "V: 1.0".
    EXPECT_EQ(title->GetVersionText(), QStringLiteral("V: %1.%2").arg(header.VersProj).arg(header.RelProj));
    EXPECT_EQ(title->GetProgramName(), project->GetController()->GetName());
    EXPECT_TRUE(title->GetInfoText(0).isEmpty()) << "no extension";
    // Its items have no tooltip of their own: they take their status texts.
    for (const auto& [command, tip] : {std::pair<unsigned, const char*>{32976, "Référence du contrôleur"},
                                       {32978, "Référence de l'extension"},
                                       {42023, "Configuration de la communication du contrôleur"}}) {
        CIhmQu2Button* item = title->FindButton(command);
        ASSERT_TRUE(item) << command;
        EXPECT_EQ(item->toolTip(), QString::fromUtf8(tip)) << command;
        // Hovered, it shows the same text in the status bar.
        title->ShowPrompt(static_cast<int>(command));
        EXPECT_EQ(Frame().statusBar()->currentMessage(), QString::fromUtf8(tip)) << command;
    }
    // Asking again for a bar that exists answers 1 and makes no second one: the pointer still
    // equals the one taken at the start.
    EXPECT_EQ(frame->EnsureTitleBlockBar(), 1);
    EXPECT_EQ(frame->GetTitleBlockBar(), title) << "made once";
}

// The import mark follows the program's name and the star stands at the very end. Each depends on
// its own flag, so the two flags give four titles.
TEST_F(EditFrameWorkshop, TheTitleTellsAnImportAndAChange)
{
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    struct Case {
        bool imported;
        bool modified;
        const char* title;
    };
    const Case cases[] = {
        {false, false, "SansTitre1 - Edition"},
        {false, true, "SansTitre1 - Edition*"},
        {true, false, "SansTitre1 (en import) - Edition"},
        {true, true, "SansTitre1 (en import) - Edition*"},
    };
    for (const Case& c : cases) {
        project->SetImportDocument(c.imported);
        static_cast<k52::ui::Document*>(project)->SetModifiedFlag(c.modified);
        frame->UpdateFrameTitle();
        EXPECT_EQ(frame->windowTitle(), QString::fromUtf8(c.title));
    }
    project->SetImportDocument(false);
    // This frame was never created over a document, so it has no program name to put first and its
    // title is the bare word.
    CIhmEditFrame alone;
    EXPECT_EQ(alone.FrameTitle(), QStringLiteral("Edition"));
}

// Split, a drag of the bar to the top, the wheel and the active pane.
TEST_F(EditFrameWorkshop, TheSplitterKeepsTheEditViewAndScrollsOnlyTheActivePane)
{
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    Size(*frame);
    CBaseSplitter& splitter = frame->Splitter();
    // The item's text names what the command would do next, so it changes with the split.
    EXPECT_EQ(State(CIhmEditFrame::kCmdToggleSplit).text, QStringLiteral("&Fractionner la vue"));
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    ASSERT_TRUE(frame->IsSplit());
    EXPECT_EQ(State(CIhmEditFrame::kCmdToggleSplit).text, QStringLiteral("Annuler le &fractionnement"));
    CIhmBaseView* edit = Pane(*frame, 0);
    CIhmBaseView* clone = Pane(*frame, 1);
    ASSERT_TRUE(edit && clone);
    EXPECT_EQ(clone->GetViewKind(), kViewClone);
    // The two heights may differ by the width of the bar plus one pixel: with a bar 5 wide, by up
    // to 6.
    EXPECT_NEAR(splitter.sizes()[0], splitter.sizes()[1], splitter.handleWidth() + 1) << "split at mid-height";

    // The wheel over the clone scrolls the active pane only.
    SheetOf(edit);
    SheetOf(clone);
    QTest::mouseClick(clone->Viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    // The clone is made active explicitly and checked before the wheel is sent, since the
    // scrolling below depends on which pane is active and not on where the pointer is.
    splitter.SetActivePane(clone);
    ASSERT_EQ(splitter.GetActivePane(), clone);
    const int editBefore = edit->VerticalBar()->value();
    // In Qt an angle delta of -120 is one notch towards the user, so the pane that takes it
    // scrolls down and its bar's value rises. The same event goes to the clone's viewport twice,
    // and only the active pane differs between the two.
    QWheelEvent wheel(QPointF(10, 10), clone->Viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(clone->Viewport(), &wheel);
    EXPECT_GT(clone->VerticalBar()->value(), 0);
    EXPECT_EQ(edit->VerticalBar()->value(), editBefore);
    // With the edit view active the same wheel over the clone scrolls it.
    splitter.SetActivePane(edit);
    const int cloneAt = clone->VerticalBar()->value();
    QCoreApplication::sendEvent(clone->Viewport(), &wheel);
    EXPECT_GT(edit->VerticalBar()->value(), editBefore);
    EXPECT_EQ(clone->VerticalBar()->value(), cloneAt);

    // A drag that leaves both rows: the clone hands the focus to the edit view.
    splitter.SetActivePane(clone);
    // A QSplitter's handle 0 is always hidden, so handle 1 is the bar between the two panes.
    QSplitterHandle* handle = splitter.handle(1);
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 2));
    // Mouse positions are relative to the handle: from 2 to -30 the bar moves up by about 32
    // pixels, little against half of a 500-pixel frame, so both rows remain.
    QTest::mouseMove(handle, QPoint(5, -30));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, -30));
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.GetRowCount(), 2);
    EXPECT_EQ(splitter.GetActivePane(), edit);

    // The bar dragged to the top: the clone goes, the edit view stays.
    const int top = -handle->mapTo(&splitter, QPoint(0, 0)).y();
    QTest::mousePress(handle, Qt::LeftButton, {}, QPoint(5, 2));
    QTest::mouseMove(handle, QPoint(5, top));
    QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(5, top));
    QCoreApplication::processEvents();
    EXPECT_EQ(splitter.GetRowCount(), 1);
    // This drag squeezes the upper row, where the edit view stands, yet it is the clone that goes.
    // The edit view must remain the same object and take the freed height.
    EXPECT_EQ(splitter.GetFirstPane(), edit);
    EXPECT_FALSE(frame->IsSplit());
    EXPECT_GT(edit->height(), 100);
    EXPECT_EQ(splitter.GetActivePane(), edit);

    // Split and unsplit by the command.
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    ASSERT_TRUE(frame->IsSplit());
    // The same command undoes the split, and the edit view that was there before both the drag and
    // the commands is still the first pane.
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    EXPECT_FALSE(frame->IsSplit());
    EXPECT_EQ(splitter.GetFirstPane(), edit);
}

// Goes to the block list and back with the splitter split, to show that the switch only sets the
// two panes aside and does not undo the split.
TEST_F(EditFrameWorkshop, TheBlockListAndBackKeepTheSplit)
{
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    Size(*frame);
    ASSERT_TRUE(Run(CIhmEditFrame::kCmdToggleSplit));
    // Kept from before the switch, so that the id of this very view can be followed while the
    // splitter is hidden and after it returns.
    k52::ui::View* edit = frame->GetFirstPane();
    EXPECT_EQ(frame->GetActiveViewKind(), kViewEdit);

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdParamView));
    EXPECT_EQ(frame->GetActiveViewKind(), kViewLadderParameters);
    EXPECT_EQ(Frame().GetActiveChild().viewKind, kViewLadderParameters);
    EXPECT_TRUE(frame->ParamView()->isVisible());
    EXPECT_FALSE(frame->Splitter().isVisible());
    EXPECT_FALSE(frame->IsSplit()) << "a disabled splitter does not count as split";
    // The two ids have changed places: 0xE900 goes with whichever view is on display, so it cannot
    // serve as a fixed name for the edit view.
    EXPECT_EQ(IdOf(frame->ParamView()), 0xE900);
    EXPECT_EQ(IdOf(edit), 0xE901);

    ASSERT_TRUE(Run(CIhmEditFrame::kCmdProgramView));
    EXPECT_EQ(frame->GetActiveViewKind(), kViewEdit);
    EXPECT_TRUE(frame->IsSplit());
    EXPECT_TRUE(frame->Splitter().GetSecondPane()->isVisible());
    EXPECT_EQ(IdOf(edit), 0xE900);
    EXPECT_EQ(IdOf(frame->ParamView()), 0xE901);
}

// All three parts are shown before each mode is applied, so whatever is no longer visible
// afterwards was hidden by that mode.
TEST_F(EditFrameWorkshop, EachModeHidesTheBarsItShowedNotForAnImport)
{
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    Size(*frame);
    struct Case {
        int mode;
        bool imported;
        bool time, functions, inputs;  // still visible after
    };
    // Mode 3 hides all three, mode 1 keeps only the function bar and mode 2 hides none. The last
    // row repeats mode 3 with the import flag set, and then nothing is hidden.
    const Case cases[] = {
        {3, false, false, false, false},
        {1, false, false, true, false},
        {2, false, true, true, true},
        {3, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        project->SetImportDocument(c.imported);
        // An earlier case may have hidden these parts. Without showing them again, a part found
        // hidden would say nothing about the mode under test.
        frame->GetMagnetoBar()->show();
        frame->GetFunctionDialogBar()->show();
        frame->GetAnalogInputWindow()->show();
        frame->UpdateBarsForMode(c.mode);
        EXPECT_EQ(frame->GetMagnetoBar()->isVisible(), c.time);
        EXPECT_EQ(frame->GetFunctionDialogBar()->isVisible(), c.functions);
        EXPECT_EQ(frame->GetAnalogInputWindow()->isVisible(), c.inputs);
    }
    project->SetImportDocument(false);
    // The document's bar toggles reach the frame's bars.
    frame->GetMagnetoBar()->hide();
    EXPECT_FALSE(State(CIhmEditFrame::kCmdMagnetoBar).checked);
    // The toggle goes by the bar's own id, the one its BarId gives, and not by the command's
    // number. The bar was hidden just before, so one toggle must show it, and the command's check
    // mark follows.
    frame->ToggleBar(59451);
    EXPECT_TRUE(frame->GetMagnetoBar()->isVisible());
    EXPECT_TRUE(State(CIhmEditFrame::kCmdMagnetoBar).checked);
}

// Closing traces its step whatever the save question answers; Cancel keeps
// the program, No closes it.
TEST_F(EditFrameWorkshop, ClosingTracesItsStepAndAsksFirst)
{
    FakeTrace trace;
    // Only user-command traces are switched on. The trace is a local object behind a global
    // pointer, so the pointer is set back to null at the end of the test.
    trace.enabledKinds = {kFctTraceUserCommand};
    SetFctTrace(&trace);
    CIhmEditFrame* frame = NewEditFrame();
    ASSERT_TRUE(frame);
    // A new program already counts as modified, so the close has something to ask about without
    // any edit being made.
    ASSERT_TRUE(static_cast<k52::ui::Document*>(project)->IsModified());

    // The answer is set before the close, because the question is asked while the close runs.
    host.Answer(k52::platform::kAnswerCancel);
    frame->close();
    QCoreApplication::processEvents();
    ASSERT_EQ(Documents().size(), 1u) << "Cancel keeps the program";
    ASSERT_EQ(trace.closedUnits.size(), 1u);
    // The cancelled close has still traced one complete unit, holding the single line of its step.
    EXPECT_EQ(trace.closedUnits[0], std::vector<std::string>{"STEP 5 2"});

    host.Answer(k52::platform::kAnswerNo);
    frame->close();
    QCoreApplication::processEvents();
    // The program is closed from here on, so neither the frame nor the project pointer is used
    // again.
    EXPECT_TRUE(Documents().empty());
    // One unit comes from the cancelled close and one from the close that went through.
    EXPECT_EQ(trace.closedUnits.size(), 2u);
    SetFctTrace(nullptr);
}

// A controller applied to the shown program: the title block names it.
TEST_F(CatalogueWorkshop, TheTitleBlockNamesTheControllerTheProgramChangesTo)
{
    ASSERT_TRUE(loaded);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    CIhmEditFrame* frame = project->FindEditFrame();
    ASSERT_TRUE(frame && frame->GetTitleBlockBar());
    auto* other = dynamic_cast<CDevVexa*>(catalogue.FindDevice(QString::fromLatin1(kEthernetController), 0));
    ASSERT_TRUE(other);
    // The two names must differ, or the check of the title block below would pass even if nothing
    // had changed.
    ASSERT_NE(other->GetName(), project->GetController()->GetName());
    // A text the change has to clear: were the field empty beforehand, finding it empty afterwards
    // would prove nothing.
    frame->GetTitleBlockBar()->SetInfoText(0, QStringLiteral("stale"));
    ASSERT_TRUE(project->ApplyController(*other, false));
    EXPECT_EQ(frame->GetTitleBlockBar()->GetProgramName(), other->GetName());
    EXPECT_TRUE(frame->GetTitleBlockBar()->GetInfoText(0).isEmpty()) << "no extension";
}

// --- macro command states ---------------------------------------------------------

struct MacroStateWorkshop : CatalogueWorkshop {
    // A new program in its edit frame.
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the tests below use the
        // project, frame, sheet and graph without checking them again.
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        frame = project->FindEditFrame();
        ASSERT_TRUE(frame);
        sheet = dynamic_cast<CIhmBaseView*>(frame->GetFirstPane());
        graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        ASSERT_TRUE(sheet && graph);
    }
    // A block and its graphic on the program sheet.
    CGfxFonction* Place(CFctBase* block, int x)
    {
        // The block must be one whose graphic is a CGfxFonction, since the cast's result is used
        // at once. Callers give each block its own x, 200 apart, so the graphics stand side by
        // side on one row.
        auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
        graphic->MoveTo({x, 100});
        sheet->Objects().Add(graphic);
        return graphic;
    }
    // The caller picks the number, and the tests give each macro of a program a different one. The
    // identifier may be empty, which makes a macro without a name.
    CFctMacro* AddMacro(const QString& identifier, std::uint8_t number)
    {
        return AddProjectMacro(*project, identifier, number);
    }
    void Select(std::initializer_list<CGfxObjet*> graphics)
    {
        // The old selection is dropped first, so the selection becomes exactly the given list, and
        // an empty list selects nothing.
        sheet->ClearSelection(false, nullptr);
        for (CGfxObjet* graphic : graphics)
            sheet->AddSelectionMark(graphic);
    }
    std::array<bool, 3> MacroStates()
    {
        // The order 42000, 42002, 42004 must match the order of the expected values in the cases
        // below.
        return {State(42000).enabled, State(42002).enabled, State(42004).enabled};
    }

    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditFrame* frame = nullptr;
    CIhmBaseView* sheet = nullptr;
    CFctGraphe* graph = nullptr;
};

// The block list leaves out the inner blocks of locked macros whose
// directive flag is 1, and only those.
TEST_F(MacroStateWorkshop, LockedMacrosHideTheirDirectiveBlocksFromTheBlockList)
{
    CFctBase* outside = CFctGestFonction::CreateFonction(31);
    // The loop below writes the directive flag into the block's instance, so the block needs one.
    // The assertion further down confirms it for the inner block as well.
    outside->TryCreateInstance();
    graph->InsertFonction(outside, true, 0);
    CFctMacro* macro = AddMacro(QStringLiteral("PUMP"), 3);
    const std::vector<CFctBase*> inner = BlocksOf(macro->GetInnerList());
    // The new macro brings exactly one inner block, and the later uses of the first element depend
    // on it.
    ASSERT_EQ(inner.size(), 1u);
    // Commented, so that no block is left out for having no parameters.
    for (CFctBase* block : {outside, inner.front()}) {
        block->SetUserComment(QStringLiteral("kept"));
        ASSERT_TRUE(block->GetInstance());
    }
    // The list is collected anew at each call, because the lock and the flags change from one case
    // to the next.
    const auto listed = [&](CFctBase* block) {
        const std::vector<CFctBase*> blocks = frame->CollectParamBlocks();
        return std::find(blocks.begin(), blocks.end(), block) != blocks.end();
    };
    struct Case {
        bool locked;
        std::uint32_t directive;
        bool innerListed;
    };
    // The unlocked cases stand first because the loop can only lock the macros, not unlock them
    // again. A case with the lock off placed after a locked one would fail its assertion.
    for (const Case& c : {Case{false, 1, true}, Case{false, 0, true}, Case{true, 0, true}, Case{true, 1, false}}) {
        // The locking happens once, at the third case. The fourth finds the macros locked already
        // and changes only the flag, which is what takes the inner block off the list.
        if (c.locked && !project->AreMacrosLocked())
            LockProjectMacros(*project);
        ASSERT_EQ(project->AreMacrosLocked(), c.locked);
        // Both blocks get the same flag, so the outside block shows that the flag alone hides
        // nothing.
        outside->GetInstance()->TypeDirective = c.directive;
        inner.front()->GetInstance()->TypeDirective = c.directive;
        EXPECT_EQ(listed(inner.front()), c.innerListed) << c.locked << " " << c.directive;
        EXPECT_TRUE(listed(outside)) << "a block outside the macros stays";
        EXPECT_FALSE(listed(macro)) << "the macro block itself is no parameter block";
    }
}

TEST_F(MacroStateWorkshop, TheMacroCommandsFollowSelectionLockImportViewAndIdentifier)
{
    CFctBase* block = CFctGestFonction::CreateFonction(31);
    graph->InsertFonction(block, true, 0);
    CGfxFonction* plain = Place(block, 200);
    CGfxFonction* named = Place(AddMacro(QStringLiteral("PUMP"), 3), 400);
    CGfxFonction* unnamed = Place(AddMacro(QString(), 5), 600);
    CGfxFonction* exported = Place(AddMacro(QStringLiteral("EXPORTED"), 7), 800);
    // A library entry with the same identifier as the last macro is what makes that macro count as
    // exported. The list is shared beyond this test, so the entry is removed by the same number at
    // the end.
    CFctMacroList::Instance().Add(0x9001, QStringLiteral("EXPORTED"), QStringLiteral("in the library"));

    using States = std::array<bool, 3>;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // 42000 goes with a plain block and 42002 with a single macro. 42004 also wants that macro
        // to have an identifier that is not yet in the library list.
        States expected;  // 42000, 42002, 42004
    };
    // The cases build on each other and must keep their order. "Imported" selects the named macro
    // and sets the import flag, and "the block list active" clears the flag but leaves the
    // selection. The last case relies on that selection: back on the program it finds the named
    // macro again and expects false, true, true.
    const Case cases[] = {
        {"nothing selected", [&] { Select({}); }, States{false, false, false}},
        {"a plain block", [&] { Select({plain}); }, States{true, false, false}},
        {"a named macro", [&] { Select({named}); }, States{false, true, true}},
        {"a macro without identifier", [&] { Select({unnamed}); }, States{false, true, false}},
        {"a macro already exported", [&] { Select({exported}); }, States{false, true, false}},
        {"two macros", [&] { Select({named, unnamed}); }, States{false, false, false}},
        {"imported", [&] { Select({named}); project->SetImportDocument(true); }, States{false, false, false}},
        {"the block list active",
         [&] {
             project->SetImportDocument(false);
             Run(CIhmEditFrame::kCmdParamView);
         },
         States{false, false, false}},
        {"back on the program", [&] { Run(CIhmEditFrame::kCmdProgramView); }, States{false, true, true}},
    };
    for (const Case& c : cases) {
        c.arrange();
        EXPECT_EQ(MacroStates(), c.expected) << c.name;
    }
    // Greyed in the macro frame.
    Select({plain});
    CIhmMacroFrame* macroFrame = project->FindMacroFrame();
    for (unsigned command : {42000u, 42002u, 42004u}) {
        k52::ui::CommandState state;
        // Update has to answer true as well, so the greyed state is the macro frame's own answer
        // and not just what the fresh state held.
        ASSERT_TRUE(macroFrame->Update(command, state));
        EXPECT_FALSE(state.enabled) << command;
    }
    // Locked macros: nothing.
    LockProjectMacros(*project);
    // The plain block is still selected, which would enable 42000 in the edit frame, so it is the
    // lock that greys it here.
    ASSERT_TRUE(project->AreMacrosLocked());
    EXPECT_EQ(MacroStates(), (States{false, false, false})) << "locked";
    CFctMacroList::Instance().Remove(0x9001);
}

}  // namespace
