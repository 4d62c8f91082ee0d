// The frame's recorder and player commands: their states over every pair of
// trace-session and executor states, and the bar driven in the real window.
#include <atomic>
#include <functional>
#include <thread>

#include <QCoreApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include <pugixml.hpp>

#include "FlushedFrame.h"
#include "AutomationFakes.h"
#include "InstruWorkshop.h"
#include "InterfaceLanguage.h"
#include "automation/InstruComServeur.h"
#include "ihminstru/IhmBarInstru.h"
#include "ihminstru/IhmInstruPlay.h"
#include "ihminstru/InstruCommands.h"
#include "instru/InstruXmlDocument.h"
#include "platform/MessageBox.h"
#include "platform/ui/ModalRun.h"

namespace {

// The test's own states, kept apart from the session's and the executor's enumerations; their
// numbers appear only in the failure traces.
enum class Recording { Stopped, Recording, Paused };
enum class Execution { Idle, Running, Paused };

struct Expected {
    bool checked;
    bool enabled;
};

// The session decides the first four commands and the executor the last four, with no influence
// across. Three states of each give nine pairs, so the caller makes 72 comparisons of button
// states.
std::map<unsigned, Expected> ExpectedStates(Recording recording, Execution execution)
{
    return {
        {42013, {recording != Recording::Stopped, true}},
        {42014, {recording == Recording::Paused, true}},
        {42015, {false, true}},
        {42016, {false, recording == Recording::Stopped}},
        {42012, {execution != Execution::Idle, true}},
        {42018, {execution == Execution::Paused, true}},
        {42019, {false, true}},
        {42020, {false, execution == Execution::Idle}},
    };
}

CIhmBarInstru* InstruBar(CIhmMainFrame& frame)
{
    k52::ui::ControlBar* bar = frame.Bar(BarKind::Instrumentation);
    return bar ? dynamic_cast<CIhmBarInstru*>(bar->widget()) : nullptr;
}

// Sends a real mouse click, so a disabled button does nothing, as for a person. The assertion
// leaves this helper alone: the calling test goes on after a missing button.
void Click(CIhmBarInstru& bar, std::uint32_t command)
{
    CIhmK7Button* button = bar.FindButtonByCommand(command);
    ASSERT_NE(button, nullptr) << command;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Lists the files directly in the folder; without the iterator's subdirectory flag, deeper ones
// are not counted.
QStringList TraceFiles(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files);
    while (it.hasNext())
        files << it.next();
    return files;
}

}  // namespace

