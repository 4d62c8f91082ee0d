// The bridges of the plug-in libraries of one folder of the program folder:
// "K7DC1A/" (installed) or "K7DC1ANew/" (delivered, waiting to be installed),
// one sub-folder "K7DC1A<type>/" per library.
//
// The scenario worker looks libraries up while the user-interface thread may
// load or remove them: the list's own operations hold its lock.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

#include "ExecutionTimeTable.h"
#include "base/BaseGestObjet.h"
#include "dll/DllMetier.h"
#include "dll/DllMetierHost.h"
#include "fct/FctGestModele.h"
#include "fct/FctServices.h"

namespace dlltext {
inline constexpr std::uint32_t kMetiersIncompatible = 37169;      // "Fonctions métiers incompatibles"
inline constexpr std::uint32_t kMetiersIncompatibleList = 37170;  // "La version actuelle de vexa soft ne peut pas\nutiliser ..."
}  // namespace dlltext

class CDllGestMetier : public CBaseGestObjet, public IFctPluginManager, public IFctPluginLibraries {
public:
    enum Folder : int { kInstalled = 0, kNew = 1 };

    // The installed folder of the program folder `programFolder` (its
    // executable's folder when empty).
    explicit CDllGestMetier(const QString& programFolder = {});
    ~CDllGestMetier() override;

    void SelectFolder(int folder);
    // The program folder, the list's folder and, for a type, "K7DC1A%05d/".
    QString GetFolder(std::uint16_t type = 0) const;
    const QString& GetProgramFolder() const { return m_programFolder; }

    // Loads every library of the folder: sub-folders "K7DC1A" + 5 digits in
    // name order, each holding the library named after it; the first of a
    // type wins. 1 when the list holds a library.
    int LoadAll(bool registerModels);
    // Removes the libraries the program cannot use and lists them; 1 when
    // the list still holds a library.
    int RemoveIncompatible(const MetierCompatibility& isCompatible, IDllMetierHost& host);
    void UnloadAll();
    // Unloads, removes and deletes one library.
    void RemoveMetier(CDllMetier* metier);

    CDllMetier* FindMetier(std::uint16_t type) const;
    // The simulation routine index of the library of a type, read under the
    // list's lock (for threads other than the user interface's).
    std::optional<std::uint32_t> FindSimuRoutine(std::uint16_t type) const;
    std::vector<CDllMetier*> Metiers() const;
    // The library's IFctDllMetier, or null.
    void* FindByType(std::uint16_t type) override;

    // The libraries in list order, as the palette and the function bar's
    // choice of libraries see them.
    int GetLibraryCount() const override;
    std::uint16_t GetLibraryType(int index) const override;
    bool IsLibraryVisible(int index) const override;
    void SetLibraryVisible(int index, bool visible) override;

    // Merges the libraries' descriptors of the table's category into it:
    // a newer version replaces an entry of its type, a new type is added
    // while the table has room (256 entries).
    int MergeDescripteurs(ExecutionTimeTable& table);

private:
    // The library at a list index, or null out of range.
    CDllMetier* MetierAt(int index) const;

    QString m_programFolder;
    int m_folder = kInstalled;
    mutable std::recursive_mutex m_lock;
};

// Start-up checks of the program folder: the uninstall marker (deleted, 1
// when it was there) and delivered libraries (an empty "K7DC1ANew/" is
// removed; 1 when it holds anything).
int DeleteMetierUninstallIni(const QString& programFolder);
int HasNewMetierToInstall(const QString& programFolder);
