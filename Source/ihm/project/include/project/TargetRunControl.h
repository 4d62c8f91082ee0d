// Starting and stopping the target, and the simulation bar's pause and power
// cut: the controller of the connection, or the simulator while the active
// document simulates. Every exchange goes through the loader bridge of the
// current connection.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/ui/Commands.h"

class CDllK52DC46;
class CIhmMainFrame;
class CIhmFrameProjetDoc;

// Loader start kinds.
inline constexpr int kStartWithReset = 25;       // INIT_ET_MARCHE
inline constexpr int kStartAfterPowerCut = 26;   // INIT_RETOUR_SECT_ET_MARCHE
inline constexpr int kStartWithoutReset = 27;    // IS49_MARCHE

// The simulation bar's commands.
inline constexpr unsigned kCmdSimuPause = 1295;
inline constexpr unsigned kCmdSimuPowerCut = 1298;
inline constexpr unsigned kCmdSimuTimeProgJump = 2063;
inline constexpr unsigned kCmdSimuAnalogInputs = 2064;
inline constexpr unsigned kCmdSimuSummaryTable = 2065;

// The loader orders that start, read and stop the target; each false on
// failure (the bridge has shown its own text).
class ITargetRunOrders {
public:
    virtual ~ITargetRunOrders() = default;
    virtual bool Start(int kind, int destination, int& result) = 0;
    // The run state (21 running, 22 stopped) comes back in `state`.
    virtual bool ReadState(int destination, int& state) = 0;
    virtual bool Stop(int destination, int& result) = 0;
};

// The orders over the loader bridge a source gives at each call.
class CLoaderTargetRunOrders : public ITargetRunOrders {
public:
    explicit CLoaderTargetRunOrders(std::function<CDllK52DC46*()> loader) : m_loader(std::move(loader)) {}
    bool Start(int kind, int destination, int& result) override;
    bool ReadState(int destination, int& state) override;
    bool Stop(int destination, int& result) override;

private:
    std::function<CDllK52DC46*()> m_loader;
};

class CTargetRunControl {
public:
    // How long the start waits before it reads the state (tests give theirs).
    using Pause = std::function<void(std::chrono::milliseconds)>;

    CTargetRunControl(CIhmMainFrame& frame, ITargetRunOrders& orders, Pause pause = {});

    // Starts the target with a loader start kind; non-zero on success.
    int StartTarget(int kind, bool notify);
    int StopTarget(bool notify);

    // The simulation bar's pause and power cut (simulation only).
    void ToggleSimuRunStop();
    void PauseSimulation();
    void SimulatePowerCut();
    // The simulation bar's five commands: false without an active document.
    bool OnSimulationCommand(unsigned command);
    void UpdateSimulationCommand(unsigned command, k52::ui::CommandState& state) const;

    void SetPause(Pause pause) { m_pause = std::move(pause); }

    // Puts the pause and power-cut commands on the frame's route; the
    // document routes 2063-2065 itself.
    void Install();

private:
    CIhmFrameProjetDoc* ActiveProject() const;
    int SimulationDestination(const CIhmFrameProjetDoc& document) const;
    void ClockAction(CIhmFrameProjetDoc& document, int action);
    void ReadRunState(CIhmFrameProjetDoc& document);

    CIhmMainFrame& m_frame;
    ITargetRunOrders& m_orders;
    Pause m_pause;
    // The document's run state when the simulated power went off.
    int m_runStateAtCut = 0;
};
