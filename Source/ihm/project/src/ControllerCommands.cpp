/*
 * Carries out the main frame's start, stop, erase and clock commands on the controller or the
 * simulator, and decides when the menu entries are enabled. Install registers handlers that
 * capture this object, so it must live as long as the frame can call them. The active document is
 * looked up afresh at each call, and its mode decides which side an order goes to. Starts, stops
 * and dialogs pass through the callbacks in m_services, which may be empty and are tested before
 * use; erase and clock speak to the frame's current loader.
 */
#include "project/ControllerCommands.h"

#include <algorithm>
#include <vector>

#include "base/BaseUserInteraction.h"
#include "base/FctLabelTable.h"
#include "base/ProgCarteFille.h"
#include "connexion/IdentiteCible.h"
#include "connexion/SessionComm.h"
#include "dev/DevVexa.h"
#include "dll/DllK52DC46.h"
#include "doc/DocLoaderImages.h"
#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/RemoteFrontPanel.h"
#include "project/UserCommandTrace.h"

namespace {
constexpr std::uint32_t kTextEraseWarning = 38029;
constexpr std::uint32_t kTextContinue = 38021;
constexpr std::uint32_t kTextErased = 38030;
constexpr std::uint32_t kTextEraseRunning = 37073;
constexpr std::uint32_t kTextNoClock = 37546;
constexpr int kErasedNoticeMs = 2000;
// These two codes are compared both with the state that ReadEtat puts in its result and with the
// run states kept by the document and the frame.
constexpr int kRunning = 21;
constexpr int kStopped = 22;
constexpr int kFbdProgram = 2;
// ReadConfProg is given no length, so the buffer passed to it has to be allocated at full size by
// the caller.
constexpr std::size_t kConfProgBytes = 361300;
constexpr std::size_t kClockModeOffset = 233;
constexpr int kStateRecordBytes = 32;

// Gives null when no document is active and also when the active one is not a project, so callers
// treat both cases as "no project".
CIhmFrameProjetDoc* ActiveProject(const CIhmMainFrame& frame)
{
    return dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
}

void Apply(k52::ui::CommandState& state, const CIhmProjetDoc::CommandState& own)
{
    state.enabled = own.enabled;
    state.checked = own.checked;
}

bool OneOf(unsigned command, std::initializer_list<unsigned> commands)
{
    return std::find(commands.begin(), commands.end(), command) != commands.end();
}
}  // namespace

// Program type 2 goes to kLoaderSimulator; every other value goes to kLoaderOtherSimulation.
int SimulationDestination(int programType)
{
    return programType == kFbdProgram ? kLoaderSimulator : kLoaderOtherSimulation;
}

// Outside simulation the request is passed on as it is. In simulation the run states choose the
// kind of start, and simulated time is set running after the target.
void CControllerCommands::Start(bool withReset)
{
    if (!m_services.startTarget)
        return;
    CIhmFrameProjetDoc* document = ActiveProject(m_frame);
    if (!document || document->GetMode() != kDocModeSimulation) {
        m_services.startTarget(withReset ? kStartWithReset : kStartWithoutReset, 1);
        return;
    }
    // A simulation that already runs is left alone: no second start, and the frame's last run
    // state is kept.
    if (document->GetLastRunState() == kRunning)
        return;
    // After a stop the simulator starts as after a return of power.
    const int kind = m_frame.GetLastRunState() == kStopped ? kStartAfterPowerCut
                                                            : (withReset ? kStartWithReset : kStartWithoutReset);
    // The kind was worked out from the frame's last run state, so that state may be forgotten only
    // from here on.
    m_services.startTarget(kind, 1);
    m_frame.ForgetLastRunState();
    if (m_services.simulatedTimeAction)
        m_services.simulatedTimeAction(kSimulatedTimeRun);
}

// Stops the controller, or the simulation unless its document already shows it stopped. The
// frame's last run state is forgotten in each case, even when no stop was sent.
void CControllerCommands::StopTargetCommand()
{
    CUserCommandTrace trace(kUserCmdStopTarget);
    trace.Command();
    CIhmFrameProjetDoc* document = ActiveProject(m_frame);
    if (!document || document->GetMode() != kDocModeSimulation) {
        if (m_services.stopTarget)
            m_services.stopTarget(1);
    } else if (document->GetLastRunState() != kStopped) {
        // The target is stopped before simulated time is stopped and reset, the same order as in
        // Start, where the target also comes first.
        if (m_services.stopTarget)
            m_services.stopTarget(1);
        if (m_services.simulatedTimeAction)
            m_services.simulatedTimeAction(kSimulatedTimeStopAndReset);
    }
    m_frame.ForgetLastRunState();
}

