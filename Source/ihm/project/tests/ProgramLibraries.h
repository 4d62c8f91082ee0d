// The back-end libraries of the program folder, loaded as the program loads
// them at start-up. They are unloaded after every case (CaseIsolation.cpp),
// so each case that needs them loads its own and finds none of the state an
// earlier case left in them.
#pragma once

#include <QString>

#include "dll/DllGestDll.h"
#include "platform/ProgramFolder.h"

inline bool LibrariesLoaded()
{
    CDllGestDll* libraries = GetGestDll();
    if (!libraries)
        return false;
    // The holder loads the Ethernet link library last.
    if (libraries->GetDllCommEthernet()->IsLoaded())
        return true;
    const QString folder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    return libraries->LoadAll(folder, static_cast<int>(folder.size()), 0) != 0;
}
