// The edit commands of the diagram views: clipboard, erase, select all,
// grouping, drawing order, alignment, distribution, grid and dependency
// display. Each change runs in one undo step of the document.
#include "views/IhmBaseView.h"

#include "base/BaseUserInteraction.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctServices.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "base/BaseAbonne.h"
#include "base/BaseLoader.h"
#include "frame/ChildFrame.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "controls/IhmCtrlColorEdit.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"

#include <QClipboard>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace {

// Both the bounds taken for an erase and the followers collected for a reorder go down to this
// depth, so changing it affects the area redrawn and the objects moved together.
constexpr int kWholeDepth = 0xFFFF;

// Which of the main frame's eight bars were shown before a preview hid them.
std::uint32_t g_barsBeforePreview = 0;
// The own bars of the other editor frames that a preview hid.
std::vector<QPointer<QWidget>> g_ownBarsBeforePreview;

// The bar an editor frame holds above its views: the program's title block,
// the macro bar; null for any other frame.
QWidget* OwnBarOf(QWidget* frame)
{
    // A cross-cast from the widget to an interface it may also implement. A null frame or one
    // without the interface gives null, so callers can pass a parent frame or subwindow untested.
    auto* owner = dynamic_cast<IChildFrameOwnBar*>(frame);
    return owner ? owner->GetOwnBar() : nullptr;
}

// In the order a preview's end shows them again, as a working mode does:
// each window shown goes in front of the others, and the simulation bar,
// shown after the front face, stands in front of it where the two meet.
constexpr BarKind kPreviewBars[] = {BarKind::Standard, BarKind::ZoomGauge, BarKind::Function,   BarKind::Fbd,
                                    BarKind::Draw,     BarKind::FrontFace, BarKind::Simulation, BarKind::Instrumentation};

// An exact comparison, not a bit test: 0x40000005 is refused although it contains both bits of
// 0x40000004. TryMoveFrame passes it either one frame's mask or several masks ORed together, and 0
// when there is nothing to collide with.
bool IsPassableMaskKind(std::uint32_t kind)
{
    return kind == 0 || kind == 0x40000004;
}

// The block behind a block graphic, or null.
CFctBase* BlockOf(CGfxObjet* graphic)
{
    auto* block = dynamic_cast<CGfxFonction*>(graphic);
    return block ? block->GetGraphicBlock() : nullptr;
}

// Macro blocks are recognised by type number alone, both bounds included: 0xFB01 and 0xFB7F
// qualify, 0xFB00 and 0xFB80 do not. Null is accepted, so the result of BlockOf can be passed
// directly.
bool IsMacroBlock(CFctBase* block)
{
    return block && block->GetType() >= 0xFB01 && block->GetType() <= 0xFB7F;
}

}  // namespace

