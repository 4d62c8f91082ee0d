// CFctBase: how many blocks of the type the operating mode allows.
#include "fct/FctBase.h"

#include "fct/FctModeFonc.h"

namespace {

// A null document gives null, which the callers read as no usage record.
CFctInfo* DocumentUsage(IFctDocument* document, std::uint16_t type)
{
    return document ? FindFctInfo(document->GetModeFonc(), type) : nullptr;
}

}  // namespace

// A block with a manager is counted in that manager's document, even if that document is null; the
// active project serves only unmanaged blocks.
CFctInfo* CFctBase::GetTypeUsage()
{
    IFctDocument* document = m_gestFonction ? m_gestFonction->GetDocument() : GetActiveProjetDoc();
    return DocumentUsage(document, GetType());
}

bool CFctBase::IsUnavailable()
{
    if (m_forbidden || m_obsolete)
        return true;
    // With a limit of 4, a count of 4 already makes the type unavailable.
    CFctInfo* usage = GetTypeUsage();
    if (!usage)
        usage = DocumentUsage(GetActiveProjetDoc(), GetType());
    return usage && usage->GetState() == kUsageLimited && usage->GetCount() >= usage->GetLimit();
}

std::uint32_t CFctBase::GetTypeUsageCount()
{
    CFctInfo* usage = GetTypeUsage();
    return usage ? usage->GetCount() : 0;
}

void CFctBase::ReleaseTypeUsage()
{
    if (CFctInfo* usage = GetTypeUsage())
        usage->ReleaseUse();
    // The plugin slot is separate from the type's count.
    if (m_gestFonction && GetFamily() == kFamilyPlugin && IsSlotCountingOn())
        m_gestFonction->ReleasePluginSlot(this);
}
