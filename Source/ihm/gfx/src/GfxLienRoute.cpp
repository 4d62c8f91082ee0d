// The routing of a link: a first orthogonal route between the two anchors,
// repairs after a pin or a segment moved, loop and redundant-bend removal,
// and a bounded pass that pushes segments off blocks and other links using
// the view's routing mask. Every loop here has a bound so that no layout can
// hang the UI.
#include "gfx/GfxLien.h"

#include "doc/IhmProjetDoc.h"
#include "fct/FctServices.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxRect.h"
#include "gfx/GfxRouteExtents.h"
#include "gfx/IhmGrille.h"
#include "gfx/IhmMasque.h"

#include "controls/IhmZone.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kMaxSimplifyPasses = 300;
constexpr int kMaxAvoidTurns = 120;
constexpr int kObstacleBox = 24;
constexpr int kPush = 5;
constexpr int kUndoDistance = 15;
constexpr uint32_t kSnapLeft = 0x1;
constexpr uint32_t kSnapRight = 0x2;
constexpr uint32_t kSnapUp = 0x4;
constexpr uint32_t kSnapDown = 0x8;
constexpr uint32_t kSnapX = 0x10;
constexpr uint32_t kSnapY = 0x20;
constexpr uint32_t kSnapAcross = 0x100;

int Mid(int a, int b)
{
    return a + (b - a) / 2;
}

uint32_t StepFlag(int direction)
{
    static constexpr uint32_t kFlags[4] = {kSnapLeft, kSnapRight, kSnapUp, kSnapDown};
    return kFlags[direction & 3];
}

BasePoint Step(BasePoint point, int direction, int amount)
{
    switch (direction) {
    case CIhmMasque::kLeft: return {point.x - amount, point.y};
    case CIhmMasque::kRight: return {point.x + amount, point.y};
    case CIhmMasque::kUp: return {point.x, point.y - amount};
    default: return {point.x, point.y + amount};
    }
}

bool ReachedEdge(BasePoint point, int direction, const BaseRect& sheet)
{
    if (gfx::IsRectEmpty(sheet))
        return false;
    switch (direction) {
    case CIhmMasque::kLeft: return point.x <= sheet.left;
    case CIhmMasque::kRight: return point.x >= sheet.right;
    case CIhmMasque::kUp: return point.y <= sheet.top;
    default: return point.y >= sheet.bottom;
    }
}

// The coordinate of the sheet edge a move in the direction runs into.
int EdgeCoordinate(int direction, const BaseRect& sheet)
{
    switch (direction) {
    case CIhmMasque::kLeft: return sheet.left;
    case CIhmMasque::kRight: return sheet.right;
    case CIhmMasque::kUp: return sheet.top;
    default: return sheet.bottom;
    }
}

// The point moved onto the sheet edge in the direction.
BasePoint OnEdge(BasePoint point, int direction, const BaseRect& sheet)
{
    if (direction == CIhmMasque::kLeft || direction == CIhmMasque::kRight)
        point.x = EdgeCoordinate(direction, sheet);
    else
        point.y = EdgeCoordinate(direction, sheet);
    return point;
}

// Whether a push from one point to the next reached or passed the sheet
// edge in its direction. The cell and grid arithmetic works on 16 bits, so
// a point pushed past the top or the left comes back far beyond the bottom
// or the right: a push that went backwards passed the edge too.
bool PushLeavesSheet(BasePoint from, BasePoint to, int direction, const BaseRect& sheet)
{
    if (gfx::IsRectEmpty(sheet))
        return false;
    bool backwards = false;
    switch (direction) {
    case CIhmMasque::kLeft: backwards = to.x > from.x; break;
    case CIhmMasque::kRight: backwards = to.x < from.x; break;
    case CIhmMasque::kUp: backwards = to.y > from.y; break;
    default: backwards = to.y < from.y; break;
    }
    return backwards || ReachedEdge(to, direction, sheet);
}