// Binds the view's command numbers to handlers and to the updaters that set their enabled or
// checked state. The loops rely on runs of consecutive numbers, so inserting a command inside such
// a run also gives it that run's handler or updater. The lambdas capture the loop's number by
// value, because the variable is gone when they run.
void CIhmBaseView::InstallEditCommands()
{
    using k52::ui::CommandState;
    OnCommand(viewcmd::kCopy, [this] { OnEditCopy(); });
    OnCommand(viewcmd::kCut, [this] { OnEditCut(); });
    OnCommand(viewcmd::kPaste, [this] { OnEditPaste(); });
    OnCommand(viewcmd::kErase, [this] { EraseSelection(); });
    OnCommand(viewcmd::kSelectAll, [this] { OnSelectAll(); });
    OnCommand(viewcmd::kEraseLinkRoute, [this] { OnEraseLinkRoute(); });
    // OnAlign handles kCentreVertical in its default case, so a number added to this range without
    // a case of its own would be centred in x.
    for (unsigned command = viewcmd::kAlignLeft; command <= viewcmd::kCentreVertical; ++command)
        OnCommand(command, [this, command] { OnAlign(command); });
    for (unsigned command : {viewcmd::kDistributeHorizontal, viewcmd::kDistributeVertical})
        OnCommand(command, [this, command] { OnDistribute(command); });
    for (unsigned command : {viewcmd::kFront, viewcmd::kBack})
        OnCommand(command, [this, command] { OnFrontBack(command); });
    OnCommand(viewcmd::kGroup, [this] { OnGroup(); });
    OnCommand(viewcmd::kUngroup, [this] { OnUngroup(); });
    OnCommand(viewcmd::kGrid, [this] { OnToggleGrid(); });
    OnCommand(viewcmd::kDependencies, [this] { OnToggleDependencies(); });
    // The block is looked up again when the command runs, not remembered from the last update. The
    // redraw then covers the document's views, since a changed parameter can show in more than
    // this one.
    OnCommand(viewcmd::kParameterWindow, [this] {
        EditBlockParameters(ParameterWindowBlock());
        if (CIhmProjetDoc* document = GetProjetDoc())
            document->RedrawViews(true, false);
    });
    OnCommand(viewcmd::kPrint, [this] { OnFilePrint(); });
    OnCommand(viewcmd::kPrintPreview, [this] { OnPrintPreview(); });
    for (unsigned command = viewcmd::kZoomDisplayFirst; command <= viewcmd::kZoomDisplayLast; ++command)
        OnCommand(command, [this, command] { OnZoomCommand(command); });
    OnUpdate(viewcmd::kParameterWindow,
             [this](CommandState& state) { state.enabled = ParameterWindowBlock() != nullptr; });
    for (unsigned command : {viewcmd::kForceMomentary, viewcmd::kForceHold, viewcmd::kForceRelease}) {
        OnCommand(command, [this, command] { OnForcing(command); });
        OnUpdate(command, [this](CommandState& state) { state.enabled = CanForce(); });
    }
    // This run spans alignment, distribution, drawing order and grouping. CanEditCommand answers
    // for all of them, with alignment as its default case.
    for (unsigned command = viewcmd::kAlignLeft; command <= viewcmd::kUngroup; ++command)
        OnUpdate(command, [this, command](CommandState& state) {
            // Group and ungroup leave a selection of terminals as it was.
            if ((command == viewcmd::kGroup || command == viewcmd::kUngroup) && IsTerminalSelection())
                return;
            state.enabled = CanEditCommand(command);
        });
    // The check mark comes from this view's own grid, while the permission to use the command
    // comes from the main frame. Without a main frame the command is disabled.
    OnUpdate(viewcmd::kGrid, [this](CommandState& state) {
        CIhmMainFrame* frame = MainFrame();
        state.enabled = frame && frame->IsGridCommandEnabled();
        state.checked = m_grille.IsGridVisible();
    });
    // The flag belongs to the document, so views on the same document show the same check mark.
    OnUpdate(viewcmd::kDependencies, [this](CommandState& state) {
        CIhmProjetDoc* document = GetProjetDoc();
        state.checked = document && document->IsDependencyDisplay();
    });
}

// The thresholds follow from what the handlers need: alignment takes one frame as reference and
// moves at least one other, and distribution keeps the two outer frames still and needs one
// between them. Nothing is allowed while the main frame is absent or has editing switched off.
bool CIhmBaseView::CanEditCommand(unsigned command)
{
    CIhmMainFrame* frame = MainFrame();
    if (!frame || !frame->IsEditingCommandsEnabled())
        return false;
    const int count = Selection().GetCount();
    switch (command) {
    case viewcmd::kDistributeHorizontal:
    case viewcmd::kDistributeVertical:
        return count > 2;
    case viewcmd::kFront:
    case viewcmd::kBack:
        return count > 0 && !Selection().HasBlockOnTerminal();
    case viewcmd::kGroup:
        return count > 1 && !IsTerminalSelection();
    case viewcmd::kUngroup:
        if (IsTerminalSelection())
            return false;
        // One group among the selected frames is enough, since OnUngroup passes over the others.
        // Here "frame" is a selection frame and hides the main frame pointer declared above.
        for (CGfxSelection* frame : SelectedFrames())
            if (Groups().Find(frame))
                return true;
        return false;
    default:
        return count > 1;  // align
    }
}

// --- clipboard ---------------------------------------------------------------------------

void CIhmBaseView::OnEditCopy()
{
    // While an in-place editor is open the command belongs to its text, and the graphic selection
    // is left alone. OnEditCut makes the same choice.
    if (CIhmCtrlColorEdit* editor = GetEditCtrl()) {
        editor->copy();
        return;
    }
    if (Selection().GetCount() == 0 || IsTerminalSelection())
        return;
    GetDragSource()->CopyToClipboard(Selection(), m_windowId, kTransferCopy);
}

