// What a link answers about its route: crossings with other segments, the
// gaps it draws over them, overlaps, the point where two links part, and
// the name search.
#include "gfx/GfxLien.h"

#include "base/BaseAbonne.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxSelection.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The bounds may come in either order. Without the ends, equal bounds contain nothing; with them,
// they contain that one value.
bool Within(int value, int a, int b, bool inclusive)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    return inclusive ? value >= low && value <= high : value > low && value < high;
}

// Whether P lies on the axis-parallel segment AB, ends included.
bool OnSegment(BasePoint p, BasePoint a, BasePoint b)
{
    // A segment of no length takes this branch and contains only its own point.
    if (a.y == b.y)
        return p.y == a.y && Within(p.x, a.x, b.x, true);
    if (a.x == b.x)
        return p.x == a.x && Within(p.y, a.y, b.y, true);
    return false;
}

}  // namespace

// Segment i joins bends i and i + 1. On a bad index the two output points are left untouched.
bool CGfxLien::GetSegment(int index, BasePoint& a, BasePoint& b) const
{
    if (index < 0 || index >= GetSegmentCount())
        return false;
    a = m_bends[index].Point();
    b = m_bends[index + 1].Point();
    return true;
}

// Adds to the output without clearing it, so one list can gather the crossings of several links.
// Only perpendicular pairs count: segments lying along each other give no point here and are the
// business of OverlapsSegment. A slanted AB finds nothing.
bool CGfxLien::CollectCrossings(BasePoint a, BasePoint b, std::vector<BasePoint>& out, bool inclusive) const
{
    if (!IsDrawnAsLine())
        return false;
    // When A and B are the same point both flags are true, so an inclusive call tells whether the
    // route passes through that point.
    const bool abHorizontal = a.y == b.y;
    const bool abVertical = a.x == b.x;
    bool found = false;
    for (int i = 0; i < GetSegmentCount(); ++i) {
        const BasePoint p = m_bends[i].Point();
        const BasePoint q = m_bends[i + 1].Point();
        BasePoint candidate;
        bool counts = false;
        if (p.y == q.y && p.x != q.x) {
            // A horizontal segment meets a vertical AB at (A.x, y).
            candidate = {a.x, p.y};
            // A run from (0,10) to (50,10) and an AB at x 20 from y 0 to 30 meet at (20,10). If AB
            // began at y 10 instead, the two would only touch, which counts in the inclusive case
            // alone.
            counts = abVertical && Within(candidate.x, p.x, q.x, inclusive) &&
                     Within(candidate.y, a.y, b.y, inclusive);
        } else if (p.x == q.x && p.y != q.y) {
            candidate = {p.x, a.y};
            counts = abHorizontal && Within(candidate.y, p.y, q.y, inclusive) &&
                     Within(candidate.x, a.x, b.x, inclusive);
        }
        if (counts) {
            out.push_back(candidate);
            found = true;
        }
    }
    return found;
}

// Tests the route against the four sides, ends included, so touching a side is enough. A route
// wholly inside the rectangle meets no side and gives false.
bool CGfxLien::CrossesRect(BasePoint topLeft, BasePoint bottomRight, CBaseObjet* blockGraphic) const
{
    const BasePoint topRight{bottomRight.x, topLeft.y};
    const BasePoint bottomLeft{topLeft.x, bottomRight.y};
    const BasePoint sides[4][2] = {
        {topLeft, topRight}, {topRight, bottomRight}, {bottomLeft, bottomRight}, {topLeft, bottomLeft}};
    for (const auto& side : sides) {
        std::vector<BasePoint> points;
        // The attachment is looked up only after a hit, since it means collecting the links of the
        // block. A link joined to that block may touch its outline.
        if (CollectCrossings(side[0], side[1], points, true) && !IsAttachedTo(blockGraphic))
            return true;
    }
    return false;
}

bool CGfxLien::IsAttachedTo(CBaseObjet* object) const
{
    // A selection frame stands for the object it follows. That object may be null, so the null
    // test comes after this step.
    if (object && object->GetKind() == BaseKind::kGfxSelection)
        if (auto* frame = dynamic_cast<CGfxSelection*>(object))
            object = frame->GetFollower();
    if (!object || object->GetKind() != BaseKind::kGfxFonction)
        return false;
    CBaseGestObjet links;
    CollectAbonnes(object, links, 2, BaseKind::kGfxLien);
    return links.Find(this) ? true : false;
}

bool CGfxLien::OverlapsSegment(BasePoint a, BasePoint b, const CGfxLien* asking, int index) const
{
    if (!IsDrawnAsLine())
        return false;
    // Links leaving the same source pin may lie on each other in the segment of the same number,
    // so that one is skipped below.
    const bool sameSource = asking && asking != this && asking->m_source && asking->m_source == m_source;
    for (int i = 0; i < GetSegmentCount(); ++i) {
        // When a link checks its own route, the segment being tested and the one after it are left
        // out, or the segment would always overlap itself.
        if (asking == this && (i == index || i == index + 1))
            continue;
        if (sameSource && i == index)
            continue;
        const BasePoint p = m_bends[i].Point();
        const BasePoint q = m_bends[i + 1].Point();
        if (a.y == b.y && p.y == q.y && p.y == a.y) {
            // Two ranges share a point when the larger of their starts is not beyond the smaller
            // of their ends. 0 to 10 and 10 to 20 overlap, as 10 <= 10; 0 to 10 and 12 to 20 do
            // not, as 12 > 10.
            if (std::max(std::min(p.x, q.x), std::min(a.x, b.x)) <= std::min(std::max(p.x, q.x), std::max(a.x, b.x)))
                return true;
        } else if (a.x == b.x && p.x == q.x && p.x == a.x) {
            if (std::max(std::min(p.y, q.y), std::min(a.y, b.y)) <= std::min(std::max(p.y, q.y), std::max(a.y, b.y)))
                return true;
        }
    }
    return false;
}

