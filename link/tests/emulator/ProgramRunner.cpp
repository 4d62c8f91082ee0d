#include "ProgramRunner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "MetierBinary.h"
#include "MetierEntries.h"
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
constexpr std::size_t kSlotsIndex = 0;
constexpr std::size_t kParametersIndex = 3;

// Cycles of one simulation step: a long catch-up runs in several, each
// within what the simulator runs in one call.
constexpr std::uint32_t kMostCyclesPerStep = 100000;
constexpr std::uint8_t kPanelSubCycles = 9;
constexpr std::uint8_t kMailboxInitAndRun = 3;
constexpr std::uint8_t kMailboxRun = 2;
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

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The namespaces whose simulator was unloaded, for the next load. The
// dynamic loader never unloads the C library of a namespace it made, and
// its room for their thread-local data runs out after about a dozen: a
// process that made a namespace for each load could load the simulator no
// more often than that.
std::mutex g_namespacesMutex;
std::vector<Lmid_t> g_freeNamespaces;

Lmid_t TakeNamespace()
{
    std::lock_guard lock(g_namespacesMutex);
    if (g_freeNamespaces.empty())
        return LM_ID_NEWLM;
    const Lmid_t space = g_freeNamespaces.back();
    g_freeNamespaces.pop_back();
    return space;
}

// A namespace where `module` is still loaded (a reference the runner did not
// take) would give the next load its process-wide data: it is not used again.
void GiveBackNamespace(Lmid_t space, const std::string& module)
{
    if (void* still = dlmopen(space, module.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
        dlclose(still);
        return;
    }
    std::lock_guard lock(g_namespacesMutex);
    g_freeNamespaces.push_back(space);
}
#endif

} // namespace

// A plug-in library loaded beside the simulator, and what the simulator's
// plug-in record takes of it: the index of the routine it registered with
// the simulator's interface and its simulation descriptor (the size value,
// whose low byte is the routine's operand bytes, then the index).
struct PluginLibrary {
    std::string path;
    void* handle = nullptr;
    DllIdentity identity{};
    std::uint32_t routine = 0;
    std::array<std::uint8_t, 3> descriptor{};
};

// The loaded build and the data of its interface module that the runner uses.
struct ProgramRunner::Simulator {
    void* handle = nullptr;
    std::string module;
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    Lmid_t space = LM_ID_BASE;
#endif
    // The program folder the build was loaded from, which holds the plug-in
    // libraries too.
    std::filesystem::path folder;
    // By block type, each loaded at its first use; null when it cannot run.
    std::map<std::uint16_t, std::unique_ptr<PluginLibrary>> plugins;
    DC44_SIMUFBD_Fn entry = nullptr;
    std::uint8_t** record = nullptr;
    std::uint8_t** flash = nullptr;
    std::uint8_t* subCycles = nullptr;
    std::uint8_t* timeFactor = nullptr;
    std::uint64_t* localTime = nullptr;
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
        // The libraries first: their routines leave the simulator's interface.
        for (auto& [type, plugin] : plugins)
            if (plugin)
                dlclose(plugin->handle);
        if (!handle)
            return;
        dlclose(handle);
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        if (space != LM_ID_BASE && PluginsUnloaded())
            GiveBackNamespace(space, module);
#endif
    }

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    // A plug-in library still loaded would keep the simulator's interface,
    // and its data, for the next simulator of the namespace.
    bool PluginsUnloaded() const
    {
        bool unloaded = true;
        for (const auto& [type, plugin] : plugins) {
            if (!plugin)
                continue;
            if (void* still = dlmopen(space, plugin->path.c_str(), RTLD_LAZY | RTLD_NOLOAD)) {
                dlclose(still);
                unloaded = false;
            }
        }
        return unloaded;
    }
