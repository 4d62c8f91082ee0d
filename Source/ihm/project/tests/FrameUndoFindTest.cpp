// The main frame's undo and redo around the views (the macro shown again,
// the macro frame back to the program when its macro went), the find
// dialog's marker on the sheet, and the program and parameter views asked
// from the macro frame, all in the workshop's window.
#include "FlushedFrame.h"
#include "ConfigMacroAnswers.h"

#include <gtest/gtest.h>

#include <functional>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QMdiArea>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "CatalogueWorkshop.h"
#include "MacroWorkshop.h"
#include "ProjectMacros.h"
#include "app/BlockLibraryRegistration.h"
#include "app/QtFctHost.h"
#include "fct/FctPages.h"
#include "fct/FctServices.h"
#include "param/IhmDlgParam.h"
#include "param/IhmPageFactory.h"
#include "controls/IhmDialogBar.h"
#include "controls/IhmFonctUtilListCtrl.h"
#include "doc/DocBlockParameterBytes.h"
#include "doc/DocGraph.h"
#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"
#include "views/IhmBlocBarreFonct.h"
#include "dialogs/IhmDlgFind.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "controls/IhmCtrlColorEdit.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxRect.h"
#include "project/FrameEditCommands.h"
#include "project/TargetRunControl.h"
#include "project/WorkingMode.h"
#include "platform/ui/ModalRun.h"
#include "SimTestSupport.h"
#include "WaitDialogRuns.h"
#include "project/ProgramEditViews.h"
#include "gfx/IhmGrille.h"
#include "views/IhmLdParamView.h"
#include "project/ProjectCommandHost.h"
#include "toolbars/IhmK5BarMacro.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"

namespace {

constexpr unsigned kFindCmdUndo = 57643;
constexpr unsigned kFindCmdRedo = 57644;
constexpr unsigned kCmdCreateMacro = 42000;
constexpr std::uint32_t kNoViewKind = 0x10000000;

struct FrameUndoFindWorkshop : CatalogueWorkshop {
    // A new macro's configuration dialog names it and closes with OK.
    k52::ui::ModalHookScope configMacroAnswers{AnswerConfigMacroWithOk};
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        project = NewProject();
        ASSERT_TRUE(project);
        edit = project->FindEditFrame();
        macroFrame = project->FindMacroFrame();
        graph = dynamic_cast<CFctGraphe*>(project->GetGraphe());
        ASSERT_TRUE(edit && macroFrame && graph);
        sheet = edit->GetFirstPane();
        Frame().resize(900, 700);
        Frame().show();
    }
    void TearDown() override
    {
        if (auto* dialog = Frame().findChild<CIhmDlgFind*>())
            dialog->close();
        SetShowBlockNumbers(true);
    }
    // A block of the library on the sheet at the point.
    CGfxFonction* PlaceOnSheet(BasePoint at, const QString& comment = {}, std::uint16_t type = 31)
    {
        CFctBase* block = PlaceBlock(*project, type);
        if (!block)
            return nullptr;
        if (!comment.isEmpty())
            block->SetComment(comment);
        auto* graphic = dynamic_cast<CGfxFonction*>(block->CreateGfxFonction());
        graphic->MoveTo(at);
        sheet->Objects().Add(graphic);
        return graphic;
    }
    CFctMacro* ShownMacro() const
    {
        CIhmMacroView* view = AsMacroView(macroFrame->GetActiveView());
        return view ? view->GetShownMacro() : nullptr;
    }
    QMdiSubWindow* ActiveChild() { return Frame().MdiArea()->activeSubWindow(); }

    // The loader's creators as the program registers them at start-up: undo
    // reads the program back through them.
    CBlockLibraryRegistration registration;
    CIhmFrameProjetDoc* project = nullptr;
    CIhmEditFrame* edit = nullptr;
    CIhmMacroFrame* macroFrame = nullptr;
    CFctGraphe* graph = nullptr;
    CIhmBaseView* sheet = nullptr;
};

