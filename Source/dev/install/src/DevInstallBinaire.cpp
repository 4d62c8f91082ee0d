#include "install/DevInstall.h"

#include "DevInstallTexts.h"
#include "base/BaseUserInteraction.h"
#include "dev/DevBinaire.h"

#include <QFile>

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
    QStringList unreadable;
    int readable = 0;
    for (const QString& path : ListFilesSorted(StagingFolder(), QStringLiteral("K7dc27_*.bk7"))) {
        const CDevBinaireDevice binary(path, nullptr, false, link);
        DevSectionHeader header;
        // A file that does not read is no firmware to offer: it is refused
        // with its message and never reaches the live folder. Only a
        // readable binary is the user's to take despite its version.
        if (!binary.GetSectionVersion(header, kFirmwareSection)) {
            if (!binary.HasShownUnreadable())
                k52::dev::ShowUnreadableBinary(path);
            unreadable << path;
            continue;
        }
        ++readable;
        if (header.major != identity.version)
            incompatible << binary.GetFileName();
        else if (header.minor > identity.index)
            extended << binary.GetFileName();
    }
    if (!unreadable.isEmpty()) {
        // Nothing readable left: the live binaries stay, not an empty folder.
        if (readable == 0) {
            DeleteNewFolder();
            return false;
        }
        for (const QString& path : unreadable)
            if (!QFile::remove(path)) {
                DeleteNewFolder();
                return false;
            }
    }
    return AskAboutMisfits(incompatible, kTextBinariesIncompatible, kTextContinueQuestion, extended,
                           kTextBinariesExtended);
}