// Cuts in a fixed order: protected macros leave the selection, the rest is copied, then deleted
// within one undo step. Both the copy and the deletion read the current selection, so nothing may
// alter it between them.
void CIhmBaseView::OnEditCut()
{
    if (CIhmCtrlColorEdit* editor = GetEditCtrl()) {
        editor->cut();
        return;
    }
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document)
        return;
    if (document->AreMacrosProtected()) {
        // A protected macro stays: its frame lets go of it, once per block.
        for (CGfxSelection* frame : SelectedFrames())
            for (CGfxObjet* graphic : WatchedObjects(frame))
                if (IsMacroBlock(BlockOf(graphic))) {
                    UnsubscribeAbonne(frame, graphic);
                    MessageBoxId(viewtext::kProtectedMacroCut, kBaseMbOk | kBaseMbIconWarning);
                }
        // Must come before the count test below, so that frames dropped here no longer count and a
        // selection emptied this way opens no undo step.
        Selection().PurgeOrphanFrames();
    }
    if (Selection().GetCount() == 0 || IsTerminalSelection())
        return;
    // The copy runs first and && stops at any result but 1, so graphics that did not reach the
    // clipboard are not deleted. The step is then closed as empty.
    const int position = BeginUndo(viewtext::kUndoCut);
    // A cut that removed nothing leaves no step to undo.
    const bool removed = GetDragSource()->CopyToClipboard(Selection(), m_windowId, kTransferCut) == 1 &&
                         DeleteSelection(true);
    EndUndo(position, !removed);
}

void CIhmBaseView::OnEditPaste()
{
    // Cleared before the paste, so that numbers reserved by an earlier operation have no influence
    // on this one.
    ClearReservedMacroNumbers();
    PasteFromClipboard(true);
}

bool CIhmBaseView::HasSelection() const
{
    // The cast is needed because Selection() is not const; only the count is read.
    return const_cast<CIhmBaseView*>(this)->Selection().GetCount() > 0;
}

bool CIhmBaseView::HasMarkedLinks() const
{
    // GetMarkedLinks also forgets a current link that has left the view, so this const query can
    // still change the gesture's state.
    return !const_cast<CIhmBaseView*>(this)->GetMarkedLinks().empty();
}

void CIhmBaseView::UndoInPlaceEdit()
{
    if (CIhmCtrlColorEdit* editor = GetEditCtrl())
        editor->undo();
}

bool CIhmBaseView::CanPaste() const
{
    // An open editor makes paste available whatever the clipboard holds. Otherwise the clipboard
    // must carry data from which a transfer record can be read, so plain text from another program
    // does not enable it.
    if (HasEditCtrl())
        return true;
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && TransferRecordOf(clipboard->mimeData()).has_value();
}

// --- erase -------------------------------------------------------------------------------

void CIhmBaseView::EraseSelection()
{
    // The dependency display is emptied before any graphic is deleted.
    Gesture().dependencies.clear();
    CIhmProjetDoc* document = GetProjetDoc();
    // The placeholder -1 never reaches EndUndoStep, which runs only with the document that
    // supplied a real position.
    int position = -1;
    if (document) {
        document->OnProgramChanged();
        position = document->BeginUndoStep(viewtext::kUndoErase);
    }
    // An erase that removed nothing (only terminals selected, or nothing)
    // leaves no step to undo.
    const bool removed = DeleteSelection(false);
    if (document) {
        document->EndUndoStep(position, !removed);
        document->RedrawViews(true, false);
    }
}

void CIhmBaseView::OnEraseLinkRoute()
{
    Gesture().dependencies.clear();
    CIhmProjetDoc* document = GetProjetDoc();
    int position = -1;
    if (document) {
        document->OnProgramChanged();
        position = document->BeginUndoStep(viewtext::kUndoErase);
    }
    GetMarkedLinks();  // forgets a current link that has left the view
    if (Gesture().currentLink) {
        // Invalidated before and after the reset because the route changes the bounds: the first
        // call wipes the old path, the second draws the new one. Junction points depend on where
        // links run and are computed afterwards.
        InvalidateDocRect(Gesture().currentLink->GetBoundsWithTexts(), true);
        Gesture().currentLink->ResetRoute(0);
        InvalidateDocRect(Gesture().currentLink->GetBoundsWithTexts(), true);
        UpdateJunctionPoints();
    }
    if (document)
        document->EndUndoStep(position, false);
    UpdateWithTwin();
}