// Undo and redo read the program back into new objects: the macro frame
// shows the macro it showed (by number, not the first one), stays the
// active frame, and its combo follows.
TEST_F(FrameUndoFindWorkshop, UndoAndRedoShowTheSameMacroAgain)
{
    for (int row : {100, 300}) {
        sheet->ClearSelection(true, nullptr);
        for (int x : {200, 300}) {
            CGfxFonction* graphic = PlaceOnSheet({x, row});
            ASSERT_TRUE(graphic);
            sheet->AddSelectionMark(graphic);
        }
        Frame().MdiArea()->setActiveSubWindow(edit);
        ASSERT_TRUE(Run(kCmdCreateMacro));
    }
    ASSERT_EQ(graph->Macros().size(), 2u);
    CFctMacro* last = graph->Macros().back();
    const std::uint16_t number = last->GetNumber();
    ShowMacroInDocument(*project, *last);
    ASSERT_EQ(ShownMacro(), last);
    const QString entry = macroFrame->MacroBar().Combo().currentText();
    ASSERT_EQ(ActiveChild(), macroFrame);
    ASSERT_TRUE(Run(kCmdNumbersNone));

    for (const unsigned command : {kFindCmdUndo, kFindCmdRedo}) {
        ASSERT_TRUE(Run(command)) << command;
        ASSERT_EQ(graph->Macros().size(), 2u);
        CFctMacro* shown = ShownMacro();
        ASSERT_TRUE(shown) << command;
        EXPECT_EQ(shown->GetNumber(), number) << command;
        EXPECT_EQ(graph->FindFonction(number, 0xFF00), shown) << "a block of the program read back";
        EXPECT_TRUE(macroFrame->isVisible()) << command;
        EXPECT_EQ(ActiveChild(), macroFrame) << command;
        EXPECT_EQ(macroFrame->MacroBar().Combo().currentText(), entry) << command;
    }
}

// A macro made from the selection and undone: the macro frame, active
// after the creation, goes back to its first view and hides; the program's
// edit frame is active again.
TEST_F(FrameUndoFindWorkshop, UndoingTheMacroCreationTakesTheMacroFrameAway)
{
    for (int x : {200, 300}) {
        CGfxFonction* graphic = PlaceOnSheet({x, 100});
        ASSERT_TRUE(graphic);
        sheet->AddSelectionMark(graphic);
    }
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(Run(kCmdCreateMacro));
    ASSERT_EQ(graph->Macros().size(), 1u);
    ASSERT_TRUE(macroFrame->isVisible());
    ASSERT_EQ(ActiveChild(), macroFrame);

    ASSERT_TRUE(Run(kFindCmdUndo));
    EXPECT_TRUE(graph->Macros().empty());
    EXPECT_FALSE(macroFrame->isVisible());
    EXPECT_EQ(macroFrame->GetActiveView(), macroFrame->GetFirstView());
    EXPECT_EQ(ActiveChild(), edit);
}

// The views leave their gestures before the step: the graphics they point
// at do not survive it.
TEST_F(FrameUndoFindWorkshop, UndoForgetsTheViewsFoundObjects)
{
    CGfxFonction* graphic = PlaceOnSheet({200, 100});
    ASSERT_TRUE(graphic);
    sheet->SetFoundObject(graphic);
    ASSERT_TRUE(Run(kCmdNumbersNone));
    ASSERT_TRUE(Run(kFindCmdUndo));
    EXPECT_EQ(sheet->GetFoundObject(), nullptr);
    EXPECT_EQ(ActiveChild(), edit);
}

