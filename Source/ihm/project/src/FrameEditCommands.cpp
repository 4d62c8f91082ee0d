/*
 * Connects the frame's edit, find, view and display commands to the active project, and decides
 * when their menu entries are enabled or checked. A find goes from the modeless dialog to the
 * shared FrameBlockSearch, which collects matches when a new search starts; the result is then
 * scrolled to and marked in the views that hold it. The frame owns one red marker, and its view
 * kind tells which view has to be repainted when it hides or goes. InstallFrameEditCommands
 * registers the handlers, and these look up the active project afresh at each call because it may
 * have changed or closed.
 */
#include "project/FrameEditCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "base/BaseUserInteraction.h"
#include "controls/IhmDialogBar.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmDlgFind.h"
#include "doc/DocGraph.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctSearchText.h"
#include "fct/FctServices.h"
#include "doc/DocFctGraph.h"
#include "gfx/GfxDrawPrimitives.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxGestVue.h"
#include "frame/EditViewState.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/PreferencesCommand.h"
#include "project/ProgramEditViews.h"
#include "project/ProjectCommandHost.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"

namespace {

constexpr std::uint32_t kUndoParameters = 39021;
constexpr std::uint32_t kTextNoneFound = 37011;
constexpr std::uint32_t kTextNoOther = 37012;
constexpr unsigned kCmdInsertLine = 32917;
constexpr unsigned kCmdDeleteLine = 32981;
constexpr unsigned kCmdPrint = 57607;
constexpr unsigned kCmdPrintPreview = 57609;
constexpr std::uint32_t kMarkerColour = 255;
constexpr std::uint8_t kMarkerPenWidth = 2;
constexpr int kMarkerRepaintMargin = 20;
// Stored as the marker's view kind once the marker has been removed, so that the kind of an
// earlier view is not kept.
constexpr std::uint32_t kNoViewKind = 0x10000000;

// Null both when no view is active and when the active one does not offer IEditViewState, so
// callers test the pointer before asking about selection or paste.
const IEditViewState* ActiveEditView(const CIhmMainFrame& frame)
{
    return dynamic_cast<const IEditViewState*>(frame.GetActiveChild().viewCommands);
}

// Empty when the document has no graph. Null entries and blocks whose object is not a CFctBase are
// skipped, so callers can use each pointer directly.
std::vector<CFctBase*> ProgramBlocks(CIhmProjetDoc& document)
{
    std::vector<CFctBase*> blocks;
    if (IDocGraph* graph = document.GetDocGraph())
        for (IDocBlock* block : graph->GetBlocks())
            if (auto* base = block ? dynamic_cast<CFctBase*>(block->GetObject()) : nullptr)
                blocks.push_back(base);
    return blocks;
}

// The modeless find dialog of the frame, while it is open.
QPointer<CIhmDlgFind>& FindDialog()
{
    // The dialog deletes itself when closed, and QPointer then turns null by itself. A plain
    // pointer would dangle and keep OnFind from opening the dialog again.
    static QPointer<CIhmDlgFind> dialog;
    return dialog;
}

// The macro pins whose names hold the text, from the edit view and the
// macro views.
void AddMatchingMacroPins(CIhmFrameProjetDoc& document, const QString& text, bool matchCase, bool wholeWord,
                          std::vector<CBaseObjet*>& found)
{
    for (CIhmBaseView* view : DiagramViewsOf(document)) {
        if (view->GetViewKind() != kViewEdit && view->GetViewKind() != kViewMacro)
            continue;
        // Pins are taken from the views' own element lists, so a pin is found only while a view of
        // one of these two kinds holds it.
        for (CBaseObjet* element : view->Objects().Elements())
            if (auto* pin = dynamic_cast<CGfxMacroConnexion*>(element);
                pin && MatchesSearchText(pin->GetName(), text, matchCase, wholeWord))
                found.push_back(element);
    }
}

// Matching blocks come first, in the order FindText gives them, followed by matching pins. The
// result is empty when the document has no graph or its object is not a function list.
std::vector<CBaseObjet*> CollectMatches(CIhmFrameProjetDoc& document, const QString& text, bool matchCase,
                                        bool wholeWord)
{
    std::vector<CBaseObjet*> found;
    IDocGraph* graph = document.GetDocGraph();
    auto* blocks = graph ? dynamic_cast<CFctGestFonction*>(graph->GetObject()) : nullptr;
    if (!blocks)
        return found;
    CBaseGestObjet list(false);
    blocks->FindText(text, list, matchCase, wholeWord);
    for (CBaseObjet* object : list.Elements())
        found.push_back(object);
    AddMatchingMacroPins(document, text, matchCase, wholeWord, found);
    return found;
}

// The frame stores the marker as a plain CBaseObjet. The result is null when there is no marker,
// and the callers rely on that test.
CGfxObjet* FoundMarker(const CIhmMainFrame& frame)
{
    return dynamic_cast<CGfxObjet*>(frame.GetFoundMarker());
}

// The first view of the document of the marker's view kind repaints the
// area, inflated on each side.
void RepaintMarkerArea(CIhmMainFrame& frame, CIhmFrameProjetDoc& document, const BaseRect& rect, int inflate)
{
    // With a margin of 20, a rectangle running from 100 to 200 across is repainted from 80 to 220.
    // The margin covers what is drawn outside the marker's own rectangle, such as its pen width.
    const BaseRect area{rect.left - inflate, rect.top - inflate, rect.right + inflate, rect.bottom + inflate};
    for (CIhmBaseView* view : DiagramViewsOf(document))
        if (view->GetViewKind() == frame.GetFoundMarkerViewKind()) {
            view->InvalidateDocRect(area, true);
            return;
        }
}

// A new search starts with a new red rectangle, bound to no view yet.
void ReplaceFoundMarker(CIhmMainFrame& frame)
{
    // The old marker goes first, while its rectangle and view kind are still known, so that its
    // place on the screen is repainted.
    ClearFoundMarker(frame);
    CGfxObjFound* marker = CreateGfxObjFound({0, 0}, {0, 0}, kMarkerColour, gfx::kShapeRectangle, kMarkerPenWidth);
    marker->SetPenVisible(true);
    marker->SetVisible(true);
    // The frame takes ownership here. The raw marker pointer must not be deleted by this function.
    frame.SetFoundMarker(std::unique_ptr<CBaseObjet>(marker));
}

// Keeps the marker object, unlike ClearFoundMarker, so that ShowFoundObject can make it visible
// again for a later result. An invisible marker needs no repaint.
void HideFoundMarker(CIhmMainFrame& frame, CIhmFrameProjetDoc& document)
{
    CGfxObjet* marker = FoundMarker(frame);
    if (!marker || !marker->IsVisible())
        return;
    marker->SetVisible(false);
    RepaintMarkerArea(frame, document, marker->Rect(), 2);
}

CIhmBaseView* ActiveDiagramView(const CIhmMainFrame& frame)
{
    // The constness is cast away because callers change the view: they set its found object or
    // invalidate part of it.
    return dynamic_cast<CIhmBaseView*>(const_cast<k52::ui::CommandTarget*>(frame.GetActiveChild().viewCommands));
}

// The macro of the program whose own blocks hold the object, or null. The
// object is only compared: a result may have gone with its macro.
CFctMacro* MacroHolding(CIhmFrameProjetDoc& document, const CBaseObjet* object)
{
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetGraphe());
    if (!graph || !object)
        return nullptr;
    // The search compares pointers in each macro's inner list and stops at the first macro that
    // holds the object. Null means the object is not inside a macro, or that there is no graph or
    // object.
    for (CFctMacro* macro : graph->Macros())
        if (macro->GetInnerList().Find(object))
            return macro;
    return nullptr;
}