// Deletes the selected graphics and marked links and returns whether there were any; terminals
// survive and stay selected. The graphics first leave the view's list, then the selection frames
// go, then the macro check reads the blocks, and only then are blocks and graphics destroyed.
// Moving the destruction earlier would leave the frames or the macro check with dead pointers. The
// flag only picks the wording of the final message.
bool CIhmBaseView::DeleteSelection(bool cut)
{
    BaseRect area = SelectionArea();
    std::vector<CGfxSelection*> keptTerminals;
    std::vector<CGfxObjet*> gathered;
    for (CGfxSelection* frame : SelectedFrames()) {
        const std::vector<CGfxObjet*> watched = WatchedObjects(frame);
        // A single terminal among the watched objects keeps the whole frame out of the erase.
        const bool terminal = std::any_of(watched.begin(), watched.end(),
                                          [](CGfxObjet* g) { return g->GetKind() == gfxkind::kPlotES; });
        if (terminal) {
            // Taken out so that the clearing below does not destroy the frame. It is put back once
            // the other frames are gone.
            Selection().Remove(frame);
            keptTerminals.push_back(frame);
            continue;
        }
        // Two frames may watch the same graphic. Gathering it once prevents it from being deleted
        // twice further down.
        for (CGfxObjet* graphic : watched)
            if (std::find(gathered.begin(), gathered.end(), graphic) == gathered.end())
                gathered.push_back(graphic);
    }
    bool lastMacros = false;
    if (!gathered.empty()) {
        for (CGfxObjet* graphic : gathered) {
            // The bounds are read while the graphic is still in the list and widen the area
            // repainted at the end.
            BaseRect bounds{};
            graphic->GetBoundingRect(bounds, kWholeDepth);
            area = gfx::UnionRect(area, bounds);
            Objects().Remove(graphic);
        }
        ClearSelection(false, &area);
        for (CGfxObjet* graphic : gathered) {
            CFctBase* block = BlockOf(graphic);
            if (!IsMacroBlock(block))
                continue;
            // The last instances go when no other user of the macro stays.
            auto* macro = dynamic_cast<CFctMacro*>(block);
            CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
            if (!definition)
                continue;
            // Compares the macro's users with what is being erased. With three instances and two
            // of them gathered, the third is not found and allGoing is false; with all three
            // gathered it is true. The blocks must still exist here, as BlockOf reads them through
            // their graphics.
            const std::vector<CFctMacro*> users = definition->CollectMacroInstances();
            const bool allGoing = std::all_of(users.begin(), users.end(), [&gathered](CFctBase* user) {
                return std::any_of(gathered.begin(), gathered.end(),
                                   [user](CGfxObjet* g) { return BlockOf(g) == static_cast<CFctBase*>(user); });
            });
            // Accumulated over the macros, so that erasing the last instances of several
            // definitions gives one message.
            lastMacros = lastMacros || allGoing;
        }
    }
    for (CGfxSelection* frame : keptTerminals)
        Selection().Add(frame);
    const std::vector<CGfxLien*> markedLinks = GetMarkedLinks();
    // Settled before the links are deleted, since links alone also count as a removal and must
    // keep the undo step.
    const bool removed = !gathered.empty() || !markedLinks.empty();
    for (CGfxLien* link : markedLinks) {
        area = gfx::UnionRect(area, link->GetBoundsWithTexts());
        Objects().Remove(link);
        delete link;
    }
    // The gesture holds plain pointers to links, so they are dropped right after the deletion,
    // before later code can follow one.
    Gesture().markedLinks.clear();
    Gesture().currentLink = nullptr;
    RemoveFoundMarks(nullptr);
    // Out of the list a graphic no longer knows its view: the blocks of the
    // views that own them leave the program with their graphics here.
    const bool ownsBlocks = GetKind() == kViewEdit || GetKind() == kViewMacro;
    // In views other than the two named above, only the graphic is deleted and its block stays in
    // the program.
    for (CGfxObjet* graphic : gathered) {
        // A graphic missing from this view's list but still claimed by some list belongs elsewhere
        // and is left to its owner. One removed above with no owner remaining goes on to deletion.
        if (!Objects().Find(graphic) && graphic->GetOwnerList())
            continue;
        auto* blockGraphic = dynamic_cast<CGfxFonction*>(graphic);
        if (CFctBase* block = blockGraphic && ownsBlocks ? blockGraphic->GetGraphicBlock() : nullptr) {
            // The block leaves its function list first, so that the list does not keep a pointer
            // to it after the next call. The graphic is deleted separately below.
            if (IFctBlockList* list = block->GetGestFonction())
                list->RemoveFonction(block);
            block->RemoveGfxAndDelete(blockGraphic);
        }
        delete graphic;
    }
    UpdateJunctionPoints();
    InvalidateDocRect(area, true);
    // Shown after the deletion and the invalidation, so the message box does not interrupt a
    // half-finished removal.
    if (lastMacros)
        MessageBoxId(cut ? viewtext::kLastMacrosCut : viewtext::kLastMacrosErased, kBaseMbOk | kBaseMbIconWarning);
    UpdateWithTwin();
    return removed;
}