// While a free text is edited in place, Undo undoes the editor's typing and
// leaves the program's steps alone; Redo does nothing.
TEST_F(FrameUndoFindWorkshop, AnOpenInPlaceEditorTakesTheUndo)
{
    ASSERT_TRUE(PlaceOnSheet({200, 100}));
    ASSERT_TRUE(Run(kCmdNumbersNone));
    ASSERT_TRUE(Run(kCmdNumbersAll));
    ASSERT_TRUE(Run(kFindCmdUndo));
    ASSERT_TRUE(project->CanUndo() && project->CanRedo());
    const QString undoName = project->GetUndoName();

    CGfxTexte* text = CreateGfxTexte({300, 300}, {160, 40}, QStringLiteral("Avant"), false, true, 1, 0, 0xFFFFFF);
    sheet->Objects().Add(text);
    Frame().MdiArea()->setActiveSubWindow(edit);
    const BasePoint at = sheet->DocToClientPoint({310, 310}, 1);
    sheet->OnLButtonDblClk(QPoint(at.x, at.y));
    CIhmCtrlColorEdit* editor = sheet->GetEditCtrl();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Apres"));
    ASSERT_EQ(editor->text(), QStringLiteral("Apres"));

    EXPECT_TRUE(State(kFindCmdRedo).enabled);
    ASSERT_TRUE(Run(kFindCmdRedo));
    EXPECT_EQ(editor->text(), QStringLiteral("Apres"));
    EXPECT_TRUE(project->CanRedo()) << "redo left for the diagram";
    EXPECT_TRUE(State(kFindCmdUndo).enabled);
    ASSERT_TRUE(Run(kFindCmdUndo));
    ASSERT_TRUE(sheet->HasEditCtrl()) << "the editor stays open";
    EXPECT_EQ(sheet->GetEditCtrl(), editor);
    EXPECT_EQ(editor->text(), QStringLiteral("Avant"));
    EXPECT_EQ(project->GetUndoName(), undoName);
    EXPECT_TRUE(project->CanRedo());
    EXPECT_EQ(*text->TextTarget(), QStringLiteral("Avant")) << "nothing written back yet";
}

// The blocks open the program's own parameter dialogs.
struct ParameterUndoWorkshop : FrameUndoFindWorkshop {
    void SetUp() override
    {
        FrameUndoFindWorkshop::SetUp();
        SetFctHost(&fctHost);
    }
    void TearDown() override
    {
        SetFctHost(nullptr);
        FrameUndoFindWorkshop::TearDown();
    }
    // Double-clicks the sheet's only block; its dialog is closed by a click
    // on `button`. FALSE when no parameter dialog showed.
    bool EditOnlyBlock(int button)
    {
        CGfxFonction* block = nullptr;
        for (CBaseObjet* object : sheet->Objects().Elements())
            if (auto* graphic = dynamic_cast<CGfxFonction*>(object))
                block = graphic;
        if (!block)
            return false;
        BaseRect area{};
        block->GetBoundingRect(area, 0);
        const BasePoint at = sheet->DocToClientPoint({(area.left + area.right) / 2, (area.top + area.bottom) / 2}, 1);
        bool shown = false;
        k52::ui::ModalHookScope hook([&](QDialog& dialog) {
            auto* parameters = dynamic_cast<CIhmDlgParam*>(&dialog);
            if (!parameters)
                return int(k52::ui::kIdCancel);
            shown = true;
            parameters->show();
            QTest::mouseClick(parameters->Item<QPushButton>(button), Qt::LeftButton);
            const int result = parameters->result();
            parameters->hide();
            return result;
        });
        Frame().MdiArea()->setActiveSubWindow(edit);
        QTest::mouseDClick(sheet->Viewport(), Qt::LeftButton, {}, QPoint(at.x, at.y));
        return shown;
    }
    CQtFctHost fctHost{MakeBlockParamDialog};
    CFctPageFactoryScope pages{&GetBlockPageFactory()};
};

// After an Undo, a block's parameter dialog closed by Cancel leaves the
// history as it was: the step undone can still be redone, and Undo still
// names the step before it.
TEST_F(ParameterUndoWorkshop, ACancelledParameterDialogKeepsTheRedo)
{
    ASSERT_TRUE(PlaceOnSheet({200, 100}));
    ASSERT_TRUE(Run(kCmdNumbersNone));
    ASSERT_TRUE(Run(kCmdNumbersAll));
    const QString lastStep = project->GetUndoName();
    ASSERT_TRUE(Run(kFindCmdUndo));
    ASSERT_TRUE(project->CanRedo());
    const QString undoName = project->GetUndoName();
    ASSERT_EQ(project->GetRedoName(), lastStep);

    ASSERT_TRUE(EditOnlyBlock(k52::ui::kIdCancel)) << "the block's parameter dialog";
    EXPECT_TRUE(project->CanRedo());
    EXPECT_EQ(project->GetRedoName(), lastStep);
    EXPECT_EQ(project->GetUndoName(), undoName);
    EXPECT_TRUE(State(kFindCmdRedo).enabled);
    ASSERT_TRUE(Run(kFindCmdRedo));
    EXPECT_EQ(project->GetUndoName(), lastStep);
    EXPECT_FALSE(project->CanRedo());
}

