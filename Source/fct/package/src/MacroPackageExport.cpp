// Export of a library macro into a package.
#include "package/MacroPackage.h"

#include "package/MacroPackagePaths.h"
#include "package/MacroZip.h"

#include <QDate>
#include <QDir>

#include <algorithm>

namespace k52::package {

namespace {

// One folder for the whole process, shared by all MacroPackage objects and empty until the first
// call that sets it.
QString& RememberedExportFolder()
{
    static QString folder;
    return folder;
}

// The pointer is only held, never deleted here, and is null until SetMacroPackageHost is called.
IMacroPackageHost*& InstalledHost()
{
    static IMacroPackageHost* host = nullptr;
    return host;
}

}  // namespace

void SetMacroPackageHost(IMacroPackageHost* host) { InstalledHost() = host; }

IMacroPackageHost* GetMacroPackageHost() { return InstalledHost(); }

void MacroPackage::AddPluginBlocks(const std::vector<std::uint16_t>& types)
{
    for (const std::uint16_t type : types) {
        const bool listed = std::any_of(m_identity.blocks.begin(), m_identity.blocks.end(),
                                        [type](const CIdentiteFonctionMetier& block) { return block.type == type; });
        // The host is not asked about a type already listed. Listed types and types unknown to the
        // host both end as an empty optional, so one test skips them.
        const std::optional<PluginBlockVersion> library = listed ? std::nullopt : m_host.FindPluginBlock(type);
        if (!library)
            continue;
        AddBlockIdentity({library->modelName, type, library->modelMajor, library->modelMinor, library->modelBuild,
                          library->libraryVersion, library->libraryIndex, kBlockIdentitySchema});
    }
}

QString MacroPackage::GetMacroLibraryPath() { return RememberedExportFolder(); }

void MacroPackage::SetMacroLibraryPath(const QString& folder) { RememberedExportFolder() = folder; }

// Fills in everything but the block list, which is written as it stands: AddPluginBlocks has to
// run before Export. The file goes into the macro's own folder, where ZipFolder then picks it up
// with the others.
bool MacroPackage::WriteIdentity()
{
    m_identity.version = kIdentityVersion;
    m_identity.range = kRangeCurrent;
    m_identity.exportDate = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    m_identity.workshopMajor = kWorkshopMajor;
    m_identity.workshopBuild = kWorkshopBuild;
    m_identity.workshopMinor = kWorkshopMinor;
    m_identity.identifier = m_identifier;
    m_identity.title = m_title;
    // The import accepts a package only if this name equals the one GetWizardFolderName gives for
    // the identifier.
    m_identity.folderName = LastPathComponent(m_macroFolder);
    return m_identity.WriteFile(QDir(m_macroFolder).filePath(QLatin1String(kIdentityFileName)));
}

int MacroPackage::Export(const QString& title, const QString& identifier, const QString& macroFolder,
                         const QString& destination)
{
    // Only a starting point for the host's folder choice; the chosen folder replaces it below and
    // stays remembered even if the export then fails.
    if (!destination.isEmpty())
        SetMacroLibraryPath(destination);
    if (identifier.isEmpty() || macroFolder.isEmpty())
        return kPackageFailed;
    m_identifier = identifier;
    m_title = title;
    m_macroFolder = macroFolder;

    const std::optional<QString> chosen = m_host.BrowseExportFolder(GetMacroLibraryPath());
    if (!chosen)
        return kPackageCancelled;
    SetMacroLibraryPath(*chosen);

    // A package without its identity could not be imported: no identity, no
    // package.
    if (!WriteIdentity())
        return kPackageFailed;
    QString target = *chosen;
    // PackageFileName brings its own leading slash: "/out//" is cut to "/out", and "/" to an empty
    // string, which still gives a path at the root.
    while (target.endsWith(u'/'))
        target.chop(1);
    m_packagePath = target + PackageFileName(identifier);
    return ZipFolder(macroFolder, m_packagePath) == ZipResult::kOk ? kPackageDone : kPackageFailed;
}

}  // namespace k52::package
