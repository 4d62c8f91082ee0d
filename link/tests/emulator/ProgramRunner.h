// The program written into an emulated controller, run by the workshop's own
// simulator build. Each runner loads its copy of the build in a link-map
// namespace of its own: the simulator keeps its controller in process-wide
// data, which neither another emulator nor a simulation of the workshop in
// the same process may share. A namespace whose simulator was unloaded
// serves the next load.
//
// The controller runs in the time of its clock, watched or not: every cycle
// that time holds runs, in order, whatever reads the controller and whenever.
// The emulator brings the run up to its clock's present on a worker of its
// own, before every write and before every read of what the run moves, so
// that what comes in or goes out meets the program where the time has
// brought it; the part of a cycle not yet elapsed waits for the next. Before the monitoring data is read, the program's data
// bits, data bytes and parameters are stored where the monitoring reads them.
// A stopped controller runs nothing but its panel and its clock: its values
// stay as they were, the initial values of a program it never ran. The
// controller's clock is the simulator's, read as it runs and set by a write.
// Forcing requests go to the simulator's forcing list. A plug-in block runs
// through the simulation routine of the library its loaded binary names,
// loaded from the simulator's program folder beside the simulator.
#pragma once

#include "ControllerState.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace k52emu {

// Where the monitoring reads the program's data, and the forcing requests go.
inline constexpr std::uint32_t kMonitoringData = 0x50000;
inline constexpr std::uint32_t kForcingBits = 0x10000;
inline constexpr std::uint32_t kForcingWords = 0x20000;

// The controller's time source; tests give their own.
using EmulatorClock = std::function<std::chrono::steady_clock::time_point()>;

class ProgramRunner {
public:
    // No clock given: the steady clock.
    explicit ProgramRunner(EmulatorClock clock = {});
    ~ProgramRunner();
    ProgramRunner(const ProgramRunner&) = delete;
    ProgramRunner& operator=(const ProgramRunner&) = delete;

    // Loads the simulator build `module` (a full path); false with `error` set
    // when it cannot be loaded or lacks what the runner uses.
    bool Load(const std::string& module, std::string& error);
    // Watches the controller's writes: program zones, run commands, forcing;
    // the controller starts, holding what it holds, and its time runs.
    void Attach(ControllerState& state);
    // Runs every cycle due by the clock's present; a program written since
    // it last started takes over once the controller is told to run.
    void CatchUp(ControllerState& state);
    // Called before every read of the controller's memory.
    void BeforeRead(ControllerState& state, AddressSpace space, std::uint32_t address, std::size_t count);

    // The program's run, as far as tests look at it: cycles run since it started.
    std::uint64_t CyclesRun() const { return cyclesRun_; }

private:
    struct Simulator;
    bool OnWrite(ControllerState& state, AddressSpace space, std::uint32_t address, const Bytes& payload);
    void PlaceProgram(const ControllerState& state);
    // The simulator's plug-in records from the controller's plug-in
    // directory and the binaries in its slots.
    void PlacePlugins(const ControllerState& state);
    // Places the program and sets its initial values, without a cycle.
    void Initialise(ControllerState& state);
    // Places a program written since the last start, then catches up.
    void Prepare(ControllerState& state);
    // `cycles` cycles of the program on a running controller that runs the
    // program it holds, panel passes otherwise; the program's time moves on
    // by as many cycle times.
    void Advance(ControllerState& state, std::uint64_t cycles);
    void Run(ControllerState& state, std::uint32_t cycles);
    // Panel passes of a stopped controller: the keys, the menus, the screen
    // and the clock move on, the program does not run until the panel starts it.
    void StepPanel(ControllerState& state, std::uint32_t cycles);
    // One simulation step of `cycles` cycles.
    void Step(std::uint32_t cycles);
    // The program's cycle time on that controller.
    std::chrono::nanoseconds CycleTime(const ControllerState& state) const;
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
    // Told to run a program written since it last started: it starts at the
    // next catch-up, before the time that follows the order.
    bool startPending_ = false;
    // Started and no pass since: the panel's screen is not drawn yet.
    bool panelFresh_ = false;
    std::uint64_t cyclesRun_ = 0;
    EmulatorClock clock_;
    // How far the controller has run: every cycle up to this moment. A pass
    // of its own that a key needs may take it past the clock's present; the
    // cycles that follow wait until the clock is there.
    std::chrono::steady_clock::time_point runUntil_;
};

} // namespace k52emu
