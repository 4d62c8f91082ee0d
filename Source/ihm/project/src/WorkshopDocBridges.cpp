/*
 * Finds the plug-in library of a given type for the documents, keeping one wrapper for each
 * installed library it was asked for, and reads the simulator library's interface version.
 */
#include "project/WorkshopDocBridges.h"

#include "dll/DllGestDll.h"

IDocPluginLibrary* CWorkshopDocBridges::FindByType(std::uint16_t type)
{
    CDllGestDll* libraries = GetGestDll();
    CDllMetier* metier = libraries ? libraries->GetInstalledMetiers()->FindMetier(type) : nullptr;
    if (!metier)
        return nullptr;
    // The first request creates an empty slot and fills it. Later ones get the same wrapper, which
    // the map owns.
    std::unique_ptr<CDocPluginLibrary>& library = m_libraries[metier];
    if (!library)
        library = std::make_unique<CDocPluginLibrary>(*metier);
    return library.get();
}

int CWorkshopDocBridges::GetInterfaceVersion(DllIdentity& identity)
{
    CDllGestDll* libraries = GetGestDll();
    CDllDC44* simulator = libraries ? libraries->GetDllSimu() : nullptr;
    // 0 means success; a missing simulator library gives 1, like a refused call.
    return simulator && simulator->GetInterfaceVersion(&identity) ? 0 : 1;
}
