// The commands of the "Contrôle&ur" menu that act on the controller as a
// whole: start and stop, erase, clock, diagnostic and controller type, with
// the menu state of the controller commands. Every order goes to the frame's
// loader bridge of the current connection; a failed call ends the command
// after the bridge's own message.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>

#include <optional>
#include <tuple>
#include <vector>

#include <QString>

#include "dialogs/ClockOrders.h"
#include "platform/ui/Commands.h"
#include "project/TargetRunControl.h"

class CDevVexa;
class CIhmMainFrame;
struct DatalogSettings;

inline constexpr unsigned kCmdControllerDiagnostic = 32837;
inline constexpr unsigned kCmdMetierInApplication = 32838;
inline constexpr unsigned kCmdMetierInController = 32841;
inline constexpr unsigned kCmdReadFromController = 32843;
inline constexpr unsigned kCmdReadDataLogs = 32844;
inline constexpr unsigned kCmdCommSerial = 32847;
inline constexpr unsigned kCmdCommEthernet = 32848;
inline constexpr unsigned kCmdChooseController = 32920;
inline constexpr unsigned kCmdControllerClock = 32921;
inline constexpr unsigned kCmdUpdateFirmware = 32922;
inline constexpr unsigned kCmdRunWithReset = 32926;
inline constexpr unsigned kCmdStopController = 32927;
inline constexpr unsigned kCmdEraseController = 33064;
inline constexpr unsigned kCmdRunWithoutReset = 33122;

// Actions of the simulated-time control.
inline constexpr int kSimulatedTimeRun = 2;
inline constexpr int kSimulatedTimeStopAndReset = 3;

inline constexpr int kClockRecordBytes = std::tuple_size_v<ClockRecord>;

// A function-block library in the choice dialog.
struct MetierChoiceEntry {
    std::uint16_t type = 0;
    bool selected = false;
};

// The function-block choice dialog: caption and check-box text numbers, the
// libraries; read-only shows the list only, with the controller's listing
// (its libraries the workshop lacks get rows of their own).
struct MetierChoiceRequest {
    std::uint32_t caption = 0;
    std::uint32_t text = 0;
    std::vector<MetierChoiceEntry> entries;
    bool readOnly = false;
    std::vector<std::uint8_t> controllerTable;
};

// The connected controller as the data-log command identifies it.
struct IdentifiedController {
    const CDevVexa* description = nullptr;
    // The base's 24-byte version summary.
    std::array<std::uint8_t, 24> versions{};
};

// What the data-log dialog gets.
struct DataLogRequest {
    const DatalogSettings* settings = nullptr;
    QString userFolder;
    QString controllerName;
};

// What these commands use of other parts of the window: the working modes'
// start and stop and simulated-time control, the remote front panel, and the
// dialogs. A missing one does nothing (start and stop then fail).
struct ControllerCommandServices {
    std::function<int(int kind, int notify)> startTarget;
    std::function<int(int notify)> stopTarget;
    std::function<void(int action)> simulatedTimeAction;
    std::function<void()> stopRemoteFrontPanel;
    // The clock dialog for the destination, with the clock read and the
    // controller's clock mode.
    std::function<void(int destination, const ClockRecord& clock, int mode)> runClockDialog;
    std::function<void()> runDiagnostic;
    // The application's controller choice wizard.
    std::function<void()> chooseController;
    // The function-block dialog: the selection on OK, nothing on Cancel.
    std::function<std::optional<std::vector<bool>>(const MetierChoiceRequest&)> chooseMetiers;
    // The connected controller's libraries among the workshop's, and its
    // listing; false when they could not be read.
    std::function<bool(MetierChoiceRequest&)> readControllerMetierList;
    // The connected controller, identified in detail; nothing when it cannot
    // be. By default the catalogue's description and the identity read.
    std::function<std::optional<IdentifiedController>()> identifyController;
    std::function<void(const DataLogRequest&)> runDataLogDialog;
};

// The data-log reading dialog over the current controller's loader bridge.
void RunReadDatalogDialog(const DataLogRequest& request);

// The loader destination of the simulator for a program type.
int SimulationDestination(int programType);

class CControllerCommands {
public:
    explicit CControllerCommands(CIhmMainFrame& frame) : m_frame(frame) {}

    ControllerCommandServices& Services() { return m_services; }

    // 32926 and 33122.
    void Start(bool withReset);
    // 32927.
    void StopTargetCommand();
    // 33064.
    void Erase();
    // 32921.
    void Clock();
    // 32838: which libraries the function bar shows, kept in "FMVis.ini".
    void ChooseVisibleFunctionBlocks();
    // 32841: the libraries in the controller.
    void ShowControllerFunctionBlocks();
    // 32844.
    void ReadDataLogs();
    // The menu state of a controller command in the situation of the moment.
    void UpdateState(unsigned command, k52::ui::CommandState& state) const;

    // Puts the commands on the frame's route.
    void Install();

private:
    CIhmMainFrame& m_frame;
    ControllerCommandServices m_services;
};
