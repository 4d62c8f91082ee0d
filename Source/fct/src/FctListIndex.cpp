/*
 * Builds sorted tables from one walk over a block list and answers lookups by binary search.
 * CFctPreparedInputLookup lends such an index to the list for its own lifetime. The tables hold
 * plain pointers, so blocks and cells must outlive them.
 */
#include "FctListIndex.h"

#include "base/BaseGestObjet.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestFonction.h"

#include <algorithm>
#include <functional>

CFctListIndex::CFctListIndex(const CBaseGestObjet& list, Cells cells)
{
    const std::vector<CFctBase*> blocks = BlocksOf(list);
    m_byNumber.reserve(blocks.size());
    for (CFctBase* block : blocks) {
        m_byNumber.push_back({block->GetNumber(), block});
        CFctBase*& sameLowByte = m_byLowByte[block->GetNumber() & 0xFF];
        // The first block met keeps the slot: of 0x0105 and 0x0205, both under 0x05, the one
        // listed earlier stays.
        sameLowByte = sameLowByte ? sameLowByte : block;
        // A block's input cells are its first Nb_e entries.
        const BlockInstance* record = cells == Cells::kIndexed ? block->GetInstance() : nullptr;
        // A count above the array size is cut, and a block without a record, or a skipped index,
        // gives no cells.
        const int inputs = record ? std::min<int>(record->Nb_e, kInstanceMaxInputs) : 0;
        for (int i = 0; i < inputs; ++i) {
            if (const E_CNX* cell = record->E_FCT[i].Cnx)
                m_byInputCell.push_back({cell, block, i});
        }
    }
    // Blocks are mostly listed by number and their cells made in that
    // order: a list already in order is left as it is.
    const auto byNumber = [](const NumberEntry& a, const NumberEntry& b) { return a.number < b.number; };
    // The sort must be stable, as the searches return the first of equal keys and that has to be
    // the earliest in the list.
    if (!std::is_sorted(m_byNumber.begin(), m_byNumber.end(), byNumber))
        std::stable_sort(m_byNumber.begin(), m_byNumber.end(), byNumber);
    // std::less gives a total order even for pointers into separate allocations, which a plain <
    // does not promise.
    const auto byCell = [](const CellEntry& a, const CellEntry& b) { return std::less<const E_CNX*>()(a.cell, b.cell); };
    if (!std::is_sorted(m_byInputCell.begin(), m_byInputCell.end(), byCell))
        std::stable_sort(m_byInputCell.begin(), m_byInputCell.end(), byCell);
}

CFctBase* CFctListIndex::BlockNumbered(std::uint16_t number) const
{
    const auto found = std::lower_bound(m_byNumber.begin(), m_byNumber.end(), number,
                                        [](const NumberEntry& entry, std::uint16_t n) { return entry.number < n; });
    // lower_bound stops at the first number not below the one sought, so a missing number lands on
    // a larger one or the end.
    return found != m_byNumber.end() && found->number == number ? found->block : nullptr;
}

CFctBase* CFctListIndex::BlockWithInput(const E_CNX* cell, int* index) const
{
    const auto found =
        std::lower_bound(m_byInputCell.begin(), m_byInputCell.end(), cell, [](const CellEntry& entry, const E_CNX* c) {
            return std::less<const E_CNX*>()(entry.cell, c);
        });
    // Null cells were never entered, so a null key finds nothing; index is left untouched on
    // failure.
    if (found == m_byInputCell.end() || found->cell != cell)
        return nullptr;
    if (index)
        *index = found->input;
    return found->block;
}

CFctPreparedInputLookup::CFctPreparedInputLookup(CFctGestFonction& list)
    : m_list(list), m_previous(list.m_preparedIndex), m_index(list, CFctListIndex::Cells::kIndexed)
{
    // Published only once the index is fully built.
    m_list.m_preparedIndex = &m_index;
}

CFctPreparedInputLookup::~CFctPreparedInputLookup()
{
    // Putting back the earlier pointer lets lookups nest, provided that they end in reverse order.
    m_list.m_preparedIndex = m_previous;
}