// What the player shows, its settings dialog and its reports, reads the
// workshop's language: the English workshop shows no French text there, the
// French one the texts it always had. The dialog is opened by its button.
TEST_F(InstruWorkshop, ThePlayerSpeaksTheWorkshopsLanguage)
{
    // The shown text of a control of the dialog (0: its title).
    enum Part { Dialog, StartReport, EndReport, FileType };
    // The part decides what the item number means: a control for Dialog, a result for the two
    // reports, and for FileType the position in the chooser's filter list.
    const struct {
        Part part;
        int item;  // control number, or the executor's result of the report
        const char* french;
        const char* english;
    } kTexts[] = {
        {Dialog, 0, "Paramètres d'exécution", "Run settings"},
        {Dialog, CIhmInstruPlay::kGroup, "Fichier scénario :", "Scenario file:"},
        {Dialog, CIhmInstruPlay::kOpen, "Ouvrir", "Open"},
        {Dialog, k52::ui::kIdOk, "OK", "OK"},
        {Dialog, k52::ui::kIdCancel, "Annuler", "Cancel"},
        {StartReport, 1,
         "Impossible d'ouvrir le fichier scénario configuré,\nvérifier qu'il est bien présent, accessible en lecture, "
         "et bien formé.",
         "The configured scenario file cannot be opened;\ncheck that it is there, readable and well formed."},
        {StartReport, 2, "Le fichier scénario configuré n'est pas un fichier XML valide.",
         "The configured scenario file is not a valid XML file."},
        {StartReport, 3,
         "Une ou plusieurs commandes invalides ont été trouvées dans le fichier scénario.\nCelles-ci sont ignorées pour "
         "l'exécution en cours.",
         "One or more invalid commands were found in the scenario file.\nThey are skipped in this run."},
        {StartReport, 4, "Erreur interne recontrée avant de pouvoir exécuter le scénario",
         "Internal error before the scenario could run"},
        {StartReport, 9, "Erreur non specifiée recontrée avant de pouvoir exécuter le scénario",
         "Unspecified error before the scenario could run"},
        {EndReport, 0, "Exécution terminée avec succès, 7 commandes ont été exécutées",
         "Run completed successfully, 7 commands were run"},
        {EndReport, 1,
         "Impossible d'ouvrir le fichier scénario configuré,\nvérifier qu'il est bien présent, accessible en lecture, "
         "et bien formé.",
         "The configured scenario file cannot be opened;\ncheck that it is there, readable and well formed."},
        {EndReport, 2, "Le fichier scénario configuré n'est pas un fichier XML valide.",
         "The configured scenario file is not a valid XML file."},
        {EndReport, 3,
         "Exécution terminée, mais certaines commandes invalides ont été trouvées et ignorées, 7 commandes ont été "
         "exécutées",
         "Run completed, but some invalid commands were found and skipped; 7 commands were run"},
        {EndReport, 4, "Erreur interne recontrée lors de l'exécution, après avoir exécuté 7 commandes",
         "Internal error during the run, after 7 commands were run"},
        {EndReport, 9, "Erreur recontrée lors de l'exécution, après avoir exécuté 7 commandes",
         "Error during the run, after 7 commands were run"},
        // The types its Open button offers, in their order.
        {FileType, 0, "Fichiers XML et log (*.xml;*.log)", "XML and log Files (*.xml;*.log)"},
        {FileType, 1, "Fichiers XML (*.xml)", "XML Files (*.xml)"},
        {FileType, 2, "Fichiers log (*.log)", "Log Files (*.log)"},
        {FileType, 3, "Tous les fichiers (*.*)", "All files (*.*)"},
    };
    ASSERT_TRUE(CreateAutomationWindow());
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    // The window is created once, before the loop, while each click builds a new dialog, which
    // therefore loads its texts in the language set for that pass.
    for (const int language : {0, 1}) {
        SCOPED_TRACE(language == 0 ? "French" : "English");
        const InterfaceLanguage texts(language);
        ASSERT_TRUE(texts.Loaded());

        std::map<int, QString> dialogTexts;
        std::map<int, QString> fileTypes;
        // Stands in for the file chooser: it notes the offered types by position and returns
        // false, as if cancelled, so the dialog keeps its path.
        k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
            for (int i = 0; i < choice.filters.size(); ++i)
                fileTypes[i] = choice.filters[i].name + QStringLiteral(" (") + choice.filters[i].pattern + u')';
            return false;
        });
        bool opened = false;
        // Acts in place of the person while the dialog is modal: it copies the texts while the
        // controls still exist, presses Open to reach the chooser above, then rejects the dialog.
        k52::ui::ModalHookScope modal([&](QDialog& dialog) {
            opened = true;
            auto& player = dynamic_cast<CIhmInstruPlay&>(dialog);
            dialogTexts[0] = player.windowTitle();
            dialogTexts[CIhmInstruPlay::kGroup] = player.Item<QGroupBox>(CIhmInstruPlay::kGroup)->title();
            for (const int button : {CIhmInstruPlay::kOpen, k52::ui::kIdOk, k52::ui::kIdCancel})
                dialogTexts[button] = player.Item<QPushButton>(button)->text();
            QTest::mouseClick(player.Item<QPushButton>(CIhmInstruPlay::kOpen), Qt::LeftButton);
            dialog.reject();
            return dialog.result();
        });
        Click(*bar, CIhmBarInstru::kCmdScenarioSettings);
        EXPECT_TRUE(opened) << "the player's dialog did not open";

        // The end reports are asked with a count of 7, which has to appear in the texts that carry
        // a number. Result 9 matches no named case and so reaches the default texts.
        for (const auto& text : kTexts) {
            SCOPED_TRACE(::testing::Message() << "part " << text.part << " item " << text.item);
            unsigned icon = 0;
            const QString seen = text.part == Dialog        ? dialogTexts[text.item]
                                 : text.part == FileType    ? fileTypes[text.item]
                                 : text.part == StartReport ? ScenarioStartText(text.item, icon)
                                                            : ScenarioEndText(text.item, 7, icon);
            EXPECT_EQ(seen, QString::fromUtf8(language == 0 ? text.french : text.english));
        }
        // The chooser refers to variables of this pass, so it has to be removed before they go out
        // of scope.
        k52::ui::SetFileChooser(nullptr);
    }
}

