// The document's usage records of the block types (apart: their header and
// the operating modes of the device descriptions cannot meet in one file).
#include "doc/IhmProjetDoc.h"

#include "fct/FctGestModele.h"
#include "fct/FctModeFonc.h"

void CIhmProjetDoc::ModeFoncDeleter::operator()(CFctModeFonc* modes) const
{
    delete modes;
}

std::unique_ptr<CFctModeFonc, CIhmProjetDoc::ModeFoncDeleter> CIhmProjetDoc::MakeDocModeFonc()
{
    return std::unique_ptr<CFctModeFonc, ModeFoncDeleter>(new CFctModeFonc);
}

void CIhmProjetDoc::RebuildModeFonc()
{
    m_modeFonc->Build(this, CFctGestModele::Instance());
}

void CIhmProjetDoc::StoreModeRules()
{
    m_modeFonc->ResetCounts();
    for (const auto& [type, rule] : m_modeRules) {
        if (CFctInfo* usage = FindFctInfo(m_modeFonc.get(), type)) {
            usage->SetState(static_cast<std::uint32_t>(rule.kind));
            usage->SetLimit(rule.limit);
        }
    }
}
