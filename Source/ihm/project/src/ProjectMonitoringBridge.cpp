/*
 * Passes parameter writes and image value reads and writes on to the monitoring library, which is
 * looked up afresh on each call. When that library is absent or an argument fails its check, the
 * call returns 0 and the caller's outputs stay untouched.
 */
#include "project/ProjectMonitoringBridge.h"

#include <cstddef>

#include "ProgramTable.h"
#include "dll/DllGestDll.h"

namespace {
// The instance slots the program model hands over are those of its program
// table; the library wants the table.
ProgramTable* TableOf(BlockInstance** instances)
{
    if (!instances)
        return nullptr;
    // Steps back from the Instances member to the start of the table around it, so the pointer
    // must be that member's own address, not that of a copied slot array.
    return reinterpret_cast<ProgramTable*>(reinterpret_cast<std::uint8_t*>(instances) -
                                           offsetof(ProgramTable, Instances));
}
}  // namespace

CDllDC43* CProjectMonitoringBridge::Bridge()
{
    CDllGestDll* libraries = GetGestDll();
    return libraries ? libraries->GetDllMonitoring() : nullptr;
}

int CProjectMonitoringBridge::WriteParam(int destination, BlockInstance** instanceTable, std::uint8_t* image,
                                         std::uint16_t* status, const void* controller)
{
    CDllDC43* bridge = Bridge();
    ProgramTable* table = TableOf(instanceTable);
    if (!bridge || !table || !image)
        return 0;
    std::int32_t result = 0;
    Dc43DataArgs args;
    args.destination = static_cast<std::uint32_t>(destination);
    args.application = table;
    args.targetData = image;
    args.result = &result;
    args.controller = static_cast<const DES_K7*>(controller);
    const int done = bridge->WriteParam(args);
    // The caller gets the low 16 bits of the 32-bit result, even when the call returned 0: 0x10002
    // would arrive as 2.
    if (status)
        *status = static_cast<std::uint16_t>(result);
    return done;
}

int CProjectMonitoringBridge::ReadImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t* value)
{
    CDllDC43* bridge = Bridge();
    // Checked before the cast, which would turn -1 into 4294967295.
    if (!bridge || imageIndex < 0)
        return 0;
    return bridge->ReadImageValue(output, static_cast<std::uint32_t>(imageIndex), kind, value);
}

int CProjectMonitoringBridge::WriteImageValue(std::uint8_t output, int imageIndex, int kind, std::int32_t value)
{
    CDllDC43* bridge = Bridge();
    if (!bridge || imageIndex < 0)
        return 0;
    return bridge->WriteImageValue(output, static_cast<std::uint32_t>(imageIndex), kind, value);
}
