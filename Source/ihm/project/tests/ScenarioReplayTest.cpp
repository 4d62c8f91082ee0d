// A recorded program write replayed: the window writes its program to the
// controller emulator over the real loader, converter and link while the
// trace session records the loader's orders; the scenario executor then
// replays that trace against a fresh emulator, which receives the same
// requests and stores the same program.
#include "WorkshopEmulator.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QMdiArea>
#include <QMdiSubWindow>

#include <pugixml.hpp>

#include "CatalogueWorkshop.h"
#include "CommLinkContext.h"
#include "app/BlockLibraryRegistration.h"
#include "connexion/ControllerPassword.h"
#include "connexion/IdentiteCible.h"
#include "dll/DllDC43.h"
#include "dll/DllGestDll.h"
#include "doc/DocProgramConfig.h"
#include "frame/InstruFrame.h"
#include "instru/InstruSession.h"
#include "instru/cmd/InstruCmdUser.h"
#include "instru/elements/ElementFields.h"
#include "instru/elements/InstruTraceInstall.h"
#include "instru/exec/InstruExec.h"
#include "instru/exec/InstruMessages.h"
#include "project/CommSetup.h"

namespace scenario_replay_test {

using k52emu::AddressSpace;

std::atomic<std::uint32_t> g_commandsRun{0};
std::atomic<bool> g_ended{false};

void RunEnded(std::uint32_t commandsRun, std::intptr_t)
{
    g_commandsRun = commandsRun;
    g_ended = true;
}

// The outermost steps of a trace file, and those of them that name no
// command.
struct TraceSteps {
    int all = -1;
    int withoutCommand = 0;
};
TraceSteps StepsIn(const QString& path)
{
    pugi::xml_document document;
    TraceSteps steps;
    if (!document.load_file(path.toStdString().c_str()))
        return steps;
    steps.all = 0;
    for (const pugi::xml_node& logs : document.child("OSTRANE").children("LOGS"))
        for (const pugi::xml_node& step : logs.children("Log")) {
            ++steps.all;
            steps.withoutCommand += step.child("COMMANDE") ? 0 : 1;
        }
    return steps;
}

// The inputs of each outermost step of a trace file, as a replay reads them:
// the command's name, then each DATA_IN section as it stands.
std::vector<std::string> InputsIn(const QString& path)
{
    pugi::xml_document document;
    std::vector<std::string> inputs;
    if (!document.load_file(path.toStdString().c_str()))
        return inputs;
    for (const pugi::xml_node& logs : document.child("OSTRANE").children("LOGS"))
        for (const pugi::xml_node& step : logs.children("Log")) {
            std::ostringstream text;
            text << step.child("COMMANDE").child_value("Nom");
            for (const pugi::xml_node& section : step.children("DATA_IN"))
                section.print(text, "", pugi::format_raw);
            inputs.push_back(text.str());
        }
    return inputs;
}

// The elements of a trace file's steps that stand outside any section: a
// replay reads none of them.
std::vector<std::string> LooseElements(const QString& path)
{
    pugi::xml_document document;
    std::vector<std::string> loose;
    if (!document.load_file(path.toStdString().c_str()))
        return {"unreadable"};
    const std::vector<std::string> kept = {"COMMANDE", "DATA_IN", "DATA_OUT", "CMPT_RDU", "MESSAGE", "Log"};
    for (const pugi::xpath_node& step : document.select_nodes("//Log"))
        for (const pugi::xml_node& child : step.node().children())
            if (child.type() == pugi::node_element && std::find(kept.begin(), kept.end(), child.name()) == kept.end())
                loose.push_back(child.name());
    return loose;
}

// The outermost steps of a trace file that hold `output` in a DATA_OUT section.
int StepsWithOutput(const QString& path, const char* output)
{
    pugi::xml_document document;
    if (!document.load_file(path.toStdString().c_str()))
        return -1;
    int steps = 0;
    for (const pugi::xml_node& logs : document.child("OSTRANE").children("LOGS"))
        for (const pugi::xml_node& step : logs.children("Log"))
            for (const pugi::xml_node& section : step.children("DATA_OUT"))
                if (section.child(output)) {
                    ++steps;
                    break;
                }
    return steps;
}

// The steps of a trace file, inner ones too, that do not name exactly one
// command: a replay refuses an outermost one without any, and a second
// replaces the first with the inputs that follow it alone.
int StepsWithoutOneCommand(const QString& path)
{
    pugi::xml_document document;
    if (!document.load_file(path.toStdString().c_str()))
        return -1;
    int steps = 0;
    for (const pugi::xpath_node& step : document.select_nodes("//Log")) {
        const auto commands = std::distance(step.node().children("COMMANDE").begin(),
                                            step.node().children("COMMANDE").end());
        steps += commands == 1 ? 0 : 1;
    }
    return steps;
}

// The elements named `name` anywhere in a trace file, inner steps included.
int ElementsNamed(const QString& path, const char* name)
{
    pugi::xml_document document;
    if (!document.load_file(path.toStdString().c_str()))
        return -1;
    return static_cast<int>(document.select_nodes(pugi::xpath_query(("//" + std::string(name)).c_str())).size());
}

// The report and the error of the first outermost step of a trace file, as
// "report|error".
std::string OutcomeOfFirstStep(const QString& path)
{
    pugi::xml_document document;
    if (!document.load_file(path.toStdString().c_str()))
        return "unreadable";
    const pugi::xml_node step = document.child("OSTRANE").child("LOGS").child("Log");
    return std::string(step.child_value("CMPT_RDU")) + "|" + step.child("MESSAGE").child_value("ERREUR");
}

// The header bytes of the program table that the trace does not carry: the
// protection password (a secret) and the label mode and text.
constexpr std::uint32_t kUntracedHeaderBegin = 469;
constexpr std::uint32_t kUntracedHeaderEnd = 496;

// The requests of a log without the connection start. The recorded write
// opens its connection through nested loader orders: the session-start
// write, the status-word read, the product-range read and the identity read
// that follows it. The replay runs outermost steps only, on a connection
// already open, so those four are taken out on both sides.
std::vector<k52emu::LogEntry> WithoutConnectionStart(std::vector<k52emu::LogEntry> log)
{
    const auto isA = [](k52emu::RequestKind kind, std::uint32_t address) {
        return [=](const k52emu::LogEntry& entry) { return entry.kind == kind && entry.address == address; };
    };
    const auto start = std::find_if(log.begin(), log.end(), isA(k52emu::RequestKind::Write, k52emu::kSessionStart));
    if (start == log.end())
        return log;
    auto status = std::next(start);
    auto range = status == log.end() ? log.end() : std::next(status);
    auto identity = range == log.end() ? log.end() : std::next(range);
    if (identity == log.end() || !isA(k52emu::RequestKind::Read, k52emu::kStatusWord)(*status) ||
        !isA(k52emu::RequestKind::Read, k52emu::kProductRange)(*range) ||
        !isA(k52emu::RequestKind::Read, k52emu::kIdentity)(*identity))
        return log;  // not the connection start: left in, so the comparison shows it
    log.erase(start, std::next(identity));
    return log;
}

// One line per request: its kind, address, count and payload, the untraced
// header bytes of a program-table write blanked.
std::vector<std::string> Requests(std::vector<k52emu::LogEntry> log)
{
    std::vector<std::string> lines;
    for (k52emu::LogEntry& entry : log) {
        if (entry.kind == k52emu::RequestKind::Write && entry.address == k52emu::kConfigTable)
            for (std::uint32_t i = kUntracedHeaderBegin; i < kUntracedHeaderEnd && i < entry.payload.size(); ++i)
                entry.payload[i] = 0;
        std::string line = std::to_string(int(entry.kind)) + ' ' + std::to_string(entry.address) + ' ' +
                           std::to_string(entry.count) + ' ';
        for (std::uint8_t byte : entry.payload)
            line += std::to_string(byte) + ',';
        lines.push_back(std::move(line));
    }
    return lines;
}

// The trace shows the stored form of "no macro password" in clear; it must
// be the form the document stores.
static_assert(kStoredNoMacroPassword == kDocNoMacroPassword);

struct ScenarioReplay : CatalogueConnectedWorkshop {
    ~ScenarioReplay() override
    {
        executor.Stop();
        executor.WaitForEnd();
        CInstruExec::Install(nullptr);
        SetInstruConnexionServices(nullptr);
    }
    // The program image as the emulated controller stores it.
    k52emu::Bytes StoredProgram()
    {
        return emulator->Read(AddressSpace::Base, k52emu::kAliasedBegin,
                              k52emu::kAliasedEnd - k52emu::kAliasedBegin);
    }
    // A fresh controller behind the same link: the emulator's memory as it
    // starts, identifying as `controller`.
    void FreshController(const CDevVexa& controller)
    {
        emulator->WithState([](k52emu::ControllerState& state) {
            state = k52emu::ControllerState();
            StoreProductRange(state);
        });
        IdentifyAs(controller);
        emulator->ClearLog();
    }
    // Runs the scenario with this thread serving the window, as the program
    // does, until the executor's worker has ended.
    int Replay(const QString& path)
    {
        executor.SetFrame(workshop->InstruFrame());
        SetInstruConnexionServices(dynamic_cast<IInstruConnexionServices*>(workshop->InstruFrame()));
        CInstruExec::Install(&executor);
        executor.SetScenarioFile(path);
        g_ended = false;
        if (executor.Start(&RunEnded, 0) != CInstruExec::Clean)
            return -1;
        QElapsedTimer guard;  // a hang guard only; nothing here depends on time
        guard.start();
        while (!g_ended && guard.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        executor.WaitForEnd();
        return executor.GetResult();
    }

    // A new program, the emulated controller identifying as the program's.
    bool NewProgramOnItsController()
    {
        CIhmFrameProjetDoc* project = NewProject();
        if (!project)
            return false;
        controller.Assign(*project->GetController());
        IdentifyAs(controller);
        return true;
    }

    // The steps `actions` take recorded as user commands, then, after
    // `beforeReplay`, replayed with the session back on the emulated
    // controller while a second recording runs.
    struct Replayed {
        QString trace;                      // the recording replayed
        std::vector<std::string> recorded;  // the inputs of each recorded step
        std::vector<std::string> again;     // those of each replayed step
        int result = -1;
        std::uint32_t run = 0;
    };
    // `options`: what the recordings trace.
    Replayed RecordThenReplay(const std::function<void()>& actions, const std::function<void()>& beforeReplay = {},
                              std::uint16_t options = kInstruDefaultOptions)
    {
        Replayed replayed;
        const auto record = [this, options](const QString& path, const std::function<void()>& steps) {
            CInstruTraceInstall recorder([this] { return userFolder.path(); });
            recorder.Session().SetOptions(options);
            if (recorder.Session().StartRecording(path) != 0)
                return;
            BasePushSilentMode(1);
            steps();
            BasePopSilentMode();
            recorder.Session().StopRecording();
        };
        const QString trace = folder.filePath(QStringLiteral("steps.Log"));
        record(trace, actions);
        replayed.trace = trace;
        replayed.recorded = InputsIn(trace);
        if (beforeReplay)
            beforeReplay();
        CSessionComm* session = Frame().GetCurrentSessionComm();
        session->SetEthernet(kLoopback, QStringLiteral("Emulator"));
        session->SetPeerName(QString());
        session->GetParamComm()->TlsFlag = 0;
        const QString again = folder.filePath(QStringLiteral("again.Log"));
        record(again, [&] { replayed.result = Replay(trace); });
        replayed.run = g_commandsRun.load();
        replayed.again = InputsIn(again);
        return replayed;
    }

    CDevVexa controller;
    CInstruExec executor;
};

// A clean replay of a recording: each recorded step, inner ones too, names
// one command and holds nothing outside its sections; the replay refused no
// step, ran `steps` of them and recorded again the inputs `again`, by
// default those it replayed.
::testing::AssertionResult CleanReplay(const ScenarioReplay::Replayed& replayed, std::uint32_t steps,
                                       const std::vector<std::string>* again = nullptr)
{
    std::ostringstream faults;
    if (const int without = StepsWithoutOneCommand(replayed.trace); without != 0)
        faults << without << " recorded step(s) without exactly one command; ";
    for (const std::string& loose : LooseElements(replayed.trace))
        faults << "recorded outside any section: " << loose << "; ";
    if (replayed.result != CInstruExec::Clean)
        faults << "a step was refused (result " << replayed.result << "); ";
    if (replayed.run != steps)
        faults << replayed.run << " step(s) run, not " << steps << "; ";
    if (replayed.again != (again ? *again : replayed.recorded))
        faults << "the replay recorded other inputs than expected; ";
    if (faults.str().empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << faults.str();
}

}  // namespace
using namespace scenario_replay_test;

TEST_F(ScenarioReplay, ARecordedProgramWriteReplayedLandsTheSameProgram)
{
    ASSERT_TRUE(NewProgramOnItsController());
    const k52emu::Bytes blank = StoredProgram();

    // Record the loader's orders around the window's program write.
    const QString trace = folder.filePath(QStringLiteral("write.Log"));
    emulator->ClearLog();
    {
        CInstruTraceInstall recorder([this] { return userFolder.path(); });
        recorder.Session().SetOptions(kInstruLoaderOrder | kInstruRawResultFile);
        ASSERT_EQ(recorder.Session().StartRecording(trace), 0) << recorder.Session().LastError().toStdString();
        BasePushSilentMode(1);
        const long written = SendFromExecutor(Frame(), kInstruMsgUploadProgram);
        BasePopSilentMode();
        recorder.Session().StopRecording();
        ASSERT_EQ(written, 0) << Shown().join(u'|').toStdString();
    }
    const std::vector<k52emu::LogEntry> recordedLog = emulator->Log();
    const k52emu::Bytes written = StoredProgram();
    ASSERT_TRUE(written != blank) << "the write reached the controller";
    const TraceSteps steps = StepsIn(trace);
    ASSERT_GT(steps.all, 0) << "the trace holds the loader's orders";

    FreshController(controller);
    ASSERT_TRUE(StoredProgram() == blank) << "a fresh controller holds no program";
    // Every recorded step names its command (the plug-in listing too), so
    // the replay runs them all cleanly.
    EXPECT_EQ(steps.withoutCommand, 0);
    const int result = Replay(trace);
    EXPECT_EQ(result, CInstruExec::Clean) << Shown().join(u'|').toStdString();
    EXPECT_EQ(g_commandsRun.load(), std::uint32_t(steps.all));

    // Every replayed request is the recorded one, in the same order; the
    // recorded side did open its connection (the comparison would not be
    // honest if nothing were taken out of it).
    const std::vector<k52emu::LogEntry> recordedOrders = WithoutConnectionStart(recordedLog);
    EXPECT_EQ(recordedOrders.size() + 4, recordedLog.size()) << "the recorded write opened its connection";
    EXPECT_EQ(Requests(WithoutConnectionStart(emulator->Log())), Requests(recordedOrders));

    k52emu::Bytes replayed = StoredProgram();
    k52emu::Bytes expected = written;
    for (std::uint32_t i = kUntracedHeaderBegin; i < kUntracedHeaderEnd; ++i)
        replayed[k52emu::kConfigTable - k52emu::kAliasedBegin + i] = expected[k52emu::kConfigTable - k52emu::kAliasedBegin + i] = 0;
    EXPECT_TRUE(replayed == expected) << "the replay wrote the same program";
}

// A person checks the program and writes it from the window while the
// session records the user commands; the recorded commands replayed write
// the program again to a fresh controller.
TEST_F(ScenarioReplay, TheWindowsCheckAndWriteAreRecordedAsUserCommandsThatReplay)
{
    ASSERT_TRUE(NewProgramOnItsController());
    const k52emu::Bytes blank = StoredProgram();

    const QString trace = folder.filePath(QStringLiteral("commands.Log"));
    {
        CInstruTraceInstall recorder([this] { return userFolder.path(); });
        ASSERT_EQ(recorder.Session().StartRecording(trace), 0) << recorder.Session().LastError().toStdString();
        BasePushSilentMode(1);
        EXPECT_TRUE(Run(32916));  // Controller > Check the program
        EXPECT_TRUE(Run(32842));  // Controller > Write to the controller
        BasePopSilentMode();
        recorder.Session().StopRecording();
    }
    ASSERT_TRUE(StoredProgram() != blank) << Shown().join(u'|').toStdString();
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("COMPIL_PROG"), 1) << text.constData();
    EXPECT_EQ(text.count("CHARGER_PROG"), 1) << text.constData();

