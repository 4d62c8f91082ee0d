/*
 * Gives the macro package code what it needs from the workshop: folder and file dialogs, the
 * versions of plug-in blocks, and a temporary active document while macro bodies are compared.
 * Install registers this object as the host together with a maker whose packages refer back to it,
 * so the object must outlive both the registration and those packages. A body comparison is a
 * begin and end pair that shares the temporary document.
 */
#include "project/MacroPackageCommands.h"

#include "base/BaseUserInteraction.h"
#include "dll/DllMetier.h"
#include "fct/FctServices.h"
#include "platform/ui/Documents.h"
#include "platform/ui/ModalRun.h"

using k52::package::PluginBlockVersion;

CWorkshopMacroPackageHost::CWorkshopMacroPackageHost(std::function<k52::ui::Document*()> makeDocument,
                                                     std::function<void(k52::ui::Document*)> closeDocument)
    : m_makeDocument(std::move(makeDocument)), m_closeDocument(std::move(closeDocument))
{
}

std::optional<QString> CWorkshopMacroPackageHost::BrowseExportFolder(const QString& start)
{
    k52::ui::FolderChoice choice;
    choice.title = LoadResString(k52::package::kTextExportFolderTitle);
    choice.folder = start;
    if (!k52::ui::ChooseFolder(choice))
        return std::nullopt;
    return choice.folder;
}

std::optional<QString> CWorkshopMacroPackageHost::ChoosePackageFile(const QString& start)
{
    k52::ui::FileChoice choice;
    choice.open = true;
    // An ampersand would mark a shortcut letter in a menu text; in a title it has no use, so
    // "&Import" would become "Import".
    choice.title = LoadResString(k52::package::kTextImportTitle).remove(u'&');
    choice.filters = {{LoadResString(k52::package::kTextPackageFilter), QStringLiteral("*.mk7")},
                      {LoadResString(k52::package::kTextOldPackageFilter), QStringLiteral("*.mk5")}};
    choice.defaultSuffix = QStringLiteral("mk7");
    choice.initialFolder = start;
    if (!k52::ui::ChooseFile(choice) || choice.fileName.isEmpty())
        return std::nullopt;
    return choice.fileName;
}

// A null at either cast passes through, so a missing manager, an unknown type and a plug-in that
// is not a CDllMetier all give no version.
std::optional<PluginBlockVersion> CWorkshopMacroPackageHost::FindPluginBlock(std::uint16_t type)
{
    IFctPluginManager* manager = GetFctPluginManager();
    auto* bridge = manager ? static_cast<IFctDllMetier*>(manager->FindByType(type)) : nullptr;
    auto* library = dynamic_cast<CDllMetier*>(bridge);
    if (!library)
        return std::nullopt;
    PluginBlockVersion version;
    version.modelName = library->GetModeleName();
    library->GetModeleVersion(version.modelMajor, version.modelMinor, version.modelBuild);
    library->GetVersion(version.libraryVersion, version.libraryIndex);
    return version;
}

void CWorkshopMacroPackageHost::BeginBodyComparison()
{
    // A document already active serves the comparison, and none is made.
    if (GetActiveProjetDoc() || !m_makeDocument)
        return;
    m_comparisonDocument = m_makeDocument();
    SetActiveProjetDoc(dynamic_cast<IFctDocument*>(m_comparisonDocument));
}

void CWorkshopMacroPackageHost::EndBodyComparison()
{
    // Null when the begin step made no document, so an active document that was there before is
    // left alone.
    if (!m_comparisonDocument)
        return;
    // Cleared before the close, so that the active document never points to one that is gone.
    SetActiveProjetDoc(nullptr);
    if (m_closeDocument)
        m_closeDocument(m_comparisonDocument);
    m_comparisonDocument = nullptr;
}

void CWorkshopMacroPackageHost::Install()
{
    k52::package::SetMacroPackageHost(this);
    SetMacroPackageMaker([this]() -> std::unique_ptr<IMacroPackage> {
        return std::make_unique<CLibraryMacroPackage>(*this);
    });
}

void CWorkshopMacroPackageHost::Uninstall()
{
    // A different host registered since then stays in place.
    if (k52::package::GetMacroPackageHost() == this)
        k52::package::SetMacroPackageHost(nullptr);
    SetMacroPackageMaker(nullptr);
}
