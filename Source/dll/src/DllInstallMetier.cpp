/*
 * Runs the installation and removal of plug-in libraries, with the dialogs and folder moves left
 * to the host. The constructor loads both the installed and the new collection; each dialog then
 * lets the user pick from one of them into m_chosen. m_chosen holds bare pointers into those
 * collections, so it is cleared before they are unloaded. A library is also unloaded before its
 * folder is moved or deleted.
 */
#include "dll/DllInstallMetier.h"

#include <filesystem>
#include <system_error>

#include "dll/DllTexts.h"
#include "platform/MessageBox.h"
#include "shell/FormatMessageText.h"

using namespace k52::platform;

namespace {

std::filesystem::path PathOf(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

QString Stripped(QString folder)
{
    // InstallFolder appends ".new" and ".old" to the result; with a slash left at the end they
    // would name entries inside the folder instead of its siblings.
    while (folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

QString BinaryText(const CDllMetier& metier)
{
    return DllText(metier.FindLatestBinary(nullptr) ? dlltext::kMetierWithBinaries : dlltext::kMetierWithoutBinary);
}

QString VersionText(const CDllMetier& metier)
{
    QString text;
    metier.GetVersionText(text);
    return text;
}

}  // namespace

CDllInstallMetier::CDllInstallMetier(const QString& programFolder, IDllMetierHost& host,
                                     MetierCompatibility isCompatible)
    : m_installed(programFolder), m_new(programFolder), m_host(host), m_isCompatible(std::move(isCompatible))
{
    m_new.SelectFolder(CDllGestMetier::kNew);
    m_installed.LoadAll(false);
    m_new.LoadAll(false);
}

CDllInstallMetier::~CDllInstallMetier()
{
    m_chosen.clear();
    m_installed.UnloadAll();
    m_new.UnloadAll();
}

void CDllInstallMetier::RunUninstallDialog()
{
    const std::vector<CDllMetier*> installed = m_installed.Metiers();
    if (installed.empty())
        return;
    // Starts empty so that nothing is preselected; confirming with nothing chosen ends like a
    // cancel.
    m_chosen.clear();
    if (!m_host.ChooseMetiers(dlltext::kMetierUninstallTitle, dlltext::kMetierUninstallPrompt,
                              installed, m_chosen) ||
        m_chosen.empty())
        return;
    QStringList lines{DllText(dlltext::kMetierUninstallList), DllText(dlltext::kMetierUninstallHeading)};
    for (CDllMetier* metier : m_chosen)
        lines << metier->GetModeleName();
    if (!m_host.ShowList(lines, dlltext::kMetierUninstallConfirm))
        return;
    for (CDllMetier* metier : m_chosen) {
        // The folder is worked out first, since RemoveMetier deletes the object that knows its
        // type.
        const QString folder = m_installed.GetFolder(metier->GetNumGene());
        m_installed.RemoveMetier(metier);
        m_host.DeleteDirectoryTree(Stripped(folder));
    }
    // The pointers left in the list refer to deleted objects.
    m_chosen.clear();
}

void CDllInstallMetier::RunInstallDialog()
{
    m_chosen.clear();
    const int left = m_new.RemoveIncompatible(m_isCompatible, m_host);
    if (!left) {
        DllMessages().MessageBoxId(dlltext::kMetierInstallFailed, kMbOk | kMbIconExclamation);
        DiscardNew();
        return;
    }
    // All remaining new libraries are offered as preselected.
    m_chosen = m_new.Metiers();
    if (m_host.ChooseMetiers(dlltext::kMetierInstallTitle, dlltext::kMetierInstallPrompt,
                             m_new.Metiers(), m_chosen)) {
        Install(m_chosen);
        // The whole new folder goes, including libraries that were not chosen or whose replacement
        // was declined.
        DiscardNew();
        return;
    }
    // Only an answer of No discards the new folder; otherwise it stays for a later run.
    if (DllMessages().MessageBoxId(dlltext::kMetierInstallCancelled, kMbYesNo | kMbIconQuestion) == kAnswerNo)
        DiscardNew();
}

void CDllInstallMetier::Install(const std::vector<CDllMetier*>& chosen)
{
    std::vector<CDllMetier*> kept;
    for (CDllMetier* metier : chosen) {
        if (const CDllMetier* installed = m_installed.FindMetier(metier->GetNumGene())) {
            const QString question = FormatMessageText(
                DllText(dlltext::kMetierAlreadyInstalled),
                {metier->GetModeleName(), static_cast<long long>(metier->GetNumGene()), VersionText(*installed),
                 BinaryText(*installed), VersionText(*metier), BinaryText(*metier)});
            // Asked only when the same type is already installed. Anything but Yes leaves the
            // installed folder as it is.
            if (DllMessages().MessageBoxText(question, kMbYesNo | kMbIconQuestion) != kAnswerYes)
                continue;
        }
        kept.push_back(metier);
    }
    // The installed libraries must be out of use before their folders are renamed. This also ends
    // the life of the pointers FindMetier gave above.
    m_installed.UnloadAll();
    if (kept.empty())
        return;
    std::error_code error;
    std::filesystem::create_directories(PathOf(m_installed.GetFolder()), error);
    for (CDllMetier* metier : kept) {
        const std::uint16_t type = metier->GetNumGene();
        QString source;
        // The source path is fetched before the bridge is unloaded, and the move comes after.
        metier->GetFolder(source);
        metier->Unload();
        InstallFolder(Stripped(source), type);
    }
}

bool CDllInstallMetier::InstallFolder(const QString& source, std::uint16_t type)
{
    const QString destination = Stripped(m_installed.GetFolder(type));
    const QString incoming = destination + QStringLiteral(".new");
    const QString outgoing = destination + QStringLiteral(".old");
    // Remains of an interrupted installation would stand in the way of the move and the renames
    // below.
    m_host.DeleteDirectoryTree(incoming);
    m_host.DeleteDirectoryTree(outgoing);
    // The new copy is completed beside the destination first. A failure here leaves the installed
    // version untouched, and the switch itself is just two renames of sibling folders.
    if (!m_host.MoveDirectoryTree(source, incoming))
        return false;
    std::error_code error;
    const bool hadOne = std::filesystem::exists(std::filesystem::symlink_status(PathOf(destination), error));
    if (hadOne) {
        std::filesystem::rename(PathOf(destination), PathOf(outgoing), error);
        if (error)
            return false;
    }
    std::filesystem::rename(PathOf(incoming), PathOf(destination), error);
    if (error) {
        // The previous version gets its name back. The incoming copy stays under ".new" until the
        // next installation of this type deletes it.
        if (hadOne)
            std::filesystem::rename(PathOf(outgoing), PathOf(destination), error);
        return false;
    }
    // The old version is dropped only once the new one has taken its name.
    if (hadOne)
        m_host.DeleteDirectoryTree(outgoing);
    return true;
}

void CDllInstallMetier::DiscardNew()
{
    m_chosen.clear();
    m_new.UnloadAll();
    m_host.DeleteDirectoryTree(Stripped(m_new.GetFolder()));
}