    FreshController(controller);
    ASSERT_TRUE(StoredProgram() == blank);
    // The window runs a scenario's commands silently, as the program does.
    BasePushSilentMode(1);
    const int replayed = Replay(trace);
    BasePopSilentMode();
    EXPECT_EQ(replayed, CInstruExec::Clean) << Shown().join(u'|').toStdString();
    EXPECT_EQ(g_commandsRun.load(), 2u);
    EXPECT_TRUE(StoredProgram() != blank) << "the replayed write reached the controller";
}

// Saving the program is a user command with its file: the scenario that
// recorded it saves the program there again.
TEST_F(ScenarioReplay, ASaveIsRecordedWithItsFileAndReplays)
{
    ASSERT_TRUE(NewProject());
    auto* document = dynamic_cast<CIhmProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    const QString program = folder.filePath(QStringLiteral("saved.pk7"));
    const QString trace = folder.filePath(QStringLiteral("save.Log"));
    {
        CInstruTraceInstall recorder([this] { return userFolder.path(); });
        ASSERT_EQ(recorder.Session().StartRecording(trace), 0);
        BasePushSilentMode(1);
        EXPECT_TRUE(document->DoSave(program, true));
        BasePopSilentMode();
        recorder.Session().StopRecording();
    }
    QFile file(trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("SAVE_PROG"), 1) << text.constData();
    EXPECT_TRUE(text.contains(program.toUtf8())) << text.constData();

    ASSERT_TRUE(QFile::remove(program));
    BasePushSilentMode(1);
    const int replayed = Replay(trace);
    BasePopSilentMode();
    EXPECT_EQ(replayed, CInstruExec::Clean) << Shown().join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo::exists(program)) << "the replayed save wrote the file";
}

