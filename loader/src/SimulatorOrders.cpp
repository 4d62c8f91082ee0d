// Orders on the simulated controller: its state lives in the shared interface
// module; the simulator build runs the steps that need it.
#include "OrderContext.h"
#include "SimuEntries.h"
#include "SimuInterface.h"
#include "SimulatorForcing.h"
#include "SimulatorScreen.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace loader {
namespace {

using Z = LoaderZone;

enum SimuCommand : std::uint32_t { kSimuInit = 1, kSimuStep = 2, kSimuSaveClock = 3 };

constexpr std::uint8_t kSubCycles = 9;
constexpr std::uint32_t kSimulatorLanguageCount = 10;
constexpr std::uint32_t kInputsRecord = 68;
// The configuration table overlays the record up to the clock.
constexpr std::uint32_t kConfigurationArea = simu::kClock - simu::kConfiguration;

std::uint8_t* Record() { return K52dc37_Interface; }

std::uint32_t Load32(std::uint32_t offset)
{
    std::uint32_t value;
    std::memcpy(&value, Record() + offset, 4);
    return value;
}
void Store32(std::uint32_t offset, std::uint32_t value) { std::memcpy(Record() + offset, &value, 4); }
void Store16(std::uint32_t offset, std::uint16_t value) { std::memcpy(Record() + offset, &value, 2); }

void SetStatus(std::uint32_t bits) { Store32(simu::kStatus, Load32(simu::kStatus) | bits); }
void ClearStatus(std::uint32_t bits) { Store32(simu::kStatus, Load32(simu::kStatus) & ~bits); }

// Copies a zone of the request into its area, bounded by the area; the rest
// of the area is cleared so that nothing of an earlier program stays.
void PlaceZone(const OrderContext& order, Z zone, std::uint8_t* area, std::uint32_t areaSize)
{
    if (!order.Has(zone))
        return;
    const std::uint32_t length = std::min(order.Len(zone), areaSize);
    const std::uint8_t* data = order.Data(zone, length);
    if (!data)
        return;
    std::memcpy(area, data, length);
    std::memset(area + length, 0, areaSize - length);
}

void PlaceProgram(const OrderContext& order)
{
    std::uint8_t* flash = K52dc37_Flash_Utilisateur;
    PlaceZone(order, Z::ZoneMetierSlot, flash + simu::kPluginRecords, simu::kInitSegment - simu::kPluginRecords);
    PlaceZone(order, Z::ZoneInit, flash + simu::kInitSegment, simu::kSegmentSize);
    PlaceZone(order, Z::ZoneProg, flash + simu::kCyclicSegment, simu::kSegmentSize);
    PlaceZone(order, Z::ZoneParam, Record() + simu::kParameterZone, simu::kParameterZoneSize);
    PlaceZone(order, Z::ZoneTabConf, Record() + simu::kConfiguration, kConfigurationArea);
    // The simulated controller now holds a program, whatever mark the
    // workshop's table carried (a freshly compiled one carries none).
    if (order.Has(Z::ZoneProg))
        Record()[simu::kProgramLoaded] = simu::kProgramLoadedMark;
    // The cold start of the simulator's initialisation that follows clears
    // its bits, edge memories and data areas.
}

std::int32_t CopyInputs(const OrderContext& order)
{
    const std::uint8_t* in = order.Data(Z::DataCmdCr, kInputsRecord);
    if (!in || order.Len(Z::DataCmdCr) < kInputsRecord)
        return kBadArgument;
    auto big16 = [in](std::uint32_t at) { return static_cast<std::uint16_t>((in[at] << 8) | in[at + 1]); };
    Store16(simu::kBaseInputWord, static_cast<std::uint16_t>(in[0] | (in[1] << 8)));
    Store16(simu::kFirstExtensionInputWord, in[2]);
    Store16(simu::kSecondExtensionInputWord, in[3]);
    for (std::uint32_t i = 0; i < 16; ++i)
        AnaInBase[i] = big16(4 + 2 * i);
    for (std::uint32_t i = 0; i < 8; ++i) {
        Store16(simu::kFirstExtensionInputWord + 2 + 2 * i, big16(36 + 2 * i));
        Store16(simu::kSecondExtensionInputWord + 2 + 2 * i, big16(52 + 2 * i));
    }
    return kOk;
}

void BuildScreen(OrderContext& order)
{
    const std::vector<std::uint8_t> screen = SimulatedScreen(IS144_Bank, IS144_Ecran, Record());
    order.Out(Z::DataCmdCrRet).bytes.assign(screen.begin(), screen.end());
    order.MarkPresent(Z::DataCmdCrRet);
}

std::int32_t Language(const OrderContext& order, bool modify)
{
    const int index = order.CmdByte(0);
    if (index < 0 || index >= static_cast<int>(kSimulatorLanguageCount))
        return kBadArgument;
    std::uint8_t* states = Record() + simu::kLanguageStates;
    switch (states[index]) {
    case 0: return kLanguageAbsent;
    case 2: return modify ? kNotForDestination : kOk;
    case 1:
        if (!modify)
            return kLanguageInactive;
        std::replace(states, states + kSimulatorLanguageCount, std::uint8_t{2}, std::uint8_t{1});
        states[index] = 2;
        return kOk;
    default: return kBadArgument;
    }
}

// A forcing request goes into the simulator's forcing list or one-shot entry.
std::int32_t Force(const OrderContext& order)
{
    const std::uint8_t* request = order.Data(Z::DataCmdCr, kForceRecordBytes);
    if (!request || order.Len(Z::DataCmdCr) < kForceRecordBytes)
        return kBadArgument;
    switch (ApplyForcing(request, IS164_ForcageVerrou, IS164_ForcageFuj)) {
    case ForcingResult::Applied: return kOk;
    case ForcingResult::ListFull: return kBadArgument;
    default: return kStatusF7;
    }
}

// The clock record of the simulated clock: time and date, its summer-time
// rules, no drift.
void ReadClock(OrderContext& order)
{
    constexpr std::uint32_t kTimeBytes = 7, kRuleBytes = 6, kRecordBytes = 14;
    OutZone& out = order.Out(Z::BinaireRecu);
    out.bytes.assign(kRecordBytes, 0);
    std::memcpy(out.bytes.data(), Record() + simu::kClock, kTimeBytes);
    std::memcpy(out.bytes.data() + kTimeBytes, Record() + simu::kSummerRules, kRuleBytes);
    order.MarkPresent(Z::BinaireRecu);
}

// A clock write puts the record's time and date into the simulated clock
// before the simulator takes it up; a byte of 255 leaves its field as it is.
// A record that is no time and date (the zeroed record a simulation starts
// with, a field out of its range, no record) leaves the clock as it is: the
// simulator then only takes up its own clock, as the order always did.
void StoreClock(const OrderContext& order)
{
    constexpr std::uint32_t kTimeBytes = 7;
    constexpr std::uint8_t kKeep = 255;
    // second, minute, hour, weekday (Monday 0), day, month, year - 2000
    constexpr std::uint8_t kLowest[kTimeBytes] = {0, 0, 0, 0, 1, 1, 0};
    constexpr std::uint8_t kHighest[kTimeBytes] = {59, 59, 23, 6, 31, 12, 99};
    const std::uint8_t* in = order.Data(Z::Binaire2Send, kTimeBytes);
    if (!in)
        return;
    for (std::uint32_t i = 0; i < kTimeBytes; ++i) {
        if (in[i] != kKeep && (in[i] < kLowest[i] || in[i] > kHighest[i]))
            return;
    }
    for (std::uint32_t i = 0; i < kTimeBytes; ++i) {
        if (in[i] != kKeep)
            Record()[simu::kClock + i] = in[i];
    }
}

std::int32_t ReturnByte(OrderContext& order, std::uint8_t value)
{
    OutZone& out = order.Out(Z::DataCmdCrRet);
    out.bytes.assign(1, value);
    order.MarkPresent(Z::DataCmdCrRet);
    return kOk;
}

} // namespace

