#include "ProgramRunner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "SimuEntries.h"
#include "SimuInterface.h"
#include "SimulatorForcing.h"
#include "SimulatorScreen.h"

namespace k52emu {
namespace {

enum SimulatorCommand : std::uint32_t { kInitialise = 1, kStep = 2, kTakeClock = 3 };

// The program zones in the controller's memory and where the simulator takes
// them: the plug-in slot records, the initial values, the program and the
// parameters. The configuration table is always whole.
struct ProgramZone {
    std::uint32_t address;
    bool inFlash;
    std::uint32_t offset;
    std::uint32_t size;
};
constexpr ProgramZone kSlots{0x90000, true, simu::kPluginRecords, simu::kInitSegment - simu::kPluginRecords};
constexpr ProgramZone kInitValues{0x60000, true, simu::kInitSegment, simu::kSegmentSize};
constexpr ProgramZone kProgram{0x70000, true, simu::kCyclicSegment, simu::kSegmentSize};
constexpr ProgramZone kParameters{0x80000, false, simu::kParameterZone, simu::kParameterZoneSize};
constexpr std::array<ProgramZone, 4> kZones{kSlots, kInitValues, kProgram, kParameters};
constexpr std::size_t kParametersIndex = 3;

// Cycles a read may run at most: a monitoring that paused for long does not
// hold the controller for the time it was away.
constexpr std::uint32_t kMostCyclesPerRead = 255;
constexpr std::uint16_t kDefaultCycleMs = 10;
constexpr std::uint8_t kPanelSubCycles = 9;
constexpr std::uint8_t kMailboxInitAndRun = 3;
constexpr std::uint8_t kMailboxErase = 5;
// Seconds, minutes, hours, weekday, day, month, year: the controller's and
// the simulator's clock records alike.
constexpr std::size_t kClockBytes = 7;

// The base memory, or the extended area's alias of its program zones.
bool BaseMemory(AddressSpace space, std::uint32_t address)
{
    return space == AddressSpace::Base ||
           (space == AddressSpace::Extended && address >= kAliasedBegin && address < kAliasedEnd);
}

std::uint32_t Load32(const std::uint8_t* at)
{
    std::uint32_t value;
    std::memcpy(&value, at, 4);
    return value;
}

void Store32(std::uint8_t* at, std::uint32_t value)
{
    std::memcpy(at, &value, 4);
}

} // namespace

// The loaded build and the data of its interface module that the runner uses.
struct ProgramRunner::Simulator {
    void* handle = nullptr;
    DC44_SIMUFBD_Fn entry = nullptr;
    std::uint8_t** record = nullptr;
    std::uint8_t** flash = nullptr;
    std::uint8_t* subCycles = nullptr;
    std::uint8_t* timeFactor = nullptr;
    std::uint8_t* cyclesPerStep = nullptr;
    std::uint32_t* acceleration = nullptr;
    std::uint16_t* forcingList = nullptr;
    std::uint8_t* oneShot = nullptr;
    std::uint8_t* screenBanks = nullptr;
    std::uint8_t* screenCodes = nullptr;
    std::uint8_t* keys = nullptr;
    decltype(&K52dc37_Profil_Base) describeBase = nullptr;

    ~Simulator()
    {
        if (handle)
            dlclose(handle);
    }

    template <class T>
    bool Find(const char* name, T*& out)
    {
        out = static_cast<T*>(dlsym(handle, name));
        return out != nullptr;
    }