// Closing the program is one user command, from the File menu as from the
// program window's own close button: a scenario replays one close.
TEST_F(ScenarioReplay, ClosingTheProgramIsRecordedOnceWhicheverWayItCloses)
{
    for (const bool fromTheWindow : {false, true}) {
        SCOPED_TRACE(fromTheWindow ? "window's close button" : "File > Close");
        ASSERT_TRUE(NewProject());
        const QString trace = folder.filePath(fromTheWindow ? QStringLiteral("window.Log") : QStringLiteral("menu.Log"));
        {
            CInstruTraceInstall recorder([this] { return userFolder.path(); });
            ASSERT_EQ(recorder.Session().StartRecording(trace), 0);
            BasePushSilentMode(1);
            if (fromTheWindow) {
                QMdiSubWindow* window = Frame().MdiArea()->activeSubWindow();
                ASSERT_NE(window, nullptr);
                window->close();
            } else {
                EXPECT_TRUE(Run(57602));
            }
            BasePopSilentMode();
            QCoreApplication::sendPostedEvents();
            recorder.Session().StopRecording();
        }
        EXPECT_EQ(Frame().GetActiveDocument(), nullptr) << "the program closed";
        QFile file(trace);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll().count("CLOSE_PROG"), 1);
    }
}

// Link commands recorded as the person gives them, then the recorded steps
// replayed against the emulated controller, recorded again as they run.
TEST_F(ScenarioReplay, ACommandWithoutInputIsRecordedAsItsHeaderAloneAndReplays)
{
    CSessionComm* session = Frame().GetCurrentSessionComm();
    ASSERT_NE(session, nullptr);
    const Replayed replayed = RecordThenReplay([&] {
        CIdentiteCible().Read();
        session->Close();
    });
    EXPECT_EQ(replayed.recorded, (std::vector<std::string>{"RUN_DIAGNOSTIC", "CLOSE_SESSION_COMM"}));
    EXPECT_TRUE(CleanReplay(replayed, 2));
}