BasePoint CGfxLien::DivergencePoint(const CGfxLien& other) const
{
    const std::vector<CCoude>& mine = m_bends;
    const std::vector<CCoude>& theirs = other.m_bends;
    std::size_t i = 0;
    while (i < mine.size() && i < theirs.size() && mine[i].Point() == theirs[i].Point())
        ++i;
    // One route is the beginning of the other, or they are equal, so they never part; (0,0) stands
    // for no point.
    if (i >= mine.size() || i >= theirs.size())
        return {0, 0};
    // The last shared bend, from which both routes set out on their differing segments.
    const std::size_t s = i > 0 ? i - 1 : 0;
    if (s + 1 >= mine.size() || s + 1 >= theirs.size())
        return {0, 0};
    if (OnSegment(theirs[i].Point(), mine[s].Point(), mine[s + 1].Point()))
        return theirs[i].Point();
    // Both may start the same way with one turning off sooner. If this route goes (0,0), (30,0),
    // (30,20) and the other (0,0), (50,0), (50,40), the first differing bends are (30,0) and
    // (50,0); (30,0) lies on the other's segment and is the answer.
    if (OnSegment(mine[i].Point(), theirs[s].Point(), theirs[s + 1].Point()))
        return mine[i].Point();
    return theirs[s].Point();
}

// Turns the bends into the vertices DrawVertices reads, adding a pair for each gap: kind 1 where
// it opens, kind 0 where it closes. Only horizontal runs get gaps, so the vertical link at a
// crossing stays whole. Without a view the vertices are just the bends.
void CGfxLien::UpdateDrawingVertices()
{
    m_vertices.clear();
    m_crossings.clear();
    if (m_bends.empty())
        return;
    m_vertices.push_back({m_bends.front().Point(), 0});
    IGfxDiagramView* view = nullptr;
    if (const CGfxGestVue* list = GetViewList())
        view = list->GetView();
    for (std::size_t i = 1; i < m_bends.size(); ++i) {
        const BasePoint p = m_bends[i - 1].Point();
        const BasePoint q = m_bends[i].Point();
        if (p.y == q.y && p.x != q.x && view) {
            std::vector<BasePoint> found;
            view->CollectLinkCrossings(p, q, found);
            if (!found.empty()) {
                const bool forward = q.x > p.x;
                // The crossings must follow the direction of the run, or the vertices would double
                // back along it.
                std::sort(found.begin(), found.end(), [forward](const BasePoint& l, const BasePoint& r) {
                    return forward ? l.x < r.x : l.x > r.x;
                });
                const int d = forward ? 1 : -1;
                std::size_t k = 0;
                while (k < found.size()) {
                    const BasePoint c = found[k];
                    // With a half width of 4, crossings at 20, 26 and 40 on a run to the right
                    // give gaps from 16 to 30 and from 36 to 44. On a run to the left d is -1 and
                    // each gap opens on its right side.
                    m_vertices.push_back({{c.x - kGapHalfWidth * d, c.y}, 1});
                    BasePoint last = c;
                    ++k;
                    // Crossings within 8 of the last one absorbed share its gap.
                    while (k < found.size() && std::abs(found[k].x - last.x) <= 2 * kGapHalfWidth) {
                        // The distance is measured from the latest crossing taken in, so a chain
                        // can make a long gap: 20, 27 and 34 share one from 16 to 38.
                        last = found[k];
                        ++k;
                    }
                    m_vertices.push_back({{last.x + kGapHalfWidth * d, last.y}, 0});
                }
                m_crossings.insert(m_crossings.end(), found.begin(), found.end());
            }
        }
        m_vertices.push_back({q, 0});
    }
}

// Searches only links shown by their end texts, by the link text or, when that is empty, the name
// of the source pin. A match returns the pin at the requested end, which is null if that end is
// not connected.
CGfxConnexion* CGfxLien::FindByText(const QString& text, bool matchCase, int matchMode, bool sourceEnd) const
{
    if (IsDrawnAsLine())
        return nullptr;
    QString own = GetLinkText();
    if (own.isEmpty() && m_source)
        own = m_source->GetName();
    QString wanted = text;
    if (!matchCase) {
        own = own.toUpper();
        wanted = wanted.toUpper();
    }
    bool match = false;
    if (matchMode == 1) {
        // The text is escaped so that typed punctuation is matched literally. Whole words only: IN
        // is found in "IN 2" but not in "INPUT".
        const QRegularExpression word(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(wanted)));
        match = !wanted.isEmpty() && word.match(own).hasMatch();
    } else if (matchMode == 2) {
        match = own == wanted;
    } else {
        match = own.contains(wanted);
    }
    if (!match)
        return nullptr;
    return sourceEnd ? m_source : m_destination;
}
