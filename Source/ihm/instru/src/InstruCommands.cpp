/*
 * Connects the bar's eight commands to the process-wide trace session and scenario executor. For
 * each command the frame gets a state rule, evaluated from the object's current state whenever the
 * button is updated, and a handler that looks the object up again when the command runs. A
 * scenario reports twice: its start result is shown at once by the play handler, while its end
 * arrives on the executor's thread and is queued to the application's thread before any message
 * box opens.
 */
#include "ihminstru/InstruCommands.h"

#include <QCoreApplication>

#include "app/BaseRessources.h"
#include "frame/IhmMainFrame.h"
#include "ihminstru/IhmBarInstru.h"
#include "ihminstru/IhmInstruParam.h"
#include "ihminstru/IhmInstruPlay.h"
#include "instru/InstruSession.h"
#include "instru/exec/InstruExec.h"
#include "platform/MessageBox.h"

using k52::platform::kMbIconExclamation;
using k52::platform::kMbIconInformation;
using k52::platform::kMbIconStop;

namespace {

// The scenario's start and end reports, in the workshop's language.
constexpr std::uint32_t kTextNotReadable = 61743;
constexpr std::uint32_t kTextNotXml = 61744;
constexpr std::uint32_t kTextStartStepFailed = 61745;
constexpr std::uint32_t kTextStartInternalError = 61746;
constexpr std::uint32_t kTextStartOtherError = 61747;
constexpr std::uint32_t kTextEndClean = 61748;
constexpr std::uint32_t kTextEndStepFailed = 61749;
constexpr std::uint32_t kTextEndInternalError = 61750;
constexpr std::uint32_t kTextEndOtherError = 61751;
constexpr std::uint32_t kTextRecordingNotStarted = 61756;

// An empty text means there is nothing to tell: ScenarioStartText returns one for a start without
// problems, and no box opens.
void ShowMessage(const QString& text, unsigned icon)
{
    if (!text.isEmpty())
        k52::platform::AppMessageBox(text, k52::platform::kMbOk | icon);
}

// A button's state from the state of its object (-1 while there is none):
// checked in one state or in all but one, enabled only in one state.
constexpr int kAny = -100;
// A condition left at kAny takes no part in the rule. Its value has to differ from every real
// state and from the -1 of a missing object.
struct StateRule {
    unsigned command;
    int checkedIn = kAny;
    int checkedBut = kAny;
    int enabledIn = kAny;
    bool alwaysEnabled = false;
};

// Registers one updater per rule. The state function is called at each update, not here, so
// buttons follow an object that appears or goes later; the rule is copied into the lambda because
// the list ends with this call.
void InstallStates(CIhmMainFrame& frame, int (*stateOf)(), std::initializer_list<StateRule> rules)
{
    for (const StateRule& rule : rules)
        frame.OnUpdate(rule.command, [stateOf, rule](k52::ui::CommandState& state) {
            const int current = stateOf();
            const bool exists = current >= 0;
            // For the recording settings, enabledIn is Stopped: while recording, the object exists
            // but its state differs, so the button is grey. Without a session the state is -1 and
            // it is grey too.
            state.enabled = rule.alwaysEnabled || (exists && (rule.enabledIn == kAny || current == rule.enabledIn));
            // The test for existence matters most for checkedBut: -1 also differs from Stopped, so
            // without it the record button would look pressed when there is no session.
            state.checked = exists && ((rule.checkedIn != kAny && current == rule.checkedIn) ||
                                       (rule.checkedBut != kAny && current != rule.checkedBut));
        });
}

int SessionState()
{
    const CInstruSession* session = CInstruSession::Get();
    return session ? session->GetState() : -1;
}

int ExecutorState()
{
    const CInstruExec* executor = CInstruExec::Get();
    return executor ? executor->GetState() : -1;
}

void InstallRecordingCommands(CIhmMainFrame& frame)
{
    // The record button stays pressed during a pause as well, since it is checked in every state
    // but Stopped; the pause button is pressed in Paused alone.
    InstallStates(frame, SessionState,
                  {{.command = CIhmBarInstru::kCmdRecord, .checkedBut = CInstruSession::Stopped},
                   {.command = CIhmBarInstru::kCmdPauseRecording, .checkedIn = CInstruSession::Paused},
                   {.command = CIhmBarInstru::kCmdStopRecording, .alwaysEnabled = true},
                   {.command = CIhmBarInstru::kCmdRecordingSettings, .enabledIn = CInstruSession::Stopped}});
    frame.OnCommand(CIhmBarInstru::kCmdRecord, [] {
        CInstruSession* session = CInstruSession::Get();
        if (session && session->StartRecording(QString()) != 0)
            ShowMessage(LoadShellString(kTextRecordingNotStarted).arg(session->LastError()), kMbIconStop);
    });
    frame.OnCommand(CIhmBarInstru::kCmdPauseRecording, [] {
        CInstruSession* session = CInstruSession::Get();
        if (!session)
            return;
        // One command both pauses and resumes, depending on the state; when stopped, neither
        // branch applies and nothing happens.
        if (session->GetState() == CInstruSession::Recording)
            session->Pause(1);
        else if (session->GetState() == CInstruSession::Paused)
            session->Pause(0);
    });
    frame.OnCommand(CIhmBarInstru::kCmdStopRecording, [] {
        if (CInstruSession* session = CInstruSession::Get())
            session->StopRecording();
    });
    frame.OnCommand(CIhmBarInstru::kCmdRecordingSettings, [&frame] {
        CInstruSession* session = CInstruSession::Get();
        // Tested here as well as in the button's rule, so the settings cannot open during a
        // recording whichever way the command arrives.
        if (!session || session->GetState() != CInstruSession::Stopped)
            return;
        CIhmInstruParam dialog(*session, &frame);
        dialog.DoModal();
    });
}

void InstallScenarioCommands(CIhmMainFrame& frame)
{
    InstallStates(frame, ExecutorState,
                  {{.command = CIhmBarInstru::kCmdPlay, .checkedBut = CInstruExec::Idle},
                   {.command = CIhmBarInstru::kCmdPauseScenario, .checkedIn = CInstruExec::Paused},
                   {.command = CIhmBarInstru::kCmdStopScenario, .alwaysEnabled = true},
                   {.command = CIhmBarInstru::kCmdScenarioSettings, .enabledIn = CInstruExec::Idle}});
    frame.OnCommand(CIhmBarInstru::kCmdPlay, [] {
        CInstruExec* executor = CInstruExec::Get();
        // Choosing play during a run, paused or not, is ignored without a message.
        if (!executor || executor->GetState() != CInstruExec::Idle)
            return;
        // The executor's address travels as the callback's second argument; ReportScenarioEnd
        // casts it back to read the result of the run.
        const int result = executor->Start(ReportScenarioEnd, reinterpret_cast<std::intptr_t>(executor));
        unsigned icon = 0;
        const QString text = ScenarioStartText(result, icon);
        ShowMessage(text, icon);
    });
    frame.OnCommand(CIhmBarInstru::kCmdPauseScenario, [] {
        CInstruExec* executor = CInstruExec::Get();
        if (!executor)
            return;
        if (executor->GetState() == CInstruExec::Running)
            executor->Pause();
        else if (executor->GetState() == CInstruExec::Paused)
            executor->Resume();
    });
    frame.OnCommand(CIhmBarInstru::kCmdStopScenario, [] {
        CInstruExec* executor = CInstruExec::Get();
        if (executor && executor->GetState() != CInstruExec::Idle)
            executor->Stop();
    });
    frame.OnCommand(CIhmBarInstru::kCmdScenarioSettings, [&frame] {
        CInstruExec* executor = CInstruExec::Get();
        if (!executor || executor->GetState() != CInstruExec::Idle)
            return;
        CIhmInstruPlay dialog(*executor, &frame);
        dialog.DoModal();
    });
}

}  // namespace

