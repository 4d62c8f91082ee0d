/*
 * Keeps one usage record per block of an FBD program and decides whether one more use of a block
 * type is permitted. Build fills the list from the blocks, and FindFctInfo returns the first
 * record of a type.
 */
#include "fct/FctModeFonc.h"

#include "fct/FctBase.h"
#include "fct/FctServices.h"

bool CFctInfo::AddUse()
{
    // Counted even when the answer is false, so a refused use needs its ReleaseUse too. With a
    // limit of 3 the fourth use is refused, unless the limit check is off.
    ++m_count;
    switch (m_state) {
    case kUsageFree:
    case kUsageObsolete:
        return true;
    case kUsageLimited:
        return !IsInstanceLimitCheckOn() || m_count <= m_limit;
    default:
        return false;
    }
}

void CFctInfo::ReleaseUse()
{
    if (m_count > 0)
        --m_count;
}

// Leaves m_count as it is.
void CFctInfo::Reset()
{
    m_state = kUsageFree;
    m_limit = 0;
    m_modeFlag = 1;
    m_conditions.clear();
}

CFctModeFonc::CFctModeFonc() : CBaseGestObjet(true) {}

void CFctModeFonc::Build(IFctDocument* document, const CBaseGestObjet& blocks)
{
    m_document = document;
    // For other program types the document is stored but the existing records stay.
    if (!document || document->GetProgramType() != kFctProgramFbd)
        return;
    SetOwnsChildren(true);
    DeleteAll();
    for (CBaseObjet* object : blocks.Elements()) {
        if (const auto* block = dynamic_cast<const CFctBase*>(object))
            Add(new CFctInfo(block->GetType()));
    }
}

void CFctModeFonc::ResetCounts()
{
    for (CBaseObjet* object : Elements()) {
        if (auto* info = dynamic_cast<CFctInfo*>(object))
            info->Reset();
    }
}

CFctInfo* FindFctInfo(const CBaseGestObjet* records, std::uint16_t type)
{
    if (!records)
        return nullptr;
    for (CBaseObjet* object : records->Elements()) {
        auto* info = dynamic_cast<CFctInfo*>(object);
        if (info && info->GetType() == type)
            return info;
    }
    return nullptr;
}
