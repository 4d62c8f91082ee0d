/*
 * Chooses the language number of the catalogue texts and gives the application its access to the
 * device catalogue and to the function bar's version. Constructing the service registers the
 * device object creators; Load then fetches the catalogue and fills it, and GetVersion reads from
 * the pointer that Load stored until Delete clears it.
 */
#include "app/CatalogueService.h"

#include "dev/DevBarreFonctions.h"
#include "dev/DevCatalogueK52.h"

#include <QFileInfo>

unsigned CatalogueLanguageIndex(int interfaceLanguage, const QString& catalogueFolder)
{
    constexpr unsigned kEnglish = 1;
    if (interfaceLanguage < 0)
        return kEnglish;
    // Both texts catalogues, each in its scrambled form or its plain one.
    const auto installed = [&](const char* base) {
        // The folder is joined as it stands, so it must end with a separator.
        const QString name = catalogueFolder + QString::fromLatin1(base).arg(interfaceLanguage);
        return QFileInfo::exists(name + QStringLiteral(".ek7")) || QFileInfo::exists(name + QStringLiteral(".tk7"));
    };
    // For language 3, K7Txtctl_3 and K7TxtCls_3 must both exist, each with either extension; one
    // alone gives English.
    return installed("K7Txtctl_%1") && installed("K7TxtCls_%1") ? static_cast<unsigned>(interfaceLanguage) : kEnglish;
}

CCatalogueService::CCatalogueService()
{
    RegisterDevObjectCreators();
}

bool CCatalogueService::Load()
{
    m_catalogue = CDevCatalogueK52::GetDevCatalogue();
    // A failed load leaves m_catalogue set: GetVersion then reads that object's fields, not
    // kUnknownVersion.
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