// Goes through every pair of states. The outer loop keeps one run in its state while the inner
// loop takes the session through its three, starting from Stopped each time.
TEST_F(InstruWorkshop, StatesFollowTheSessionAndTheExecutor)
{
    ASSERT_TRUE(CreateAutomationWindow());
    for (const Execution execution : {Execution::Idle, Execution::Running, Execution::Paused}) {
        if (execution != Execution::Idle)
            StartRun(execution == Execution::Paused);
        for (const Recording recording : {Recording::Stopped, Recording::Recording, Recording::Paused}) {
            // Paused needs this step too, because a pause is possible only in a recording that has
            // started.
            if (recording != Recording::Stopped) {
                ASSERT_EQ(session.StartRecording(QString()), 0) << session.LastError().toStdString();
            }
            if (recording == Recording::Paused) {
                ASSERT_EQ(session.Pause(1), 0);
            }
            for (const auto& [command, expected] : ExpectedStates(recording, execution)) {
                SCOPED_TRACE(::testing::Message() << "command " << command << " recording " << int(recording)
                                                  << " execution " << int(execution));
                const k52::ui::CommandState state = State(command);
                EXPECT_EQ(state.checked, expected.checked);
                EXPECT_EQ(state.enabled, expected.enabled);
            }
            // Returns the session to Stopped, the state that the next pass starts from.
            session.StopRecording();
        }
        if (execution != Execution::Idle) {
            // The gate opens before the wait, since a worker held there could not reach its end
            // and WaitForEnd would not return. It closes again so that the next run is held in
            // turn.
            gate.Open();
            executor.Stop();
            executor.WaitForEnd();
            gate.Close();
        }
    }
}

TEST_F(InstruWorkshop, RecordingCommandsDriveTheSession)
{
    ASSERT_TRUE(CreateAutomationWindow());
    // With the session stopped, the handler matches neither of its two branches, so no recording
    // starts and no trace file appears.
    Run(42014);
    EXPECT_EQ(session.GetState(), CInstruSession::Stopped) << "no pause without a recording";
    EXPECT_TRUE(TraceFiles(traces.path()).isEmpty());
    Run(42013);
    ASSERT_EQ(session.GetState(), CInstruSession::Recording);
    Run(42014);
    EXPECT_EQ(session.GetState(), CInstruSession::Paused);
    // The same command as before: the handler reads the state and now resumes instead of pausing.
    Run(42014);
    EXPECT_EQ(session.GetState(), CInstruSession::Recording);
    Run(42015);
    EXPECT_EQ(session.GetState(), CInstruSession::Stopped);
}

TEST_F(InstruWorkshop, ScenarioCommandsPauseResumeAndStopTheRun)
{
    ASSERT_TRUE(CreateAutomationWindow());
    StartRun(false);
    // The handler returns before Start because the executor is not idle, so there is no start
    // result to show.
    Run(42012);
    EXPECT_TRUE(host.shown().empty()) << "play while a run goes does nothing";
    Run(42018);
    // The worker is held at the gate; one step after the command lets it move on before its state
    // is read.
    gate.Step();
    EXPECT_EQ(executor.GetState(), CInstruExec::Paused);
    Run(42018);
    gate.Step();
    EXPECT_EQ(executor.GetState(), CInstruExec::Running);
    // Stop is asked while the worker is still held, then the gate opens so that it can see the
    // request and finish.
    Run(42019);
    gate.Open();
    executor.WaitForEnd();
    EXPECT_EQ(executor.GetState(), CInstruExec::Idle);
}

