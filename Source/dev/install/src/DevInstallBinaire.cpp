#include "install/DevInstall.h"

#include "DevInstallTexts.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevBinaire.h"

using namespace dev_install;

namespace {

constexpr int kFirmwareSection = 2;

}  // namespace

CDevInstallBinaire::CDevInstallBinaire(const QString& programFolder, IDevInstallHost& host)
    : CDevInstallFolder(programFolder, QStringLiteral("K7dc27New"), QStringLiteral("K7dc27"), host)
{
}

bool CDevInstallBinaire::CheckStaging()
{
    const DllIdentity identity = InterfaceIdentity();
    const DevBinaryLink link = m_host.GetBinaryLink();
    QStringList incompatible;
    QStringList extended;
    for (const QString& path : ListFilesSorted(StagingFolder(), QStringLiteral("K7dc27_*.bk7"))) {
        const CDevBinaireDevice binary(path, nullptr, false, link);
        DevSectionHeader header;
        // A binary whose firmware section does not read cannot be checked:
        // it counts as incompatible.
        if (!binary.GetSectionVersion(header, kFirmwareSection) || header.major != identity.version)
            incompatible << binary.GetFileName();
        else if (header.minor > identity.index)
            extended << binary.GetFileName();
    }
    return AskAboutMisfits(incompatible, kTextBinariesIncompatible, kTextContinueQuestion, extended,
                           kTextBinariesExtended);
}