// --- select all, groups, drawing order ----------------------------------------------------

void CIhmBaseView::OnSelectAll()
{
    // Terminals are the fallback: they are marked only if the sheet rectangle selected nothing,
    // for instance when the view holds terminals alone. This branch therefore never adds terminals
    // to a selection of other graphics.
    SelectInRect(m_grille.GetRect(), true);
    if (Selection().GetCount() == 0) {
        for (CBaseObjet* element : Objects().Elements())
            if (element->GetKind() == gfxkind::kPlotES)
                AddSelectionMark(AsGfx(element));
    }
    InvalidateDocRect(SelectionArea(), true);
}

// Replaces the selected frames with one pinned frame that watches all their graphics. The graphics
// are gathered before the old frames are cleared, because they are read through those frames.
void CIhmBaseView::OnGroup()
{
    if (IsTerminalSelection())
        return;
    const int position = BeginUndo(viewtext::kUndoGroup);
    if (!Selection().HasBlockOnTerminal()) {
        // The Find test keeps a graphic watched by two frames from entering the new group twice.
        CBaseGestObjet gathered;
        for (CGfxSelection* frame : SelectedFrames())
            for (CGfxObjet* graphic : WatchedObjects(frame))
                if (!gathered.Find(graphic))
                    gathered.Add(graphic);
        // Drawn last, each with what follows it: a block's pins and their
        // names stay over its picture.
        CBaseGestObjet drawn;
        for (CBaseObjet* graphic : gathered.Elements()) {
            drawn.Add(graphic);
            CollectAbonnes(graphic, drawn, kWholeDepth, 0);
        }
        // The collected list serves only as a set here: the resulting order is that of the view's
        // own list, not the order in which followers were added.
        MoveToEndInOrder(drawn, true);
        // Former groups dissolve into the new one: out of the group list,
        // the clearing deletes them with the other frames.
        for (CGfxSelection* frame : SelectedFrames())
            if (Groups().Remove(frame))
                frame->SetPinned(false);
        ClearSelection(false, nullptr);
        CGfxSelection* group = NewGfxSelection(nullptr, CGfxSelection::kFollowersAndNext);
        group->AttachToList(gathered);
        group->SetPinned(true);
        // A group is held both by the selection and by the group list. OnUngroup has to take it
        // out of both before deleting it.
        Selection().Add(group);
        Groups().Add(group);
        InvalidateDocRect(group->Rect(), true);
    }
    EndUndo(position, false);
}

void CIhmBaseView::OnUngroup()
{
    if (IsTerminalSelection())
        return;
    BaseRect area = SelectionArea();
    const int position = BeginUndo(viewtext::kUndoUngroup);
    std::vector<CGfxObjet*> gathered;
    // Frames that are not groups stay selected as they are. For a group, the watched graphics are
    // read before the frame is deleted, since they are reached through it.
    for (CGfxSelection* frame : SelectedFrames()) {
        if (!Groups().Remove(frame))
            continue;
        Selection().Remove(frame);
        for (CGfxObjet* graphic : WatchedObjects(frame))
            gathered.push_back(graphic);
        delete frame;
    }
    // Each former member gets its own frame, so the result is a selection of the same graphics.
    // This waits until the loop over the selected frames has ended, because it adds new ones.
    for (CGfxObjet* graphic : gathered)
        area = gfx::UnionRect(area, AddSelectionMark(graphic)->Rect());
    InvalidateDocRect(area, true);
    EndUndo(position, false);
}

void CIhmBaseView::OnFrontBack(unsigned command)
{
    if (Selection().HasBlockOnTerminal())
        return;
    const bool front = command == viewcmd::kFront;
    const int position = BeginUndo(front ? viewtext::kUndoFront : viewtext::kUndoBack);
    // The followers of the selected frames go into one set and are moved in one pass, which keeps
    // the drawing order between frames as well as within them.
    CBaseGestObjet followers;
    for (CGfxSelection* frame : SelectedFrames())
        CollectAbonnes(frame, followers, kWholeDepth, 0);
    InvalidateDocRect(MoveToEndInOrder(followers, front), true);
    EndUndo(position, false);
}