// Erases only when the controller itself reports that it is stopped; the state is read here and
// not taken from the run state the frame remembers.
void CControllerCommands::Erase()
{
    CUserCommandTrace trace(kUserCmdEraseProgram);
    trace.Command();
    if (m_services.stopRemoteFrontPanel)
        m_services.stopRemoteFrontPanel();
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    // One variable serves the whole command: it starts as "no entry", then takes the state code
    // from ReadEtat, then the outcome of the erase if one is made.
    std::int32_t result = kLoaderNoEntry;
    if (loader && loader->ReadEtat(kLoaderController, nullptr, 0, &result)) {
        // Here result is a state, not an error: 22 leads to the question, 21 to the error message,
        // and another value ends the command without either.
        if (result == kStopped) {
            // In silent mode the test stops at its first operand, so no box is shown and the erase
            // counts as confirmed.
            const bool confirmed =
                BaseIsSilentMode() ||
                MessageBoxText(QStringLiteral("%1\n\n%2").arg(LoadResString(kTextEraseWarning), LoadResString(kTextContinue)),
                               kBaseMbYesNo | kBaseMbIconQuestion) == kBaseIdYes;
            if (confirmed) {
                // A communicating controller gets an empty board configuration
                // and label table with the erase.
                const CIhmFrameProjetDoc* document = ActiveProject(m_frame);
                const bool communicating =
                    document && document->GetController() && document->GetController()->IsCommunicating();
                CProgCarteFille board;
                CDocCarteFilleImage boardImage(board);
                CFctLabelTable labels;
                CDocLabelTableImage labelImage(labels);
                // Both the return value and the code must be good before the notice appears;
                // EraseProgramme overwrites the state held in result.
                if (loader->EraseProgramme(kLoaderController, &result, communicating ? &boardImage : nullptr,
                                           communicating ? &labelImage : nullptr) &&
                    result == kLoaderOk)
                    ShowSplashMessage(kTextErased, kErasedNoticeMs);
            }
        } else if (result == kRunning) {
            MessageBoxId(kTextEraseRunning, kBaseMbOk | kBaseMbIconError);
        }
    }
    trace.Report(result);
}

// Finds the device description and the destination for the current mode, reads the clock and the
// clock mode, then opens the dialog. Each missing piece ends the command before the dialog: no
// loader, no session, no description, no clock or a failed read.
void CControllerCommands::Clock()
{
    ClockRecord clock{};
    // The rest of the record is zero, and day 0 of month 0 would not be a date.
    clock[4] = 1;  // day
    clock[5] = 1;  // month
    CDllK52DC46* loader = m_frame.GetCurrentDllChargeur();
    if (!loader)
        return;
    CIhmFrameProjetDoc* document = ActiveProject(m_frame);
    const CDevVexa* description = nullptr;
    int destination = kLoaderControllerOwn;
    if (document) {
        const int mode = document->GetMode();
        if (mode == kDocModeDebug || mode == kDocModeEdition) {
            // In debug and edition the order goes to the real controller, so a session must open
            // and identify it first. If identified stays null, the description test further down
            // ends the command.
            CSessionComm* session = m_frame.GetCurrentSessionComm();
            CDevVexa* identified = nullptr;
            if (!session || !session->Open(false, &identified))
                return;
            description = identified;
        } else if (mode == kDocModeSimulation) {
            // The simulator has no device to identify; the project's own controller serves as
            // description, and the program type picks the destination.
            description = document->GetController();
            destination = SimulationDestination(document->GetProgramType());
        } else {
            return;
        }
    } else {
        // Without a project there is no mode to go by, so the controller is identified directly
        // through the session manager's loader.
        CGestSessionComm* sessions = GetGestSessionComm();
        IConnexionLoader* orders = sessions ? sessions->GetDllChargeur(nullptr) : nullptr;
        description = orders ? ReadDevCible(*orders, nullptr) : nullptr;
    }
    if (!description)
        return;
    // Only a real controller can lack a clock; for a simulated destination hardClock is not looked
    // at.
    if (destination == kLoaderControllerOwn && description->hardClock == 0) {
        MessageBoxId(kTextNoClock, kBaseMbOk);
        return;
    }
    std::int32_t result = kLoaderNoEntry;
    if (!loader->ReadHeure(static_cast<std::uint32_t>(destination), clock.data(), &result))
        return;
    // The clock mode is the program configuration's; its read reports nothing.
    int clockMode = 0;
    {
        std::vector<std::uint8_t> configuration(kConfProgBytes, 0);
        // Error display is switched off for this one read and then put back to its saved value. An
        // early return between the two calls would leave the loader mute.
        const int display = loader->GetErrorDisplay();
        loader->SetErrorDisplay(0);
        if (loader->ReadConfProg(static_cast<std::uint32_t>(destination), configuration.data(), &result))
            clockMode = configuration[kClockModeOffset];
        loader->SetErrorDisplay(display);
    }
    if (m_services.runClockDialog)
        m_services.runClockDialog(destination, clock, clockMode);
}