TEST_F(InstruWorkshop, RecordAndStopButtonsWriteATraceInTheChosenFolder)
{
    ASSERT_TRUE(CreateAutomationWindow());
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    QTemporaryDir chosen;
    k52::ui::SetFolderChooser([&](k52::ui::FolderChoice& choice) {
        choice.folder = chosen.path();
        return true;
    });
    // Presses browse and then OK through OnCommand. The order counts: OK writes the dialog's own
    // folder, which browse has just set from the chooser.
    k52::ui::ModalHookScope modal([](QDialog& dialog) {
        auto& settings = dynamic_cast<k52::ui::Dialog&>(dialog);
        settings.OnCommand(8578);
        settings.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    // The settings come before the recording because their command is ignored once the session has
    // left Stopped.
    Click(*bar, 42016);
    Click(*bar, 42013);
    ASSERT_EQ(session.GetState(), CInstruSession::Recording);
    Click(*bar, 42015);
    EXPECT_EQ(session.GetState(), CInstruSession::Stopped);
    const QStringList files = TraceFiles(chosen.path());
    // One start and one stop give exactly one trace file, in the chosen folder and not in the
    // fixture's own.
    ASSERT_EQ(files.size(), 1);
    pugi::xml_document document;
    const InstruXmlResult loaded = LoadInstruXmlFile(document, files.front());
    EXPECT_TRUE(loaded.ok()) << loaded.message.toStdString();
    // Masks the permissions down to reading by group and others, and expects neither bit to be
    // left.
    EXPECT_EQ(QFile(files.front()).permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions())
        << "owner-only";
}

// A recording asked into a folder that cannot be made does not take the
// place of the folder set: the record button records there afterwards. When
// the button itself cannot record, the person is told why.
TEST_F(InstruWorkshop, TheRecordButtonKeepsItsFolderAfterAFailedStartAndTellsWhyItCannotRecord)
{
    ASSERT_TRUE(CreateAutomationWindow());
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    QTemporaryDir place;
    const QString chosen = place.filePath(QStringLiteral("traces"));
    ASSERT_TRUE(session.SetFolder(chosen));
    // Puts an ordinary file where a folder would be needed, which prevents the folder from being
    // created there. It returns true only if something was written.
    const auto fileAt = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("a file where a folder should be") > 0;
    };
    const QString blocked = place.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(fileAt(blocked));
    // Since "blocked" is a file, no "sub" folder can be made under it, and the start reports
    // failure with 1.
    EXPECT_EQ(session.StartRecording(blocked + QStringLiteral("/sub/x.Log")), 1);

    Click(*bar, 42013);
    ASSERT_EQ(session.GetState(), CInstruSession::Recording);
    // The failed start named a path under "blocked"; the new file has to lie in the folder set
    // before it.
    EXPECT_TRUE(session.GetFilePath().startsWith(chosen + u'/')) << session.GetFilePath().toStdString();
    EXPECT_TRUE(host.shown().empty());
    Click(*bar, 42015);
    ASSERT_EQ(session.GetState(), CInstruSession::Stopped);

    // The folder has to go before a file can take its name; from then on, the session can neither
    // use nor recreate it.
    ASSERT_TRUE(QDir(chosen).removeRecursively());
    ASSERT_TRUE(fileAt(chosen));
    Click(*bar, 42013);
    EXPECT_EQ(session.GetState(), CInstruSession::Stopped);
    ASSERT_EQ(host.shown().size(), 1u);
    const QString said = host.shown()[0].text;
    EXPECT_TRUE(said.startsWith(QStringLiteral("L'enregistrement n'a pas démarré :\n"))) << said.toStdString();
    // The path reaches the person through LastError, which the record handler inserts into its
    // text.
    EXPECT_TRUE(said.contains(chosen)) << said.toStdString();
    // The type combines the button choice and the icon, so the mask picks out the icon for the
    // comparison.
    EXPECT_EQ(host.shown()[0].type & k52::platform::kMbIconMask, k52::platform::kMbIconStop);
}

TEST_F(InstruWorkshop, PlayButtonRunsTheChosenScenarioAndReportsItsEnd)
{
    ASSERT_TRUE(CreateAutomationWindow());
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    // Opened before the run starts, so that the scenario goes through to its end without being
    // held.
    gate.Open();
    const QString scenario = WaitingScenario();
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = scenario;
        return true;
    });
    k52::ui::ModalHookScope modal([](QDialog& dialog) {
        auto& settings = dynamic_cast<k52::ui::Dialog&>(dialog);
        settings.OnCommand(CIhmInstruPlay::kOpen);
        settings.OnCommand(k52::ui::kIdOk);
        return dialog.result();
    });
    Click(*bar, 42020);
    ASSERT_EQ(executor.GetScenarioFile(), scenario);
    Click(*bar, 42012);
    // The worker ends without waiting for the window: the report is queued.
    executor.WaitForEnd();
    // The worker has ended, yet nothing is shown: its report waits in the queue of this thread,
    // which has not handled events since.
    EXPECT_TRUE(host.shown().empty());
    // Delivers the queued call, which builds the end text and shows it.
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(host.shown().size(), 1u);
    EXPECT_EQ(host.shown()[0].text, QStringLiteral("Exécution terminée avec succès, 2 commandes ont été exécutées"));
    EXPECT_EQ(host.shown()[0].type & k52::platform::kMbIconMask, k52::platform::kMbIconInformation);
}