// A controller chosen on the network by its label, address and reference:
// each input in a section of its own, the port as the session shows it
// after the choice an output, so the replayed choice gets the recorded
// inputs and takes the session to that controller again.
TEST_F(ScenarioReplay, AControllerChosenOnTheNetworkReplaysWithItsLabelAddressAndReference)
{
    CSessionComm* session = Frame().GetCurrentSessionComm();
    ASSERT_NE(session, nullptr);
    constexpr std::uint32_t kPump = 0x0300000A;  // 10.0.0.3, as the session keeps it
    const Replayed replayed = RecordThenReplay([&] {
        EXPECT_TRUE(workshop->CommSetup()->SetComm({}, QStringLiteral("Pump"), kPump, QStringLiteral("SR3B261BD")));
    });
    EXPECT_EQ(replayed.recorded,
              (std::vector<std::string>{"SET_COM<DATA_IN><PortComm/></DATA_IN><DATA_IN><CommEthLabel>Pump</CommEthLabel></DATA_IN>"
                                        "<DATA_IN><CommEthIP>10.0.0.3</CommEthIP></DATA_IN>"
                                        "<DATA_IN><RefCtlg>SR3B261BD</RefCtlg></DATA_IN>"}));
    EXPECT_TRUE(CleanReplay(replayed, 1));
    EXPECT_EQ(session->GetLinkKind(), kCommLinkTcp);
    EXPECT_EQ(session->Params().GetIP(), kPump);
    EXPECT_EQ(session->Params().GetLabel(), QStringLiteral("Pump"));
    EXPECT_EQ(session->Params().GetPeerName(), QStringLiteral("SR3B261BD"));
}