// Moves the listed graphics to one end of the drawing order and returns the union of their
// rectangles for the caller to repaint. With A B C D E and the set B, D, the front gives A C E B
// D; for the back D moves first, then B, giving B D A C E. Terminals in the set are skipped and
// are not moved.
BaseRect CIhmBaseView::MoveToEndInOrder(CBaseGestObjet& objects, bool front)
{
    // In list order for the front, reversed for the back, so that moving
    // each to its end keeps their order among themselves.
    std::vector<CGfxObjet*> ordered;
    // Copied to a separate vector first, because MoveToEnd rearranges the very list being walked.
    for (CBaseObjet* element : Objects().Elements())
        if (objects.Find(element) && element->GetKind() != gfxkind::kPlotES)
            ordered.push_back(AsGfx(element));
    if (!front)
        std::reverse(ordered.begin(), ordered.end());
    BaseRect area{};
    for (CGfxObjet* graphic : ordered) {
        Objects().MoveToEnd(graphic, front);
        area = gfx::UnionRect(area, graphic->Rect());
    }
    return area;
}

// --- align and distribute ------------------------------------------------------------------

CIhmBaseView::FrameMove CIhmBaseView::TryMoveFrame(CGfxSelection* frame, BasePoint delta)
{
    // The tests come before any change, so a refused move leaves the frame where it was and
    // callers need not restore anything.
    if (delta.x == 0 && delta.y == 0)
        return FrameMove::kNone;
    const BaseRect moved = gfx::OffsetRect(frame->Rect(), delta);
    // Gathers the masks of the other selected frames that the moved rectangle would meet;
    // unselected graphics are not examined. Meeting none leaves 0, which counts as passable.
    std::uint32_t others = 0;
    for (CGfxSelection* other : SelectedFrames())
        if (other != frame && !gfx::IsRectEmpty(gfx::IntersectRect(other->Rect(), moved)))
            others |= other->GetFollowersMaskKinds();
    const std::uint32_t own = frame->GetFollowersMaskKinds();
    // Refused only when neither side is passable: a frame whose own mask is 0x40000004 may land on
    // anything.
    if (!IsPassableMaskKind(own) && !IsPassableMaskKind(others))
        return FrameMove::kOverlap;
    BaseRect followers{};
    // The sheet limit is checked with the rectangle of the frame's followers, not the frame's own,
    // so that what moves along is also kept on the sheet.
    frame->GetFollowersRect(followers, 2);
    if (m_grille.ExceedsSheet(gfx::OffsetRect(followers, delta)))
        return FrameMove::kOffSheet;
    InvalidateDocRect(frame->Rect(), true);
    {
        // The inner braces limit this object to the Offset call: it is destroyed before the new
        // position is invalidated.
        SelectionMoving moving(GetProjetDoc());
        frame->Offset(delta);
    }
    InvalidateDocRect(frame->Rect(), true);
    return FrameMove::kMoved;
}

// The first selected frame is the reference and never moves, so the order of selection decides the
// result. A refused frame is left in place and the loop goes on with the next. Because frames move
// one by one, a later frame is tested against the new places of earlier ones.
void CIhmBaseView::OnAlign(unsigned command)
{
    const std::vector<CGfxSelection*> frames = SelectedFrames();
    if (frames.empty())
        return;
    const int position = BeginUndo(viewtext::kUndoMove);
    const BaseRect reference = frames.front()->Rect();
    bool overlapShown = false;
    bool moved = false;
    for (size_t i = 1; i < frames.size(); ++i) {
        const BaseRect r = frames[i]->Rect();
        BasePoint delta{};
        switch (command) {
        case viewcmd::kAlignLeft:
            delta.x = reference.left - r.left;
            break;
        case viewcmd::kAlignRight:
            delta.x = reference.right - r.right;
            break;
        case viewcmd::kAlignTop:
            delta.y = reference.top - r.top;
            break;
        case viewcmd::kAlignBottom:
            delta.y = reference.bottom - r.bottom;
            break;
        case viewcmd::kCentreHorizontal:
            // Works on midpoints in whole units. With a reference from 10 to 30 the midpoint is
            // 20; a frame from 50 to 61 has 11 / 2 + 50 = 55, so it moves by -35 to 15 to 26,
            // whose midpoint is again 20.
            delta.y = ((reference.bottom - reference.top) / 2 + reference.top) - ((r.bottom - r.top) / 2 + r.top);
            break;
        default:
            delta.x = ((reference.right - reference.left) / 2 + reference.left) - ((r.right - r.left) / 2 + r.left);
        }
        switch (TryMoveFrame(frames[i], delta)) {
        case FrameMove::kMoved:
            moved = true;
            break;
        case FrameMove::kOverlap:
            // One warning for the whole command, however many frames would overlap.
            if (!overlapShown)
                MessageBoxId(viewtext::kOverlap, kBaseMbOk | kBaseMbIconWarning);
            overlapShown = true;
            break;
        case FrameMove::kOffSheet:
            MessageBoxId(viewtext::kOffGrid, kBaseMbOk | kBaseMbIconWarning);
            break;
        default:
            break;
        }
    }
    UpdateJunctionPoints();
    // Frames already aligned, or refused, leave no step to undo.
    EndUndo(position, !moved);
}