// After an Undo, a block's parameter dialog closed by OK with nothing
// changed keeps the history as a Cancel does, and a program with nothing to
// save still has nothing to save: the dialog's OK writes the block back
// whatever the person did.
TEST_F(ParameterUndoWorkshop, AnOkThatChangedNothingKeepsTheRedoAndNothingToSave)
{
    ASSERT_TRUE(PlaceOnSheet({200, 100}));
    ASSERT_TRUE(Run(kCmdNumbersNone));
    ASSERT_TRUE(Run(kCmdNumbersAll));
    const QString lastStep = project->GetUndoName();
    ASSERT_TRUE(Run(kFindCmdUndo));
    const QString undoName = project->GetUndoName();
    // As just saved.
    project->SetModifiedFlag(false);

    ASSERT_TRUE(EditOnlyBlock(k52::ui::kIdOk)) << "the block's parameter dialog";
    EXPECT_FALSE(project->IsModified());
    EXPECT_TRUE(project->CanRedo());
    EXPECT_EQ(project->GetRedoName(), lastStep);
    EXPECT_EQ(project->GetUndoName(), undoName);
}

// What the parameter dialog's OK is compared by: written twice with nothing
// changed it comes out the same, and each part that some block's pages write
// into tells its own change, the message table and the plug-in variables
// outside the block included.
TEST_F(ParameterUndoWorkshop, TheRecordComparedAroundTheDialogShowsEachPartItWrites)
{
    // A counter, which has parameters.
    CGfxFonction* graphic = PlaceOnSheet({200, 100}, QStringLiteral("Pompe"), 5);
    ASSERT_NE(graphic, nullptr);
    CFctBase& block = *graphic->GetGraphicBlock();
    ASSERT_GT(block.GetInstanceParamCount(), 0);
    const auto record = [&] { return DocBlockParameterBytes(*project, block); };
    ASSERT_TRUE(record());
    EXPECT_EQ(record(), record()) << "written twice with nothing changed";

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a parameter", [&] { block.SetParamValue(0, block.GetParamValue(0) + 1); }},
        {"the comment", [&] { block.SetComment(QStringLiteral("Vanne")); }},
        {"the block number shown", [&] { block.SetShowBlockNumber(!block.GetShowBlockNumber()); }},
        {"a message of the table",
         [&] {
             MessageRecord message{};
             project->GetCarteFille()->GetMessage(3, message);
             message.Subject[0] = 'A';
             project->GetCarteFille()->SetMessage(message, 3);
         }},
        {"a label",
         [&] {
             std::vector<LABEL_RECORD> records(GetLabelSectionSize(kLabelXWin));
             project->GetLabelTable()->GetSection(kLabelXWin, 1, records.data(), false);
             records[2].DefaultValue = 0x5A5;
             project->GetLabelTable()->SetSection(kLabelXWin, 1, records.data(), false);
         }},
        {"a plug-in block's variables", [&] { project->GetMetierVariables(7, 2).values[1] = 9; }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        const std::optional<QByteArray> before = record();
        change.make();
        EXPECT_NE(record(), before);
    }
}

// The project made while a stub monitor thread is installed, so that it can
// enter simulation.
struct SimulatedUndoWorkshop : FrameUndoFindWorkshop {
    void SetUp() override
    {
        monitors = std::make_unique<MonitorMaker<SessionMonitorStub>>();
        FrameUndoFindWorkshop::SetUp();
        if (HasFatalFailure())
            return;
        workshop->RunControl()->SetPause([](std::chrono::milliseconds) {});
    }
    void TearDown() override
    {
        if (project && project->GetMode() != kDocModeEdition)
            Run(kCmdModeEdition);
        FrameUndoFindWorkshop::TearDown();
    }
    std::unique_ptr<MonitorMaker<SessionMonitorStub>> monitors;
    k52::ui::ModalHookScope compileResults{AcceptingAllButWaits()};
};