// The tests run from the most restrictive document to the least, and each one returns. A new rule
// must therefore stand before the first test that would catch its case.
void CControllerCommands::UpdateState(unsigned command, k52::ui::CommandState& state) const
{
    const bool runCommand = OneOf(command, {kCmdRunWithReset, kCmdStopController, kCmdRunWithoutReset});
    const CIhmFrameProjetDoc* document = ActiveProject(m_frame);
    if (!document) {
        // With no project open, only commands that need none are enabled; kCmdRemotePanelStop is
        // not in the list and so stays disabled.
        state.enabled = OneOf(command, {kCmdControllerDiagnostic, kCmdMetierInApplication, kCmdMetierInController,
                                        kCmdReadFromController, kCmdCommSerial, kCmdCommEthernet,
                                        kCmdChooseController, kCmdUpdateFirmware, kCmdRemotePanelStart}) ||
                        runCommand;
        state.checked = false;
        return;
    }
    state.checked = false;
    if (document->IsImportDocument()) {
        state.enabled = false;
        return;
    }
    // The remote front panel's own document: only its stop.
    if (document->IsFrontPanelDocument()) {
        state.enabled = command == kCmdRemotePanelStop;
        return;
    }
    const int mode = document->GetMode();
    // This comes before the run commands, so in simulation they are disabled here without asking
    // the document.
    if (mode == kDocModeSimulation) {
        state.enabled = false;
        return;
    }
    if (runCommand) {
        if (mode != kDocModeDebug && mode != kDocModeEdition) {
            state.enabled = false;
            return;
        }
        // runCommand admits three commands, so the last branch can only be the stop.
        Apply(state, command == kCmdRunWithReset      ? document->OnUpdateRunWithReset()
                     : command == kCmdRunWithoutReset ? document->OnUpdateRunWithoutReset()
                                                      : document->OnUpdateStop());
        return;
    }
    // What remains needs edition mode: kCmdUpdateFirmware is enabled in edition and disabled in
    // debug, while kCmdRemotePanelStop is disabled in both.
    state.enabled = mode == kDocModeEdition && command != kCmdRemotePanelStop;
}

void CControllerCommands::Install()
{
    m_frame.OnCommand(kCmdRunWithReset, [this] { Start(true); });
    m_frame.OnCommand(kCmdRunWithoutReset, [this] { Start(false); });
    m_frame.OnCommand(kCmdStopController, [this] { StopTargetCommand(); });
    m_frame.OnCommand(kCmdEraseController, [this] { Erase(); });
    m_frame.OnCommand(kCmdControllerClock, [this] { Clock(); });
    m_frame.OnCommand(kCmdControllerDiagnostic, [this] {
        if (m_services.runDiagnostic)
            m_services.runDiagnostic();
    });
    m_frame.OnCommand(kCmdChooseController, [this] {
        if (m_services.chooseController)
            m_services.chooseController();
    });
    m_frame.OnCommand(kCmdMetierInApplication, [this] { ChooseVisibleFunctionBlocks(); });
    m_frame.OnCommand(kCmdMetierInController, [this] { ShowControllerFunctionBlocks(); });
    m_frame.OnCommand(kCmdReadDataLogs, [this] { ReadDataLogs(); });
    // The command number is captured by value, since the loop variable is gone by the time the
    // frame calls the handler.
    for (const unsigned command :
         {kCmdControllerDiagnostic, kCmdMetierInApplication, kCmdMetierInController, kCmdReadFromController,
          kCmdCommSerial, kCmdCommEthernet, kCmdChooseController, kCmdUpdateFirmware, kCmdRunWithReset,
          kCmdStopController, kCmdRunWithoutReset, kCmdRemotePanelStart, kCmdRemotePanelStop})
        m_frame.OnUpdate(command, [this, command](k52::ui::CommandState& state) { UpdateState(command, state); });
    // Erase has its own rule: not while the program runs in the controller
    // or the simulator.
    m_frame.OnUpdate(kCmdEraseController, [this](k52::ui::CommandState& state) {
        const CIhmFrameProjetDoc* document = ActiveProject(m_frame);
        // No project counts as edition, which leaves the erase enabled.
        const int mode = document ? document->GetMode() : kDocModeEdition;
        state.enabled = mode != kDocModeDebug && mode != kDocModeSimulation;
    });
    // The clock and the data logs are always available.
    m_frame.OnUpdate(kCmdControllerClock, [](k52::ui::CommandState& state) { state.enabled = true; });
}