// The obstacle on the segment and, in F, the free cell beside it. The mask's
// probe answers 0 when that free cell was never occupied, which would let a
// route run through the obstacle: the obstacle itself decides.
uint32_t ProbeObstacle(const CIhmMasque& mask, BasePoint a, BasePoint b, BasePoint& f, int& direction, int mode)
{
    BasePoint end;
    const uint32_t obstacle = mask.FindObstacleOnSegment(a, b, end, 1);
    if (obstacle == 0) {
        f = end;
        return 0;
    }
    mask.ProbeRoute(a, b, f, direction, mode);
    return obstacle;
}

// A push that would reach the sheet edge goes the other way instead; the
// segment stays where it is until the next turn pushes it back across, and
// the probe keeps that way rather than the nearer side, which would lead
// back to the edge. The edge is no obstacle to settle halfway from: the
// segment turning back would stop off the grid between the edge and the
// next line, on another link turning back there too.
void TurnBackFromEdge(int& direction, int& probeMode, gfxroute::Extents& extents)
{
    extents.at[direction] = {};
    direction ^= 1;
    probeMode = 1;
}

void ShiftThrough(BasePoint& a, BasePoint& b, BasePoint through)
{
    if (a.y == b.y) {
        a.y = through.y;
        b.y = through.y;
    } else {
        a.x = through.x;
        b.x = through.x;
    }
}

// The sheet of the view the link's source is shown in; empty without one.
BaseRect SheetOf(const CGfxLien& link)
{
    const CGfxGestVue* list = link.GetViewList();
    IGfxDiagramView* view = list ? list->GetView() : nullptr;
    CIhmGrille* grid = view ? view->GetGrille() : nullptr;
    return grid ? grid->GetRect() : BaseRect{};
}

// The end of the stub that leaves or enters a pin in the direction, on the
// grid. A stub that would reach the sheet edge stops halfway between the pin
// and that edge, so that the segment through it stays on the sheet; with no
// room between them (the pin next to the edge, or on or past it), on the
// edge itself.
BasePoint StubPoint(const CGfxLien& link, BasePoint pin, int direction, int length)
{
    const BaseRect sheet = SheetOf(link);
    BasePoint stub = Step(pin, direction, length);
    if (!ReachedEdge(stub, direction, sheet)) {
        link.SnapToGrid(stub, kSnapAcross);
        if (!ReachedEdge(stub, direction, sheet))
            return stub;
    }
    const bool across = direction == CIhmMasque::kLeft || direction == CIhmMasque::kRight;
    int& coordinate = across ? stub.x : stub.y;
    const int from = across ? pin.x : pin.y;
    const int edge = EdgeCoordinate(direction, sheet);
    coordinate = ReachedEdge(pin, direction, sheet) ? edge : from + (edge - from) / 2;
    if (coordinate == from)
        coordinate = edge;
    return stub;
}

}  // namespace

int CGfxLien::Pitch() const
{
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    const CGfxGestVue* owner = list ? list->GetOwner() : nullptr;
    const CIhmZone* zone = owner ? owner->GetMasque().GetZone() : nullptr;
    return zone ? zone->GetPitch() : 0;
}

int CGfxLien::PositionOf(const CGfxConnexion* pin) const
{
    return pin ? pin->GetPosition() : -1;
}

void CGfxLien::SnapToGrid(BasePoint& point, uint32_t flags) const
{
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    const CGfxGestVue* owner = list ? list->GetOwner() : nullptr;
    IGfxDiagramView* view = owner ? owner->GetView() : nullptr;
    const CIhmZone* zone = owner ? owner->GetMasque().GetZone() : nullptr;
    if (!view || !zone || zone->GetPitch() == 0)
        return;
    if (flags & kSnapAcross)
        flags |= IsFlow() ? kSnapY : kSnapX;
    const int pitch = zone->GetPitch();
    const BasePoint cell = zone->PixelToCell(point);
    CIhmGrille* grid = view->GetGrille();
    // One cell back or on, then onto the sheet grid, along each axis.
    auto snapAxis = [&](int& coordinate, int cellIndex, uint32_t back, uint32_t on, uint32_t round) {
        if (flags & back)
            coordinate = (cellIndex - 1) * pitch;
        if (flags & on)
            coordinate = (cellIndex + 1) * pitch;
        if ((flags & (back | on | round)) && grid)
            grid->SnapCoord(coordinate);
    };
    snapAxis(point.x, cell.x, kSnapLeft, kSnapRight, kSnapX);
    snapAxis(point.y, cell.y, kSnapUp, kSnapDown, kSnapY);
}

