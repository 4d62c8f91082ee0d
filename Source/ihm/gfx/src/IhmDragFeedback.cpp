// Where dragged graphics may land, and the outlines that show it.
#include "gfx/IhmDragRect.h"

#include "gfx/GfxGestVue.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxLinkCrossing.h"
#include "gfx/GfxObjet.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxRect.h"
#include "gfx/IhmGrille.h"
#include "gfx/IhmMasque.h"

namespace {

constexpr uint32_t kAltKey = 0x20;

bool IsTerminalKind(uint32_t kind)
{
    return kind == gfxmask::kInputTerminal || kind == gfxmask::kOutputTerminal;
}

bool IsBoundInputKind(uint32_t kind)
{
    return kind == gfxmask::kBoundInput || kind == gfxmask::kBoundInputOnTerminal;
}

bool IsBoundOutputKind(uint32_t kind)
{
    return kind == gfxmask::kBoundOutput || kind == gfxmask::kBoundOutputOnTerminal;
}

// Terminals and bound blocks carry their followers: those are not checked.
bool CarriesFollowers(uint32_t kind)
{
    return IsTerminalKind(kind) || IsBoundInputKind(kind) || IsBoundOutputKind(kind);
}

long long Area(const BaseRect& r)
{
    // One factor is widened before the product: two sides of 100000 give 10000000000, which does
    // not fit 32 bits.
    return gfx::IsRectEmpty(r) ? 0 : static_cast<long long>(r.right - r.left) * (r.bottom - r.top);
}

BaseRect Inflated(const BaseRect& r, int by)
{
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

// The free terminal of the block's side that its widened rectangle overlaps
// most (the first on a tie); null when none.
CGfxObjet* FindTerminalFor(CGfxGestVue& list, const BaseRect& widened)
{
    CGfxObjet* best = nullptr;
    long long bestArea = 0;
    CBasePos position = list.GetHeadPosition();
    // FindNextIntersecting moves the position forward itself, so the continue statements below
    // cannot stall the loop.
    while (CGfxObjet* graphic = list.FindNextIntersecting(position, widened)) {
        auto* terminal = dynamic_cast<CGfxPlotES*>(graphic);
        // The kind is compared as well as the type, so a class derived from CGfxPlotES with
        // another kind is passed over, as is a terminal already connected.
        if (!terminal || graphic->GetKind() != gfxkind::kPlotES || terminal->IsConnected())
            continue;
        // The terminal is shrunk before asking the mask, so that a bound block which merely
        // reaches its border does not make it count as taken.
        const BaseRect inner = Inflated(graphic->Rect(), -kDragTerminalReach);
        if (list.QueryMasque(inner) & (gfxmask::kBoundInputOnTerminal | gfxmask::kBoundOutputOnTerminal))
            continue;
        const long long area = Area(gfx::IntersectRect(widened, graphic->Rect()));
        // The first candidate is accepted even with an area of 0; later ones must be strictly
        // larger, which keeps the first on a tie.
        if (!best || area > bestArea) {
            best = graphic;
            bestArea = area;
        }
    }
    return best;
}

}  // namespace

// Returns 1 when the place is refused and 0 when it is allowed. Both rect and offset are outputs
// too: a bound block accepted on a terminal is moved onto it, and offset tells by how much;
// otherwise offset stays zero. The sub flag marks a follower, for which bound blocks on terminals
// get a lighter check.
int CIhmRect::IsPlaceInvalid(uint32_t kind, CGfxGestVue* list, const CIhmGrille* grid, BaseRect& rect,
                             BasePoint& offset, bool sub) const
{
    offset = {0, 0};
    const uint32_t mask = list ? list->QueryMasque(rect) : 0;
    bool outside = false;
    if (grid) {
        // DrawFeedback puts terminals just outside the left or right edge of the sheet, so only
        // their vertical position is tested. Terminal comments are not held to the sheet at all.
        if (IsTerminalKind(kind))
            outside = rect.top < grid->GetRect().top || rect.bottom > grid->GetRect().bottom;
        else if (kind != gfxmask::kTerminalComment)
            outside = grid->ExceedsSheet(rect);
    }
    // These kinds may cover other graphics: only the sheet can refuse them.
    if (kind == 0 || kind == gfxmask::kShapes)
        return outside ? 1 : 0;
    // Over a terminal of its own side, a bound block is judged by that terminal alone: this branch
    // ends in a return either way, and neither the sheet nor crossing links are consulted.
    if (list && ((IsBoundInputKind(kind) && (mask & gfxmask::kInputTerminal))
                 || (IsBoundOutputKind(kind) && (mask & gfxmask::kOutputTerminal)))) {
        CGfxObjet* terminal = FindTerminalFor(*list, Inflated(rect, kDragTerminalReach));
        if (!terminal)
            return 1;
        const BaseRect& t = terminal->Rect();
        // Inputs line up on the terminal's right edge, outputs on its left, and both are centred
        // vertically: a terminal from 40 to 60 and a block from 30 to 60 give 50 - 45, a move of 5
        // down.
        const int dx = IsBoundInputKind(kind) ? t.right - rect.right : t.left - rect.left;
        const int dy = (t.top + t.bottom) / 2 - (rect.top + rect.bottom) / 2;
        offset = {dx, dy};
        rect = gfx::OffsetRect(rect, offset);
        return 0;
    }
    // These kinds need only a passable mask; the sheet result and the link test are skipped.
    if (kind == gfxmask::kTerminalComment || (sub && (kind == gfxmask::kBoundInputOnTerminal || kind == gfxmask::kBoundOutputOnTerminal)))
        return IsPassableKind(mask) ? 0 : 1;
    if (outside || !IsPassableKind(mask))
        return 1;
    return list && AnyForeignLinkCrosses(*list, rect, m_mainReference) ? 1 : 0;
}

// Returns 1 when the main outline and its checked followers are all allowed, 0 otherwise or
// without a list. A null delta hides the outlines and returns 1.
int CIhmRect::DrawFeedback(CGfxGestVue* list, const BasePoint* delta, uint32_t keyState, const CIhmGrille* grid)
{
    if (!list)
        return 0;
    if (!delta) {
        m_shown = false;
        DrawSubFeedback(list, nullptr, false, grid);
        return 1;
    }
    BaseRect moved = gfx::OffsetRect(m_mainRect, *delta);
    if (grid) {
        const bool snap = !(keyState & kAltKey);
        // Terminals stay against their side of the sheet whatever the horizontal drag: with the
        // right edge at 1000, an output terminal starts at 1000. The Alt key does not release
        // them.
        if (m_mainKind == gfxmask::kOutputTerminal) {
            moved.left = grid->GetRect().right;
            moved.right = moved.left + CGfxPlotES::kWidth;
        } else if (m_mainKind == gfxmask::kInputTerminal) {
            moved.right = grid->GetRect().left;
            moved.left = moved.right - CGfxPlotES::kWidth;
        } else if (snap) {
            grid->SnapRectTopLeft(moved);
        }
        // Only the top is snapped, since a horizontal snap could pull the terminal off the edge
        // chosen above.
        if (IsTerminalKind(m_mainKind) && snap) {
            int top = moved.top;
            grid->SnapCoord(top);
            moved = gfx::OffsetRect(moved, {0, top - moved.top});
        }
    }
    BasePoint offset{};
    const int invalid = IsPlaceInvalid(m_mainKind, list, grid, moved, offset, false);
    // The followers move as the main outline finally did, snapping included.
    const BasePoint effective{moved.left - m_mainRect.left, moved.top - m_mainRect.top};
    m_drawnRect = moved;
    m_drawnInvalid = invalid != 0;
    m_shown = true;
    const int subs = DrawSubFeedback(list, &effective, !CarriesFollowers(m_mainKind), grid);
    m_firstDraw = false;
    return (invalid ? 0 : 1) & subs;
}

int CIhmRect::DrawSubFeedback(CGfxGestVue* list, const BasePoint* delta, bool check, const CIhmGrille* grid)
{
    // AddObjectRect extends the drawn rectangles but not the verdicts, so both are brought to the
    // follower count before being indexed.
    m_drawnSubInvalid.resize(m_subRects.size());
    m_drawnSubRects.resize(m_subRects.size());
    if (!delta) {
        // Empty rectangles are what GetDrawnSubOutlines leaves out.
        for (BaseRect& drawn : m_drawnSubRects)
            drawn = {};
        return 1;
    }
    int result = 1;
    for (size_t i = 0; i < m_subRects.size(); ++i) {
        BaseRect moved = gfx::OffsetRect(m_subRects[i], *delta);
        BasePoint offset{};
        const bool invalid = check && IsPlaceInvalid(m_subKinds[i], list, grid, moved, offset, true);
        if (invalid)
            result = 0;
        // Computed again from the delta rather than taken from moved, which IsPlaceInvalid may
        // have shifted onto a terminal: followers keep their place relative to the main outline.
        m_drawnSubRects[i] = gfx::OffsetRect(m_subRects[i], *delta);
        m_drawnSubInvalid[i] = invalid;
    }
    return result;
}

std::vector<GfxDragOutline> CIhmRect::GetDrawnSubOutlines() const
{
    std::vector<GfxDragOutline> outlines;
    if (!m_shown)
        return outlines;
    // The verdicts may be fewer than the rectangles until DrawSubFeedback has run; a follower
    // without one is reported as valid.
    for (size_t i = 0; i < m_drawnSubRects.size(); ++i)
        if (!gfx::IsRectEmpty(m_drawnSubRects[i]))
            outlines.push_back({m_drawnSubRects[i], i < m_drawnSubInvalid.size() && m_drawnSubInvalid[i]});
    return outlines;
}

int CIhmDragRect::DrawFeedback(CGfxGestVue* list, const BasePoint* delta, uint32_t keyState, const CIhmGrille* grid)
{
    int result = 1;
    // The call stands on the right of &=, so every record is updated even after one has been
    // refused.
    for (CIhmRect* record : Records())
        result &= record->DrawFeedback(list, delta, keyState, grid);
    return result;
}
