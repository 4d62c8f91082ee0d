/*
 * Forwards the application's library calls to the object GetGestDll() returns, asked for again on
 * each call rather than kept here; Bridge turns a number into one of its libraries, and both
 * error-display accessors go through it.
 */
#include "app/LibraryHolderService.h"

#include "dll/DllGestDll.h"

bool CLibraryHolderService::LoadAll(const QString& programFolder, int controllerLanguage)
{
    CDllGestDll* holder = GetGestDll();
    return holder && holder->LoadAll(programFolder, static_cast<int>(programFolder.size()), controllerLanguage);
}

void CLibraryHolderService::Delete()
{
    DeleteGestDll();
}

// Accepts 0 to 8; any other number, or no holder, gives null, so callers test the result.
CDllBase* CLibraryHolderService::Bridge(int bridge)
{
    CDllGestDll* holder = GetGestDll();
    if (!holder)
        return nullptr;
    switch (bridge) {
    case 0: return holder->GetDllModele();
    case 1: return holder->GetDllCompilateur();
    case 2: return holder->GetDllMonitoring();
    case 3: return holder->GetDllSimu();
    case 4: return holder->GetDllDecompilateur();
    case 5: return holder->GetDllChargeur();
    case 6: return holder->GetDllCommSerial();
    case 7: return holder->GetDllCommEthernet();
    case 8: return holder->GetDllInterf();
    default: return nullptr;
    }
}

// False also stands for a bridge that cannot be found, not just for a display turned off.
bool CLibraryHolderService::GetErrorDisplay(int bridge) const
{
    const CDllBase* dll = Bridge(bridge);
    return dll && dll->GetErrorDisplay() != 0;
}

void CLibraryHolderService::SetErrorDisplay(int bridge, bool display)
{
    if (CDllBase* dll = Bridge(bridge))
        dll->SetErrorDisplay(display ? 1 : 0);
}