void CGfxLien::RecomputeRect()
{
    m_vertices.clear();
    if (m_bends.size() < 2)
        return;
    BaseRect rect{m_bends[0].x, m_bends[0].y, m_bends[0].x, m_bends[0].y};
    for (const CCoude& bend : m_bends) {
        rect.left = std::min(rect.left, bend.x);
        rect.top = std::min(rect.top, bend.y);
        rect.right = std::max(rect.right, bend.x);
        rect.bottom = std::max(rect.bottom, bend.y);
    }
    const BaseRect grown{rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1};
    if (CGfxGestVue* list = GetGestVue()) {
        list->InvalidateDocRect(m_rect);
        m_rect = grown;
        list->InvalidateDocRect(m_rect);
    } else {
        m_rect = grown;
    }
}

void CGfxLien::Route(int mode)
{
    if (!m_source || !m_destination)
        return;
    const BasePoint start = m_source->GetAnchorPoint();
    const BasePoint end = m_destination->GetAnchorPoint();
    m_reversed = end.x < start.x || end.y < start.y;
    BuildInitialRoute(start, end, mode, PositionOf(m_source), PositionOf(m_destination), Pitch());
    if (mode == 1)
        SimplifyRoute(1);
    RecomputeRect();
    m_moveBends = false;
}

void CGfxLien::ResetRoute(int mode)
{
    // A link without both pins (still loading) keeps the bends it has.
    if (!m_source || !m_destination)
        return;
    m_bends.clear();
    Route(mode);
}

void CGfxLien::BuildInitialRoute(BasePoint s, BasePoint e, int mode, int sourcePosition, int destinationPosition,
                                 int pitch)
{
    std::vector<BasePoint> points;
    if (IsFlow()) {
        const int midY = Mid(s.y, e.y);
        points = {s, {s.x, midY}, {e.x, midY}, e};
    } else if (e.x <= s.x) {
        const int midY = Mid(s.y, e.y);
        points = {s, {s.x + kSourceStub, s.y}, {s.x + kSourceStub, midY}, {e.x - kSourceStub, midY},
                  {e.x - kSourceStub, e.y}, e};
    } else {
        int x = Mid(s.x, e.x);
        if (sourcePosition >= 0 && pitch != 0) {
            // Links leaving or entering neighbouring pins keep their vertical
            // runs on different lines.
            if (e.y < s.y) {
                const int staggered = s.x + (sourcePosition + 1) * pitch;
                if (staggered < e.x)
                    x = staggered;
            } else {
                const int staggered = e.x - (destinationPosition + 1) * pitch;
                if (staggered > s.x)
                    x = staggered;
            }
        }
        points = {s, {x, s.y}, {x, e.y}, e};
    }
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        SnapToGrid(points[i], kSnapAcross);
    if (points.size() == 6) {
        // The runs out of the source and into the destination.
        points[1].x = points[2].x = StubPoint(*this, s, CIhmMasque::kRight, kSourceStub).x;
        points[3].x = points[4].x = StubPoint(*this, e, CIhmMasque::kLeft, kSourceStub).x;
    }
    m_bends.clear();
    for (const BasePoint& p : points)
        m_bends.push_back({p.x, p.y, 0});
    const CCoude first = m_bends.front();
    const CCoude last = m_bends.back();
    UpdateEnds(first, last, mode, -1, -1, 0);
}

