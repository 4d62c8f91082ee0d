#include "project/FrameEditCommands.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "base/BaseUserInteraction.h"
#include "dialogs/IhmDlgFind.h"
#include "doc/DocGraph.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctServices.h"
#include "frame/EditViewState.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/PreferencesCommand.h"

namespace {

constexpr std::uint32_t kUndoParameters = 39021;
constexpr std::uint32_t kTextNoneFound = 37011;
constexpr std::uint32_t kTextNoOther = 37012;
constexpr unsigned kCmdInsertLine = 32917;
constexpr unsigned kCmdDeleteLine = 32981;
constexpr unsigned kCmdPrint = 57607;
constexpr unsigned kCmdPrintPreview = 57609;

const IEditViewState* ActiveEditView(const CIhmMainFrame& frame)
{
    return dynamic_cast<const IEditViewState*>(frame.GetActiveChild().viewCommands);
}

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
    static QPointer<CIhmDlgFind> dialog;
    return dialog;
}

std::vector<CBaseObjet*> CollectMatches(CIhmProjetDoc& document, const QString& text, bool matchCase,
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
    return found;
}

void OnFindNext(CIhmMainFrame& frame, const CIhmDlgFind& dialog)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    if (!document)
        return;
    CBaseObjet* shown = nullptr;
    const auto answer = FrameBlockSearch().FindNext(
        dialog.FindWhat(), dialog.MatchCase(), dialog.WholeWord(),
        [document](const QString& text, bool matchCase, bool wholeWord) {
            return CollectMatches(*document, text, matchCase, wholeWord);
        },
        shown);
    if (answer == CBlockSearch::Answer::NoOther)
        MessageBoxId(kTextNoOther, kBaseMbOk);
    else if (answer == CBlockSearch::Answer::NoneFound)
        MessageBoxId(kTextNoneFound, kBaseMbOk);
    else
        document->RedrawViews(true, false);
}

void OnFind(CIhmMainFrame& frame)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    if (!document || !document->GetDocGraph() || FindDialog())
        return;
    auto* dialog = new CIhmDlgFind(&frame);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &CIhmDlgFind::FindNext, &frame, [&frame, dialog] { OnFindNext(frame, *dialog); });
    QObject::connect(dialog, &CIhmDlgFind::Closing, &frame, [] { FrameBlockSearch().Reset(); });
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
        state.enabled = hasView && editMenu && view &&
                        (view->HasSelection() || view->HasInPlaceEditor() || view->HasPendingTextEdit());
        break;
    case kCmdEditFind:
        state.enabled = true;
        break;
    case kCmdEditPaste:
        state.enabled = hasView && view && view->CanPaste();
        break;
    default:
        state.enabled = !hasView || editMenu;
        break;
    }
    const CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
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
        state.enabled = command == kCmdProgramView;
        return;
    }
    state.enabled = document->GetMode() == kDocModeEdition;
    const ActiveChild child = frame.GetActiveChild();
    const auto* edit = qobject_cast<const QMdiSubWindow*>(document->FindFrame(kViewEdit));
    if (!state.enabled || child.document != document || (edit && edit->isMinimized()))
        return;
    state.checked = command == kCmdProgramView
                        ? child.viewKind == kViewEdit && document->GetProgramType() == static_cast<int>(kDocProgramFbd)
                        : child.viewKind == kViewLadderParameters;
}

// The edit frame comes forward; the switch between its two views belongs to
// the edit frame.
void OnViewCommand(CIhmMainFrame& frame)
{
    CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    auto* edit = document ? qobject_cast<QMdiSubWindow*>(document->FindFrame(kViewEdit)) : nullptr;
    if (!edit)
        return;
    if (edit->isMinimized())
        edit->showNormal();
    else if (edit->mdiArea() && edit->mdiArea()->activeSubWindow() != edit)
        edit->mdiArea()->setActiveSubWindow(edit);
}

// Save, save as, print set-up, print, preview, import and preferences.
void UpdateDocumentCommand(const CIhmMainFrame& frame, unsigned command, k52::ui::CommandState& state)
{
    const CIhmFrameProjetDoc* document = ActiveFrameProject(&frame);
    if (!document) {
        state.enabled = command == kCmdPreferences;
        return;
    }
    state.enabled = !document->IsFrontPanelDocument();
    if ((command == CAppFileCommands::kCmdImportProgram || command == kCmdPreferences) &&
        document->GetMode() != kDocModeEdition)
        state.enabled = false;
}

}  // namespace

CBlockSearch& FrameBlockSearch()
{
    static CBlockSearch search;
    return search;
}

void ShowAllComments(CIhmFrameProjetDoc& document, bool show)
{
    if (!document.GetDocGraph())
        return;
    for (CFctBase* block : ProgramBlocks(document))
        block->SetShowComment(show);
    document.RedrawViews(true, false);
}

void ShowAllBlockNumbers(CIhmFrameProjetDoc& document, bool show)
{
    const int step = document.BeginUndoStep(kUndoParameters);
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
            state.checked = GetShowBlockNumbers() == show;
        });
    }
    for (const unsigned command : {kCmdProgramView, kCmdParameterView}) {
        frame.OnCommand(command, [&frame] { OnViewCommand(frame); });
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