// In simulation the frame's command update disables undo and redo, and the
// commands sent anyway change nothing; back in edition both return.
TEST_F(SimulatedUndoWorkshop, UndoAndRedoAreDisabledInSimulation)
{
    ASSERT_TRUE(PlaceOnSheet({200, 100}));
    ASSERT_TRUE(Run(kCmdNumbersNone));
    ASSERT_TRUE(Run(kCmdNumbersAll));
    ASSERT_TRUE(Run(kFindCmdUndo));
    ASSERT_TRUE(State(kFindCmdUndo).enabled && State(kFindCmdRedo).enabled);
    const QString undoName = project->GetUndoName();

    ASSERT_TRUE(Run(kCmdModeSimulation));
    ASSERT_EQ(project->GetMode(), kDocModeSimulation)
        << (host.shown().empty() ? std::string() : host.shown().back().text.toStdString());
    for (const unsigned command : {kFindCmdUndo, kFindCmdRedo}) {
        EXPECT_FALSE(State(command).enabled) << command;
        Run(command);
        EXPECT_EQ(project->GetMode(), kDocModeSimulation);
    }
    EXPECT_TRUE(project->CanUndo() && project->CanRedo()) << "the steps are kept";
    EXPECT_EQ(project->GetUndoName(), undoName);

    ASSERT_TRUE(Run(kCmdModeEdition));
    EXPECT_TRUE(State(kFindCmdUndo).enabled);
    EXPECT_TRUE(State(kFindCmdRedo).enabled);
}

// The block lists of the edit frame (its parameter view and its function
// bar) show the blocks read back by the step, never the ones it deleted.
TEST_F(FrameUndoFindWorkshop, TheBlockListsFollowTheProgramReadBack)
{
    CGfxFonction* pump = PlaceOnSheet({200, 100}, QStringLiteral("Pompe"));
    ASSERT_TRUE(pump);
    ASSERT_TRUE(PlaceOnSheet({300, 100}, QStringLiteral("Vanne")));
    CIhmBlocBarreFonct* bar = edit->GetFunctionBar();
    ASSERT_TRUE(bar);
    bar->FillBlockList(edit->CollectParamBlocks());
    edit->RefreshParamView();
    sheet->AddSelectionMark(pump);
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(Run(kCmdEditClear));
    ASSERT_EQ(project->GetDocGraph()->GetBlocks().size(), 1u);
    for (const auto& [command, rows] : {std::pair{kFindCmdUndo, 2}, std::pair{kFindCmdRedo, 1}}) {
        ASSERT_TRUE(Run(command)) << command;
        std::vector<CFctBase*> blocks;
        for (IDocBlock* block : project->GetDocGraph()->GetBlocks())
            blocks.push_back(dynamic_cast<CFctBase*>(block->GetObject()));
        ASSERT_EQ(blocks.size(), static_cast<std::size_t>(rows));
        for (CIhmFonctUtilListCtrl* list : {edit->ParamView()->List(), bar->List()}) {
            ASSERT_EQ(list->topLevelItemCount(), rows) << command;
            for (int row = 0; row < rows; ++row)
                EXPECT_NE(std::find(blocks.begin(), blocks.end(), list->FunctionAt(row)), blocks.end()) << command;
        }
    }
}

struct FindFixture : FrameUndoFindWorkshop {
    CIhmDlgFind* OpenFind()
    {
        Frame().MdiArea()->setActiveSubWindow(edit);
        Run(kCmdEditFind);
        return Frame().findChild<CIhmDlgFind*>();
    }
    void FindNext(CIhmDlgFind& dialog, const QString& text, bool matchCase = false)
    {
        dialog.TextEdit()->setText(text);
        dialog.MatchCaseBox()->setChecked(matchCase);
        QTest::mouseClick(dialog.FindNextButton(), Qt::LeftButton);
    }
    CGfxObjet* Marker() { return dynamic_cast<CGfxObjet*>(Frame().GetFoundMarker()); }
    QStringList Shown()
    {
        QStringList texts;
        for (const auto& box : host.shown())
            texts << box.text;
        return texts;
    }
    // Pure red pixels about the client rectangle in what the sheet's window
    // last flushed, once the loop has painted the updates asked for.
    int RedPixels(const BaseRect& doc)
    {
        QCoreApplication::processEvents();
        const BaseRect client = gfx::NormalizeRect(sheet->DocToClientRect(doc, 1));
        const QImage image = FlushedFrame(*sheet->Viewport());
        int red = 0;
        for (int y = std::max(0, client.top - 3); y <= std::min(image.height() - 1, client.bottom + 3); ++y)
            for (int x = std::max(0, client.left - 3); x <= std::min(image.width() - 1, client.right + 3); ++x)
                if (image.pixelColor(x, y) == QColor(255, 0, 0))
                    ++red;
        return red;
    }
};