void CGfxLien::UpdateEnds(const CCoude& start, const CCoude& end, int mode, int sourcePosition,
                          int destinationPosition, int pitch)
{
    if (!m_source)
        mode = 0;
    const bool flow = IsFlow();
    if (m_bends.size() == 2 && m_source) {
        const bool aligned = flow ? start.x == end.x : start.y == end.y;
        if (!aligned) {
            BuildInitialRoute(start.Point(), end.Point(), mode, sourcePosition, destinationPosition, pitch);
            return;
        }
    }
    if (m_bends.size() < 2)
        m_bends = {start, end};
    std::vector<CCoude> copy;
    copy.swap(m_bends);
    auto align = [flow](CCoude& point, const CCoude& to) {
        if (flow)
            point.x = to.x;
        else
            point.y = to.y;
    };
    if (copy.front().Point() != start.Point()) {
        copy.front() = start;
        if (m_source && copy.size() > 2)
            align(copy[1], start);
    }
    if (copy.back().Point() != end.Point()) {
        copy.back() = end;
        if (m_source && copy.size() > 2)
            align(copy[copy.size() - 2], end);
    }
    if (mode != 1) {
        m_bends = std::move(copy);
        RemoveLoops();
        RecomputeRect();
        return;
    }
    std::size_t previousOdd = 0;
    // Each pass keeps the count or shrinks it; an odd count that stays is
    // given up, so the loop ends.
    for (;;) {
        std::vector<CCoude> kept{copy.front()};
        for (std::size_t i = 1; i + 1 < copy.size(); ++i) {
            const BasePoint k = kept.back().Point();
            const BasePoint q = copy[i].Point();
            const BasePoint n = copy[i + 1].Point();
            const bool drop = (k.y == n.y && q.y == k.y) || (k.x == n.x && q.x == k.x) || k == n;
            if (!drop)
                kept.push_back(copy[i]);
        }
        if (copy.size() > 1)
            kept.push_back(copy.back());
        m_bends = kept;
        copy = kept;
        if (m_bends.size() < 2) {
            ResetRoute(1);
            return;
        }
        const CCoude& first = m_bends.front();
        const CCoude& last = m_bends.back();
        if (first.x != last.x && first.y != last.y && m_bends.size() < 4) {
            ResetRoute(0);
            return;
        }
        if (m_bends.size() % 2 == 0) {
            RemoveLoops();
            RecomputeRect();
            return;
        }
        if (m_bends.size() == previousOdd) {
            ResetRoute(0);
            return;
        }
        previousOdd = m_bends.size();
        m_bends.clear();
    }
}

void CGfxLien::RemoveLoops()
{
    bool restart = true;
    while (restart) {
        restart = false;
        const int segments = GetSegmentCount();
        if (segments < 4)
            return;
        for (int i = 0; i < segments - 3 && !restart; ++i) {
            const BasePoint a = m_bends[i].Point();
            const BasePoint b = m_bends[i + 1].Point();
            for (int j = i + 3; j < segments; ++j) {
                const BasePoint c = m_bends[j].Point();
                const BasePoint d = m_bends[j + 1].Point();
                BasePoint cross;
                bool crosses = false;
                if (a.y == b.y && c.x == d.x) {
                    cross = {c.x, a.y};
                    crosses = cross.x > std::min(a.x, b.x) && cross.x < std::max(a.x, b.x) &&
                              cross.y > std::min(c.y, d.y) && cross.y < std::max(c.y, d.y);
                } else if (a.x == b.x && c.y == d.y) {
                    cross = {a.x, c.y};
                    crosses = cross.y > std::min(a.y, b.y) && cross.y < std::max(a.y, b.y) &&
                              cross.x > std::min(c.x, d.x) && cross.x < std::max(c.x, d.x);
                }
                if (!crosses)
                    continue;
                // The points go before the scan starts again.
                m_bends[i + 1] = {cross.x, cross.y, 0};
                m_bends.erase(m_bends.begin() + i + 2, m_bends.begin() + j + 1);
                restart = true;
                break;
            }
        }
    }
}