// Spaces the frames evenly along one axis. The first and last by starting edge stay where they are
// and only those between them move, so fewer than three frames leave nothing to do.
void CIhmBaseView::OnDistribute(unsigned command)
{
    std::vector<CPosRectObj> records;
    // The rectangles are copied here, and all sorting and arithmetic uses these copies, so moves
    // made later do not disturb the computed positions.
    for (CGfxSelection* frame : SelectedFrames())
        records.push_back({frame, frame->Rect(), frame->GetFollowersMaskKinds()});
    if (records.size() < 3)
        return;
    const bool horizontal = command == viewcmd::kDistributeHorizontal;
    const int position = BeginUndo(viewtext::kUndoDistribute);
    const auto start = [horizontal](const CPosRectObj& r) { return horizontal ? r.rect.left : r.rect.top; };
    const auto end = [horizontal](const CPosRectObj& r) { return horizontal ? r.rect.right : r.rect.bottom; };
    // A stable bubble sort: neighbours swap only when strictly out of order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (size_t i = 0; i + 1 < records.size(); ++i)
            if (start(records[i]) > start(records[i + 1])) {
                std::swap(records[i], records[i + 1]);
                swapped = true;
            }
    }
    // For frames at 0-20, 30-40 and 90-110 the distance is 90 - 20 = 70 and the inner width 10.
    // The gap is (70 - 10) / 2 = 30.
    const int distance = start(records.back()) - end(records.front());
    int inner = 0;
    for (size_t i = 1; i + 1 < records.size(); ++i)
        inner += end(records[i]) - start(records[i]);
    // One gap fewer than there are frames. The cast keeps the division signed, so that a negative
    // numerator gives a negative gap for the test below. A remainder is not spread: it ends up in
    // the last gap.
    const int gap = (distance - inner) / static_cast<int>(records.size() - 1);
    bool moved = false;
    // Either the outer frames overlap, or the inner ones leave less than one unit per gap. Nothing
    // is moved in both cases.
    if (distance < 0 || gap < 1) {
        MessageBoxId(viewtext::kBadDistribution, kBaseMbOk | kBaseMbIconWarning);
    } else {
        bool offSheetShown = false;
        // Continuing the example, next starts at 20 + 30 = 50, so the middle frame shifts by 20 to
        // 50-60 and has 30 free on both sides.
        int next = end(records.front()) + gap;
        for (size_t i = 1; i + 1 < records.size(); ++i) {
            const int shift = next - start(records[i]);
            // Advanced by the frame's size before the move is tried, so a refusal does not change
            // the places meant for the frames after it.
            next += end(records[i]) - start(records[i]) + gap;
            const BasePoint delta = horizontal ? BasePoint{shift, 0} : BasePoint{0, shift};
            const FrameMove result = TryMoveFrame(records[i].frame, delta);
            if (result == FrameMove::kMoved)
                moved = true;
            else if (result == FrameMove::kOverlap)
                MessageBoxId(viewtext::kOverlap, kBaseMbOk | kBaseMbIconWarning);
            else if (result == FrameMove::kOffSheet && !offSheetShown) {
                MessageBoxId(viewtext::kOffGrid, kBaseMbOk | kBaseMbIconWarning);
                offSheetShown = true;
            }
        }
    }
    UpdateJunctionPoints();
    EndUndo(position, !moved);
}

// --- grid and dependency display -------------------------------------------------------------

void CIhmBaseView::OnToggleGrid()
{
    m_grille.ToggleGrid();
    // Schedules a repaint of the whole viewport, as the grid covers more than any single graphic's
    // area.
    Viewport()->update();
    UpdateWithTwin();
}