#endif

    // The library of a block type, in the simulator's namespace (its routine
    // works on the simulator's shared record), asked for its routine as a
    // simulation start asks it. Null when it cannot be loaded or gives no
    // routine.
    const PluginLibrary* Plugin(std::uint16_t type)
    {
        auto [at, added] = plugins.try_emplace(type);
        if (added)
            at->second = LoadPlugin(type);
        return at->second.get();
    }

    std::unique_ptr<PluginLibrary> LoadPlugin(std::uint16_t type) const
    {
        const std::string name = MetierLibraryName(type);
        auto plugin = std::make_unique<PluginLibrary>();
        plugin->path = (folder / "K7DC1A" / name / (name + ".so")).string();
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        plugin->handle = dlopen(plugin->path.c_str(), RTLD_NOW | RTLD_LOCAL);
#else
        if (space == LM_ID_BASE)
            return nullptr;  // the simulator's namespace is not known
        plugin->handle = dlmopen(space, plugin->path.c_str(), RTLD_NOW | RTLD_LOCAL);
#endif
        if (!plugin->handle)
            return nullptr;
        const auto entry = reinterpret_cast<MetierEntry>(dlsym(plugin->handle, K52DC1A_METIER_NAME));
        MetierArgs args{};
        args.command = kMetierIdentity;
        args.identity = &plugin->identity;
        MetierInfoWords words{};
        MetierSimuRecord record{};
        if (entry && entry(args) == kMetierOk) {
            args = {};
            args.command = kMetierSimulation;
            args.infoWords = &words;
            args.simuRecord = &record;
            if (entry(args) == kMetierOk && record.routine != 0) {
                plugin->routine = record.routine;
                plugin->descriptor = {static_cast<std::uint8_t>(record.size),
                                      static_cast<std::uint8_t>(record.size >> 8), record.index};
                return plugin;
            }
        }
        dlclose(plugin->handle);
        return nullptr;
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

ProgramRunner::ProgramRunner(EmulatorClock clock)
    : clock_(clock ? std::move(clock) : EmulatorClock([] { return std::chrono::steady_clock::now(); }))
{
}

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
    const Lmid_t space = TakeNamespace();
    simulator->handle = dlmopen(space, module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (simulator->handle && dlinfo(simulator->handle, RTLD_DI_LMID, &simulator->space) != 0)
        simulator->space = LM_ID_BASE;  // not known: never used again
#endif
    simulator->module = module;
    if (!simulator->handle) {
        const char* why = dlerror();
        error = "cannot load the simulator " + module + ": " + (why ? why : "?");
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        if (space != LM_ID_NEWLM)
            GiveBackNamespace(space, module);
#endif
        return false;
    }
    simulator->entry = reinterpret_cast<DC44_SIMUFBD_Fn>(dlsym(simulator->handle, "DC44_SIMUFBD"));
    if (!simulator->entry || !simulator->Find("K52dc37_Interface", simulator->record) ||
        !simulator->Find("K52dc37_Flash_Utilisateur", simulator->flash) ||
        !simulator->Find("Nb_Sous_Cycle", simulator->subCycles) || !simulator->Find("SimuTime", simulator->timeFactor) ||
        !simulator->Find("NbrCycleSimu", simulator->cyclesPerStep) ||
        !simulator->Find("Coeff_Acceleration", simulator->acceleration) ||
        !simulator->Find("NanoHeureLocale", simulator->localTime) ||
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
    simulator->folder = std::filesystem::path(module).parent_path();
    simulator_ = std::move(simulator);
    return true;
}

void ProgramRunner::Attach(ControllerState& state)
{
    state.AddWriteHook([this](ControllerState& written, AddressSpace space, std::uint32_t address, const Bytes& payload) {
        return OnWrite(written, space, address, payload);
    });
    // The controller starts with what it holds, and its time runs from now.
    runUntil_ = clock_();
    if (simulator_)
        Initialise(state);
}

bool ProgramRunner::OnWrite(ControllerState& state, AddressSpace space, std::uint32_t address, const Bytes& payload)
{
    // The time up to the write runs with the controller as it was.
    CatchUp(state);
    const bool base = BaseMemory(space, address);
    if (space == AddressSpace::Extended && address == kPrepareWriteCommand) {
        // Over Ethernet the preparation comes before the program zones and
        // erases them; over a serial link it comes after them, and the zones
        // just written are the program to run.
        if (state.PrepareErasesApplication())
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
        if (programChanged_ && (payload[0] == kMailboxInitAndRun || payload[0] == kMailboxRun))
            startPending_ = true;
    } else if (address == kClock && simulator_) {
        TakeClock(payload);
    } else if (address == kFrontPanel && simulator_ && !payload.empty()) {
        // The keys held on the workshop's front face: the panel takes each
        // press and each release in a pass of its own, as the simulated
        // controller does.
        Prepare(state);
        *simulator_->keys = payload[0];
        Advance(state, 1);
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
    if ((address >= kConfigTable && address < kConfigTable + kConfigTableBytes) ||
        (address >= kFunctionBlockDirectory && address < kFunctionBlockDirectory + 2 * kFunctionBlockDirectoryEntries))
        programChanged_ = true;
    return false;
}

void ProgramRunner::PlaceProgram(const ControllerState& state)
{
    std::uint8_t* record = *simulator_->record;
    std::uint8_t* flash = *simulator_->flash;
    for (std::size_t i = 0; i < kZones.size(); ++i) {
        // The slots hold the libraries' binaries, not the simulator's records.
        if (i == kSlotsIndex)
            continue;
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
    // A controller without a cycle multiple (no program) runs its panel and
    // its clock in its base cycle.
    std::uint16_t multiple;
    std::memcpy(&multiple, record + simu::kCycleTime, 2);
    if (multiple == 0) {
        multiple = 1;
        std::memcpy(record + simu::kCycleTime, &multiple, 2);
    }
    record[simu::kProgramLoaded] = written_[2] > 0 ? simu::kProgramLoadedMark : 0;
    PlacePlugins(state);
}

void ProgramRunner::PlacePlugins(const ControllerState& state)
{
    // A slot whose library cannot run keeps a record without a routine: a
    // block of it stops the program, as a plug-in the controller lacks does.
    std::uint8_t* records = *simulator_->flash + kSlots.offset;
    std::memset(records, 0, kSlots.size);
    const Bytes directory =
        state.Read(AddressSpace::Base, kFunctionBlockDirectory, 2 * kFunctionBlockDirectoryEntries);
    if (directory.size() < 2 * kFunctionBlockDirectoryEntries)
        return;
    for (std::uint32_t slot = 0; slot < kFunctionBlockDirectoryEntries && slot < simu::kPluginRecordCount; ++slot) {
        // A library's first slot holds its number, the slots its binary goes
        // on over 0xFFFF, a free one 0.
        const std::uint16_t type = state.Entry16(&directory[2 * slot]);
        if (type == 0 || type == 0xFFFF)
            continue;
        const Bytes binary =
            state.Read(AddressSpace::Base, kSlots.address + slot * simu::kPluginRecordSize, sizeof(MetierBinaryHeader));
        MetierBinaryHeader header{};
        if (!ReadMetierBinaryHeader(binary.data(), binary.size(), type, header))
            continue;
        const PluginLibrary* plugin = simulator_->Plugin(type);
        // A binary made for another version of the library is not its.
        if (!plugin || plugin->identity.version != header.version || plugin->identity.index != header.index)
            continue;
        std::uint8_t* at = records + slot * simu::kPluginRecordSize;
        Store32(at + simu::kPluginRoutineIndex, plugin->routine);
        std::copy(plugin->descriptor.begin(), plugin->descriptor.end(), at + simu::kPluginOperandLength);
    }
}

void ProgramRunner::BeforeRead(ControllerState& state, AddressSpace space, std::uint32_t address, std::size_t count)
{
    if (!simulator_ || !BaseMemory(space, address) || count == 0)
        return;
    // The screen the workshop's front face shows: the panel's, the program
    // running or not.
    if (address == kFrontPanel) {
        Prepare(state);
        // A panel just started has not drawn its screen yet; and a look
        // within a cycle already begun sees that cycle's pass (the program's
        // time then waits, at most one cycle, for the clock).
        if (panelFresh_ || runUntil_ <= clock_())
            Advance(state, 1);
        PublishScreen(state);
        return;
    }
    // The date and time: the controller's clock as it is now, the one its
    // panel shows.
    if (address == kClock) {
        CatchUp(state);
        state.Store(AddressSpace::Base, kClock, Bytes(*simulator_->record + simu::kClock,
                                                      *simulator_->record + simu::kClock + kClockBytes));
        return;
    }
    if (address != kMonitoringData)
        return;
    // A stopped controller shows the values its program has: those it had
    // when it stopped, or, for a program it never ran, its initial values.
    Prepare(state);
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
    // The controller's clock runs on through a new start, to the fraction of
    // a second; at the first start it takes the clock the controller holds.
    std::uint8_t* record = *simulator.record;
    const Bytes clock = started_ ? Bytes(record + simu::kClock, record + simu::kClock + kClockBytes)
                                 : state.Read(AddressSpace::Base, kClock, kClockBytes);
    const std::uint64_t localTime = *simulator.localTime;
    PlaceProgram(state);
    *simulator.subCycles = kPanelSubCycles;
    simulator.Call(kInitialise);
    TakeClock(clock);
    if (started_)
        *simulator.localTime = localTime;
    programChanged_ = parametersChanged_ = startPending_ = false;
    started_ = true;
    panelFresh_ = true;
    cyclesRun_ = 0;
}

void ProgramRunner::CatchUp(ControllerState& state)
{
    if (!simulator_ || !started_)
        return;
    // The program written before the run command starts with it: the time
    // since then is the new program's.
    if (startPending_)
        Initialise(state);
    const auto now = clock_();
    if (now > runUntil_)
        Advance(state, static_cast<std::uint64_t>((now - runUntil_) / CycleTime(state)));
}

void ProgramRunner::Prepare(ControllerState& state)
{
    if (simulator_ && programChanged_)
        Initialise(state);
    CatchUp(state);
}

std::chrono::nanoseconds ProgramRunner::CycleTime(const ControllerState& state) const
{
    // The simulator's cycle time is the program's cycle multiple; each cycle
    // moves its clock by that many base cycles of the controller.
    std::uint16_t multiple;
    std::memcpy(&multiple, *simulator_->record + simu::kCycleTime, 2);
    return std::chrono::milliseconds(multiple * std::max<int>(state.BaseCycleMs(), 1));
}

void ProgramRunner::Advance(ControllerState& state, std::uint64_t cycles)
{
    const std::chrono::nanoseconds cycle = CycleTime(state);
    while (cycles > 0) {
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(cycles, kMostCyclesPerStep));
        *simulator_->timeFactor = std::max<std::uint8_t>(state.BaseCycleMs(), 1);
        // A program written and not yet started does not run: the controller
        // has stopped to take it. The panel's menu may stop or start the
        // program within a step, so each step asks again.
        if (state.Running() && !programChanged_)
            Run(state, step);
        else
            StepPanel(state, step);
        runUntil_ += step * cycle;
        cycles -= step;
        panelFresh_ = false;
    }
}

void ProgramRunner::Run(ControllerState& state, std::uint32_t cycles)
{
    Simulator& simulator = *simulator_;
    std::uint8_t* record = *simulator.record;
    if (parametersChanged_) {
        const std::uint32_t length = std::min(written_[kParametersIndex], kParameters.size);
        const Bytes bytes = state.Read(AddressSpace::Base, kParameters.address, length);
        std::memcpy(record + kParameters.offset, bytes.data(), length);
        parametersChanged_ = false;
    }
    // Forcing works while the workshop monitors, as on the simulated controller.
    // A running controller runs its program; a panel pass of a stopped one
    // cleared the bit.
    const std::uint32_t status = Load32(record + simu::kStatus) | simu::kRun;
    Store32(record + simu::kStatus, state.Monitoring() ? status | simu::kMonitor : status & ~simu::kMonitor);
    Step(cycles);
    cyclesRun_ += cycles;
    // Stopped by the panel's menu, or by a fault: the controller tells the
    // workshop it no longer runs.
    if (!(Load32(record + simu::kStatus) & simu::kRun))
        state.SetStateWord(state.StateWord() & ~1u);
}

void ProgramRunner::StepPanel(ControllerState& state, std::uint32_t cycles)
{
    std::uint8_t* record = *simulator_->record;
    Store32(record + simu::kStatus, Load32(record + simu::kStatus) & ~simu::kRun);
    Step(cycles);
    // Started from the panel's menu: the controller runs the program it holds.
    if (!programChanged_ && (Load32(record + simu::kStatus) & (simu::kRun | simu::kStart)))
        state.SetStateWord(state.StateWord() | 1u);
}

void ProgramRunner::Step(std::uint32_t cycles)
{
    // One step of `cycles` cycles, each advancing the clock by a cycle time.
    *simulator_->cyclesPerStep = 1;
    *simulator_->acceleration = cycles;
    simulator_->Call(kStep);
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