// A block inside a macro shows as its definition's block in the
// definition's view, once that view shows the macro: the macro is shown
// first, so that the definition's blocks carry its numbers.
CGfxObjet* ShowInItsMacro(CIhmFrameProjetDoc& document, CFctMacro& macro, CBaseObjet& object)
{
    auto* block = dynamic_cast<CFctBase*>(&object);
    if (!block)
        return nullptr;
    // The low byte links a block inside the macro to its counterpart in the definition: number
    // 0x0305 gives 0x05, and FindFonction below compares under the same mask.
    const std::uint16_t lowByte = block->GetNumber() & 0x00FF;
    ShowMacroInDocument(document, macro);
    CFctMacroDef* definition = macro.GetMacroDef();
    auto* view = definition ? dynamic_cast<CIhmMacroView*>(definition->GetMacroView()) : nullptr;
    // Null when the macro has no definition or its definition has no macro view. The caller then
    // has nothing to scroll to.
    return view ? view->GraphicInViewOfKind(definition->FindFonction(lowByte, 0x00FF)) : nullptr;
}

// Every view of the document that holds the result's graphic scrolls to it
// and marks it; a macro view shows the macro first, and the view's frame
// comes forward unless it is the active one. The graphic shown, or null.
CGfxObjet* ShowFoundObject(CIhmMainFrame& frame, CIhmFrameProjetDoc& document, CBaseObjet* object)
{
    CFctMacro* holder = MacroHolding(document, object);
    // For a block inside a macro, the graphic to look for is the one in the definition's view, not
    // the result itself. The cast gives null for a result that is not a graphic.
    CGfxObjet* graphic = holder ? ShowInItsMacro(document, *holder, *object) : dynamic_cast<CGfxObjet*>(object);
    if (CGfxObjet* marker = FoundMarker(frame))
        marker->SetVisible(true);
    if (!graphic)
        return nullptr;
    for (CIhmBaseView* view : DiagramViewsOf(document)) {
        if (!view->Objects().Find(graphic))
            continue;
        CIhmMacroView* macroView = AsMacroView(view);
        // With a holder, ShowInItsMacro has already put the right macro in the view. Picking one
        // again here could replace it with another instance of the same definition.
        if (macroView && macroView->GetMacroDef() && !holder) {
            CFctMacro* macro = macroView->GetShownMacro();
            const std::vector<CFctMacro*> users = macroView->GetMacroDef()->CollectMacroInstances();
            // A definition view that shows no macro yet takes the first instance. If the
            // definition has no instance, the view is left as it is.
            if (!macro && !users.empty())
                macro = users.front();
            if (macro) {
                CDocFctBlock block(*macro);
                document.ShowMacroView(macroView, &block);
            }
        }
        if (!view->ScrollToAndMarkObject(graphic))
            continue;
        QWidget* viewFrame = view->GetParentFrame();
        // The active frame is already in front, so repainting the object is enough. Macro views
        // skip this shortcut and are activated each time.
        if (!macroView && viewFrame && viewFrame == frame.MdiArea()->activeSubWindow()) {
            view->InvalidateObject(graphic);
            continue;
        }
        // The view about to lose the front repaints its own found object first. After the
        // activation ActiveDiagramView would no longer return it.
        if (CIhmBaseView* active = ActiveDiagramView(frame); active && active->GetFoundObject())
            active->InvalidateObject(active->GetFoundObject());
        view->ActivateViewFrame();
    }
    return graphic;
}