// Each result in turn: the red rectangle on the block's frame in the edit
// view, the view scrolled to a block out of sight; then "no other block"
// until the text or an option changes; a changed match case starts from
// the first result again.
TEST_F(FindFixture, TheMarkerFollowsTheResultsAndTheEndRepeats)
{
    CGfxFonction* first = PlaceOnSheet({200, 100}, QStringLiteral("Pompe amont"));
    CGfxFonction* far = PlaceOnSheet({200, 1900}, QStringLiteral("Pompe aval"));
    ASSERT_TRUE(first && far);
    sheet->SetSheetRect({121, 22, 1500, 2400}, false);
    sheet->ScrollToPosition({0, 0});
    CIhmDlgFind* dialog = OpenFind();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(RedPixels(first->Rect()), 0) << "no marker yet";

    FindNext(*dialog, QStringLiteral("pompe"));
    ASSERT_TRUE(Marker());
    EXPECT_TRUE(Marker()->IsVisible());
    EXPECT_EQ(Frame().GetFoundMarkerViewKind(), kViewEdit);
    const BaseRect r = first->Rect();
    EXPECT_EQ(Marker()->Rect(), (BaseRect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}));
    EXPECT_GT(RedPixels(Marker()->Rect()), 0) << "the marker is drawn";

    FindNext(*dialog, QStringLiteral("pompe"));
    EXPECT_EQ(Marker()->Rect().top, far->Rect().top + 2);
    EXPECT_GT(sheet->GetScrollPosition().y(), 0) << "scrolled to the block below";
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_GT(RedPixels(Marker()->Rect()), 0) << "the marker is drawn there";

    FindNext(*dialog, QStringLiteral("pompe"));
    FindNext(*dialog, QStringLiteral("pompe"));
    EXPECT_EQ(Shown(), (QStringList{QStringLiteral("Pas d'autre bloc"), QStringLiteral("Pas d'autre bloc")}));
    EXPECT_FALSE(Marker()->IsVisible());
    EXPECT_EQ(RedPixels(Marker()->Rect()), 0) << "the marker is gone from the screen";

    FindNext(*dialog, QStringLiteral("pompe"), true);
    EXPECT_EQ(Shown().size(), 3) << "lower case matches nothing with match case";
    EXPECT_EQ(Shown().back(), QStringLiteral("Aucun bloc trouvé"));
    FindNext(*dialog, QStringLiteral("Pompe"), true);
    EXPECT_EQ(Shown().size(), 3);
    ASSERT_TRUE(Marker());
    EXPECT_EQ(Marker()->Rect().top, first->Rect().top + 2) << "a new search starts at the first result";
}

// A block inside a macro: the macro frame shows that macro and comes
// forward, and the marker is bound to the macro view.
TEST_F(FindFixture, AResultInsideAMacroShowsItsMacro)
{
    for (int x : {200, 300}) {
        CGfxFonction* graphic = PlaceOnSheet({x, 100}, x == 300 ? QStringLiteral("Vanne") : QString());
        ASSERT_TRUE(graphic);
        sheet->AddSelectionMark(graphic);
    }
    Frame().MdiArea()->setActiveSubWindow(edit);
    ASSERT_TRUE(Run(kCmdCreateMacro));
    ASSERT_EQ(graph->Macros().size(), 1u);
    macroFrame->ReturnToMainView(nullptr);
    ASSERT_FALSE(macroFrame->isVisible());

    CIhmDlgFind* dialog = OpenFind();
    ASSERT_TRUE(dialog);
    ASSERT_EQ(ActiveChild(), edit);
    FindNext(*dialog, QStringLiteral("vanne"));
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_TRUE(macroFrame->isVisible());
    EXPECT_EQ(ActiveChild(), macroFrame);
    EXPECT_EQ(ShownMacro(), graph->Macros().front());
    EXPECT_EQ(Frame().GetFoundMarkerViewKind(), kViewMacro);
    ASSERT_TRUE(Marker());
    EXPECT_TRUE(Marker()->IsVisible());
}