// A block's parameter changed while the session records: the command with
// the block's number, its type and its parameters, each an input of its own;
// replayed on the program, it sets the parameter again.
TEST_F(ScenarioReplay, AParameterChangeIsRecordedWithItsBlockAndReplays)
{
    const CBlockLibraryRegistration library;
    ASSERT_TRUE(NewProject());
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(project, nullptr);
    CFctBase* block = CatalogueWorkshop::PlaceBlock(*project, 33);  // voltage input
    ASSERT_NE(block, nullptr);
    auto parameters = std::make_unique<ParamBlock>();
    std::memset(parameters.get(), 0, sizeof(ParamBlock));
    block->GetParamValues(parameters.get(), true);
    ASSERT_NE(parameters->Entries[0].Nom, nullptr) << "the block has a parameter";
    const std::int32_t before = parameters->Entries[0].Val;
    const auto valueNow = [&] {
        auto now = std::make_unique<ParamBlock>();
        std::memset(now.get(), 0, sizeof(ParamBlock));
        block->GetParamValues(now.get(), true);
        return now->Entries[0].Val;
    };

    const Replayed replayed = RecordThenReplay(
        [&] {
            parameters->Entries[0].Val = before + 2;
            block->UpdateParamValues(parameters.get());
        },
        [&] {
            ASSERT_EQ(valueNow(), before + 2);
            parameters->Entries[0].Val = before;
            block->UpdateParamValues(parameters.get());
            ASSERT_EQ(valueNow(), before);
        });
    ASSERT_EQ(replayed.recorded.size(), 1u);
    const std::string& step = replayed.recorded.front();
    EXPECT_EQ(step.rfind("SET_PARAM<DATA_IN><Id_IHM>", 0), 0u) << step;
    EXPECT_NE(step.find("</Id_IHM></DATA_IN><DATA_IN><NumGene>33</NumGene></DATA_IN><DATA_IN><FCTMET_DES_PARAM>"),
              std::string::npos)
        << step;
    EXPECT_TRUE(CleanReplay(replayed, 1));
    EXPECT_EQ(valueNow(), before + 2) << "the replayed change reached the block";
}