// The find dialog steps aside when it covers the block it found.
void KeepFoundObjectInSight(CIhmFrameProjetDoc& document, CGfxObjet* graphic, CIhmDlgFind& dialog)
{
    // Only the first visible view that holds the graphic counts. With a null graphic no view
    // qualifies and the dialog stays where it is.
    for (CIhmBaseView* view : DiagramViewsOf(document)) {
        if (!graphic || !view->isVisible() || !view->Objects().Find(graphic))
            continue;
        const BaseRect r = view->DocToClientRect(graphic->Rect(), 1);
        // A QRect built from two corners includes both: left 10 and right 30 give a width of 21.
        // Only the top-left corner is mapped to the screen, and the size is carried over.
        const QRect client(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
        MoveClearOf(dialog, QRect(view->Viewport()->mapToGlobal(client.topLeft()), client.size()));
        return;
    }
}

void OnFindNext(CIhmMainFrame& frame, CIhmDlgFind& dialog)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    if (!document)
        return;
    CBaseObjet* shown = nullptr;
    // Set when FindNext calls the collector, which is how this function learns that a new search
    // began. Later results of the same search keep the existing marker.
    bool newSearch = false;
    const auto answer = FrameBlockSearch().FindNext(
        dialog.FindWhat(), dialog.MatchCase(), dialog.WholeWord(),
        [document, &newSearch](const QString& text, bool matchCase, bool wholeWord) {
            newSearch = true;
            return CollectMatches(*document, text, matchCase, wholeWord);
        },
        shown);
    // Must come before ShowFoundObject, which makes visible whatever marker the frame holds at
    // that moment.
    if (newSearch)
        ReplaceFoundMarker(frame);
    if (answer == CBlockSearch::Answer::Found) {
        KeepFoundObjectInSight(*document, ShowFoundObject(frame, *document, shown), dialog);
        return;
    }
    HideFoundMarker(frame, *document);
    MessageBoxId(answer == CBlockSearch::Answer::NoOther ? kTextNoOther : kTextNoneFound, kBaseMbOk);
}