QString ScenarioStartText(int result, unsigned& icon)
{
    icon = kMbIconStop;
    switch (result) {
    case CInstruExec::Clean:
        icon = 0;
        return {};
    case CInstruExec::NotReadable:
        return LoadShellString(kTextNotReadable);
    case CInstruExec::NotScenario:
        return LoadShellString(kTextNotXml);
    // A warning rather than a stop: the text says that the invalid commands are skipped and the
    // run goes on.
    case CInstruExec::StepFailed:
        icon = kMbIconExclamation;
        return LoadShellString(kTextStartStepFailed);
    case CInstruExec::CouldNotStart:
        return LoadShellString(kTextStartInternalError);
    default:
        return LoadShellString(kTextStartOtherError);
    }
}

// Only some texts take the count: a run of 7 commands ending in Clean shows 7, while an unreadable
// or non-XML file shares its text with the start report, which has no number.
QString ScenarioEndText(int result, std::uint32_t count, unsigned& icon)
{
    icon = kMbIconStop;
    switch (result) {
    case CInstruExec::Clean:
        icon = kMbIconInformation;
        return LoadShellString(kTextEndClean).arg(count);
    case CInstruExec::NotReadable:
        return LoadShellString(kTextNotReadable);
    case CInstruExec::NotScenario:
        return LoadShellString(kTextNotXml);
    case CInstruExec::StepFailed:
        icon = kMbIconExclamation;
        return LoadShellString(kTextEndStepFailed).arg(count);
    case CInstruExec::CouldNotStart:
        return LoadShellString(kTextEndInternalError).arg(count);
    default:
        return LoadShellString(kTextEndOtherError).arg(count);
    }
}

void ReportScenarioEnd(std::uint32_t commandsRun, std::intptr_t executor)
{
    // The result is the run's own, read before a next start can change it.
    const int result = reinterpret_cast<const CInstruExec*>(executor)->GetResult();
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no event loop to deliver the message, so the report
    // is dropped.
    if (!app)
        return;
    // The lambda holds plain copies, so it needs nothing from the executor when it runs later. A
    // direct call would open the box on the worker's thread, and a blocking one would hang if the
    // user-interface thread were waiting for the run to end.
    QMetaObject::invokeMethod(
        app,
        [result, commandsRun] {
            unsigned icon = 0;
            const QString text = ScenarioEndText(result, commandsRun, icon);
            ShowMessage(text, icon);
        },
        Qt::QueuedConnection);
}

void InstallInstruCommands(CIhmMainFrame& frame)
{
    InstallRecordingCommands(frame);
    InstallScenarioCommands(frame);
}
