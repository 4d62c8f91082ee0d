// Links drawn with the mouse in the program edit view: the pin rules, the
// creation of a link and the end of the link gestures at the release.
#include "views/IhmEditView.h"

#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxLinkSearch.h"
#include "views/IhmEditViewFeedback.h"
#include "views/IhmEditViewRules.h"

namespace {

editview::PinFacts FactsOf(const CGfxConnexion& pin)
{
    return {pin.IsInput(), pin.GetPinKind(), pin.IsConnected()};
}

// Blocks redraw their pins once a link reaches them.
void NotifyBlockOf(CGfxConnexion* pin)
{
    if (CFctBase* block = pin ? pin->GetBlock() : nullptr)
        if (pin->GetBlockGraphic())
            block->NotifyGfxChanged();
}

}  // namespace

bool CIhmEditView::CheckLinkPins(CGfxConnexion* target, bool showMessage)
{
    CGfxConnexion* start = AsConnexion(GetLinkStart());
    if (!start || !target)
        return false;
    const std::uint32_t refusal = editview::CheckLinkRule(FactsOf(*start), FactsOf(*target), GetEditState());
    if (refusal && showMessage)
        MessageBoxId(refusal, kBaseMbOk | kBaseMbIconWarning);
    return refusal == 0;
}

int CIhmEditView::CompleteLink(CGfxConnexion* target)
{
    CGfxConnexion* start = AsConnexion(GetLinkStart());
    if (!start || !target)
        return 0;
    if (!CheckLinkPins(target, true)) {
        if (CGfxLien* first = target->GetFirstLink())
            InvalidateObject(first);
        return 0;
    }
    CGfxConnexion* source = start->IsInput() ? target : start;
    CGfxConnexion* destination = start->IsInput() ? start : target;
    editview::OutputLinks output;
    if (const CGfxGestLien* list = source->GetLinkList()) {
        output.hasList = true;
        output.listWired = list->IsDrawnAsLines();
        if (CGfxLien* first = list->FirstLink())
            output.firstLinkWired = first->IsDrawnAsLine();
    }
    const bool wired = editview::ChooseLinkWiring(GetWiringMode(), output);
    if (!source->GetLinkList())
        source->CreateLinkList();
    CGfxLien* link = CreateGfxLien(source, destination, true);
    if (!link)
        return 0;  // the program graph refused it and said so
    link->Offset({0, 0});
    Objects().Add(link);
    if (CGfxGestLien* links = source->GetLinkList())
        links->SetOwner(&Objects());
    link->SetDrawAsLine(wired);
    link->Route(1);
    UpdateJunctionPoints();
    NotifyBlockOf(source);
    NotifyBlockOf(destination);
    const BaseRect area = link->GetBoundsWithTexts();
    InvalidateDocRect(area, true);
    if (CIhmBaseView* twin = GetTwinView(); twin != this)
        twin->InvalidateDocRect(area, true);
    return 1;
}

int CIhmEditView::CollectLinkCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out)
{
    return gfx::CollectLinkCrossings(Objects(), a, b, out);
}

CGfxLien* CIhmEditView::FindOverlappingLink(BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking, int index)
{
    return gfx::FindOverlappingLink(Objects(), a, b, position, asking, index);
}

CGfxConnexion* CIhmEditView::FindLinkTarget(QPoint client)
{
    // A release over the other pane of a split frame finds block pins there.
    if (CIhmBaseView* twin = GetTwinView(); twin != this) {
        const QPoint global = Viewport()->mapToGlobal(client);
        const QPoint there = twin->Viewport()->mapFromGlobal(global);
        if (twin->Viewport()->rect().contains(there) && !Viewport()->rect().contains(client)) {
            const BasePoint point = twin->ClientToDocPoint({there.x(), there.y()}, 1);
            return AsConnexion(twin->Objects().FindObjectAtOfKind(point, BaseKind::kGfxConnexion));
        }
    }
    const BasePoint point = ToDoc(client);
    if (CGfxObjet* pin = Objects().FindObjectAtOfKind(point, BaseKind::kGfxConnexion))
        return AsConnexion(pin);
    return AsConnexion(Objects().FindObjectAtOfKind(point, BaseKind::kGfxMacroConnexion));
}