void OnFind(CIhmMainFrame& frame)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    // A dialog that is already open blocks a second one, so one dialog at a time drives the shared
    // search and marker.
    if (!document || !document->GetDocGraph() || FindDialog())
        return;
    auto* dialog = new CIhmDlgFind(&frame);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The frame is the context object, so Qt drops the connection if the frame goes first. The
    // captured dialog is the sender and thus exists whenever the signal arrives.
    QObject::connect(dialog, &CIhmDlgFind::FindNext, &frame, [&frame, dialog] { OnFindNext(frame, *dialog); });
    QObject::connect(dialog, &CIhmDlgFind::Closing, &frame, [&frame] {
        // The search object is static and outlives the dialog. Without the reset, its state would
        // carry over to the next dialog opened.
        FrameBlockSearch().Reset();
        ClearFoundMarker(frame);
    });
    FindDialog() = dialog;
    dialog->show();
}

// The state of the clipboard and edit commands.
void UpdateEditCommand(const CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state)
{
    const bool editMenu = frame.GetMenuPresence().edit;
    const IEditViewState* view = ActiveEditView(frame);
    const bool hasView = frame.GetActiveChild().viewCommands != nullptr;
    switch (command) {
    case kCmdEditClear:
    case kCmdEditCopy:
    case kCmdEditCut:
        // Any one of a selection, an in-place editor or a pending text edit is enough, provided
        // the edit menu is present. Marked links alone enable Clear but neither Copy nor Cut.
        state.enabled = hasView && editMenu && view &&
                        (view->HasSelection() || view->HasInPlaceEditor() || view->HasPendingTextEdit() ||
                         // A marked link is erased (its context menu offers only that), never copied.
                         (command == kCmdEditClear && view->HasMarkedLinks()));
        break;
    case kCmdEditFind:
        state.enabled = true;
        break;
    case kCmdEditPaste:
        state.enabled = hasView && view && view->CanPaste();
        break;
    default:
        // Select all and the two line commands come here: enabled when no view is active,
        // otherwise only while the edit menu is present.
        state.enabled = !hasView || editMenu;
        break;
    }
    const CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    // Runs after the switch on purpose, since it overrides its result: outside edition mode,
    // Select all and Paste are off even if the view could paste.
    if ((command == kCmdEditSelectAll || command == kCmdEditPaste) && document &&
        document->GetMode() != kDocModeEdition)
        state.enabled = false;
}