// A parameter write of the monitoring, recorded as the bridge makes it: the
// destination, the controller, the target data and the program's blocks,
// each an input of its own; replayed, it writes the same to the emulated
// controller.
TEST_F(ScenarioReplay, AMonitoringWriteIsRecordedWithEachInputAndReplays)
{
    const CBlockLibraryRegistration library;
    ASSERT_TRUE(NewProgramOnItsController());
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(project, nullptr);
    ASSERT_NE(CatalogueWorkshop::PlaceBlock(*project, 33), nullptr);  // voltage input, with parameters
    CIhmProjetDoc::CompileRequest request;
    request.animation = false;
    ASSERT_TRUE(project->CompileProgram(request));
    ProgramTable* table = project->GetProgramTable();
    ASSERT_NE(table, nullptr);
    std::vector<std::uint8_t> targetData(CDllDC46::kTargetDataSize, 0);
    std::int32_t result = -1;
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    ASSERT_TRUE(loader->StartMonitoring(kLoaderController, &result, &controller.Record())) << result;
    std::vector<std::string> recordedRequests;

    const Replayed replayed = RecordThenReplay(
        [&] {
            emulator->ClearLog();
            Dc43DataArgs args;
            args.destination = kLoaderController;
            args.application = table;
            args.targetData = targetData.data();
            args.result = &result;
            args.controller = &controller.Record();
            EXPECT_EQ(GetGestDll()->GetDllMonitoring()->WriteParam(args), 1) << result;
            recordedRequests = Requests(emulator->Log());
        },
        [&] { emulator->ClearLog(); }, kInstruMonitoring);
    ASSERT_EQ(replayed.recorded.size(), 1u);
    const std::string& step = replayed.recorded.front();
    EXPECT_EQ(step.rfind("WRITE_PARAM<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN><DES_K7>", 0), 0u)
        << step.substr(0, 200);
    for (const char* input : {"</DES_K7></DATA_IN><DATA_IN><DATA_CIBLE>", "</DATA_CIBLE></DATA_IN><DATA_IN><G_APPLI>"})
        EXPECT_NE(step.find(input), std::string::npos) << input;
    EXPECT_TRUE(CleanReplay(replayed, 1));
    // The replay ends with the recorded write of the parameters (a session
    // opened again may come before it).
    ASSERT_FALSE(recordedRequests.empty()) << "the write reached the controller";
    const std::vector<std::string> again = Requests(emulator->Log());
    ASSERT_GE(again.size(), recordedRequests.size());
    EXPECT_TRUE(std::equal(recordedRequests.rbegin(), recordedRequests.rend(), again.rbegin()));
}

// The controller's password asked and given while the loader's orders are
// recorded: the password's presence and the answer to it are recorded with
// a mask where their bytes stood, inside their sections, so the file holds
// the password in no form and its steps replay without a refused command.
// A replay cannot give the person's answer: the masked answer is not sent,
// so the controller counts no wrong password.
TEST_F(ScenarioReplay, APasswordCheckIsRecordedMaskedAndReplays)
{
    constexpr std::uint32_t kAccessCode = 212;
    constexpr std::uint32_t kPasswordText = 469;
    const char password[] = "K52PWD";
    emulator->WithState([&](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, {0, 1});
        k52emu::Bytes text(8, 0);
        std::copy(password, password + std::strlen(password), text.begin());
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, text);
        state.Store(AddressSpace::Base, k52emu::kPasswordGuard, {0, 0});
    });
    const auto wrongAnswers = [&] {
        std::uint8_t counter = 0;
        emulator->WithState([&](k52emu::ControllerState& state) {
            counter = state.Read(AddressSpace::Base, k52emu::kPasswordGuard, 1)[0];
        });
        return counter;
    };

    const Replayed replayed = RecordThenReplay(
        [&] {
            const PasswordAsker ask = [&](std::int32_t, std::int32_t) { return QString::fromLatin1(password); };
            EXPECT_EQ(CheckTargetPassword(Frame().GetCurrentDllChargeur(), kPasswordForWrite, ask), 1);
        },
        [&] { ASSERT_EQ(wrongAnswers(), 0) << "the right password was given"; },
        kInstruLoaderOrder | kInstruLoaderCall);
    EXPECT_EQ(replayed.recorded,
              (std::vector<std::string>{
                  "EXISTE_PASSWD<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN>",
                  "VERIF_PASSWD<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN><Data>********</Data></DATA_IN>"}));
    QFile file(replayed.trace);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_EQ(text.count("<Data>********</Data>"), 3) << "the answer, and the raw call's request and response";
    const QByteArray hex = QByteArray(password).toHex().toUpper();
    QByteArray separated;
    for (const char c : std::string(password))
        separated += QByteArray(1, c).toHex().toUpper() + ' ';
    for (const QByteArray& form : {QByteArray(password), hex, separated})
        EXPECT_FALSE(text.contains(form)) << form.constData();
    ASSERT_EQ(replayed.recorded.size(), 2u);
    // The masked answer is not sent: its step is not recorded again.
    const std::vector<std::string> again{replayed.recorded.front()};
    EXPECT_TRUE(CleanReplay(replayed, 2, &again));
    EXPECT_EQ(wrongAnswers(), 0);
}

