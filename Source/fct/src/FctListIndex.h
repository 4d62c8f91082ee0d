// Lookups into one block list, prepared once for a pass over all its links:
// the block holding a number, the block and input holding an input cell. A
// scan of every block per link makes such a pass quadratic in the list.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class CBaseGestObjet;
class CFctBase;
class CFctGestFonction;
struct E_CNX;

class CFctListIndex {
public:
    enum class Cells { kSkipped, kIndexed };
    // Indexes the list as it stands: the pass must not add, remove or
    // renumber blocks, nor make input cells, while it uses the index. Input
    // cells are indexed only when asked (BlockWithInput finds none otherwise).
    explicit CFctListIndex(const CBaseGestObjet& list, Cells cells = Cells::kSkipped);

    // The first block in list order with exactly this number, as a scan finds it.
    CFctBase* BlockNumbered(std::uint16_t number) const;
    // The first block in list order whose number has this low byte (a macro's
    // block and its definition's twin share it).
    CFctBase* BlockWithLowByte(std::uint16_t number) const { return m_byLowByte[number & 0xFF]; }
    // The first block in list order holding the cell, and the cell's input.
    CFctBase* BlockWithInput(const E_CNX* cell, int* index) const;

private:
    // Sorted by key, list order kept among equal keys: the first of a key is
    // the one a scan finds. Two allocations per index, none per block.
    struct NumberEntry {
        std::uint16_t number;
        CFctBase* block;
    };
    struct CellEntry {
        const E_CNX* cell;
        CFctBase* block;
        int input;
    };
    std::vector<NumberEntry> m_byNumber;
    std::array<CFctBase*, 256> m_byLowByte{};
    std::vector<CellEntry> m_byInputCell;
};

// While it lives, the list's searches by input cell answer from an index of
// the list; the list must stay as it is meanwhile.
class CFctPreparedInputLookup {
public:
    explicit CFctPreparedInputLookup(CFctGestFonction& list);
    ~CFctPreparedInputLookup();
    CFctPreparedInputLookup(const CFctPreparedInputLookup&) = delete;
    CFctPreparedInputLookup& operator=(const CFctPreparedInputLookup&) = delete;

    const CFctListIndex& Index() const { return m_index; }

private:
    CFctGestFonction& m_list;
    const CFctListIndex* m_previous;
    CFctListIndex m_index;
};