// Program view (the FBD edit view) and parameter view (the block list).
void UpdateViewCommand(const CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state)
{
    const CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    state.checked = false;
    if (!document) {
        state.enabled = false;
        return;
    }
    if (document->IsImportDocument()) {
        // An import document offers the program view alone, and returning here leaves it
        // unchecked.
        state.enabled = command == kCmdProgramView;
        return;
    }
    state.enabled = document->GetMode() == kDocModeEdition;
    const ActiveChild child = frame.GetActiveChild();
    const auto* edit = qobject_cast<const QMdiSubWindow*>(document->FindFrame(kViewEdit));
    // A check mark requires edition mode and the document's own child in front. A minimized edit
    // frame shows neither view, so both entries stay unchecked.
    if (!state.enabled || child.document != document || (edit && edit->isMinimized()))
        return;
    // The edit view alone does not check the program entry: the program must also be FBD. The
    // parameter entry depends on the view kind only.
    state.checked = command == kCmdProgramView
                        ? child.viewKind == kViewEdit && document->GetProgramType() == static_cast<int>(kDocProgramFbd)
                        : child.viewKind == kViewLadderParameters;
}

// From the macro frame the edit frame comes to the front first; the edit
// frame switches to the command's view and is restored or activated.
void OnViewCommand(CIhmMainFrame& frame, unsigned command)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    CIhmEditFrame* edit = document ? document->FindEditFrame() : nullptr;
    if (!edit)
        return;
    if (CIhmMacroFrame* macro = document->FindMacroFrame(); macro && frame.MdiArea()->activeSubWindow() == macro)
        frame.MdiArea()->setActiveSubWindow(edit);
    edit->ShowViewInFront(command);
}

// Save, save as, print set-up, print, preview, import and preferences.
void UpdateDocumentCommand(const CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state)
{
    const CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    if (!document) {
        // Without a project, the preferences are the one command of this group that still makes
        // sense.
        state.enabled = command == kCmdPreferences;
        return;
    }
    state.enabled = !document->IsFrontPanelDocument();
    // Can only switch a command off: import and preferences need edition mode in addition to a
    // document that is not a front panel.
    if ((command == CAppFileCommands::kCmdImportProgram || command == kCmdPreferences) &&
        document->GetMode() != kDocModeEdition)
        state.enabled = false;
}

}  // namespace

// Order matters: the rectangle is copied before the frame gives up the marker, and the view kind
// is reset last because RepaintMarkerArea uses it to find the view. Does nothing without an active
// project or a marker.
void ClearFoundMarker(CIhmMainFrame& frame)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    CGfxObjet* marker = FoundMarker(frame);
    if (!document || !marker)
        return;
    const BaseRect rect = marker->Rect();
    frame.SetFoundMarker(nullptr);
    RepaintMarkerArea(frame, *document, rect, kMarkerRepaintMargin);
    frame.SetFoundMarkerViewKind(kNoViewKind);
}

IDialogBarFrameHost& FrameDialogBarHost()
{
    // Each method asks for the main frame again instead of keeping it, so this static host can be
    // used while no frame exists.
    struct Host : IDialogBarFrameHost {
        bool HasActiveView() override
        {
            CIhmMainFrame* frame = GetMainFrame();
            return frame && frame->GetActiveChild().viewCommands;
        }
        void ClearFoundMarker() override
        {
            CIhmMainFrame* frame = GetMainFrame();
            if (CGfxObjet* marker = frame ? FoundMarker(*frame) : nullptr) {
                // Hidden first because the free function returns early when no project is active:
                // the marker then stays with the frame but is not drawn. The leading :: is needed,
                // as the member of the same name would call itself.
                marker->SetVisible(false);
                ::ClearFoundMarker(*frame);
            }
        }
        void ClearActiveViewFoundObject() override
        {
            CIhmMainFrame* frame = GetMainFrame();
            if (CIhmBaseView* view = frame ? ActiveDiagramView(*frame) : nullptr)
                view->SetFoundObject(nullptr);
        }
    };
    static Host host;
    return host;
}