void CGfxLien::SimplifyRoute(int mode)
{
    const auto* document = dynamic_cast<const CIhmProjetDoc*>(GetActiveProjetDoc());
    if ((document && document->IsAutoConstruction()) || m_bends.size() < 2)
        return;
    const int preferred = m_bends.back().y < m_bends.front().y ? CIhmMasque::kUp : CIhmMasque::kDown;
    int segment = 0;
    int passes = 0;
    int repeats = 0;
    int remembered[2] = {0, 0};
    int toggle = 1;
    bool limited = false;
    for (;;) {
        toggle = 1 - toggle;
        int probeMode = 0;
        if (remembered[toggle] == segment) {
            ++repeats;
            if (repeats == 3 || repeats >= 6)
                probeMode = 1;
        } else {
            repeats = 0;
            remembered[toggle] = segment;
        }
        if (toggle == 1 && repeats >= 10) {
            ++segment;
            repeats = 0;
            probeMode = 0;
        }
        segment = AvoidObstacles(segment, preferred, mode, probeMode);
        if (passes > kMaxSimplifyPasses) {
            limited = true;
            break;
        }
        ++passes;
        if (segment >= GetSegmentCount())
            break;
    }
    if (limited && std::max(remembered[0], remembered[1]) <= GetSegmentCount() / 2)
        ResetRoute(0);
}

