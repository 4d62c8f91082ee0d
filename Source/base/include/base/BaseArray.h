// An array of object pointers that the diagram editor sorts by the left or
// top side of the objects' rectangles. It does not own its elements unless
// DeleteAll is called.
#pragma once

#include "base/BaseObjet.h"
#include "base/BaseTypes.h"

#include <functional>
#include <vector>

inline constexpr int kBaseSortByLeft = 32805;
inline constexpr int kBaseSortByTop = 32806;

class CBaseArray {
public:
    // Gives the rectangle of an element (the graphic objects know theirs).
    using RectOf = std::function<BaseRect(const CBaseObjet*)>;

    explicit CBaseArray(RectOf rectOf = {});
    virtual ~CBaseArray();

    void DeleteAll();
    // Neighbour passes until nothing moves; with skip set one pass that moves
    // nothing. Returns count - 1 (0 with fewer than two elements).
    virtual int Sort(bool skip, int command);
    // Exchanges elements index and index + 1 when the first has the strictly
    // greater coordinate; TRUE when they were exchanged.
    virtual bool SwapIfGreater(int index, int command);

    void Add(CBaseObjet* object) { m_elements.push_back(object); }
    int GetSize() const { return static_cast<int>(m_elements.size()); }
    CBaseObjet* GetAt(int index) const { return m_elements.at(static_cast<std::size_t>(index)); }
    void RemoveAll() { m_elements.clear(); }

private:
    RectOf m_rectOf;
    std::vector<CBaseObjet*> m_elements;
};
