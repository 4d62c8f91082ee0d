#include "FctListIndex.h"

#include "base/BaseGestObjet.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGestFonction.h"

CFctListIndex::CFctListIndex(const CBaseGestObjet& list, Cells cells)
{
    for (CFctBase* block : BlocksOf(list)) {
        m_byNumber.emplace(block->GetNumber(), block);
        CFctBase*& sameLowByte = m_byLowByte[block->GetNumber() & 0xFF];
        sameLowByte = sameLowByte ? sameLowByte : block;
        for (int i = 0; cells == Cells::kIndexed && i < kInstanceMaxInputs; ++i) {
            if (const E_CNX* cell = block->GetInputCell(i))
                m_byInputCell.emplace(cell, std::pair{block, i});
        }
    }
}

CFctBase* CFctListIndex::BlockNumbered(std::uint16_t number) const
{
    const auto found = m_byNumber.find(number);
    return found == m_byNumber.end() ? nullptr : found->second;
}

CFctBase* CFctListIndex::BlockWithInput(const E_CNX* cell, int* index) const
{
    const auto found = m_byInputCell.find(cell);
    if (found == m_byInputCell.end())
        return nullptr;
    if (index)
        *index = found->second.second;
    return found->second.first;
}

CFctPreparedInputLookup::CFctPreparedInputLookup(CFctGestFonction& list)
    : m_list(list), m_previous(list.m_preparedIndex), m_index(list, CFctListIndex::Cells::kIndexed)
{
    m_list.m_preparedIndex = &m_index;
}

CFctPreparedInputLookup::~CFctPreparedInputLookup()
{
    m_list.m_preparedIndex = m_previous;
}