std::int32_t RunSimulatorOrder(OrderContext& order)
{
    void* library = order.SimuLib();
    const auto simulator = library ? reinterpret_cast<DC44_SIMUFBD_Fn>(dlsym(library, "DC44_SIMUFBD")) : nullptr;
    if (!simulator)
        return kMissingModule;
    std::uint8_t identityArea[16] = {};
    auto call = [&](std::uint32_t command) { simulator(command, reinterpret_cast<DllIdentity*>(identityArea)); };
    LoaderState& state = State();
    switch (order.Order()) {
    case 1: return (Load32(simu::kStatus) & simu::kRun) ? kSimuRunning : kSimuStopped;
    case 3: return kNoPassword;
    case 4: case 16: case 17: case 49: case 57: case 58: return kOk;
    case 13:
        // The plug-in records: each library's routine index and operand bytes.
        PlaceZone(order, Z::ZoneMetierSlot, K52dc37_Flash_Utilisateur + simu::kPluginRecords,
                  simu::kInitSegment - simu::kPluginRecords);
        return kOk;
    case 9:
        PlaceProgram(order);
        Nb_Sous_Cycle = kSubCycles;
        call(kSimuInit);
        return kOk;
    case 14:
        SetStatus(simu::kMonitor);
        state.simulatorMonitoring = true;
        return kOk;
    case 15:
        state.simulatorMonitoring = false;
        ClearStatus(simu::kMonitor);
        return kOk;
    case 18: {
        if (!state.simulatorMonitoring)
            return kBusy;
        if (const std::int32_t r = CopyInputs(order); r != kOk)
            return r;
        call(kSimuStep);
        return kOk;
    }
    // The data reads answer from the simulated controller's memory, which
    // the converter reads itself; they need monitoring on, as the step does.
    case 19:
    case 20: return state.simulatorMonitoring ? kOk : kBusy;
    case 21: return state.simulatorMonitoring ? Force(order) : kBusy;
    case 22: {
        const int key = order.CmdByte(0);
        if (key < 0)
            return kBadArgument;
        IS147_ToucheSim = static_cast<std::uint8_t>(key);
        return kOk;
    }
    case 23: BuildScreen(order); return kOk;
    case 25: SetStatus(simu::kRun | simu::kStart); return kOk;
    case 26: SetStatus(simu::kRun | simu::kWarmStart | simu::kStart); return kOk;
    case 27: SetStatus(simu::kRun); return kOk;
    case 28:
        ClearStatus(simu::kRun);
        for (std::uint32_t word : {simu::kBaseOutputWord, simu::kFirstExtensionOutputWord, simu::kSecondExtensionOutputWord})
            Store16(word, 0);
        return kOk;
    case 29: ReadClock(order); return kOk;
    case 30:
        StoreClock(order);
        call(kSimuSaveClock);
        return kOk;
    case 48: call(kSimuSaveClock); return kOk;
    case 34: {
        const int factor = order.CmdByte(0);
        if (factor < 0)
            return kBadArgument;
        SimuTime = static_cast<std::uint8_t>(factor);
        return kOk;
    }
    case 35: return ReturnByte(order, SimuTime);
    case 36: {
        const std::uint8_t* in = order.Data(Z::DataCmdCr, 5);
        if (!in || order.Len(Z::DataCmdCr) < 5)
            return kBadArgument;
        NbrCycleSimu = in[0];
        Coeff_Acceleration = (std::uint32_t{in[1]} << 24) | (in[2] << 16) | (in[3] << 8) | in[4];
        return kOk;
    }
    case 37: return ReturnByte(order, NbrCycleSimu);
    case 42: return Language(order, true);
    case 43: return Language(order, false);
    case 2: case 5: case 6: case 7: case 8: case 10: case 12: case 24: case 31: case 32: case 38:
    case 39: case 40: case 41: case 44: case 45: case 46: case 47: case 61:
        return kNotForDestination;
    default: return kUndecodable;
    }
}

} // namespace loader