// A macro pin found by its name: the marker fits the pin itself in the
// macro view that holds it.
struct MacroPinFind : MacroWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(libraries && project && view);
        // The workshop's own host: macro views of the document in its macro frame.
        SetDocCommandHost(previousHost);
        Frame().resize(900, 700);
        Frame().show();
    }
    void TearDown() override
    {
        if (auto* dialog = Frame().findChild<CIhmDlgFind*>())
            dialog->close();
    }
};

TEST_F(MacroPinFind, APinOfAMacroIsFoundByItsName)
{
    CGfxObjet* a = Place(kNot, 300, 200);
    CGfxObjet* b = Place(kNot, 400, 200);
    ASSERT_TRUE(Link(a, b) && Link(Place(kNot, 150, 200), a) && Link(b, Place(kNot, 600, 200)));
    Select({a, b});
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    ASSERT_TRUE(Run(kCmdCreateMacro));
    CGfxMacroConnexion* pin = nullptr;
    for (CIhmBaseView* each : DiagramViewsOf(*project))
        if (each->GetViewKind() == kViewMacro)
            for (CBaseObjet* element : each->Objects().Elements())
                if (auto* point = dynamic_cast<CGfxMacroConnexion*>(element); point && !point->GetName().isEmpty())
                    pin = pin ? pin : point;
    ASSERT_TRUE(pin);
    Frame().MdiArea()->setActiveSubWindow(project->FindEditFrame());
    Run(kCmdEditFind);
    auto* dialog = Frame().findChild<CIhmDlgFind*>();
    ASSERT_TRUE(dialog);
    dialog->TextEdit()->setText(pin->GetName());
    dialog->MatchCaseBox()->setChecked(true);
    dialog->WholeWordBox()->setChecked(true);
    QTest::mouseClick(dialog->FindNextButton(), Qt::LeftButton);
    EXPECT_TRUE(host.shown().empty());
    auto* marker = dynamic_cast<CGfxObjet*>(Frame().GetFoundMarker());
    ASSERT_TRUE(marker);
    EXPECT_EQ(Frame().GetFoundMarkerViewKind(), kViewMacro);
    EXPECT_EQ(marker->Rect(), pin->Rect()) << "a pin's marker is its own rectangle";
}

// Closing the dialog takes the marker away and repaints where it was; the
// marker belongs to no view any more.
TEST_F(FindFixture, ClosingTheDialogRemovesTheMarkerFromTheSheet)
{
    ASSERT_TRUE(PlaceOnSheet({200, 100}, QStringLiteral("Pompe")));
    CIhmDlgFind* dialog = OpenFind();
    ASSERT_TRUE(dialog);
    FindNext(*dialog, QStringLiteral("pompe"));
    ASSERT_TRUE(Marker());
    const BaseRect where = Marker()->Rect();
    ASSERT_GT(RedPixels(where), 0);
    dialog->close();
    EXPECT_EQ(Frame().GetFoundMarker(), nullptr);
    EXPECT_EQ(Frame().GetFoundMarkerViewKind(), kNoViewKind);
    EXPECT_EQ(RedPixels(where), 0);
}

// Cancel, Escape and the close box each close the dialog for good: it goes,
// and Find opens a new one.
TEST_F(FindFixture, CancelEscapeAndTheCloseBoxEachCloseTheDialog)
{
    const std::function<void(CIhmDlgFind&)> closers[] = {
        [](CIhmDlgFind& dialog) { QTest::mouseClick(dialog.CancelButton(), Qt::LeftButton); },
        [](CIhmDlgFind& dialog) { QTest::keyClick(&dialog, Qt::Key_Escape); },
        [](CIhmDlgFind& dialog) { dialog.close(); },
    };
    for (const auto& closeIt : closers) {
        QPointer<CIhmDlgFind> dialog = OpenFind();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        closeIt(*dialog);
        EXPECT_TRUE(!dialog || !dialog->isVisible()) << "the dialog stays on the screen";
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(dialog.isNull()) << "the closed dialog is kept";
    }
}