// The controller's data tables read while the loader's orders are recorded,
// as the monitoring reads them each cycle, a simulation's end reads them and
// a read of the program takes its parameters: each read is one step, its
// command with the destination and the controller as inputs and the tables
// read as its output, so its replay reads the same with no step refused.
TEST_F(ScenarioReplay, AReadOfTheControllersDataIsOneStepWithItsOutputAndReplays)
{
    ASSERT_TRUE(NewProgramOnItsController());
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    std::int32_t result = -1;
    ASSERT_TRUE(loader->StartMonitoring(kLoaderController, &result, &controller.Record())) << result;
    using Read = int (CDllK52DC46::*)(std::uint32_t, std::int32_t*, const DES_K7*);
    struct Case {
        const char* command;
        Read read;
    };
    const Case cases[] = {
        {"LIRE_PARAMS", &CDllK52DC46::ReadParams},
        {"LIRE_DONNEES", &CDllK52DC46::ReadDonnees},
        {"LIRE_DONNEES_MONITORING", &CDllK52DC46::ReadDonneesMonitoring},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const Replayed replayed = RecordThenReplay(
            [&] { EXPECT_EQ((loader->*c.read)(kLoaderController, &result, &controller.Record()), 1) << result; }, {},
            kInstruLoaderOrder);
        ASSERT_EQ(replayed.recorded.size(), 1u) << "the tables read stand in the read's own step";
        const std::string& step = replayed.recorded.front();
        EXPECT_EQ(step.rfind(std::string(c.command) + "<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN><DES_K7>", 0),
                  0u)
            << step.substr(0, 200);
        EXPECT_EQ(StepsWithOutput(replayed.trace, "DATA_CIBLE"), 1);
        EXPECT_EQ(ElementsNamed(replayed.trace, "DATA_CIBLE"), 1) << "the tables are written once";
        EXPECT_TRUE(CleanReplay(replayed, 1));
    }
}

// The program compared with the one the controller holds while the loader's
// orders are recorded: one command with the destination, the board's
// settings and the labels as inputs and what the comparison gives back as
// outputs, so its replay compares with the same inputs.
TEST_F(ScenarioReplay, AProgramComparisonIsOneCommandWithItsOutputsAndReplays)
{
    ASSERT_TRUE(NewProgramOnItsController());
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(project, nullptr);
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    std::vector<std::uint8_t> image(kProgramImageBytes, 0);
    std::int32_t result = -1;
    const Replayed replayed = RecordThenReplay(
        [&] {
            loader->CompareProgramme(kLoaderController, image.data(), project->GetBoardImage(),
                                     project->GetLabelImage(), &result);
        },
        {}, kInstruLoaderOrder);
    ASSERT_EQ(replayed.recorded.size(), 1u);
    const std::string& step = replayed.recorded.front();
    EXPECT_EQ(step.rfind("COMPARER<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN><PROG_CARTE_FILLE>", 0), 0u)
        << step.substr(0, 200);
    EXPECT_NE(step.find("</PROG_CARTE_FILLE></DATA_IN><DATA_IN><ZONE_LABEL>"), std::string::npos);
    EXPECT_EQ(step.find("<DEST_CHARGEUR>", 1), step.rfind("<DEST_CHARGEUR>")) << "the destination is given once";
    EXPECT_EQ(StepsWithOutput(replayed.trace, "PROG_CARTE_FILLE"), 1) << "the comparison's outputs in its own step";
    EXPECT_TRUE(CleanReplay(replayed, 1));
}