    void Call(std::uint32_t command)
    {
        std::uint8_t identity[16] = {};
        entry(command, reinterpret_cast<DllIdentity*>(identity));
    }
};

ProgramRunner::ProgramRunner() = default;
ProgramRunner::~ProgramRunner() = default;

bool ProgramRunner::Load(const std::string& module, std::string& error)
{
    auto simulator = std::make_unique<Simulator>();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // A sanitizer's runtime cannot start a second time in a new namespace
    // (its shadow memory is the process's): a sanitized build loads the
    // simulator beside the host, which k52emu, a process of its own, does not
    // share with any other controller anyway.
    simulator->handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
#else
    simulator->handle = dlmopen(LM_ID_NEWLM, module.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
    if (!simulator->handle) {
        const char* why = dlerror();
        error = "cannot load the simulator " + module + ": " + (why ? why : "?");
        return false;
    }
    simulator->entry = reinterpret_cast<DC44_SIMUFBD_Fn>(dlsym(simulator->handle, "DC44_SIMUFBD"));
    if (!simulator->entry || !simulator->Find("K52dc37_Interface", simulator->record) ||
        !simulator->Find("K52dc37_Flash_Utilisateur", simulator->flash) ||
        !simulator->Find("Nb_Sous_Cycle", simulator->subCycles) || !simulator->Find("SimuTime", simulator->timeFactor) ||
        !simulator->Find("NbrCycleSimu", simulator->cyclesPerStep) ||
        !simulator->Find("Coeff_Acceleration", simulator->acceleration) ||
        !simulator->Find("IS164_ForcageVerrou", simulator->forcingList) ||
        !simulator->Find("IS164_ForcageFuj", simulator->oneShot) || !simulator->Find("IS144_Bank", simulator->screenBanks) ||
        !simulator->Find("IS144_Ecran", simulator->screenCodes) || !simulator->Find("IS147_ToucheSim", simulator->keys) ||
        !*simulator->record || !*simulator->flash) {
        error = "the simulator " + module + " lacks its entry or its interface";
        return false;
    }
    // The controller stood for gives the simulated base its inputs and
    // outputs; a build without the entry keeps its own.
    simulator->describeBase =
        reinterpret_cast<decltype(simulator->describeBase)>(dlsym(simulator->handle, "K52dc37_Profil_Base"));
    simulator_ = std::move(simulator);
    return true;
}

void ProgramRunner::Attach(ControllerState& state)
{
    state.AddWriteHook([this](ControllerState& written, AddressSpace space, std::uint32_t address, const Bytes& payload) {
        return OnWrite(written, space, address, payload);
    });
}

bool ProgramRunner::OnWrite(ControllerState& state, AddressSpace space, std::uint32_t address, const Bytes& payload)
{
    const bool base = BaseMemory(space, address);
    if (space == AddressSpace::Extended && address == kPrepareWriteCommand) {
        written_.fill(0);
        programChanged_ = true;
    }
    if (!base)
        return false; // the built-in behaviour goes on
    if (address == kMailbox && !payload.empty()) {
        if (payload[0] == kMailboxErase)
            written_.fill(0);
        if (payload[0] == kMailboxErase || payload[0] == kMailboxInitAndRun)
            programChanged_ = true;
    } else if (address == kClock && simulator_) {
        TakeClock(payload);
    } else if (address == kFrontPanel && simulator_ && !payload.empty()) {
        // The keys held on the workshop's front face: the panel takes each
        // press and each release in a pass of its own, as the simulated
        // controller does.
        *simulator_->keys = payload[0];
        Advance(state);
    } else if ((address == kForcingBits || address == kForcingWords) && simulator_ &&
               payload.size() >= loader::kForceRecordBytes) {
        loader::ApplyForcing(payload.data(), simulator_->forcingList, simulator_->oneShot);
    }
    const std::uint64_t end = std::uint64_t(address) + payload.size();
    for (std::size_t i = 0; i < kZones.size(); ++i) {
        const ProgramZone& zone = kZones[i];
        if (address < zone.address || address >= zone.address + zone.size)
            continue;
        written_[i] = static_cast<std::uint32_t>(std::max<std::uint64_t>(written_[i], end - zone.address));
        if (i == kParametersIndex)
            parametersChanged_ = true;
        else
            programChanged_ = true;
    }
    if (address >= kConfigTable && address < kConfigTable + kConfigTableBytes)
        programChanged_ = true;
    return false;
}

void ProgramRunner::PlaceProgram(const ControllerState& state)
{
    std::uint8_t* record = *simulator_->record;
    std::uint8_t* flash = *simulator_->flash;
    for (std::size_t i = 0; i < kZones.size(); ++i) {
        const ProgramZone& zone = kZones[i];
        std::uint8_t* area = (zone.inFlash ? flash : record) + zone.offset;
        // What was never written is no part of the program: zeros, as the
        // simulated controller of the workshop gets them.
        const std::uint32_t length = std::min(written_[i], zone.size);
        const Bytes bytes = state.Read(AddressSpace::Base, zone.address, length);
        // A zone never written reads as no bytes at all (no buffer to copy from).
        const std::size_t copied = std::min<std::size_t>(bytes.size(), length);
        std::copy_n(bytes.begin(), copied, area);
        std::memset(area + copied, 0, zone.size - copied);
    }
    const Bytes table = state.Read(AddressSpace::Base, kConfigTable, kConfigTableBytes);
    std::memcpy(record + simu::kConfiguration, table.data(), table.size());
    record[simu::kProgramLoaded] = written_[2] > 0 ? simu::kProgramLoadedMark : 0;
}

void ProgramRunner::BeforeRead(ControllerState& state, AddressSpace space, std::uint32_t address, std::size_t count)
{
    if (!simulator_ || !BaseMemory(space, address) || count == 0)
        return;
    // The screen the workshop's front face shows: the panel's, the program
    // running or not.
    if (address == kFrontPanel) {
        Advance(state);
        PublishScreen(state);
        return;
    }
    if (address != kMonitoringData)
        return;
    // A stopped controller shows the values its program has: those it had
    // when it stopped, or, for a program it never ran, its initial values.
    if (state.Running())
        Run(state);
    else if (programChanged_ || !started_)
        Initialise(state);
    Publish(state);
}

void ProgramRunner::Initialise(ControllerState& state)
{
    Simulator& simulator = *simulator_;
    if (simulator.describeBase) {
        const BaseHardware& base = state.Base();
        simulator.describeBase(base.inputs, base.outputs, base.analogInputs,
                               base.ethernet ? kSimuEthernet : kSimuNoNetwork);
    }
    PlaceProgram(state);
    *simulator.subCycles = kPanelSubCycles;
    simulator.Call(kInitialise);
    // The simulated clock is the controller's.
    TakeClock(state.Read(AddressSpace::Base, kClock, kClockBytes));
    programChanged_ = parametersChanged_ = false;
    started_ = true;
    cyclesRun_ = 0;
}

void ProgramRunner::Run(ControllerState& state)
{
    Simulator& simulator = *simulator_;
    std::uint8_t* record = *simulator.record;
    const auto now = std::chrono::steady_clock::now();
    std::uint32_t cycles = 1;
    if (programChanged_ || !started_) {
        Initialise(state);
    } else {
        if (parametersChanged_) {
            const std::uint32_t length = std::min(written_[kParametersIndex], kParameters.size);
            const Bytes bytes = state.Read(AddressSpace::Base, kParameters.address, length);
            std::memcpy(record + kParameters.offset, bytes.data(), length);
            parametersChanged_ = false;
        }
        std::uint16_t cycleMs;
        std::memcpy(&cycleMs, record + simu::kCycleTime, 2);
        if (cycleMs == 0)
            cycleMs = kDefaultCycleMs;
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - lastRun_).count();
        cycles = static_cast<std::uint32_t>(std::clamp<std::int64_t>(elapsed / cycleMs, 1, kMostCyclesPerRead));
    }
    // Forcing works while the workshop monitors, as on the simulated controller.
    // A running controller runs its program; a panel pass of a stopped one
    // cleared the bit.
    const std::uint32_t status = Load32(record + simu::kStatus) | simu::kRun;
    Store32(record + simu::kStatus, state.Monitoring() ? status | simu::kMonitor : status & ~simu::kMonitor);
    *simulator.timeFactor = 1;
    *simulator.cyclesPerStep = static_cast<std::uint8_t>(cycles);
    *simulator.acceleration = 1;
    simulator.Call(kStep);
    cyclesRun_ += cycles;
    lastRun_ = now;
}

void ProgramRunner::TakeClock(const Bytes& clock)
{
    // A field written as 255 keeps its value, as a clock write does.
    constexpr std::uint8_t kKeep = 255;
    if (clock.size() < kClockBytes)
        return;
    std::uint8_t* record = *simulator_->record;
    for (std::size_t i = 0; i < kClockBytes; ++i)
        if (clock[i] != kKeep)
            record[simu::kClock + i] = clock[i];
    simulator_->Call(kTakeClock);
}

void ProgramRunner::Advance(ControllerState& state)
{
    if (state.Running())
        Run(state);
    else
        StepPanel(state);
}

void ProgramRunner::StepPanel(ControllerState& state)
{
    if (programChanged_ || !started_)
        Initialise(state);
    Simulator& simulator = *simulator_;
    std::uint8_t* record = *simulator.record;
    Store32(record + simu::kStatus, Load32(record + simu::kStatus) & ~simu::kRun);
    *simulator.cyclesPerStep = 1;
    simulator.Call(kStep);
}

void ProgramRunner::PublishScreen(ControllerState& state) const
{
    const Simulator& simulator = *simulator_;
    state.Store(AddressSpace::Base, kFrontPanel,
                loader::SimulatedScreen(simulator.screenBanks, simulator.screenCodes, *simulator.record));
}

void ProgramRunner::Publish(ControllerState& state) const
{
    const std::uint8_t* record = *simulator_->record;
    // The monitoring's data zone: the data bits, then the data bytes.
    const std::uint32_t bitBytes = state.DataBitBytes();
    Bytes zone(bitBytes + simu::kDataAreaSize, 0);
    std::memcpy(zone.data(), record + simu::kBitArea, std::min<std::uint32_t>(bitBytes, simu::kFirstDataArea - simu::kBitArea));
    std::memcpy(zone.data() + bitBytes, record + simu::kFirstDataArea, simu::kDataAreaSize);
    state.Store(AddressSpace::Base, kMonitoringData, zone);
    const std::uint32_t parameters = std::min(written_[kParametersIndex], kParameters.size);
    state.Store(AddressSpace::Base, kParameters.address,
                Bytes(record + kParameters.offset, record + kParameters.offset + parameters));
}

} // namespace k52emu