int CGfxLien::AvoidObstacles(int a, int preferred, int mode, int probeMode)
{
    const int segments = GetSegmentCount();
    if (a >= segments)
        return segments + 1;
    const CGfxGestLien* list = m_source ? m_source->GetLinkList() : nullptr;
    CGfxGestVue* owner = list ? list->GetOwner() : nullptr;
    if (!owner || !owner->GetMasque().GetZone())
        return segments + 1;
    const CIhmMasque& mask = owner->GetMasque();
    IGfxDiagramView* view = owner->GetView();
    BaseRect sheet{};
    if (CIhmGrille* grid = view ? view->GetGrille() : nullptr)
        sheet = grid->GetRect();
    const bool flow = IsFlow();

    BasePoint pa;
    BasePoint pb;
    if (!GetSegment(a, pa, pb))
        return a + 1;
    if (a == 0) {
        pa = flow ? BasePoint{pa.x, pa.y + kPush} : BasePoint{pa.x + kPush, pa.y};
        SnapToGrid(pa, flow ? kSnapDown : kSnapRight);
    }
    if (a == segments - 1) {
        pb = flow ? BasePoint{pb.x, pb.y - kPush} : BasePoint{pb.x - kPush, pb.y};
        SnapToGrid(pb, flow ? kSnapUp : kSnapLeft);
    }
    bool horizontal = pa.y == pb.y;
    int dir = horizontal ? preferred : CIhmMasque::kLeft;
    int delta = 1;
    bool changed = false;
    bool settled = true;
    gfxroute::Extents extents;
    BasePoint f{};

    bool last = a == segments - 1;
    if (a == segments - 2) {
        BasePoint la;
        BasePoint lb;
        GetSegment(segments - 1, la, lb);
        last = std::abs(lb.x - la.x) < kDestinationStub && std::abs(lb.y - la.y) < kDestinationStub;
    }
    if (!last) {
        // A segment running into an obstacle is first cut short before it.
        const bool reversed = pb.x < pa.x || pb.y < pa.y;
        dir = horizontal ? (reversed ? CIhmMasque::kRight : CIhmMasque::kLeft)
                         : (reversed ? CIhmMasque::kDown : CIhmMasque::kUp);
        BaseRect obstacle{};
        bool blocked = true;
        if (ProbeObstacle(mask, pa, pb, f, dir, 1) != 0) {
            const int half = kObstacleBox / 2;
            switch (dir) {
            case CIhmMasque::kLeft: obstacle = {f.x, pb.y - half, f.x + kObstacleBox, pb.y + half}; break;
            case CIhmMasque::kRight: obstacle = {f.x - kObstacleBox, pb.y - half, f.x, pb.y + half}; break;
            case CIhmMasque::kUp: obstacle = {pb.x - half, f.y, pb.x + half, f.y + kObstacleBox}; break;
            default: obstacle = {pb.x - half, f.y - kObstacleBox, pb.x + half, f.y}; break;
            }
        } else {
            const CGfxObjet* hit = nullptr;
            for (CBaseObjet* member : owner->Elements()) {
                const CGfxObjet* graphic = AsGfx(member);
                if (!graphic || graphic == this || !graphic->HitTest(pb))
                    continue;
                const uint32_t kind = graphic->GetMaskKind();
                if (kind == 0 || kind == gfxmask::kShapes)
                    continue;
                hit = graphic;
                break;
            }
            // Clear of blocks, the segment may still lie on another link's
            // segment: only the overlap test below can push it aside.
            if (!hit && mode != 1)
                return a + delta;
            blocked = hit != nullptr;
            if (hit)
                obstacle = hit->Rect();
        }
        BasePoint n;
        BasePoint na;
        BasePoint nb;
        bool pushBack = false;
        if (blocked) {
            if (horizontal) {
                n = {reversed ? obstacle.right + kPush : obstacle.left - kPush, pb.y};
                if (a == 0)
                    n.x = std::max(n.x, pa.x + kPush);
            } else {
                n = {pb.x, reversed ? obstacle.bottom + kPush : obstacle.top - kPush};
                if (a == 0)
                    n.y = std::max(n.y, pa.y + kPush);
            }
            bool bisected = false;
            if (!extents.Record(n, dir, bisected))
                return a + delta;
            GetSegment(a + 1, na, nb);
            ShiftThrough(na, nb, n);
            const BasePoint own = m_bends[a].Point();
            const bool tooClose = (na.y == own.y && std::abs(na.x - own.x) < kUndoDistance) ||
                                  (na.x == own.x && std::abs(na.y - own.y) < kUndoDistance);
            // Cut short off the sheet, the segment is pushed aside instead.
            pushBack = !tooClose && !ReachedEdge(n, dir, sheet);
        }
        if (pushBack) {
            extents.at[dir] = n;
            changed = true;
            delta = 0;
            probeMode = 1;
            ++a;
            pa = na;
            pb = nb;
            horizontal = pa.y == pb.y;
            f = n;
        } else {
            settled = false;
            changed = false;
            dir = horizontal ? preferred : CIhmMasque::kLeft;
        }
    }

    int turns = 0;
    while (turns < kMaxAvoidTurns) {
        ++turns;
        settled = true;
        if (ProbeObstacle(mask, pa, pb, f, dir, probeMode) != 0) {
            settled = false;
            changed = true;
            const BasePoint from = f;
            f = Step(f, dir, kPush);
            SnapToGrid(f, StepFlag(dir));
            if (PushLeavesSheet(from, f, dir, sheet)) {
                // The run into the destination cannot go round to the far
                // side of its pin: it goes no further than the edge, which
                // is on the sheet, rather than stay on the obstacle (a block
                // number above the pin) it was pushed off.
                if (last) {
                    f = OnEdge(pa, dir, sheet);
                    if (f == pa)
                        break;
                } else {
                    TurnBackFromEdge(dir, probeMode, extents);
                    continue;
                }
            }
            bool bisected = false;
            if (extents.Record(f, dir, bisected)) {
                ShiftThrough(pa, pb, f);
                extents.at[dir] = f;
                changed = true;
                delta = -1;
                if (bisected) {
                    delta = 1;
                    settled = true;
                }
            } else {
                settled = true;
            }
        }
        CBasePos position;
        if (mode == 1 && view && view->FindOverlappingLink(pa, pb, position, this, a)) {
            f = pa;
            settled = false;
            SnapToGrid(f, StepFlag(dir));
            if (PushLeavesSheet(pa, f, dir, sheet)) {
                TurnBackFromEdge(dir, probeMode, extents);
                continue;
            }
            bool bisected = false;
            if (!extents.Record(f, dir, bisected))
                break;
            ShiftThrough(pa, pb, f);
            extents.at[dir] = f;
            changed = true;
            delta = -1;
            if (bisected) {
                delta = 1;
                break;
            }
        } else if (settled) {
            break;
        }
    }
    if (changed && turns < kMaxAvoidTurns)
        ShiftSegment(a, f);
    return std::max(a + delta, 0);
}

