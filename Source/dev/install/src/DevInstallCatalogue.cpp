#include "install/DevInstall.h"

#include "DevInstallTexts.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevCatalogueK52.h"
#include "dev/DevVexa.h"

using namespace dev_install;

CDevInstallCatalogue::CDevInstallCatalogue(const QString& programFolder, IDevInstallHost& host)
    : CDevInstallFolder(programFolder, QStringLiteral("K7CtlgNew"), QStringLiteral("K7Ctlg"), host)
{
}

bool CDevInstallCatalogue::Install()
{
    m_installed = CDevInstallFolder::Install();
    return m_installed;
}

bool CDevInstallCatalogue::CheckStaging()
{
    // An instance of its own: the process's catalogue never clears, and the
    // staged descriptions must not reach it, nor the block-model library.
    // The load shows what is wrong (file, line) before the refusal says the
    // catalogue is not taken.
    CDevCatalogueK52 staged;
    if (!staged.Load(StagingFolder() + QLatin1StringView(CDevCatalogueK52::kCatalogueFile), false))
        return Refuse(staged.lastErrorCode == CBaseCatalogException::kIncompatibleVersion ? kTextUnsupportedCatalogue
                                                                                          : kTextUnknownError,
                      kBaseMbOk);

    const DllIdentity identity = InterfaceIdentity();
    QStringList incompatible;
    QStringList extended;
    for (CBaseObjet* object : staged.Elements()) {
        const auto* controller = dynamic_cast<const CDevVexa*>(object);
        if (!controller || controller->GetKind() != kDevKindVexa)
            continue;
        std::uint8_t major = 0;
        std::uint8_t minor = 0;
        controller->GetModeFirmwareVersion(major, minor);
        if (major != identity.version)
            incompatible << controller->GetName();
        else if (minor > identity.index)
            extended << controller->GetName();
    }
    return AskAboutMisfits(incompatible, kTextControllersIncompatible, kTextInstallCatalogueQuestion, extended,
                           kTextControllersExtended);
}
