#include "app/CatalogueService.h"

#include "dev/DevBarreFonctions.h"
#include "dev/DevCatalogueK52.h"

CCatalogueService::CCatalogueService()
{
    RegisterDevObjectCreators();
}

bool CCatalogueService::Load()
{
    m_catalogue = CDevCatalogueK52::GetDevCatalogue();
    return m_catalogue && m_catalogue->Load(QString(), true);
}

void CCatalogueService::GetVersion(int& major, int& minor)
{
    major = m_catalogue ? m_catalogue->versionMajor : CBaseCatalogue::kUnknownVersion;
    minor = m_catalogue ? m_catalogue->versionMinor : CBaseCatalogue::kUnknownVersion;
}

void CCatalogueService::GetFunctionBarVersion(int& major, int& minor)
{
    const CDevBarreFonctions& bar = GetDevBarreFonctions();
    major = bar.versionMajor;
    minor = bar.versionMinor;
}

void CCatalogueService::Delete()
{
    delete m_catalogue;
    m_catalogue = nullptr;
}