// The scenario settings button is for an idle player: the end of a run,
// started from the window's play button or by the automation's runScript,
// shows in the bar as soon as it reaches the window, with no idle pass of the
// bar and no pointer over the button.
TEST_F(InstruWorkshop, TheBarShowsThePlayerIdleAsSoonAsARunEnds)
{
    ASSERT_TRUE(CreateAutomationWindow());
    Frame().show();
    CIhmBarInstru* bar = InstruBar(Frame());
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(bar->window()));
    // Looks for the timer by name among the bar's direct children, so that a timer of some inner
    // widget cannot be taken by mistake.
    auto* idle = Frame().Bar(BarKind::Instrumentation)->findChild<QTimer*>(
        QLatin1String(k52::ui::CommandRouter::kIdleTimerName), Qt::FindDirectChildrenOnly);
    ASSERT_NE(idle, nullptr);
    idle->stop();  // the bar's idle passes are the test's own
    // Calls the timer's signal by name through the meta-object, which runs one idle pass exactly
    // when the test wants it.
    const auto idlePass = [idle] { QMetaObject::invokeMethod(idle, "timeout"); };
    CIhmK7Button* settings = bar->FindButtonByCommand(CIhmBarInstru::kCmdScenarioSettings);
    CIhmK7Button* play = bar->FindButtonByCommand(CIhmBarInstru::kCmdPlay);
    ASSERT_TRUE(settings && play);
    // The button as the bar's window last flushed it.
    const auto onScreen = [settings] {
        QCoreApplication::sendPostedEvents();
        return FlushedFrame(*settings);
    };
    idlePass();
    ASSERT_TRUE(settings->isEnabled());
    // The look to compare with: the greyed button has to differ from it, and the button after the
    // run has to match it again.
    const QImage enabledLook = onScreen();
    ASSERT_FALSE(enabledLook.isNull());

    FakeWorkshop automationTargets;
    FakeDiscovery discovery;
    CInstruComServeur automation(automationTargets, discovery);
    const QString scenario = WaitingScenario();
    struct Starter {
        const char* what;
        std::function<void()> start;
    };
    // Two ways to start the same scenario. The automation does not pass through the play handler,
    // so the bar has to learn of the end whoever started the run.
    const Starter starters[] = {
        {"the play button",
         [&] {
             executor.SetScenarioFile(scenario);
             Click(*bar, CIhmBarInstru::kCmdPlay);
         }},
        {"runScript",
         [&] {
             int cr = -1;
             EXPECT_EQ(automation.runScript(scenario, cr), 0);
         }},
    };
    for (const Starter& starter : starters) {
        SCOPED_TRACE(starter.what);
        starter.start();
        // Makes sure that the worker has arrived at the gate, so the idle pass that follows sees a
        // run in progress and not one about to begin.
        gate.AwaitWorker();
        idlePass();
        ASSERT_FALSE(settings->isEnabled()) << "greyed while the scenario runs";
        EXPECT_EQ(play->GetCheck(), 1);
        EXPECT_NE(onScreen(), enabledLook);

        gate.Open();
        executor.WaitForEnd();
        // No idle pass is made after the run ends: the queued events alone have to enable the
        // settings button and release the play button.
        QCoreApplication::sendPostedEvents();  // what the run's end queued for the window
        EXPECT_TRUE(settings->isEnabled());
        EXPECT_EQ(play->GetCheck(), 0);
        EXPECT_EQ(onScreen(), enabledLook);
        // Closed again so that the second starter's run is held as the first one was.
        gate.Close();
    }
}