// A program transfer to the controller that the password's permission does
// not cover, refused before anything is sent, is recorded as its command
// with its inputs, the refusal's code and its error: the replay runs it, and
// the transfer is refused again the same way.
TEST_F(ScenarioReplay, ARefusedProgramTransferIsRecordedAsItsCommandWithTheRefusalAndReplays)
{
    ASSERT_TRUE(NewProgramOnItsController());
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(project, nullptr);
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    std::vector<std::uint8_t> image(kProgramImageBytes, 0);
    std::int32_t result = -1;
    const struct {
        const char* command;
        std::function<int()> transfer;
    } cases[] = {
        {"LIRE_ET_COMPARER",
         [&] {
             return loader->ReadAndCompare(kLoaderController, image.data(), project->GetBoardImage(),
                                           project->GetLabelImage(), &result, &controller.Record());
         }},
        {"ECRIRE_PROGRAMME",
         [&] {
             return loader->WriteProgramme(kLoaderController, image.data(), project->GetBoardImage(),
                                           project->GetLabelImage(), &result, &controller.Record(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        loader->Area().transferPermission = 0;
        const Replayed replayed = RecordThenReplay(
            [&] {
                EXPECT_EQ(c.transfer(), 0);
                EXPECT_EQ(result, kLoaderForbidden);
            },
            [&] { loader->Area().transferPermission = 0; }, kInstruLoaderOrder);
        ASSERT_EQ(replayed.recorded.size(), 1u);
        const std::string& step = replayed.recorded.front();
        EXPECT_EQ(step.rfind(std::string(c.command) + "<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN>", 0),
                  0u)
            << step.substr(0, 200);
        const std::string outcome = OutcomeOfFirstStep(replayed.trace);
        EXPECT_EQ(outcome.rfind("12|", 0), 0u) << outcome;
        EXPECT_GT(outcome.size(), 3u) << "the refusal's error is recorded";
        EXPECT_TRUE(CleanReplay(replayed, 1));
        EXPECT_EQ(OutcomeOfFirstStep(folder.filePath(QStringLiteral("again.Log"))), outcome) << "refused again";
    }
}

// Keep-alives sent between the loader's orders while the orders are recorded
// and keep-alives are not leave nothing in the trace: the recording holds
// the orders' steps alone, each naming its command, and replays with no step
// refused.
TEST_F(ScenarioReplay, KeepAlivesNotRecordedLeaveNoStepAndTheOrdersReplay)
{
    ASSERT_TRUE(NewProgramOnItsController());
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    std::int32_t result = -1;
    std::uint8_t state[32] = {};
    // The connection is open before the recording starts.
    ASSERT_EQ(loader->ReadEtat(kLoaderController, state, sizeof state, &result), 1) << result;
    const Replayed replayed = RecordThenReplay(
        [&] {
            EXPECT_EQ(loader->KeepAlive(kLoaderController, &result), 1) << result;
            EXPECT_EQ(loader->ReadEtat(kLoaderController, state, sizeof state, &result), 1) << result;
            EXPECT_EQ(loader->KeepAlive(kLoaderController, &result), 1) << result;
        },
        {}, kInstruLoaderOrder);
    EXPECT_EQ(replayed.recorded, std::vector<std::string>{"ETAT<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN>"});
    EXPECT_EQ(ElementsNamed(replayed.trace, "CMPT_RDU"), 1) << "no keep-alive's report";
    EXPECT_TRUE(CleanReplay(replayed, 1));
}

// The program read from the controller while the loader's orders are
// recorded: its step holds the destination, the controller, and the
// daughter-board image and the labels it was given to fill, which tell the
// read to ask for their zones; the replay takes them and reads the same.
TEST_F(ScenarioReplay, AProgramReadIsRecordedWithTheBuffersItFillsAndReplays)
{
    ASSERT_TRUE(NewProgramOnItsController());
    auto* project = dynamic_cast<CIhmFrameProjetDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(project, nullptr);
    CDllK52DC46* loader = Frame().GetCurrentDllChargeur();
    ASSERT_NE(loader, nullptr);
    BasePushSilentMode(1);
    const long written = SendFromExecutor(Frame(), kInstruMsgUploadProgram);
    BasePopSilentMode();
    ASSERT_EQ(written, 0) << "the controller holds the program to read";
    std::vector<std::uint8_t> image(kProgramImageBytes, 0);
    std::int32_t result = -1;
    loader->Area().transferPermission = 1;
    const Replayed replayed = RecordThenReplay(
        [&] {
            EXPECT_EQ(loader->ReadProgramme(kLoaderController, image.data(), project->GetBoardImage(),
                                            project->GetLabelImage(), &result, &controller.Record()),
                      1)
                << result;
        },
        [&] { loader->Area().transferPermission = 1; }, kInstruLoaderOrder);
    ASSERT_EQ(replayed.recorded.size(), 1u);
    const std::string& step = replayed.recorded.front();
    EXPECT_EQ(step.rfind("LIRE_PROGRAMME<DATA_IN><DEST_CHARGEUR>1</DEST_CHARGEUR></DATA_IN><DATA_IN><DES_K7>", 0), 0u)
        << step.substr(0, 200);
    EXPECT_NE(step.find("</DES_K7></DATA_IN><DATA_IN><PROG_CARTE_FILLE>"), std::string::npos);
    EXPECT_NE(step.find("</PROG_CARTE_FILLE></DATA_IN><DATA_IN><ZONE_LABEL>"), std::string::npos);
    EXPECT_TRUE(CleanReplay(replayed, 1));
}