CBlockSearch& FrameBlockSearch()
{
    // One search for the whole process, created at the first call. The dialog's handlers all reach
    // the same state through it.
    static CBlockSearch search;
    return search;
}

void ShowAllComments(CIhmFrameProjetDoc& document, bool show)
{
    if (!document.GetDocGraph())
        return;
    // Changes the blocks directly, with no undo step, unlike ShowAllBlockNumbers.
    for (CFctBase* block : ProgramBlocks(document))
        block->SetShowComment(show);
    document.RedrawViews(true, false);
}

void ShowAllBlockNumbers(CIhmFrameProjetDoc& document, bool show)
{
    // The step opens before the first block changes and is closed with its own number after the
    // redraw, so the whole switch falls within one undo step.
    const int step = document.BeginUndoStep(kUndoParameters);
    // This general setting is what the menu's check marks read, so it has to change together with
    // the blocks.
    SetShowBlockNumbers(show);
    for (CFctBase* block : ProgramBlocks(document)) {
        block->SetShowBlockNumber(show);
        block->NotifyGfxChanged();
    }
    document.RedrawViews(true, false);
    document.EndUndoStep(step, false);
}

void InstallFrameEditCommands(CIhmMainFrame& frame)
{
    // The properties command (32915) of that table keeps the document's own
    // state: without a project it has nothing to run on.
    frame.OnCommand(kCmdEditFind, [&frame] { OnFind(frame); });
    // The handlers capture the frame by reference and therefore must not outlive it. The command
    // is captured by value, because the loop variable is gone when they run.
    for (const unsigned command : {kCmdEditClear, kCmdEditCopy, kCmdEditCut, kCmdEditFind, kCmdEditPaste,
                                   kCmdEditSelectAll, kCmdInsertLine, kCmdDeleteLine})
        frame.OnUpdate(command, [&frame, command](k52::ui::CommandState& state) {
            UpdateEditCommand(frame, command, state);
        });
    for (const bool show : {true, false}) {
        frame.OnCommand(show ? kCmdCommentsAll : kCmdCommentsNone, [&frame, show] {
            if (CIhmFrameProjetDoc* document = ActiveFrameProject(&frame))
                ShowAllComments(*document, show);
        });
        frame.OnCommand(show ? kCmdNumbersAll : kCmdNumbersNone, [&frame, show] {
            if (CIhmFrameProjetDoc* document = ActiveFrameProject(&frame))
                ShowAllBlockNumbers(*document, show);
        });
        frame.OnUpdate(show ? kCmdNumbersAll : kCmdNumbersNone, [&frame, show](k52::ui::CommandState& state) {
            state.enabled = ActiveFrameProject(&frame) != nullptr;
            // With numbers shown, the All entry is checked and the None entry is not; with numbers
            // hidden, it is the reverse.
            state.checked = GetShowBlockNumbers() == show;
        });
    }
    for (const unsigned command : {kCmdProgramView, kCmdParameterView}) {
        frame.OnCommand(command, [&frame, command] { OnViewCommand(frame, command); });
        frame.OnUpdate(command, [&frame, command](k52::ui::CommandState& state) {
            UpdateViewCommand(frame, command, state);
        });
    }
    for (const unsigned command : {CAppFileCommands::kCmdFilePrintSetup, kCmdPrint, kCmdPrintPreview,
                                   CAppFileCommands::kCmdImportProgram, kCmdPreferences})
        frame.OnUpdate(command, [&frame, command](k52::ui::CommandState& state) {
            UpdateDocumentCommand(frame, command, state);
        });
}
