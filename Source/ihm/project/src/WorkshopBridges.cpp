/*
 * Passes two questions on, one to the simulator library and one to the firmware check.
 */
#include "project/WorkshopBridges.h"

#include "dev/DevExtensionFirmware.h"
#include "dll/DllDC44.h"
#include "dll/DllGestDll.h"

int CWorkshopBridges::GetInterfaceVersion(DllIdentity& identity)
{
    CDllGestDll* libraries = GetGestDll();
    CDllDC44* simulator = libraries ? libraries->GetDllSimu() : nullptr;
    // Gives -1 when either the library manager or the simulator is absent.
    return simulator ? simulator->GetInterfaceVersion(&identity) : -1;
}

bool CWorkshopBridges::IsOldExtensionFirmware(const CDevExtension& extension, const DocVersionSummary& summary)
{
    return ::IsOldExtensionFirmware(&extension, summary);
}
