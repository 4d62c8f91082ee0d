/*
 * Keeps the plug-in libraries of one folder, installed or new, as a collection of CDllMetier
 * bridges. LoadAll scans the folder and adds one bridge per library type; the other methods look
 * bridges up, remove them or merge their execution times into a table. Methods that hold m_lock
 * call others that take it again, so the lock has to be recursive. The free functions deal with
 * the uninstall marker, the folder of new plug-ins and the process-wide compatibility test and
 * host.
 */
#include "dll/DllGestMetier.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>


#include "dll/DllTexts.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFolder.h"

namespace {

const QString kInstalledFolder = QStringLiteral("K7DC1A/");
const QString kNewFolder = QStringLiteral("K7DC1ANew/");
const QString kUninstallMarker = QStringLiteral("K7DC1ADesinstall.ini");

QString WithSlash(QString folder)
{
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

std::filesystem::path PathOf(const QString& text)
{
    return std::filesystem::path(text.toStdString());
}

// A real folder, not a link to one.
bool IsPlainFolder(const std::filesystem::path& path)
{
    // symlink_status does not follow links, and a missing path gives another file type instead of
    // an exception, so both cases return false.
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() == std::filesystem::file_type::directory;
}

// "K7DC1A" and the library's five-digit type.
bool IsLibraryFolderName(const QString& name)
{
    const QLatin1StringView prefix("K7DC1A");
    // The exact length matters: "K7DC1A00042" passes, while "K7DC1A42" and the "K7DC1A00042.new"
    // or ".old" folders used during an installation do not.
    return name.size() == prefix.size() + 5 && name.startsWith(prefix) &&
           std::all_of(name.begin() + prefix.size(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

}  // namespace

CDllGestMetier::CDllGestMetier(const QString& programFolder)
    : CBaseGestObjet(true),
      m_programFolder(WithSlash(programFolder.isEmpty()
                                    ? QString::fromStdString(k52::platform::ProgramFolder().string())
                                    : programFolder))
{
}

CDllGestMetier::~CDllGestMetier()
{
    UnloadAll();
}

void CDllGestMetier::SelectFolder(int folder)
{
    // Any value other than kNew selects the installed folder.
    m_folder = folder == kNew ? kNew : kInstalled;
}

QString CDllGestMetier::GetFolder(std::uint16_t type) const
{
    QString folder = m_programFolder + (m_folder == kNew ? kNewFolder : kInstalledFolder);
    if (type != 0)
        folder += QStringLiteral("K7DC1A%1/").arg(type, 5, 10, QChar(u'0'));
    return folder;
}

int CDllGestMetier::LoadAll(bool registerModels)
{
    const std::filesystem::path folder = PathOf(GetFolder());
    if (!IsPlainFolder(folder))
        return 0;
    std::vector<QString> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const QString name = QString::fromStdString(entry.path().filename().string());
        if (IsLibraryFolderName(name) && IsPlainFolder(entry.path()))
            names.push_back(name);
    }
    // Directory iteration has no defined order; sorting makes the choice between two libraries of
    // one type repeatable.
    std::sort(names.begin(), names.end());
    for (const QString& name : names) {
        const QString library = GetFolder() + name + u'/' + name + QStringLiteral(".so");
        std::unique_ptr<CDllMetier> metier = CreateDllMetier(library, registerModels);
        // The library is loaded before the lock is taken. As metier is declared before guard, a
        // rejected bridge is also destroyed after the lock is released.
        std::lock_guard guard(m_lock);
        if (!metier || FindMetier(metier->GetNumGene()))
            continue;  // the first library of a type wins; the bridge unloads itself
        // Ownership passes to the collection; RemoveMetier or UnloadAll deletes the bridge later.
        Add(metier.release());
    }
    std::lock_guard guard(m_lock);
    // Counts the whole collection, so a second call that adds nothing still returns 1 if earlier
    // libraries are present.
    return GetCount() > 0 ? 1 : 0;
}

int CDllGestMetier::RemoveIncompatible(const MetierCompatibility& isCompatible, IDllMetierHost& host)
{
    std::lock_guard guard(m_lock);
    QStringList names;
    // Metiers returns a copy of the list, so removing elements inside the loop does not disturb
    // the iteration.
    for (CDllMetier* metier : Metiers()) {
        // An empty test accepts nothing, and every library is then removed.
        if (isCompatible && isCompatible(*metier))
            continue;
        // The name must be read first, because RemoveMetier deletes the object.
        names << metier->GetModeleName();
        RemoveMetier(metier);
    }
    if (!names.isEmpty())
        host.ShowList(QStringList{DllText(dlltext::kMetiersIncompatible), DllText(dlltext::kMetiersIncompatibleList)} +
                          names,
                      0);
    return GetCount() > 0 ? 1 : 0;
}

void CDllGestMetier::UnloadAll()
{
    std::lock_guard guard(m_lock);
    for (CDllMetier* metier : Metiers())
        metier->Unload();
    DeleteAll();
}

void CDllGestMetier::RemoveMetier(CDllMetier* metier)
{
    std::lock_guard guard(m_lock);
    // Only a bridge that Remove found in this collection is deleted, so null or a pointer from
    // another collection has no effect.
    if (!metier || !Remove(metier))
        return;
    metier->Unload();
    delete metier;
}

CDllMetier* CDllGestMetier::FindMetier(std::uint16_t type) const
{
    // The lock ends with the call, so the returned pointer is good only until the library is
    // removed or UnloadAll runs.
    std::lock_guard guard(m_lock);
    for (CBaseObjet* element : Elements()) {
        auto* metier = dynamic_cast<CDllMetier*>(element);
        if (metier && metier->GetNumGene() == type)
            return metier;
    }
    return nullptr;
}

std::optional<std::uint32_t> CDllGestMetier::FindSimuRoutine(std::uint16_t type) const
{
    std::lock_guard guard(m_lock);
    const CDllMetier* metier = FindMetier(type);
    // An empty optional tells a missing library apart from a library whose routine is 0.
    if (!metier)
        return std::nullopt;
    return metier->GetSimuRecord().routine;
}

std::vector<CDllMetier*> CDllGestMetier::Metiers() const
{
    std::lock_guard guard(m_lock);
    std::vector<CDllMetier*> metiers;
    for (CBaseObjet* element : Elements()) {
        if (auto* metier = dynamic_cast<CDllMetier*>(element))
            metiers.push_back(metier);
    }
    return metiers;
}

int CDllGestMetier::GetLibraryCount() const
{
    return static_cast<int>(Metiers().size());
}

CDllMetier* CDllGestMetier::MetierAt(int index) const
{
    // An index refers to a list built afresh at each call, so removing a library shifts the
    // indices after it. Out of range gives null, which the index-based methods turn into 0, false
    // or no action.
    const std::vector<CDllMetier*> metiers = Metiers();
    return index >= 0 && index < static_cast<int>(metiers.size()) ? metiers[static_cast<std::size_t>(index)] : nullptr;
}

std::uint16_t CDllGestMetier::GetLibraryType(int index) const
{
    const CDllMetier* metier = MetierAt(index);
    return metier ? metier->GetType() : 0;
}

bool CDllGestMetier::IsLibraryVisible(int index) const
{
    const CDllMetier* metier = MetierAt(index);
    return metier && metier->IsVisible();
}

void CDllGestMetier::SetLibraryVisible(int index, bool visible)
{
    if (CDllMetier* metier = MetierAt(index))
        metier->SetVisible(visible);
}

void* CDllGestMetier::FindByType(std::uint16_t type)
{
    CDllMetier* metier = FindMetier(type);
    // The inner cast fixes which base the address belongs to, as bases of one object can have
    // different addresses. A caller must cast the result back to IFctDllMetier*.
    return metier ? static_cast<void*>(static_cast<IFctDllMetier*>(metier)) : nullptr;
}

int CDllGestMetier::MergeDescripteurs(ExecutionTimeTable& table)
{
    // A count read from a table is bounded by its room before it is used.
    std::uint32_t count = std::min<std::uint32_t>(table.entryCount, kExecutionTimeMaxEntries);
    for (CDllMetier* metier : Metiers()) {
        ExecutionTimeEntry descriptor{};
        if (metier->GetDescripteur(table.category, reinterpret_cast<std::uint8_t*>(&descriptor)) != kMetierOk)
            continue;
        // Recomputed for each library because count may have grown, so two libraries describing
        // the same block type are compared with each other as well.
        ExecutionTimeEntry* const end = table.entries + count;
        ExecutionTimeEntry* same = std::find_if(table.entries, end, [&](const ExecutionTimeEntry& entry) {
            return entry.blockType == descriptor.blockType;
        });
        if (same != end) {
            // Major decides before minor: 2.0 replaces 1.9, 1.4 replaces 1.3, and an equal version
            // keeps the entry already there.
            const bool newer = descriptor.versionMajor > same->versionMajor ||
                               (descriptor.versionMajor == same->versionMajor &&
                                descriptor.versionMinor > same->versionMinor);
            if (newer)
                *same = descriptor;
        } else if (count < kExecutionTimeMaxEntries) {
            // In a full table new block types are dropped, while entries already present can still
            // be replaced by newer ones.
            table.entries[count++] = descriptor;
        }
    }
    table.entryCount = count;
    return 1;
}

int DeleteMetierUninstallIni(const QString& programFolder)
{
    const std::filesystem::path marker = PathOf(WithSlash(programFolder) + kUninstallMarker);
    std::error_code error;
    // Only a regular file counts as the marker; a folder or a link of that name is left alone.
    if (std::filesystem::symlink_status(marker, error).type() != std::filesystem::file_type::regular)
        return 0;
    return std::filesystem::remove(marker, error) ? 1 : 0;
}

int HasNewMetierToInstall(const QString& programFolder)
{
    const std::filesystem::path folder = PathOf(WithSlash(programFolder) + kNewFolder);
    if (!IsPlainFolder(folder))
        return 0;
    std::error_code error;
    // A folder that cannot be read counts as holding something, so it is not removed below.
    if (!std::filesystem::is_empty(folder, error) || error)
        return 1;
    std::filesystem::remove(folder, error);
    return 0;
}

namespace {
MetierCompatibility g_isCompatible;
IDllMetierHost* g_host = nullptr;
}  // namespace

void SetMetierCompatibility(MetierCompatibility isCompatible)
{
    g_isCompatible = std::move(isCompatible);
}

bool IsMetierCompatible(CDllMetier& metier)
{
    // While no test is registered, no plug-in counts as compatible.
    return g_isCompatible && g_isCompatible(metier);
}

void SetDllMetierHost(IDllMetierHost* host)
{
    // The pointer is not owned: the host must outlive its use, or be replaced with null, which
    // brings back the default host.
    g_host = host;
}

IDllMetierHost& GetDllMetierHost()
{
    static CDllMetierSeams seams;
    return g_host ? *g_host : seams;
}

bool CDllMetierSeams::ShowList(const QStringList& lines, std::uint32_t questionText)
{
    QStringList all = lines;
    if (questionText != 0)
        all << DllText(questionText);
    // A question offers OK and Cancel, and only OK returns true. Without a question the box just
    // informs.
    const std::uint32_t type = questionText != 0 ? k52::platform::kMbOkCancel : k52::platform::kMbOk;
    return DllMessages().MessageBoxText(all.join(u'\n'), type) == k52::platform::kAnswerOk;
}