// Switching off clears the collected dependencies; switching on clears them too, then looks for a
// graphic to start from. The selection is preferred over the marked links.
void CIhmBaseView::OnToggleDependencies()
{
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document)
        return;
    if (document->IsDependencyDisplay()) {
        document->SetDependencyDisplay(false);
        Gesture().dependencies.clear();
        UpdateWithTwin();
        return;
    }
    document->SetDependencyDisplay(true);
    Gesture().dependencies.clear();
    const std::vector<CGfxLien*> marked = GetMarkedLinks();
    // With nothing chosen the display stays on and waits for a click.
    if (Selection().GetCount() == 0 && marked.empty())
        return;
    // The first function graphic found in frame order becomes the start; further ones in the
    // selection are ignored.
    CGfxObjet* start = nullptr;
    for (CGfxSelection* frame : SelectedFrames()) {
        for (CGfxObjet* graphic : WatchedObjects(frame))
            if (graphic->GetKind() == BaseKind::kGfxFonction) {
                start = graphic;
                break;
            }
        if (start)
            break;
    }
    // With no function graphic selected, the first marked link stands in: the start is the
    // graphic, in this view, of the block at its destination end.
    if (!start && !marked.empty())
        if (CGfxConnexion* end = marked.front()->GetDestination())
            start = GraphicInViewOfKind(end->GetBlock());
    AddDependenciesOf(start);
    UpdateWithTwin();
}

// The command number is ignored: each zoom display command leads only to a refresh of the main
// frame's zoom combo.
void CIhmBaseView::OnZoomCommand(unsigned /*command*/)
{
    if (CIhmMainFrame* frame = MainFrame())
        frame->UpdateZoomCombo();
}

// --- print preview ------------------------------------------------------------------------

void CIhmBaseView::HideBarsForPreview()
{
    // Pairs with RestoreBarsAfterPreview through the file-level state above. It must run once per
    // preview: a second run before the restore would find the bars already hidden and record none
    // of them.
    CIhmMainFrame* frame = MainFrame();
    if (!frame)
        return;
    g_barsBeforePreview = 0;
    for (std::size_t i = 0; i < std::size(kPreviewBars); ++i)
        if (QWidget* bar = static_cast<QWidget*>(frame->Bar(kPreviewBars[i])); bar && bar->isVisible()) {
            // Bit i stands for kPreviewBars[i], so the array must keep its order between hiding
            // and restoring. With only the Standard and Fbd bars visible, bits 0 and 3 are set and
            // the mask is 0x9.
            g_barsBeforePreview |= 1u << i;
            bar->hide();
        }
    frame->menuBar()->hide();
    // A maximised frame draws its title bar while the menu bar that carries
    // its buttons is hidden, and makes room for it when its views are laid
    // out again, as they are without the frame's own bar.
    if (QWidget* bar = OwnBarOf(GetParentFrame()))
        bar->hide();
    // The other editor frames' bars, which the preview's commands grey,
    // go too: no bar of the workshop shows beside the preview.
    g_ownBarsBeforePreview.clear();
    if (QMdiArea* area = frame->MdiArea())
        for (QMdiSubWindow* window : area->subWindowList())
            if (QWidget* bar = OwnBarOf(window); bar && bar != OwnBarOf(GetParentFrame()) && bar->isVisible()) {
                // Only visible bars are noted, so one that was already hidden stays hidden
                // afterwards. The parent frame's bar is left out because it is hidden above and
                // shown again on its own.
                g_ownBarsBeforePreview.emplace_back(bar);
                bar->hide();
            }
}

void CIhmBaseView::RestoreBarsAfterPreview()
{
    CIhmMainFrame* frame = MainFrame();
    if (!frame)
        return;
    // Walks the array rather than the order of hiding, as the order of showing decides which
    // window ends up in front.
    for (std::size_t i = 0; i < std::size(kPreviewBars); ++i)
        if (g_barsBeforePreview & (1u << i))
            if (QWidget* bar = static_cast<QWidget*>(frame->Bar(kPreviewBars[i])))
                bar->show();
    frame->menuBar()->show();
    if (QWidget* bar = OwnBarOf(GetParentFrame()))
        bar->show();
    // An editor frame may be closed during the preview. Its QPointer is then null and the entry is
    // skipped.
    for (const QPointer<QWidget>& bar : g_ownBarsBeforePreview)
        if (bar)
            bar->show();
    g_ownBarsBeforePreview.clear();
}

void CIhmBaseView::OnEndPrintPreview()
{
    // The main frame leaves its preview state before the bars come back, so they are shown under
    // normal working conditions.
    if (CIhmMainFrame* frame = MainFrame())
        frame->SetPrintPreview(false);
    RestoreBarsAfterPreview();
}
