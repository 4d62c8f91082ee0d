// The program written into an emulated controller, run by the workshop's own
// simulator build. Each runner loads its copy of the build in a link-map
// namespace of its own: the simulator keeps its controller in process-wide
// data, which neither another emulator nor a simulation of the workshop in
// the same process may share.
//
// The controller runs its program between requests: before the monitoring
// data is read, the program runs the cycles that the time since the last read
// holds (one at least) and its data bits, data bytes and parameters are
// stored where the monitoring reads them. A stopped controller runs nothing:
// its values stay as they were, the initial values of a program it never ran. Forcing requests go to the simulator's forcing
// list. Plug-in blocks do not run (no plug-in library is loaded).
#pragma once

#include "ControllerState.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace k52emu {

// Where the monitoring reads the program's data, and the forcing requests go.
inline constexpr std::uint32_t kMonitoringData = 0x50000;
inline constexpr std::uint32_t kForcingBits = 0x10000;
inline constexpr std::uint32_t kForcingWords = 0x20000;

class ProgramRunner {
public:
    ProgramRunner();
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Loads the simulator build `module` (a full path); false with `error` set
    // when it cannot be loaded or lacks what the runner uses.
    bool Load(const std::string& module, std::string& error);
    // Watches the controller's writes: program zones, run commands, forcing.
    void Attach(ControllerState& state);
    // Called before every read of the controller's memory.
    void BeforeRead(ControllerState& state, AddressSpace space, std::uint32_t address, std::size_t count);

    // The program's run, as far as tests look at it: cycles run since it started.
    std::uint64_t CyclesRun() const { return cyclesRun_; }

private:
    struct Simulator;
    bool OnWrite(ControllerState& state, AddressSpace space, std::uint32_t address, const Bytes& payload);
    void PlaceProgram(const ControllerState& state);
    // Places the program and sets its initial values, without a cycle.
    void Initialise(ControllerState& state);
    void Run(ControllerState& state);
    // The program's cycles on a running controller, a panel pass on a
    // stopped one.
    void Advance(ControllerState& state);
    // One panel pass of a stopped controller: the keys, the menus and the
    // screen move on, the program does not run.
    void StepPanel(ControllerState& state);
    // The controller's clock record, written or read, into the simulator's.
    void TakeClock(const Bytes& clock);
    void Publish(ControllerState& state) const;
    void PublishScreen(ControllerState& state) const;

    std::unique_ptr<Simulator> simulator_;
    // Bytes written into each program zone since it was last erased.
    std::array<std::uint32_t, 5> written_{};
    bool programChanged_ = true;
    bool parametersChanged_ = false;
    bool started_ = false;
    std::uint64_t cyclesRun_ = 0;
    std::chrono::steady_clock::time_point lastRun_;
};

} // namespace k52emu
