#include "SimulatorTarget.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ModuleFiles.h"
#include "SimuInterface.h"
#include "TargetTables.h"

namespace dc49 {
namespace {

// The simulated controller's record, when the shared interface is loaded (a
// simulator build or the program loaded it); the converter never loads it.
std::uint8_t* SimulatorRecord()
{
    void* module = dlopen(K52_MODULE_INTERF K52_MODULE_SUFFIX, RTLD_NOW | RTLD_NOLOAD);
    if (!module)
        return nullptr;
    auto* const* record = static_cast<std::uint8_t* const*>(dlsym(module, "K52dc37_Interface"));
    std::uint8_t* found = record ? *record : nullptr;
    dlclose(module);
    return found;
}

} // namespace

bool ReadSimulatorTarget(TargetData& target)
{
    const std::uint8_t* record = SimulatorRecord();
    if (!record)
        return false;
    // A controller's data zone: the data bits, then the data bytes.
    constexpr std::uint32_t kBitBytes = kTargetBitEntries / 8;
    std::vector<std::uint8_t> zone(kBitBytes + simu::kDataAreaSize);
    std::memcpy(zone.data(), record + simu::kBitArea, kBitBytes);
    std::memcpy(zone.data() + kBitBytes, record + simu::kFirstDataArea, simu::kDataAreaSize);
    PutDataZone(target, zone, kBitBytes);
    PutParameters(target, 0, {record + simu::kParameterZone, simu::kParameterZoneSize});
    return true;
}

bool WriteSimulatorParameters(std::span<const std::uint8_t> zone)
{
    std::uint8_t* record = SimulatorRecord();
    if (!record)
        return false;
    std::memcpy(record + simu::kParameterZone, zone.data(), std::min<std::size_t>(zone.size(), simu::kParameterZoneSize));
    return true;
}

} // namespace dc49
