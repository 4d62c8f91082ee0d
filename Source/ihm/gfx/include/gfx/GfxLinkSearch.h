// The two searches the edit and macro views run over their links: the
// crossings of a horizontal run with the vertical segments of every link,
// and the next link overlapping a segment. The crossing index keeps the
// vertical segments of a view so that a redraw does not ask every link for
// every run.
#pragma once

#include "base/BaseGestObjet.h"
#include "base/BaseTypes.h"

#include <cstdint>
#include <map>
#include <vector>

class CGfxGestVue;
class CGfxLien;

namespace gfx {

// Every link of the list answers CollectCrossings (strict); 1 when any did.
int CollectLinkCrossings(const CGfxGestVue& list, BasePoint a, BasePoint b, std::vector<BasePoint>& out);
// From the position (the head when empty) the first link overlapping AB;
// the position is left after it. Null at the end.
CGfxLien* FindOverlappingLink(CGfxGestVue& list, BasePoint a, BasePoint b, CBasePos& position, CGfxLien* asking,
                              int index);

}  // namespace gfx

// The vertical segments of a view's links drawn as lines, indexed by x.
// Rebuilt when a link changes; answers as the walk over the links does.
class CGfxLinkCrossingIndex {
public:
    void Rebuild(const CGfxGestVue& list);
    void Invalidate() { m_valid = false; }
    bool IsValid() const { return m_valid; }
    // Strict crossings of the vertical segments with AB, in link order.
    int Collect(BasePoint a, BasePoint b, std::vector<BasePoint>& out) const;

private:
    struct Vertical {
        int x;
        int top;
        int bottom;
        std::size_t order;  // link rank, then segment rank: the walk's order
    };
    std::multimap<int, Vertical> m_byX;
    bool m_valid = false;
};
