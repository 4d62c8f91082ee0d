/*
 * Finds where the links of a view list touch a segment from a to b. The free functions ask the
 * links one after another: one gathers crossing points, the other stops at the first overlap. The
 * index answers the crossing question from a copy of the vertical segments sorted by x, so Rebuild
 * must run before Collect, and again after the list or a link's bends change.
 */
#include "gfx/GfxLinkSearch.h"

#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"

#include <algorithm>

namespace gfx {

int CollectLinkCrossings(const CGfxGestVue& list, BasePoint a, BasePoint b, std::vector<BasePoint>& out)
{
    // A flag, not a count: it is 1 however many links report a crossing.
    int found = 0;
    for (CBaseObjet* member : list.Elements())
        if (const CGfxLien* link = AsLien(member); link && link->CollectCrossings(a, b, out, false))
            found = 1;
    return found;
}

CGfxLien* FindOverlappingLink(CGfxGestVue& list, BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking,
                              int index)
{
    // GetNext moves position on before the test, so a caller that passes it back after a hit
    // resumes behind that link; a null position starts again at the head.
    if (!position)
        position = list.GetHeadPosition();
    while (position) {
        CGfxLien* link = AsLien(list.GetNext(position));
        if (link && link->OverlapsSegment(a, b, asking, index))
            return link;
    }
    return nullptr;
}

}  // namespace gfx

void CGfxLinkCrossingIndex::Rebuild(const CGfxGestVue& list)
{
    m_byX.clear();
    std::size_t order = 0;
    for (CBaseObjet* member : list.Elements()) {
        const CGfxLien* link = AsLien(member);
        if (!link || !link->IsDrawnAsLine())
            continue;
        const std::vector<CCoude>& bends = link->GetBends();
        // order also counts the segments that are not stored; what matters is that it grows in
        // list order. Writing i + 1 < size keeps an empty bend list from wrapping around.
        for (std::size_t i = 0; i + 1 < bends.size(); ++i, ++order) {
            const CCoude& p = bends[i];
            const CCoude& q = bends[i + 1];
            if (p.x == q.x && p.y != q.y)
                m_byX.insert({p.x, {p.x, std::min(p.y, q.y), std::max(p.y, q.y), order}});
        }
    }
    m_valid = true;
}

int CGfxLinkCrossingIndex::Collect(BasePoint a, BasePoint b, std::vector<BasePoint>& out) const
{
    // Only a horizontal run meets vertical segments at one point each.
    if (a.y != b.y || a.x == b.x)
        return 0;
    const int low = std::min(a.x, b.x);
    const int high = std::max(a.x, b.x);
    std::vector<const Vertical*> hits;
    // Both ends are excluded: for a run from 10 to 30, verticals at x 11 to 29 are examined.
    for (auto it = m_byX.upper_bound(low); it != m_byX.end() && it->first < high; ++it) {
        const Vertical& v = it->second;
        if (a.y > v.top && a.y < v.bottom)
            hits.push_back(&v);
    }
    // The map yields hits by x; sorting by order puts them back in list order.
    std::sort(hits.begin(), hits.end(), [](const Vertical* l, const Vertical* r) { return l->order < r->order; });
    for (const Vertical* v : hits)
        out.push_back({v->x, a.y});
    return hits.empty() ? 0 : 1;
}
