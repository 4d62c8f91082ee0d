// Input and output blocks dropped on the sheet join the terminal they lie
// on: the free terminal of their direction that they cover most.
#include "views/IhmEditView.h"

#include "base/BaseAbonne.h"
#include "base/BaseUserInteraction.h"
#include "fct/FctBase.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxLinkCrossing.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxSelection.h"
#include "gfx/IhmMasque.h"
#include "views/IhmEditViewRules.h"

#include <algorithm>

#include <QApplication>

namespace {

using gfxmask::kBoundInput;
using gfxmask::kBoundInputOnTerminal;
using gfxmask::kBoundOutput;
using gfxmask::kBoundOutputOnTerminal;

bool IsIoFamily(std::uint32_t family)
{
    return family == kFamilyStandard || family == kFamilyStandardPictures;
}

}  // namespace

// A chosen terminal counts as attached even when it refuses the block, so the mask is rebuilt in
// both cases, once after the last frame. A block that merely left its terminal returns 0 and has
// put the mask right itself.
void CIhmEditView::AttachDroppedBlocks(CGfxGestSelection& list)
{
    bool attached = false;
    // The loop runs over a copy, so its iterators stay valid if the selection's list changes while
    // a block is attached.
    for (CBaseObjet* element : std::vector<CBaseObjet*>(list.Elements().begin(), list.Elements().end()))
        if (auto* frame = dynamic_cast<CGfxSelection*>(element))
            attached |= AttachDroppedBlock(frame) != 0;
    if (attached)
        Objects().RebuildMasque();
}

// Returns 1 when a terminal was chosen, whether the block joined it or was pushed back, and 0 when
// the frame, the block or the place gave nothing to attach.
int CIhmEditView::AttachDroppedBlock(CGfxSelection* frame)
{
    // Group frames and the frames around an extension's terminals stay.
    if (!frame || frame->IsPinned())
        return 0;
    auto* graphic = dynamic_cast<CGfxFonction*>(frame->GetFollower());
    CFctBase* block = graphic ? graphic->GetGraphicBlock() : nullptr;
    if (!graphic || !block || !IsIoFamily(block->GetFamily()))
        return 0;
    // Each direction has two mask kinds, off and on a terminal, so a block that already sits on
    // one is recognised too. A block of neither direction gets no choice and takes the path
    // without a terminal.
    const std::uint32_t maskKind = graphic->GetMaskKind();
    const bool inputBlock = maskKind == kBoundInput || maskKind == kBoundInputOnTerminal;
    const bool outputBlock = maskKind == kBoundOutput || maskKind == kBoundOutputOnTerminal;
    const BaseRect blockRect = graphic->Rect();

    // The two vectors run in step: the index chosen among the candidates is used on the terminals,
    // so both must be filled together.
    std::vector<CGfxPlotES*> terminals;
    std::vector<editview::TerminalCandidate> candidates;
    for (CBaseObjet* element : GetPlotList()->Elements()) {
        auto* terminal = dynamic_cast<CGfxPlotES*>(element);
        if (!terminal)
            continue;
        // The terminal this block already follows counts as free, so a block shifted slightly can
        // be given the same one again.
        const bool free = !terminal->IsConnected() || FindGfxFonction(terminal) == graphic;
        terminals.push_back(terminal);
        candidates.push_back({terminal->Rect(), free, terminal->IsInput()});
    }
    std::optional<std::size_t> chosen;
    if (inputBlock || outputBlock)
        chosen = editview::ChooseTerminal(blockRect, inputBlock, candidates);

    CGfxPlotES* followed = dynamic_cast<CGfxPlotES*>(graphic->GetTerminal());
    // Without a choice the block still keeps its former terminal as long as their rectangles
    // overlap.
    if (!chosen) {
        // A block moved off its terminal leaves it.
        if (followed && gfx::IsRectEmpty(gfx::IntersectRect(followed->Rect(), blockRect))) {
            UnsubscribeAbonne(followed, graphic);
            Objects().RemoveRectFromMasque(followed->Rect(), followed->IsInput() ? kBoundInputOnTerminal : kBoundOutputOnTerminal);
            Objects().RemoveGraphicFromMasque(graphic);
            Objects().AddObjectToMasque(graphic);
        }
        UpdateJunctionPoints();
        return 0;
    }
    CGfxPlotES* terminal = terminals[*chosen];
    // The former terminal is left before the new one is asked, so a block refused there does not
    // go back to it.
    if (followed && followed != terminal)
        UnsubscribeAbonne(followed, graphic);
    const bool listed = terminal->AcceptsBlock(block);
    // Input and output blocks take any terminal of their direction: the
    // model list of the terminal is what decides.
    const bool accepted = true;
    if (listed && accepted) {
        terminal->AlignBlockGraphic(graphic);
        // A block dropped again on its own terminal is already subscribed and must not be entered
        // twice.
        if (!IsAbonne(terminal, graphic))
            SubscribeAbonne(terminal, graphic);
        Objects().Remove(graphic);
        Objects().Add(graphic);
    } else {
        MoveRefusedBlockInwards(graphic, *terminal);
    }
    // Aligning or pushing back has moved the graphic, so the frame is refitted before its
    // rectangle is used for the repaint.
    frame->Refit();
    InvalidateDocRect(gfx::UnionRect(frame->Rect(), terminal->Rect()), true);
    if (listed && accepted) {
        block->RegisterPhysicalIo();
        block->NotifyGfxChanged();
    } else {
        MessageBoxId(!listed && accepted ? edittext::kIncompatibleTypes : edittext::kIncompatibleParams,
                     kBaseMbOk | kBaseMbIconWarning);
    }
    UpdateJunctionPoints();
    return 1;
}

void CIhmEditView::MoveRefusedBlockInwards(CGfxFonction* graphic, const CGfxPlotES& terminal)
{
    // Away from the edge; when a neighbour, a crossing link or the sheet's
    // edge is there, on to the nearest place where the block overlaps none.
    const BasePoint spot = editview::RefusedBlockTopLeft(graphic->Rect(), terminal.Rect(), terminal.IsInput());
    CGfxGestVue& objects = Objects();
    const CIhmGrille& grid = *GetGrille();
    // The block leaves the mask before the search, otherwise it would be an obstacle to itself. It
    // is entered again after the move.
    objects.RemoveGraphicFromMasque(graphic);
    const auto free = [&](const BaseRect& rect) {
        return !grid.ExceedsSheet(rect) && IsPassableKind(objects.QueryMasque(rect))
               && !AnyForeignLinkCrosses(objects, rect, graphic->GetId());
    };
    // Inputs search with direction 1, outputs with -1, and the step is at least 1 even on a grid
    // whose step is 0. When no place is free, the block goes to the first spot all the same.
    const std::optional<BasePoint> place =
        editview::FirstFreePlace(graphic->Rect(), spot, terminal.IsInput() ? 1 : -1,
                                 std::max<int>(1, grid.GetStep()), grid.GetRect(), free);
    graphic->MoveTo(place.value_or(spot));
    objects.AddObjectToMasque(graphic);
}

bool CIhmEditView::OnDrop(const QMimeData* data, std::uint32_t effect, QPoint point)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool dropped = DropData(data, effect, point);
    // The attachment works on the selection, so it relies on the dropped blocks being selected by
    // then.
    if (dropped)
        AttachDroppedBlocks(Selection());
    UpdateJunctionPoints();
    Viewport()->update();
    UpdateWithTwin();
    // Qt stacks override cursors, so each one set needs its restore; a return added in between
    // would leave the wait cursor on.
    QApplication::restoreOverrideCursor();
    return dropped;
}