void CIhmEditView::OnLButtonUp(Qt::KeyboardModifiers modifiers, QPoint client)
{
    const int state = GetEditState();
    OnLButtonUpShape(modifiers);
    // Shapes drawn or resized and the rubber band end in the shape part.
    if (state == kEditDrawingShape || state == kEditResizingShapes || state == kEditRubberBand)
        return;
    const bool ctrl = modifiers & Qt::ControlModifier;
    if (state == kEditDrawingLink || (state == kEditCtrlLink && !ctrl)) {
        EndLinkDrawing(modifiers, client);
    } else if (state == kEditCtrlLink) {
        // Ctrl held: one link per click from the same pin.
        CGfxConnexion* target = FindLinkTarget(client);
        CGfxObjet* start = GetLinkStart();
        if (target && start) {
            Selection().SetAnchor(ToDoc(client));
            if (target == start)
                return;
            const int step = BeginUndo(edittext::kUndoLink);
            if (!CompleteLink(target)) {
                EndUndo(step, true);
                CIhmBaseView::OnLButtonUp(modifiers, client);  // ends the gesture
                return;
            }
            SetLinkStart(start);
            EndUndo(step, false);
            UpdateWithTwin();
            return;
        }
    } else if (state == kEditMovingLinkEnd) {
        EndLinkEndMove(client);
    } else if (state == kEditMovingSegment) {
        // A moved bend is an edit like any other: it is undone, and it marks the program changed.
        const int step = BeginUndo(edittext::kUndoLink);
        EndUndo(step, !m_feedback->EndLinkSegmentDrag());
        m_feedback->SetCursor(ShellCursor::Arrow);
        SetEditState(kEditIdle);
        Viewport()->releaseMouse();
    }
    // The base ends what is left of the gesture: capture, rubber line, start.
    CIhmBaseView::OnLButtonUp(modifiers, client);
}

void CIhmEditView::EndLinkDrawing(Qt::KeyboardModifiers, QPoint client)
{
    CGfxConnexion* target = FindLinkTarget(client);
    CGfxObjet* start = GetLinkStart();
    Overlay().Remove(0);
    if (!target || !start)
        return;
    Selection().SetAnchor(ToDoc(client));
    if (target == start)
        return;
    // A refused link changed nothing: its step would only undo nothing.
    const int step = BeginUndo(edittext::kUndoLink);
    EndUndo(step, !CompleteLink(target));
}

void CIhmEditView::EndLinkEndMove(QPoint client)
{
    CGfxConnexion* target = FindLinkTarget(client);
    CGfxObjet* start = GetLinkStart();
    CGfxObjet* fixedEnd = GetMovedLinkFixedEnd();
    CGfxConnexion* movedEnd = AsConnexion(GetMovedLinkMovedEnd());
    Overlay().Remove(0);
    if (!target || !start)
        return;
    Selection().SetAnchor(ToDoc(client));
    if (target == fixedEnd || target == movedEnd)
        return;
    const int step = BeginUndo(edittext::kUndoLink);
    const std::vector<CGfxLien*> marked = GetMarkedLinks();
    UnmarkLinks(nullptr);
    for (CGfxLien* link : marked) {
        InvalidateDocRect(link->GetBoundsWithTexts(), true);
        Objects().Remove(link);
        delete link;
    }
    SetCurrentLink(nullptr);
    if (CompleteLink(target)) {
        EndUndo(step, false);
        return;
    }
    // Refused: the former link comes back and the step leaves no trace.
    SetLinkStart(fixedEnd);
    const bool recreated = movedEnd && Objects().Find(movedEnd) && CompleteLink(movedEnd);
    EndUndo(step, recreated);
}