void CGfxLien::ShiftSegment(int a, BasePoint v)
{
    if (m_bends.size() < 2 || a < 0 || a + 1 >= static_cast<int>(m_bends.size()))
        return;
    m_hitIndex = a;
    BasePoint q0 = m_bends[a > 0 ? a - 1 : 0].Point();
    BasePoint q1 = m_bends[a].Point();
    BasePoint q2 = m_bends[a + 1].Point();
    BasePoint q3 = m_bends[static_cast<std::size_t>(a) + 2 < m_bends.size() ? a + 2 : m_bends.size() - 1].Point();
    if (q1.y == q2.y) {
        q1.y = v.y;
        q2.y = v.y;
    } else if (q1.x == q2.x) {
        q1.x = v.x;
        q2.x = v.x;
    } else {
        const int k = IsFlow() ? a + 1 : a;
        if (k % 2 == 0) {
            q1 = {q0.x, v.y};
            q2 = {q3.x, v.y};
        } else {
            q1 = {v.x, q0.y};
            q2 = {v.x, q3.y};
        }
    }
    MoveSegment(q0, q1, q2, q3);
}

void CGfxLien::MoveSegment(BasePoint q0, BasePoint q1, BasePoint q2, BasePoint q3)
{
    if (m_bends.size() < 2)
        return;
    const bool flow = IsFlow();
    int s = m_hitIndex;
    if (s < 0 || s + 1 >= static_cast<int>(m_bends.size()))
        return;
    if (s == 0) {
        // The segment leaving the pin gets a stub out of the pin first.
        const BasePoint anchor = m_source ? m_source->GetAnchorPoint() : m_bends.front().Point();
        m_bends.insert(m_bends.begin(), CCoude{anchor.x, anchor.y, 0});
        const BasePoint t = StubPoint(*this, anchor, flow ? CIhmMasque::kDown : CIhmMasque::kRight, kSourceStub);
        m_bends.insert(m_bends.begin() + 1, CCoude{t.x, t.y, 0});
        q0 = t;
        if (flow)
            q1.y = t.y;
        else
            q1.x = t.x;
        s = 2;
    }
    if (static_cast<int>(m_bends.size()) == s + 2) {
        const BasePoint anchor = m_destination ? m_destination->GetAnchorPoint() : m_bends.back().Point();
        m_bends.push_back({anchor.x, anchor.y, 0});
        const BasePoint t = flow ? StubPoint(*this, anchor, CIhmMasque::kUp, kFlowDestinationStub)
                                 : StubPoint(*this, anchor, CIhmMasque::kLeft, kDestinationStub);
        m_bends.insert(m_bends.end() - 1, CCoude{t.x, t.y, 0});
        q3 = t;
        if (flow)
            q2.y = t.y;
        else
            q2.x = t.x;
    }
    if (s >= 1 && s + 2 < static_cast<int>(m_bends.size())) {
        m_bends[s - 1] = {q0.x, q0.y, 0};
        m_bends[s] = {q1.x, q1.y, 0};
        m_bends[s + 1] = {q2.x, q2.y, 0};
        m_bends[s + 2] = {q3.x, q3.y, 0};
    }
    m_hitPoints = {q0, q1, q2, q3};
    const CCoude first = m_bends.front();
    const CCoude lastBend = m_bends.back();
    UpdateEnds(first, lastBend, 1, -1, -1, 0);
    RecomputeRect();
}