// The function-block bar hidden while a result is marked: the marker and
// the view's found object go with it.
TEST_F(FindFixture, HidingTheFunctionBarEndsTheHighlight)
{
    // A counter, which has parameters.
    CGfxFonction* graphic = PlaceOnSheet({200, 100}, QStringLiteral("Pompe"), 5);
    ASSERT_TRUE(graphic);
    auto* bar = dynamic_cast<QWidget*>(edit->GetFunctionDialogBar());
    ASSERT_TRUE(bar);
    edit->ToggleBar(CIhmDialogBar::kFunctionBlockBar);
    ASSERT_TRUE(bar->isVisible());
    CIhmDlgFind* dialog = OpenFind();
    ASSERT_TRUE(dialog);
    FindNext(*dialog, QStringLiteral("pompe"));
    ASSERT_TRUE(Marker());
    const BaseRect where = Marker()->Rect();
    sheet->SetFoundObject(graphic);
    Frame().MdiArea()->setActiveSubWindow(edit);
    edit->ToggleBar(CIhmDialogBar::kFunctionBlockBar);
    ASSERT_FALSE(bar->isVisible());
    EXPECT_EQ(Frame().GetFoundMarker(), nullptr);
    EXPECT_EQ(sheet->GetFoundObject(), nullptr);
    EXPECT_EQ(RedPixels(where), 0);
}

// From the macro frame, 33113 brings the edit frame forward on its block
// list and 36137 back on the program; an iconic edit frame is restored.
TEST_F(FrameUndoFindWorkshop, ViewCommandsFromTheMacroFrameSwitchTheEditFrame)
{
    CFctMacro* pump = AddProjectMacro(*project, QStringLiteral("PUMP"), 5);
    ShowMacroInDocument(*project, *pump);
    ASSERT_EQ(ActiveChild(), macroFrame);
    ASSERT_TRUE(State(kCmdParameterView).enabled);
    ASSERT_TRUE(Run(kCmdParameterView));
    EXPECT_EQ(ActiveChild(), edit);
    EXPECT_EQ(edit->GetActiveViewKind(), kViewLadderParameters);
    EXPECT_TRUE(State(kCmdParameterView).checked);
    EXPECT_FALSE(State(kCmdProgramView).checked);

    edit->showMinimized();
    Frame().MdiArea()->setActiveSubWindow(macroFrame);
    ASSERT_EQ(ActiveChild(), macroFrame);
    ASSERT_TRUE(Run(kCmdParameterView));
    EXPECT_FALSE(edit->isMinimized());
    EXPECT_EQ(ActiveChild(), edit);
    EXPECT_EQ(edit->GetActiveViewKind(), kViewLadderParameters);
}

// The block list is a diagram view of the project: its record is written
// with the program and read back into the list of the opened project; its
// sheet stays empty at (10, 10), so it never scrolls.
TEST_F(FrameUndoFindWorkshop, TheBlockListIsADiagramViewStoredWithTheProject)
{
    CIhmLdParamView* list = edit->ParamView();
    ASSERT_TRUE(list);
    const std::vector<CIhmBaseView*> views = DiagramViewsOf(*project);
    EXPECT_NE(std::find(views.begin(), views.end(), list), views.end());
    ASSERT_TRUE(Run(kCmdParameterView));
    list->ScrollToPosition({200, 200});
    EXPECT_EQ(list->GetScrollPosition(), QPoint(0, 0));
    EXPECT_EQ(list->GetGrille()->GetRect(), (BaseRect{10, 10, 10, 10}));

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("List.pk7"));
    ASSERT_TRUE(SaveAs(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray kind("\x00\x01\x00\x10", 4);
    EXPECT_TRUE(file.readAll().contains(kind)) << "the block list's record";
    file.close();
    project->OnFileClose();
    QCoreApplication::processEvents();
    ASSERT_TRUE(Run(CAppFileCommands::kCmdFileOpen));
    ASSERT_EQ(Documents().size(), 1u);
    auto* opened = dynamic_cast<CIhmFrameProjetDoc*>(Documents().front());
    ASSERT_TRUE(opened && opened->FindEditFrame());
    EXPECT_TRUE(host.shown().empty());
    EXPECT_EQ(opened->FindEditFrame()->ParamView()->GetGrille()->GetRect(), (BaseRect{10, 10, 10, 10}));
}

}  // namespace