// Checks text and icon together for each kind of end. Result 9 stands for any value without a case
// of its own, and result 2 shows that a text without a number ignores the count.
TEST(InstruReports, EndReportsByResult)
{
    const struct {
        int result;
        const char* text;
        unsigned icon;
    } kCases[] = {
        {0, "Exécution terminée avec succès, 7 commandes ont été exécutées", k52::platform::kMbIconInformation},
        {3, "Exécution terminée, mais certaines commandes invalides ont été trouvées et ignorées, 7 commandes ont été "
            "exécutées", k52::platform::kMbIconExclamation},
        {4, "Erreur interne recontrée lors de l'exécution, après avoir exécuté 7 commandes", k52::platform::kMbIconStop},
        {9, "Erreur recontrée lors de l'exécution, après avoir exécuté 7 commandes", k52::platform::kMbIconStop},
        {2, "Le fichier scénario configuré n'est pas un fichier XML valide.", k52::platform::kMbIconStop},
    };
    for (const auto& expected : kCases) {
        // Reset for each case, so an icon left by the case before cannot make this one pass.
        unsigned icon = 0;
        EXPECT_EQ(ScenarioEndText(expected.result, 7, icon), QString::fromUtf8(expected.text));
        EXPECT_EQ(icon, expected.icon) << expected.result;
    }
}

TEST_F(InstruWorkshop, PlayWhileTheRunBeforeStillHandsOverItsReportStartsTheNextRun)
{
    ASSERT_TRUE(CreateAutomationWindow());
    // The run before is idle, its worker still in its report (which queues
    // its answer and never waits for the window) when play is chosen: the
    // start waits for that worker's last step and runs, with no refusal.
    static std::atomic<bool> played{false};
    // Static because the callback below captures nothing, and atomic because the worker and the
    // test's thread both use them.
    static std::atomic<bool> reporting{false};
    // Statics keep their values between runs of the test in one process, so both are set back
    // here.
    played = false;
    reporting = false;
    gate.Open();
    executor.SetScenarioFile(WaitingScenario());
    ASSERT_EQ(executor.Start(
                  [](std::uint32_t, std::intptr_t) {
                      // Tells the test that the worker is inside its report, then holds it there
                      // until play is allowed.
                      reporting = true;
                      while (!played)
                          std::this_thread::yield();
                  },
                  0),
              0);
    while (!reporting)
        std::this_thread::yield();
    // The executor already counts as idle while its callback is still running, which is why the
    // play handler goes on to Start.
    ASSERT_EQ(executor.GetState(), CInstruExec::Idle);
    gate.Close();  // the next run waits at its first sleep
    // Has to come before the command: Start waits for the worker, which would otherwise spin in
    // its callback without end.
    played = true;
    Run(42012);
    EXPECT_TRUE(host.shown().empty()) << "no refusal shown";
    // The closed gate keeps the new run from finishing before its state is read.
    EXPECT_NE(executor.GetState(), CInstruExec::Idle) << "the next run started";
    gate.Open();
    executor.WaitForEnd();
}

TEST_F(InstruWorkshop, ClosingTheWindowStopsARecording)
{
    ASSERT_TRUE(CreateAutomationWindow());
    Run(42013);
    ASSERT_EQ(session.GetState(), CInstruSession::Recording);
    // No stop command is sent: closing the window has to end the recording by itself.
    Frame().close();
    EXPECT_EQ(session.GetState(), CInstruSession::Stopped);
    // The trace remains as one file in the fixture's folder, so closing does not throw away what
    // was recorded.
    EXPECT_EQ(TraceFiles(traces.path()).size(), 1);
}
