// The controller commands of the window against the controller emulator over
// the real loader: the password check before a protected operation, erase,
// clock, start and stop, the menu state, the link set-up and the command
// layer's messages sent from another thread.
#include "WorkshopEmulator.h"

#include <functional>

#include <QElapsedTimer>

#include <QDateEdit>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <thread>

#include "CommLinkContext.h"
#include "app/ShellObjects.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "DevTestSupport.h"
#include "FlushedFrame.h"
#include "EmulatorFirmware.h"
#include "dev/DevModeFonc.h"
#include "dialogs/IhmDiagnostiquePages.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "dialogs/IhmDlgChoixFirmware.h"
#include "firmware/FirmwareEnvironment.h"
#include "dialogs/IhmDlgComConfigK7.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "dialogs/IhmDlgEthernetDiscovery.h"
#include "dialogs/IhmDlgPassword.h"
#include "dialogs/IhmDlgReadDatalog.h"
#include "dll/DllProgress.h"
#include "frame/IhmMainFrame.h"
#include "instru/InstruSession.h"
#include "instru/exec/InstruMessages.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ControlBar.h"
#include "platform/ui/Documents.h"
#include "platform/ui/MessageEntry.h"
#include "platform/ui/ModalRun.h"
#include "project/CommSetup.h"
#include "project/ControllerCommands.h"
#include "project/RemoteFrontPanel.h"
#include "sim/IhmFaceAvantView.h"
#include "platform/MessageBox.h"
#include "project/ControllerPassword.h"
#include "project/FirmwareUpdate.h"
#include "project/AppFileCommands.h"
#include "project/BatchRoad.h"
#include "project/WorkshopBatch.h"
#include "connexion/IdentiteCible.h"
#include "dev/DevBinaire.h"
#include "CarteFilleRecords.h"
#include "dev/DevVexa.h"
#include "fct/FctGestModele.h"
#include "shell/ProgramFolders.h"

namespace controller_commands_test {

using k52emu::AddressSpace;
constexpr std::uint32_t kAccessCode = 212;
constexpr std::uint32_t kPasswordText = 469;
// Where the controller keeps its packed cyclic program, read with the program.
constexpr std::uint32_t kControllerProgramZone = 0x70000;

// A held answer to every read of the controller's program zone.
k52emu::FaultRule HoldingTheProgram()
{
    k52emu::FaultRule rule;
    rule.address = kControllerProgramZone;
    rule.fault = k52emu::Fault::HoldReply;
    return rule;
}

QString Two(std::uint32_t first, const QString& second)
{
    return Text(first) + QStringLiteral("\n\n") + second;
}

struct ControllerCommands : ConnectedWorkshop {
    void SetUp() override
    {
        loader = ConnectToEmulator();
        ASSERT_NE(loader, nullptr) << (emulator ? emulator->Error() : std::string());
    }
    // The controller's password and the guard that counts wrong answers.
    void Protect(const char* password, std::uint8_t wrongAnswers = 0, std::uint8_t halfMinutes = 0)
    {
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.Store(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, {0, 1});
            k52emu::Bytes text(8, 0);
            std::copy(password, password + std::strlen(password), text.begin());
            state.Store(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, text);
            state.Store(AddressSpace::Base, k52emu::kPasswordGuard, {wrongAnswers, halfMinutes});
        });
    }
    std::uint8_t Guard()
    {
        std::uint8_t counter = 0;
        emulator->WithState([&](k52emu::ControllerState& state) {
            counter = state.Read(AddressSpace::Base, k52emu::kPasswordGuard, 1)[0];
        });
        return counter;
    }
    void SetRunning(bool running)
    {
        // Without a controller description the converter reads the state
        // word of a controller with little-endian fields.
        emulator->WithState([&](k52emu::ControllerState& state) {
            state.SetLittleEndianWords(true);
            state.SetStateWord(running ? 1 : 0);
        });
    }
    std::uint8_t ProgramMark()
    {
        std::uint8_t mark = 0;
        emulator->WithState([&](k52emu::ControllerState& state) {
            mark = state.Read(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, 1)[0];
        });
        return mark;
    }
    QStringList Shown() const
    {
        QStringList texts;
        for (const auto& box : host.shown())
            texts << box.text;
        return texts;
    }
    CControllerCommands& Commands() { return *workshop->ControllerCommands(); }

    // A stopped controller whose software and configuration have data logs,
    // read by the window's own dialog: its data-log area, `areaBytes` long,
    // holds one record of channel 1 (1234 on 03/02/27 at 07:08:09), which
    // its label names "Temp" in C with one decimal.
    void HoldOneDataLogRecord(std::uint32_t areaBytes)
    {
        dataLogController.SetCommVariant(3);
        IdentifiedController identified;
        identified.description = &dataLogController;
        identified.versions[9] = 2;
        identified.versions[10] = 4;
        Commands().Services().identifyController = [identified] {
            return std::optional<IdentifiedController>(identified);
        };
        Commands().Services().runDataLogDialog = RunReadDatalogDialog;
        SetRunning(false);
        k52emu::Bytes region = {0, 0, 0, 0, 0x0A, 9, 8, 7, 0, 3, 2, 27, 0x01, 0, 0, 0xD2, 0x04, 0x0D};
        region.insert(region.end(), 12, 0xFF);
        k52emu::Bytes info(16, 0);
        for (int byte = 0; byte < 4; ++byte)
            info[12 + byte] = static_cast<std::uint8_t>(areaBytes >> (8 * byte));
        k52emu::Bytes label(37, 0);
        std::memcpy(label.data(), "Temp", 4);
        label[26] = 'C';
        label[31] = 1;
        emulator->WithState([&](k52emu::ControllerState& state) {
            constexpr std::uint32_t kDataLogSettings = 0x48119000 + 428;
            state.Store(AddressSpace::Extended, kDataLogSettings + 20, {0x01, 0, 0});
            state.Store(AddressSpace::Extended, kDataLogSettings + 27, {';', ','});
            const char name[] = "PLANT/ETHERNET:AAA";
            state.Store(AddressSpace::Base, k52emu::kConfigTable + 567, k52emu::Bytes(name, name + 18));
            state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {k52emu::kProgramMark});
            state.Store(AddressSpace::Extended, 0x4700000D, info);
            state.Store(AddressSpace::Extended, 0x48200000, region);
            state.Store(AddressSpace::Extended, 0x48123000 + 2664, label);
        });
    }

    CDllK52DC46* loader = nullptr;
    CDevVexa dataLogController;
};

// What a password dialog double was asked, and its answers in turn (nothing:
// cancel).
struct AskedPasswords {
    PasswordAsker Asker()
    {
        return [this](std::int32_t status, std::int32_t attempt) -> std::optional<QString> {
            asked.push_back({status, attempt});
            if (answers.empty())
                return std::nullopt;
            std::optional<QString> answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
    std::vector<std::pair<std::int32_t, std::int32_t>> asked;
    std::vector<std::optional<QString>> answers;
};

TEST_F(ControllerCommands, ThePasswordIsAskedOnlyWhenTheControllerHasOneAndRetriedAsItAllows)
{
    // No password: nothing asked.
    AskedPasswords none;
    EXPECT_EQ(CheckTargetPassword(loader, kPasswordForRead, none.Asker()), 1);
    EXPECT_TRUE(none.asked.empty());

    // A wrong answer, then the right one: the second request tells why and
    // which attempt it is, and the controller forgets the wrong answer.
    Protect("K52PWD");
    AskedPasswords retried;
    retried.answers = {QStringLiteral("WRONG"), QStringLiteral("K52PWD")};
    EXPECT_EQ(CheckTargetPassword(loader, kPasswordForWrite, retried.Asker()), 1);
    EXPECT_EQ(retried.asked, (std::vector<std::pair<std::int32_t, std::int32_t>>{{-1, 0}, {34, 1}}));
    EXPECT_EQ(Guard(), 0);
    EXPECT_TRUE(host.shown().empty());

    // Cancel, and a text with no room for its terminating zero, end at once.
    for (const std::optional<QString>& answer : {std::optional<QString>{}, std::optional<QString>{"EIGHTCHR"}}) {
        AskedPasswords cancelled;
        cancelled.answers = {answer};
        EXPECT_EQ(CheckTargetPassword(loader, kPasswordForRead, cancelled.Asker()), 0);
        EXPECT_EQ(cancelled.asked.size(), 1u);
        EXPECT_EQ(Guard(), 0) << "nothing was sent to the controller";
    }
}

TEST_F(ControllerCommands, ABlockedControllerTellsTheMinutesLeftForTheOperation)
{
    struct Case {
        int operation;
        std::uint8_t halfMinutes;
        QString expected;
    };
    const Case cases[] = {
        {kPasswordForRead, 1, Two(38231, Text(38038))},
        {kPasswordForWrite, 9, Two(37096, FormatText(Text(38028), {QStringLiteral("4")}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Protect("K52PWD", 5, c.halfMinutes);
        AskedPasswords asked;
        const auto before = host.shown().size();
        EXPECT_EQ(CheckTargetPassword(loader, c.operation, asked.Asker()), 0);
        EXPECT_TRUE(asked.asked.empty());
        ASSERT_EQ(host.shown().size(), before + 1);
        EXPECT_EQ(host.shown().back().text, c.expected);
    }
}

// The fifth wrong answer blocks the controller (half an hour): each operation
// says what was not done.
TEST_F(ControllerCommands, TheLastWrongAnswerSaysWhatWasNotDone)
{
    const QString minutes = FormatText(Text(38028), {QStringLiteral("30")});
    struct Case {
        int operation;
        QString expected;
    };
    const Case cases[] = {
        {kPasswordForCompare, Two(37067, minutes)}, {kPasswordForRead, Two(37069, minutes)},
        {kPasswordForWrite, Two(37068, minutes)},   {kPasswordForDebug, Text(37070)},
        {3, minutes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        Protect("K52PWD");
        AskedPasswords asked;
        asked.answers.assign(5, QStringLiteral("NOPE"));
        const auto before = host.shown().size();
        EXPECT_EQ(CheckTargetPassword(loader, c.operation, asked.Asker()), 0);
        EXPECT_EQ(asked.asked.size(), 5u);
        EXPECT_EQ(asked.asked.back(), (std::pair<std::int32_t, std::int32_t>{37, 4}));
        ASSERT_EQ(host.shown().size(), before + 1);
        EXPECT_EQ(host.shown().back().text, c.expected);
    }
}

// The document's write reaches the controller through the frame's check: the
// real dialog asks, typed through its keys.
TEST_F(ControllerCommands, TheDocumentsControllerOperationsPassThroughThePasswordDialog)
{
    Protect("K52PWD");
    struct Case {
        const char* typed;
        bool agreed;
    };
    for (const Case& c : {Case{"K52PWD", true}, Case{"BAD", false}}) {
        SCOPED_TRACE(c.typed);
        int dialogs = 0;
        k52::ui::ModalHookScope hook([&](QDialog& shown) {
            auto* dialog = dynamic_cast<CIhmDlgPassword*>(&shown);
            if (!dialog)
                return int(k52::ui::kIdCancel);
            ++dialogs;
            if (dialogs > 1) {
                EXPECT_EQ(dialog->Item<QLabel>(CIhmDlgPassword::kReason)->text(), Text(38226));
                QTest::mouseClick(dialog->Item<QPushButton>(k52::ui::kIdCancel), Qt::LeftButton);
                return dialog->result();
            }
            // Shown as the command runs it: it says why it asks.
            EXPECT_EQ(dialog->windowTitle(), Text(36035));
            EXPECT_EQ(dialog->Item<QLabel>(CIhmDlgPassword::kReason)->text(), Text(38027));
            auto* edit = dialog->Item<QLineEdit>(CIhmDlgPassword::kEdit);
            EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
            QTest::keyClicks(edit, QString::fromLatin1(c.typed));
            QTest::mouseClick(dialog->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return dialog->result();
        });
        IDocMainFrame* docFrame = GetDocServices().mainFrame;
        ASSERT_NE(docFrame, nullptr);
        auto* sessionFrame = dynamic_cast<IDocSessionFrame*>(docFrame);
        ASSERT_NE(sessionFrame, nullptr);
        EXPECT_EQ(sessionFrame->PrepareControllerOperation(kPasswordForWrite), c.agreed);
        EXPECT_EQ(dialogs, c.agreed ? 1 : 2);
        EXPECT_EQ(Guard(), c.agreed ? 0 : 1);
        Protect("K52PWD");
    }
}

// An unattended run (the batch tasks) cannot wait on a password nobody
// types: no dialog opens, the log says why, and the operation is refused
// without counting a wrong answer.
TEST_F(ControllerCommands, AnUnattendedRunLogsThePasswordRequestAndDoesNotWaitOnADialog)
{
    Protect("K52PWD");
    int dialogs = 0;
    k52::ui::ModalHookScope hook([&](QDialog&) {
        ++dialogs;
        return int(k52::ui::kIdCancel);
    });
    QStringList logged;
    const auto previous = k52::platform::SetUnattended([&logged](const QString& text) { logged << text; });
    auto* sessionFrame = dynamic_cast<IDocSessionFrame*>(GetDocServices().mainFrame);
    ASSERT_NE(sessionFrame, nullptr);
    const bool agreed = sessionFrame->PrepareControllerOperation(kPasswordForWrite);
    k52::platform::SetUnattended(previous);
    EXPECT_FALSE(agreed);
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(logged.contains(Text(38027))) << logged.join(u'|').toStdString();
    EXPECT_EQ(Guard(), 0);
}

TEST_F(ControllerCommands, EraseAsksOnAStoppedControllerAndRefusesARunningOne)
{
    struct Case {
        const char* situation;
        bool running;
        bool silent;
        int answer;  // 0: no question
        bool erased;
        QStringList shown;
    };
    const QString question = Two(38029, Text(38021));
    const Case cases[] = {
        {"running", true, false, 0, false, {Text(37073)}},
        {"stopped, no", false, false, k52::platform::kAnswerNo, false, {question}},
        {"stopped, yes", false, false, k52::platform::kAnswerYes, true, {question, Text(38030)}},
        {"silent", false, true, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        emulator->WithState([](k52emu::ControllerState& state) {
            state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {k52emu::kProgramMark});
        });
        SetRunning(c.running);
        const auto before = host.shown().size();
        if (c.answer)
            host.Answer(c.answer);
        if (c.silent)
            BasePushSilentMode(1);
        EXPECT_TRUE(Run(kCmdEraseController));
        if (c.silent)
            BasePopSilentMode();
        EXPECT_EQ(ProgramMark() != k52emu::kProgramMark, c.erased);
        QStringList shown = Shown().mid(static_cast<int>(before));
        EXPECT_EQ(shown, c.shown);
    }
}

// The emulated controller is not in the window's catalogue: without its
// description the clock command reads nothing and shows nothing.
TEST_F(ControllerCommands, TheClockNeedsTheControllersDescription)
{
    int dialogs = 0;
    Commands().Services().runClockDialog = [&](int, const ClockRecord&, int) { ++dialogs; };
    EXPECT_TRUE(Run(kCmdControllerClock));
    EXPECT_EQ(dialogs, 0);
    EXPECT_TRUE(host.shown().empty());
}

// Start and stop: the kind asked of the working modes' start by mode and run
// states, the simulated time's action and the run state the frame forgets.
TEST_F(ControllerCommands, StartAndStopChooseTheStartKindByModeAndRunState)
{
    std::vector<std::string> calls;
    auto& services = Commands().Services();
    services.startTarget = [&](int kind, int notify) {
        calls.push_back("start " + std::to_string(kind) + "," + std::to_string(notify));
        return 1;
    };
    services.stopTarget = [&](int notify) {
        calls.push_back("stop " + std::to_string(notify));
        return 1;
    };
    services.simulatedTimeAction = [&](int action) { calls.push_back("action " + std::to_string(action)); };
    struct Case {
        unsigned command;
        std::vector<std::string> expected;
    };
    // Without a document the controller itself.
    for (const Case& c : {Case{kCmdRunWithReset, {"start 25,1"}}, Case{kCmdRunWithoutReset, {"start 27,1"}},
                          Case{kCmdStopController, {"stop 1"}}}) {
        calls.clear();
        EXPECT_TRUE(Run(c.command));
        EXPECT_EQ(calls, c.expected) << c.command;
        EXPECT_EQ(Frame().GetLastRunState(), CIhmMainFrame::kRunStateUnknown);
    }
}

TEST_F(ControllerCommands, TheMenuStateFollowsTheSituation)
{
    const unsigned noDocument[] = {kCmdControllerDiagnostic, kCmdMetierInApplication, kCmdMetierInController,
                                   kCmdReadFromController,   kCmdCommSerial,          kCmdCommEthernet,
                                   kCmdChooseController,     kCmdUpdateFirmware,      kCmdRunWithReset,
                                   kCmdStopController,       kCmdRunWithoutReset,     kCmdControllerClock,
                                   kCmdEraseController};
    for (unsigned command : noDocument)
        EXPECT_TRUE(State(command).enabled) << command;
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    for (unsigned command : {kCmdControllerDiagnostic, kCmdReadFromController, kCmdCommSerial, kCmdChooseController,
                             kCmdUpdateFirmware, kCmdEraseController, kCmdControllerClock})
        EXPECT_TRUE(State(command).enabled) << "edition: " << command;
    project->SetImportDocument(true);
    for (unsigned command : {kCmdControllerDiagnostic, kCmdReadFromController, kCmdRunWithReset, kCmdStopController})
        EXPECT_FALSE(State(command).enabled) << "imported: " << command;
    EXPECT_TRUE(State(kCmdControllerClock).enabled) << "the clock is always there";
    project->SetImportDocument(false);
}

// The remote front panel's start and stop follow whether a session runs:
// start with no document or in edition, stop only in the panel's document.
TEST_F(ControllerCommands, TheRemoteFrontPanelItemsFollowItsSession)
{
    EXPECT_TRUE(State(kCmdRemotePanelStart).enabled) << "no document";
    EXPECT_FALSE(State(kCmdRemotePanelStop).enabled) << "no document";
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    EXPECT_TRUE(State(kCmdRemotePanelStart).enabled) << "edition";
    EXPECT_FALSE(State(kCmdRemotePanelStop).enabled) << "edition";
    project->SetFrontPanelDocument(true);
    EXPECT_FALSE(State(kCmdRemotePanelStart).enabled) << "the panel's document";
    EXPECT_TRUE(State(kCmdRemotePanelStop).enabled) << "the panel's document";
    project->SetFrontPanelDocument(false);
    project->SetImportDocument(true);
    EXPECT_FALSE(State(kCmdRemotePanelStart).enabled) << "imported";
    EXPECT_FALSE(State(kCmdRemotePanelStop).enabled) << "imported";
    project->SetImportDocument(false);
}

// The link set-up: a serial port, a cancelled serial dialog over an Ethernet
// link, the Ethernet dialog, SET_COM by label, and its trace.
TEST_F(ControllerCommands, TheLinkSetUpAppliesTheChoiceToTheCurrentSession)
{
    CCommSetup& comm = *workshop->CommSetup();
    CSessionComm* session = Frame().GetCurrentSessionComm();
    ASSERT_NE(session, nullptr);
    std::int32_t result = 0;
    std::uint32_t status = 0;
    loader->SetErrorDisplay(0);
    ASSERT_EQ(loader->ReadStatus(kLoaderControllerOwn, &status, &result), 1);
    ASSERT_EQ(session->GetState(), IDllLinkSession::kOpen);

    // The Ethernet dialog closes the session even when cancelled.
    std::optional<EthernetChoice> ethernet;
    EthernetChoice shown;
    comm.Services().chooseEthernet = [&](const EthernetChoice& current) {
        shown = current;
        return ethernet;
    };
    EXPECT_TRUE(Run(kCmdCommEthernet));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kClosed);
    EXPECT_EQ(session->GetLinkKind(), kCommLinkTcp);
    EXPECT_EQ(shown.address, kLoopback) << "the session's controller";
    EXPECT_EQ(shown.tcpPort, session->Params().Link()->TcpPort);

    // A cancelled serial dialog keeps the Ethernet link.
    comm.Services().chooseSerialPort = [](const QStringList&, const QString&) { return std::nullopt; };
    EXPECT_TRUE(Run(kCmdCommSerial));
    EXPECT_EQ(session->GetLinkKind(), kCommLinkTcp);
    EXPECT_EQ(session->Params().GetIP(), kLoopback);

    // SET_COM by label: a known label finds its address, an unknown one
    // changes nothing; a port name neither listed nor "COMn" is refused.
    comm.Services().findEthernetAddress = [](const QString& label) {
        return label == QStringLiteral("Boiler room") ? 0x0200000Au : 0u;
    };
    EXPECT_FALSE(comm.SetComm({}, QStringLiteral("Nowhere"), 0, {}));
    EXPECT_EQ(session->Params().GetIP(), kLoopback);
    EXPECT_FALSE(comm.SetComm(QStringLiteral("../../dev/mem"), {}, 0, {}));
    EXPECT_EQ(session->GetLinkKind(), kCommLinkTcp);
    EXPECT_TRUE(comm.SetComm({}, QStringLiteral("Boiler room"), 0, QStringLiteral("SR3B261BD")));
    EXPECT_EQ(session->Params().GetIP(), 0x0200000Au);
    EXPECT_EQ(session->Params().GetLabel(), QStringLiteral("Boiler room"));

    // The current controller chosen again with no row of the list picked
    // (its entry gone) keeps its reference, which its certificate must
    // carry; another address takes the reference chosen with it.
    ethernet = EthernetChoice{QString(), 0x0200000Au, QString(), 0};
    EXPECT_TRUE(Run(kCmdCommEthernet));
    EXPECT_EQ(session->Params().GetIP(), 0x0200000Au);
    EXPECT_EQ(session->Params().GetPeerName(), QStringLiteral("SR3B261BD"));
    ethernet = EthernetChoice{QStringLiteral("Other"), 0x0200000Bu, QString(), 0};
    EXPECT_TRUE(Run(kCmdCommEthernet));
    EXPECT_EQ(session->Params().GetIP(), 0x0200000Bu);
    EXPECT_TRUE(session->Params().GetPeerName().isEmpty());

    // A serial port; the same port again keeps the session.
    EXPECT_TRUE(comm.SetComm(QStringLiteral("COM3"), {}, 0, {}));
    EXPECT_EQ(session->GetLinkKind(), kCommLinkSerial);
    EXPECT_EQ(session->Params().GetPortCom(), QStringLiteral("COM3"));
    session->SetState(IDllLinkSession::kOpen);
    EXPECT_TRUE(comm.SetComm(QStringLiteral("COM3"), {}, 0, {}));
    EXPECT_EQ(session->GetState(), IDllLinkSession::kOpen) << "the same port keeps the session open";
    session->SetState(IDllLinkSession::kClosed);
}

TEST_F(ControllerCommands, TheLinkCommandsOpenTheSerialAndEthernetWindows)
{
    CSessionComm* session = Frame().GetCurrentSessionComm();
    ASSERT_NE(session, nullptr);
    {
        k52::ui::ModalHookScope chooseController([](QDialog& dialog) {
            auto* list = dynamic_cast<CIhmDlgEthernetDiscovery*>(&dialog);
            if (!list)
                return static_cast<int>(k52::ui::kIdCancel);
            list->SetChosen(QStringLiteral("Chaufferie"), 0x0A000002, QStringLiteral("76543218765432"));
            return static_cast<int>(k52::ui::kIdOk);
        });
        EXPECT_TRUE(Run(kCmdCommEthernet));
    }
    EXPECT_EQ(session->GetLinkKind(), kCommLinkTcp);
    EXPECT_EQ(session->Params().GetIP(), 0x0200000Au) << "10.0.0.2 as the session keeps it";
    EXPECT_EQ(session->Params().GetLabel(), QStringLiteral("Chaufferie"));
    EXPECT_EQ(session->Params().GetPeerName(), QStringLiteral("76543218765432"));
    {
        // Opened again, the window starts from that controller: its row, once
        // listed, is the one with its identification, not any at its address.
        QString label;
        std::uint32_t address = 0;
        QString ident;
        k52::ui::ModalHookScope look([&](QDialog& dialog) {
            if (auto* list = dynamic_cast<CIhmDlgEthernetDiscovery*>(&dialog)) {
                label = list->GetChosenLabel();
                address = list->GetChosenAddress();
                ident = list->GetChosenIdent();
            }
            return static_cast<int>(k52::ui::kIdCancel);
        });
        EXPECT_TRUE(Run(kCmdCommEthernet));
        EXPECT_EQ(label, QStringLiteral("Chaufferie"));
        EXPECT_EQ(address, 0x0A000002u);
        EXPECT_EQ(ident, QStringLiteral("76543218765432"));
    }

    k52::ui::ModalHookScope choosePort([](QDialog& dialog) {
        auto* ports = dynamic_cast<CIhmDlgComConfigK7*>(&dialog);
        if (!ports)
            return static_cast<int>(k52::ui::kIdCancel);
        ports->SelectPort(QStringLiteral("COM7"));
        return static_cast<int>(k52::ui::kIdOk);
    });
    EXPECT_TRUE(Run(kCmdCommSerial));
    EXPECT_EQ(session->GetLinkKind(), kCommLinkSerial);
    EXPECT_EQ(session->Params().GetPortCom(), QStringLiteral("COM7"));
    session->SetState(IDllLinkSession::kClosed);
}

TEST_F(ControllerCommands, SetComTracesTheChoiceThenThePortAsTheSessionShowsIt)
{
    QTemporaryDir folder;
    CInstruSession trace;
    CInstruSession::Install(&trace);
    ASSERT_EQ(trace.StartRecording(folder.filePath(QStringLiteral("comm.Log"))), 0);
    CCommSetup& comm = *workshop->CommSetup();
    comm.Services().findEthernetAddress = [](const QString&) { return 0u; };
    EXPECT_TRUE(comm.SetComm({}, QStringLiteral("Pump"), 0x0300000A, QStringLiteral("SR3")));
    EXPECT_FALSE(comm.SetComm({}, QStringLiteral("Pump"), 0, {}));
    trace.StopRecording();
    CInstruSession::Install(nullptr);
    QFile file(folder.filePath(QStringLiteral("comm.Log")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    const qsizetype label = text.indexOf(QStringLiteral("<CommEthLabel>Pump</CommEthLabel>"));
    const qsizetype address = text.indexOf(QStringLiteral("<CommEthIP>10.0.0.3</CommEthIP>"));
    const qsizetype reference = text.indexOf(QStringLiteral("<RefCtlg>SR3</RefCtlg>"));
    EXPECT_GE(label, 0) << text.toStdString();
    EXPECT_LT(label, address);
    EXPECT_LT(address, reference);
    EXPECT_EQ(text.count(QStringLiteral("<CommEthIP>")), 1) << "no address element for address 0";
    EXPECT_EQ(text.count(QStringLiteral("<PortComm")), 4) << "before and after, in each of the two commands";
}

// The command layer's messages, sent from another thread as the executor
// does: each runs the menu's code on the user-interface thread, silently.
TEST_F(ControllerCommands, ScenarioMessagesRunTheMenuCodeSilentlyOnTheUserInterfaceThread)
{
    std::vector<std::string> calls;
    bool silent = true;
    // The application, whose silent mode the frame enters around these
    // messages; the test's message host and texts stay in place.
    ShellEnvironment environment;
    environment.programFolder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
    environment.profileReader = [](const QString&, const QString&, const QString&, const QString& def) { return def; };
    CShellObjects application(environment);
    k52::platform::SetMessageHost(&host);
    SetBaseUserInteraction(&shellTexts);
    ASSERT_EQ(BaseIsSilentMode(), 0);
    auto& services = Commands().Services();
    services.stopTarget = [&](int notify) {
        silent = silent && BaseIsSilentMode();
        calls.push_back("stop " + std::to_string(notify));
        return 1;
    };
    services.startTarget = [&](int kind, int) {
        silent = silent && BaseIsSilentMode();
        calls.push_back("start " + std::to_string(kind));
        return 1;
    };
    const auto send = [this](unsigned message, const void* record) { return SendFromExecutor(Frame(), message, record); };
    InstruRunMessage withReset{1}, withoutReset{0};
    EXPECT_EQ(send(kInstruMsgRunTarget, &withReset), 0);
    EXPECT_EQ(send(kInstruMsgRunTarget, &withoutReset), 0);
    EXPECT_EQ(send(kInstruMsgStopTarget, nullptr), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 25", "start 27", "stop 1"}));
    EXPECT_TRUE(silent);
    EXPECT_EQ(BaseIsSilentMode(), 0) << "the frame leaves the silent mode after each message";

    // Erase without a question in silent mode.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {k52emu::kProgramMark});
    });
    SetRunning(false);
    EXPECT_EQ(send(kInstruMsgEraseProgram, nullptr), 0);
    EXPECT_NE(ProgramMark(), k52emu::kProgramMark);
    EXPECT_EQ(host.unscripted(), 0);

    // SET_COM with an unreadable address and an unknown label changes nothing;
    // null records do nothing.
    CSessionComm* session = Frame().GetCurrentSessionComm();
    workshop->CommSetup()->Services().findEthernetAddress = [](const QString&) { return 0u; };
    InstruComMessage com{{}, QStringLiteral("Unknown"), QStringLiteral("10.0.x.1"), {}};
    EXPECT_EQ(send(kInstruMsgSetCom, &com), 0);
    EXPECT_EQ(session->Params().GetIP(), kLoopback);
    EXPECT_EQ(send(kInstruMsgSetCom, nullptr), 0);
    EXPECT_EQ(send(kInstruMsgModifyParam, nullptr), 0);
    EXPECT_EQ(send(kInstruMsgRunTarget, nullptr), 0);
    EXPECT_EQ(calls.size(), 3u);
}

// The libraries the function bar shows: pre-selected unless "FMVis.ini" says
// "FALSE" or "0"; OK writes every library into the user's file, which the
// palette then reads.
class Libraries : public IFctPluginLibraries {
public:
    int GetLibraryCount() const override { return static_cast<int>(types.size()); }
    std::uint16_t GetLibraryType(int index) const override { return types[static_cast<std::size_t>(index)]; }
    bool IsLibraryVisible(int index) const override { return visible[static_cast<std::size_t>(index)]; }
    void SetLibraryVisible(int index, bool shown) override { visible[static_cast<std::size_t>(index)] = shown; }
    std::vector<std::uint16_t> types{0xF001, 0xF002, 0xF003, 0xF004};
    std::vector<bool> visible = std::vector<bool>(4, true);
};

TEST_F(ControllerCommands, TheVisibleLibrariesAreChosenAndKeptInTheUsersFile)
{
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path());
    Libraries libraries;
    SetFctPluginLibraries(&libraries);
    QFile file(UserPluginVisibilityFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[FM]\n61442=0\n61443=FALSE\n61444=yes\n");
    file.close();

    MetierChoiceRequest asked;
    std::optional<std::vector<bool>> answer = std::vector<bool>{false, true, true, false};
    Commands().Services().chooseMetiers = [&](const MetierChoiceRequest& request) {
        asked = request;
        return answer;
    };
    EXPECT_TRUE(Run(kCmdMetierInApplication));
    EXPECT_EQ(asked.caption, 36182u);
    EXPECT_EQ(asked.text, 36183u);
    EXPECT_FALSE(asked.readOnly);
    std::vector<bool> preselected;
    for (const MetierChoiceEntry& entry : asked.entries)
        preselected.push_back(entry.selected);
    EXPECT_EQ(preselected, (std::vector<bool>{true, false, false, true})) << "no key, 0, FALSE, yes";
    EXPECT_EQ(libraries.visible, *answer);
    const std::vector<bool> readBack{IsPluginFunctionVisible(0xF001), IsPluginFunctionVisible(0xF002),
                                     IsPluginFunctionVisible(0xF003), IsPluginFunctionVisible(0xF004)};
    EXPECT_EQ(readBack, *answer);
    EXPECT_EQ(PluginVisibilityValue(0xF002), QStringLiteral("TRUE"));
    EXPECT_EQ(QFile::permissions(UserPluginVisibilityFile()) & (QFile::ReadOther | QFile::ReadGroup), 0);

    // Cancel changes nothing.
    answer.reset();
    libraries.visible.assign(4, true);
    EXPECT_TRUE(Run(kCmdMetierInApplication));
    EXPECT_EQ(libraries.visible, std::vector<bool>(4, true));
    EXPECT_FALSE(IsPluginFunctionVisible(0xF001));

    // The controller's list is shown read-only when it could be read.
    asked = {};
    Commands().Services().readControllerMetierList = [](MetierChoiceRequest& request) {
        request.entries = {{0xF002, true}};
        return true;
    };
    EXPECT_TRUE(Run(kCmdMetierInController));
    EXPECT_TRUE(asked.readOnly);
    EXPECT_EQ(asked.caption, 36203u);
    EXPECT_EQ(asked.text, 36202u);
    ASSERT_EQ(asked.entries.size(), 1u);

    SetFctPluginLibraries(nullptr);
    SetUserDataFolderOverride({});
}

// Data logs: the controller's software must know them, its description must
// have a communication variant, and its program must configure one.
TEST_F(ControllerCommands, DataLogsAreReadOnlyFromAControllerThatHasThem)
{
    CDevVexa description;
    IdentifiedController identified;
    identified.description = &description;
    Commands().Services().identifyController = [&] { return std::optional<IdentifiedController>(identified); };
    std::optional<DataLogRequest> shown;
    QString shownName;
    Commands().Services().runDataLogDialog = [&](const DataLogRequest& request) {
        shown = request;
        shownName = request.controllerName;
    };
    emulator->WithState([](k52emu::ControllerState& state) {
        const char ethernet[] = "PLANT-ETHERNET-AAA";
        const char other[] = "PLANT-GPRS-BBBBBBB";
        state.Store(AddressSpace::Base, k52emu::kConfigTable + 567, k52emu::Bytes(ethernet, ethernet + 18));
        state.Store(AddressSpace::Base, k52emu::kConfigTable + 659, k52emu::Bytes(other, other + 18));
    });
    struct Case {
        const char* situation;
        std::uint8_t major;
        std::uint8_t minor;
        int variant;
        QStringList messages;
    };
    const Case cases[] = {
        {"software without data logs", 0, 9, 3, {Text(40037)}},
        {"software too old", 2, 3, 3, {Text(40037)}},
        {"no communication variant", 2, 4, 0, {Text(40033)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        identified.versions[9] = c.major;
        identified.versions[10] = c.minor;
        description.SetCommVariant(c.variant);
        const auto before = host.shown().size();
        EXPECT_TRUE(Run(kCmdReadDataLogs));
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.messages);
        EXPECT_FALSE(shown);
    }
    // With a known variant the command reads the controller: the data-log
    // settings of its daughter board and the program mark of its table; the
    // name is the variant's field.
    struct Read {
        int variant;
        std::uint8_t channels;
        std::uint8_t mark;
        QString name;  // empty: 40033
    };
    const Read reads[] = {
        {3, 0x01, k52emu::kProgramMark, QStringLiteral("PLANT-ETHERNET-AAA")},
        {1, 0x80, k52emu::kProgramMark, QStringLiteral("PLANT-GPRS-BBBBBBB")},
        {3, 0x00, k52emu::kProgramMark, {}},
        {3, 0x01, 0x00, {}},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(testing::Message() << r.variant << "/" << int(r.channels) << "/" << int(r.mark));
        emulator->WithState([&](k52emu::ControllerState& state) {
            constexpr std::uint32_t kDataLogChannels = 0x48119000 + 428 + 20;
            state.Store(AddressSpace::Extended, kDataLogChannels, {0, 0, r.channels});
            state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {r.mark});
        });
        identified.versions[9] = 2;
        identified.versions[10] = 4;
        description.SetCommVariant(r.variant);
        shown.reset();
        const auto before = host.shown().size();
        EXPECT_TRUE(Run(kCmdReadDataLogs));
        EXPECT_EQ(shown.has_value(), !r.name.isEmpty());
        if (shown) {
            EXPECT_EQ(shownName, r.name);
            EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList());
        } else {
            EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(40033)});
        }
    }
}

// End to end: the data-log dialog, its folder chosen and OK pressed, turns
// the controller's data-log area and label zone into a CSV file.
TEST_F(ControllerCommands, TheDataLogDialogWritesTheControllersAreaIntoCsvFiles)
{
    HoldOneDataLogRecord(30);
    QTemporaryDir folder;
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = folder.path();
        return choice.folder;
    });
    bool shown = false;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* wait = dynamic_cast<CIhmDlgAttenteProgress*>(&dialog)) {
            for (int tick = 0; tick < 1000000 && wait->result() == 0; ++tick) {
                QCoreApplication::processEvents();
                wait->OnTimer();
            }
            return wait->result();
        }
        auto& read = dynamic_cast<CIhmDlgReadDatalog&>(dialog);
        shown = true;
        QTest::mouseClick(read.Item<QPushButton>(CIhmDlgReadDatalog::kBrowse), Qt::LeftButton);
        QTest::mouseClick(read.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return read.result();
    });
    EXPECT_TRUE(Run(kCmdReadDataLogs));
    k52::ui::SetFileChooser(nullptr);
    EXPECT_TRUE(shown);
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << Shown().join(u'|').toStdString();
    // The controller's name keeps no separator.
    EXPECT_TRUE(files[0].startsWith(QStringLiteral("PLANT_ETHERNET_AAA_1_8_"))) << files[0].toStdString();
    QFile csv(QDir(folder.path()).filePath(files[0]));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll(), QByteArray("DATE(DD/MM/YY);TIME(hh:mm:ss);Temp (C);\r\n03/02/27;07:08:09;123,4\r\n"));
}

// The loader's progress reaching the wait as it does in the program, for one
// case of the program's tests: its end takes the progress host away.
struct ProgressAsInTheProgram {
    ProgressAsInTheProgram()
    {
        CDllDC46::SetProgressCallbacks(LoaderProgressCallback, FirmwareProgressCallback);
        SetDllProgressHost(&GetProgressState());
    }
    ~ProgressAsInTheProgram()
    {
        SetDllProgressHost(nullptr);
        CDllDC46::SetProgressCallbacks(nullptr, nullptr);
    }
};

constexpr std::uint32_t kDataLogBlock = 2048;
// The label zone's ninth block.
constexpr std::uint32_t kHeldLabelBlock = 0x48123000 + 8 * kDataLogBlock;

struct ShownBar {
    std::uint32_t position;
    std::uint32_t maximum;
};

// A data-log reading as the person sees it, its ninth label block held by
// the controller until the bar has passed the eighth ("midway").
struct DataLogReading {
    int windows = 0;
    std::vector<ShownBar> bars;  // at each tick of the wait
    std::optional<ShownBar> midway;
    bool readDialogStayed = false;
    QStringList files;
};

// The data logs read into `folder` from the menu: the wait's Cancel pressed
// midway, or the held block let go there.
DataLogReading ReadDataLogsHeldMidway(ControllerCommands& test, const QTemporaryDir& folder, bool cancel)
{
    k52emu::FaultRule holding;
    holding.kind = k52emu::RequestKind::Read;
    holding.address = kHeldLabelBlock;
    holding.times = 1;
    holding.fault = k52emu::Fault::HoldReply;
    test.emulator->ClearFaults();
    test.emulator->AddFault(holding);
    k52::ui::SetFileChooser([&](k52::ui::FileChoice& choice) {
        choice.fileName = folder.path();
        return choice.folder;
    });
    DataLogReading reading;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* wait = dynamic_cast<CIhmDlgAttenteProgress*>(&dialog)) {
            ++reading.windows;
            wait->show();
            for (int tick = 0; tick < 1000000 && wait->result() == 0; ++tick) {
                QCoreApplication::processEvents();
                wait->OnTimer();
                reading.bars.push_back({wait->Bar()->GetPos(), wait->Bar()->GetMaximum()});
                if (!reading.midway && reading.bars.back().position >= 8 * kDataLogBlock) {
                    reading.midway = reading.bars.back();
                    auto* button = wait->Item<QPushButton>(CIhmDlgAttenteProgress::kCancel);
                    EXPECT_TRUE(button && button->isEnabled()) << "a Cancel throughout the reading";
                    if (!cancel)
                        test.emulator->ReleaseHeldReplies();
                    else if (button)
                        QTest::mouseClick(button, Qt::LeftButton);
                }
            }
            // A hang guard: the held block goes out whatever the bar showed.
            if (!reading.midway)
                test.emulator->ReleaseHeldReplies();
            return wait->result();
        }
        auto& read = dynamic_cast<CIhmDlgReadDatalog&>(dialog);
        QTest::mouseClick(read.Item<QPushButton>(CIhmDlgReadDatalog::kBrowse), Qt::LeftButton);
        QTest::mouseClick(read.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        if (read.result() == 0) {
            reading.readDialogStayed = true;
            read.reject();
        }
        return read.result();
    });
    EXPECT_TRUE(test.Run(kCmdReadDataLogs));
    k52::ui::SetFileChooser(nullptr);
    reading.files = QDir(folder.path()).entryList(QDir::Files);
    return reading;
}

// The area takes several blocks and the label zone many more: the person sees
// one progress window for the whole reading, whose bar never goes back and
// fills once, at its end; midway through the label zone (its ninth block
// held by the controller) it is neither empty nor full. Its Cancel there
// ends the reading: no file, no word, and the data-log dialog stays.
TEST_F(ControllerCommands, TheDataLogReadingShowsOneBarThatFillsOnce)
{
    ProgressAsInTheProgram progress;
    HoldOneDataLogRecord(3 * kDataLogBlock + 100);
    QTemporaryDir folder;
    // Cancelled first: the held block then goes to a link the Cancel ended,
    // and the read to its end has its own held block, which the test lets go.
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled in the label zone" : "read to its end");
        const auto before = host.shown().size();
        const DataLogReading reading = ReadDataLogsHeldMidway(*this, folder, cancel);
        // The cancelled sessions close once the window's loop runs again.
        QCoreApplication::processEvents();

        EXPECT_EQ(reading.windows, 1) << "one wait for the area and the label zone";
        ASSERT_TRUE(reading.midway) << "the bar reached the held block";
        EXPECT_GT(reading.midway->position, 0u);
        EXPECT_LT(reading.midway->position, reading.midway->maximum) << "full before the label zone was read";
        const std::vector<ShownBar>& bars = reading.bars;
        ASSERT_FALSE(bars.empty());
        for (std::size_t i = 1; i < bars.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "tick " << i);
            if (bars[i - 1].maximum != 0) {
                EXPECT_EQ(bars[i].maximum, bars[i - 1].maximum) << "one total";
            }
            EXPECT_GE(std::uint64_t{bars[i].position} * bars[i - 1].maximum,
                      std::uint64_t{bars[i - 1].position} * bars[i].maximum)
                << "the bar went back";
        }
        const QStringList& files = reading.files;
        if (cancel) {
            EXPECT_TRUE(reading.readDialogStayed);
            EXPECT_TRUE(files.isEmpty());
            EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList());
        } else {
            EXPECT_FALSE(reading.readDialogStayed);
            EXPECT_EQ(bars.back().position, bars.back().maximum) << "full at its end";
            ASSERT_EQ(files.size(), 1) << Shown().join(u'|').toStdString();
            QFile csv(QDir(folder.path()).filePath(files[0]));
            ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
            EXPECT_EQ(csv.readAll(),
                      QByteArray("DATE(DD/MM/YY);TIME(hh:mm:ss);Temp (C);\r\n03/02/27;07:08:09;123,4\r\n"));
            ASSERT_TRUE(QFile::remove(csv.fileName()));
        }
    }
}

// Two cases of one test program in one process: the first cancels a
// data-log read midway, whose worker tells its completion after the window
// has gone, and ends with that completion still queued, never delivered. The
// second reads a smaller area: its bar is its own from its start, under its
// own total, never the first read's left where it stopped.
TEST_F(ControllerCommands, AReadCancelledWithItsCompletionStillQueuedLeavesTheNextCaseItsOwnBar)
{
    QTemporaryDir folder;
    {
        ProgressAsInTheProgram firstCase;
        HoldOneDataLogRecord(3 * kDataLogBlock + 100);
        const DataLogReading cancelled = ReadDataLogsHeldMidway(*this, folder, true);
        ASSERT_TRUE(cancelled.midway);
        ASSERT_TRUE(cancelled.readDialogStayed);
        // The worker has ended: its completion waits in the queue as the case ends.
        loader->WaitForWorkers();
    }
    // Between the cases the cancelled sessions close.
    QCoreApplication::processEvents();

    ProgressAsInTheProgram secondCase;
    constexpr std::uint32_t kArea = 30;
    HoldOneDataLogRecord(kArea);
    const DataLogReading reading = ReadDataLogsHeldMidway(*this, folder, false);
    ASSERT_EQ(reading.files.size(), 1) << Shown().join(u'|').toStdString();
    ASSERT_TRUE(reading.midway);
    // The area, read in whole blocks, and the label zone.
    const std::uint32_t ownTotal = kDataLogBlock + 34338;
    for (const ShownBar& bar : reading.bars) {
        EXPECT_TRUE(bar.maximum == 0 || bar.maximum == ownTotal) << bar.maximum;
        EXPECT_LE(bar.position, bar.maximum);
    }
    EXPECT_LT(reading.midway->position, reading.midway->maximum) << "full before the label zone was read";
    EXPECT_EQ(reading.bars.back().position, ownTotal) << "full at its end";
}

// A firmware package of `sections` sections as the Ethernet transfer reads
// them: each a version head, a length, data whose first word says where the
// checksum starts, and the checksum.
QString WriteFirmwarePackage(const QString& path, int sections)
{
    QByteArray bytes;
    for (int i = 0; i < sections; ++i) {
        const QByteArray data("\0\0\x11\x22", 4);
        std::uint32_t sum = 0;
        for (const char byte : data)
            sum += static_cast<std::uint8_t>(byte);
        const std::uint32_t checksum = 0u - sum;
        const std::uint32_t length = static_cast<std::uint32_t>(data.size()) + 4;
        bytes += QByteArray("\x00\x01\x10\x01\x02\x05\x00", 7);
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes += static_cast<char>((length >> shift) & 0xFF);
        bytes += data;
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((checksum >> shift) & 0xFF);
    }
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}

// The software update: identification, a running controller, the choice of
// the files, the package checks and the transfer, interactive or scripted.
TEST_F(ControllerCommands, TheSoftwareUpdateDecidesOrderConfirmationsAndMessages)
{
    QTemporaryDir folder;
    const QString base = WriteFirmwarePackage(folder.filePath(QStringLiteral("base.bin")), 5);
    const QString slot2 = WriteFirmwarePackage(folder.filePath(QStringLiteral("slot2.bin")), 5);
    const QString slot3 = WriteFirmwarePackage(folder.filePath(QStringLiteral("slot3.bin")), 5);
    const QString missing = folder.filePath(QStringLiteral("missing.bin"));
    const QString runningQuestion = Text(37542) + u'\n' + Text(41452);
    struct Case {
        const char* situation;
        FirmwarePaths paths;             // any given: scripted
        std::optional<FirmwarePaths> chosen;  // interactive choice
        int identification;
        bool running;
        int answer;                      // to the running question; 0 none
        std::vector<int> checks;         // answers of the package checks in turn
        int result;
        QStringList messages;
        QString transferred;             // which binaries reached the transfer
    };
    const Case cases[] = {
        {"interactive base", {}, FirmwarePaths{base, {}, {}}, 0, false, 0, {1}, 1, {}, "base"},
        {"choice cancelled", {}, std::nullopt, 0, false, 0, {}, 0, {}, ""},
        {"no link", {}, FirmwarePaths{base, {}, {}}, 1, false, 0, {}, 0, {}, ""},
        {"not in the catalogue", {}, FirmwarePaths{base, {}, {}}, 2, false, 0, {}, 0, {Text(37120)}, ""},
        {"scripted, not in the catalogue", {base, {}, {}}, std::nullopt, 2, false, 0, {1}, 1, {}, "base"},
        {"running, not stopped", {}, FirmwarePaths{base, {}, {}}, 0, true, k52::platform::kAnswerNo, {}, 0,
         {runningQuestion}, ""},
        {"running, stopped", {}, FirmwarePaths{base, {}, {}}, 0, true, k52::platform::kAnswerYes, {1}, 1,
         {runningQuestion}, "base"},
        {"scripted, running", {base, slot2, {}}, std::nullopt, 0, true, 0, {1, 1}, 1, {}, "base slot2"},
        {"unreadable file", {missing, {}, {}}, std::nullopt, 0, false, 0, {}, 0,
         {FormatText(Text(37095), {missing})}, ""},
        {"refused version", {base, slot2, {}}, std::nullopt, 0, false, 0, {0}, 0, {}, ""},
        {"slot 2 refused", {base, slot2, {}}, std::nullopt, 0, false, 0, {1, 0}, 0, {}, ""},
        {"slot 3 alone", {{}, {}, slot3}, std::nullopt, 0, false, 0, {1}, 1, {}, "slot3"},
        {"all three", {base, slot2, slot3}, std::nullopt, 0, false, 0, {1, 1, 1}, 1, {}, "base slot2 slot3"},
    };
    CFirmwareUpdate& firmware = *workshop->FirmwareUpdate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        SetRunning(c.running);
        bool asked = false;
        std::vector<int> checks = c.checks;
        std::vector<int> slotsChecked;
        QString transferred = QStringLiteral("none");
        firmware.Services().identify = [&](CIdentiteCible& target) {
            target.runningState = c.running ? 1 : 0;
            return c.identification;
        };
        firmware.Services().chooseFirmware = [&](const CIdentiteCible&) {
            asked = true;
            return c.chosen;
        };
        firmware.Services().checkFirmware = [&](const CDevBinaireDevice& binary, const CIdentiteCible&, int slot,
                                                bool) {
            EXPECT_TRUE(binary.IsRead());
            slotsChecked.push_back(slot);
            if (checks.empty())
                return 0;
            const int answer = checks.front();
            checks.erase(checks.begin());
            return answer;
        };
        firmware.Services().updateFirmware = [&](CDevBinaireDevice* b, CDevBinaireDevice* s2, CDevBinaireDevice* s3,
                                                 const CIdentiteCible&) {
            QStringList names;
            for (const auto& [binary, name] : {std::pair{b, "base"}, std::pair{s2, "slot2"}, std::pair{s3, "slot3"}})
                if (binary)
                    names << QString::fromLatin1(name);
            transferred = names.join(u' ');
            return 1;
        };
        if (c.answer)
            host.Answer(c.answer);
        const auto before = host.shown().size();
        const bool scripted = !c.paths.base.isEmpty() || !c.paths.slot2.isEmpty() || !c.paths.slot3.isEmpty();
        if (scripted) {
            EXPECT_EQ(firmware.DownloadFirmware(c.paths), c.result);
        } else {
            EXPECT_TRUE(Run(kCmdUpdateFirmware));
        }
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.messages);
        EXPECT_EQ(transferred, c.transferred.isEmpty() ? QStringLiteral("none") : c.transferred);
        EXPECT_EQ(asked, !scripted && c.identification != 1 && !(c.identification == 2) &&
                             !(c.running && c.answer == k52::platform::kAnswerNo));
        EXPECT_TRUE(checks.empty()) << "every scripted check answer was used";
        if (c.running && c.answer != k52::platform::kAnswerNo && c.identification == 0) {
            emulator->WithState([](k52emu::ControllerState& state) { EXPECT_FALSE(state.Running()); });
        }
    }
    EXPECT_EQ(host.unused(), 0u);
}

// The document's write reaches the emulated controller through the real
// loader once its password is typed in the dialog: from the menu a wrong
// password stops it; replayed (WM_USER+52, from the executor's thread) the
// right one lets the program in and the front-face bar shows. Erase on the
// stopped controller answered yes empties it again.
using ControllerWrite = CatalogueConnectedWorkshop;

// Where the controller keeps the screen of its front panel.
constexpr std::uint32_t kFrontPanelScreen = 0x6000;

TEST_F(ControllerWrite, TheWriteAsksThePasswordThenTheControllerHoldsTheProgram)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetController(), nullptr);
    IdentifyAs(*project->GetController());
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, {0, 1});
        const char password[8] = {'K', '5', '2', 'P', 'W', 'D', 0, 0};
        state.Store(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, k52emu::Bytes(password, password + 8));
        state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {0});
    });
    const auto written = [this] {
        std::uint8_t mark = 0;
        emulator->WithState([&](k52emu::ControllerState& state) {
            mark = state.Read(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, 1)[0];
        });
        return mark == k52emu::kProgramMark;
    };
    QString typed;
    int dialogs = 0;
    k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CIhmDlgPassword*>(&shown);
        if (!dialog)
            return int(k52::ui::kIdCancel);
        if (++dialogs > 1) {
            QTest::mouseClick(dialog->Item<QPushButton>(k52::ui::kIdCancel), Qt::LeftButton);
            return dialog->result();
        }
        QTest::keyClicks(dialog->Item<QLineEdit>(CIhmDlgPassword::kEdit), typed);
        QTest::mouseClick(dialog->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return dialog->result();
    })};

    typed = QStringLiteral("WRONG");
    EXPECT_TRUE(Run(32842));
    EXPECT_EQ(dialogs, 2) << "asked again after the refusal, then cancelled";
    EXPECT_FALSE(written());

    typed = QStringLiteral("K52PWD");
    dialogs = 0;
    // The screen the controller shows once written (its front panel memory:
    // cells of a bank and a character, as the screen read answers them before
    // the monitoring decodes them), which the face opens on.
    emulator->WithState([](k52emu::ControllerState& state) {
        k52emu::Bytes screen(CIhmFaceAvantView::kScreenBytes, 0);
        for (int cell = 0; cell < CIhmFaceAvantView::kCells; ++cell)
            screen[2 * cell + 1] = ' ';
        for (int cell = 0; cell < 3; ++cell)
            screen[2 * cell + 1] = static_cast<std::uint8_t>("RUN"[cell]);
        state.Store(AddressSpace::Base, kFrontPanelScreen, screen);
    });
    // The standard bar's idle pass hides the face in edition; the test makes
    // that pass itself, or a pass due while the write or the showing window
    // turns the event loop would hide the face before it is looked at.
    k52::ui::ControlBar* standard = Frame().Bar(BarKind::Standard);
    ASSERT_NE(standard, nullptr);
    QTimer* idle = standard->findChild<QTimer*>(QLatin1String(k52::ui::CommandRouter::kIdleTimerName),
                                                Qt::FindDirectChildrenOnly);
    ASSERT_NE(idle, nullptr);
    idle->stop();
    // The application's silent mode, which the frame enters around replayed
    // messages, is not there without the application: the test holds it.
    BasePushSilentMode(1);
    EXPECT_EQ(SendFromExecutor(Frame(), kInstruMsgUploadProgram), 0);
    BasePopSilentMode();
    EXPECT_EQ(dialogs, 1);
    EXPECT_TRUE(written()) << Shown().join(u'|').toStdString();
    k52::ui::ControlBar* face = Frame().Bar(BarKind::FrontFace);
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->isVisibleTo(&Frame())) << "the face opens on the controller's screen";
    const auto* view = face->findChild<CIhmFaceAvantView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->DisplayText().startsWith(QStringLiteral("RUN"))) << view->DisplayText().toStdString();
    // The workshop stays in edition after this write: at the next idle pass
    // of the standard bar, whose mode buttons ask for the modes' states, the
    // face goes as the Mode menu's opening hides it.
    ASSERT_EQ(project->GetMode(), kDocModeEdition);
    Frame().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    ASSERT_TRUE(face->isVisible());
    ASSERT_TRUE(QMetaObject::invokeMethod(idle, "timeout"));
    EXPECT_FALSE(face->isVisibleTo(&Frame())) << "hidden in edition";

    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(Run(kCmdEraseController));
    EXPECT_FALSE(written());
}

// The menu's write as a user runs it: the compile results, then the write
// options where the program is protected by a typed password, then the
// confirmation; the controller then holds the protected program.
TEST_F(ControllerWrite, TheMenuWriteTakesTheOptionsTypedInItsDialog)
{
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    ASSERT_NE(project->GetController(), nullptr);
    IdentifyAs(*project->GetController());
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Store(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, {0});
    });
    QStringList dialogs;
    k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([&](QDialog& shown) {
        if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
            dialogs << QStringLiteral("results");
            QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return results->result();
        }
        auto* options = dynamic_cast<CIhmDlgOptionEcriture*>(&shown);
        if (!options) {
            dialogs << QString::fromLatin1(shown.metaObject()->className());
            return int(k52::ui::kIdCancel);
        }
        dialogs << QStringLiteral("options");
        // A new project has no file to save first.
        options->Item<QCheckBox>(CIhmDlgOptionEcriture::kSaveBefore)->setChecked(false);
        QTest::mouseClick(options->Item<QCheckBox>(CIhmDlgOptionEcriture::kProtect), Qt::LeftButton);
        QTest::keyClicks(options->Item<QLineEdit>(CIhmDlgOptionEcriture::kPassword), QStringLiteral("a1b2c3"));
        QTest::keyClicks(options->Item<QLineEdit>(CIhmDlgOptionEcriture::kConfirm), QStringLiteral("a1b2c3"));
        QTest::mouseClick(options->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return options->result();
    })};
    host.Answer(k52::platform::kAnswerYes);  // the program in the controller is replaced
    EXPECT_TRUE(Run(32842));
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("results"), QStringLiteral("options")}));
    k52emu::Bytes mark;
    k52emu::Bytes protection;
    k52emu::Bytes password;
    emulator->WithState([&](k52emu::ControllerState& state) {
        mark = state.Read(AddressSpace::Base, k52emu::kConfigTable + k52emu::kProgramMarkOffset, 1);
        protection = state.Read(AddressSpace::Base, k52emu::kConfigTable + kAccessCode, 2);
        password = state.Read(AddressSpace::Base, k52emu::kConfigTable + kPasswordText, 6);
    });
    EXPECT_EQ(mark, k52emu::Bytes{k52emu::kProgramMark}) << Shown().join(u'|').toStdString();
    EXPECT_NE(protection, (k52emu::Bytes{0, 0}));
    EXPECT_EQ(password, (k52emu::Bytes{'a', '1', 'b', '2', 'c', '3'}));
}

// The command layer's messages, one after the other from the executor's
// thread: open, save, compile, working modes, read and close each run the
// menu's code on the user-interface thread and answer 0; an open that
// opens nothing, and a save that writes nothing, answer that they did not.
using ScenarioMessages = CatalogueConnectedWorkshop;

TEST_F(ScenarioMessages, EachMessageRunsItsOperationOnTheWindow)
{
    const auto send = [this](unsigned message, const void* record) { return SendFromExecutor(Frame(), message, record); };
    BasePushSilentMode(1);
    CIhmFrameProjetDoc* project = NewProject();
    ASSERT_TRUE(project);
    IdentifyAs(*project->GetController());

    // Save under a path: the document's path, and a recent file.
    const QString path = folder.filePath(QStringLiteral("Replayed.pk7"));
    InstruPathMessage save{path};
    EXPECT_EQ(send(kInstruMsgSaveProgram, &save), 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(project->GetPathName(), path);
    ASSERT_NE(k52::ui::CurrentRecentFiles(), nullptr);
    EXPECT_TRUE(k52::ui::CurrentRecentFiles()->Files().contains(path));
    // A save that writes nothing answers so.
    InstruPathMessage nowhere{folder.filePath(QStringLiteral("absent/folder/Replayed.pk7"))};
    EXPECT_EQ(send(kInstruMsgSaveProgram, &nowhere), kInstruAnswerNotSaved);
    EXPECT_FALSE(QFileInfo::exists(nowhere.path));

    // Simulation for the simulators' destinations, back to edition.
    for (const std::uint32_t destination : {3u, 4u}) {
        SCOPED_TRACE(destination);
        InstruDestinationMessage start{destination};
        EXPECT_EQ(send(kInstruMsgStartProgram, &start), 0);
        EXPECT_EQ(project->GetMode(), kDocModeSimulation);
        EXPECT_EQ(send(kInstruMsgStopProgram, nullptr), 0);
        EXPECT_EQ(project->GetMode(), kDocModeEdition);
    }
    EXPECT_EQ(send(kInstruMsgCompileProgram, nullptr), 0);

    // Close, then open the saved file again.
    EXPECT_EQ(send(kInstruMsgCloseProgram, nullptr), 0);
    EXPECT_TRUE(Documents().empty());
    // A file that does not open answers so, and the replay does not count
    // the step as run.
    InstruPathMessage absent{folder.filePath(QStringLiteral("Absent.pk7"))};
    EXPECT_EQ(send(kInstruMsgOpenProgram, &absent), kInstruAnswerNotOpened);
    EXPECT_TRUE(Documents().empty());
    InstruPathMessage open{path};
    EXPECT_EQ(send(kInstruMsgOpenProgram, &open), 0);
    ASSERT_NE(Only(), nullptr);
    EXPECT_EQ(Only()->GetPathName(), path);

    // A read from the controller runs behind its wait dialog and builds the
    // program read (here a double of the construction).
    int built = 0;
    auto& read = workshop->ReadFromController()->Services();
    read.describeController = [](const std::uint8_t*) { return std::make_unique<CDevVexa>(); };
    read.buildProgram = [&](const ControllerRead&) { return ++built > 0; };
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        MarkProgramHeld(state);
        k52emu::Bytes identity = state.Read(AddressSpace::Base, k52emu::kIdentity, k52emu::kIdentityBytes);
        CDevVexa plain;
        plain.GetModeFirmwareVersion(identity[86], identity[87]);
        state.Store(AddressSpace::Base, k52emu::kIdentity, identity);
    });
    EXPECT_EQ(send(kInstruMsgDownloadProgram, nullptr), 0);
    EXPECT_EQ(built, 1);
    BasePopSilentMode();

    // Closing the window answers a send in flight: the window closes when
    // the controller receives the stop order of the send's handler, and the
    // executor, still waiting for the handler, is free at once.
    emulator->ClearLog();
    std::atomic<int> requestsBeforeClose{0};
    emulator->SetLogSink([&](const k52emu::LogEntry&) {
        if (requestsBeforeClose++ == 0)
            Frame().Messages().BeginClosing();
    });
    std::atomic<bool> done{false};
    std::optional<long> answer = 0;
    std::thread executor([&] {
        answer = Frame().Messages().Send(kInstruMsgStopTarget, 0, 0);
        done = true;
    });
    QElapsedTimer guard;  // a hang guard only
    guard.start();
    while (!done && guard.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    executor.join();
    emulator->SetLogSink(nullptr);
    EXPECT_GE(requestsBeforeClose, 1) << "the handler reached the controller";
    EXPECT_EQ(answer, std::nullopt) << "answered by the close, not by the handler";
}

// The clock of the connected controller without a document: the controller
// identified by its catalogue description (here the first choice's, with or
// without a clock), the clock read at destination 5 and the program's clock
// mode given to the dialog.
using ControllerClock = CatalogueConnectedWorkshop;

TEST_F(ControllerClock, TheClockOfTheConnectedControllerGoesToTheDialog)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Fill(AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
    });
    struct ClockShown {
        int destination = 0;
        ClockRecord clock{};
        int mode = -1;
        int count = 0;
    } shown;
    workshop->ControllerCommands()->Services().runClockDialog = [&](int destination, const ClockRecord& clock,
                                                                    int mode) {
        shown = {destination, clock, mode, shown.count + 1};
    };
    for (const int clock : {0, 1}) {
        SCOPED_TRACE(clock);
        described->hardClock = clock;
        shown = {};
        const auto before = host.shown().size();
        EXPECT_TRUE(Run(kCmdControllerClock));
        if (clock) {
            EXPECT_EQ(shown.count, 1);
            EXPECT_EQ(shown.destination, 5);
            EXPECT_EQ(shown.mode, 0) << "the mode byte of the program configuration";
            EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList());
        } else {
            EXPECT_EQ(shown.count, 0);
            EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{Text(37546)});
        }
    }
    // A controller that holds a program gives the date format of its
    // configuration: year, month, day.
    emulator->WithState([](k52emu::ControllerState& state) {
        k52emu::Bytes table(k52emu::kConfigTableBytes, 0);
        table[k52emu::kProgramMarkOffset] = k52emu::kProgramMark;
        table[233] = 2;
        state.Store(AddressSpace::Base, k52emu::kConfigTable, table);
    });
    shown = {};
    EXPECT_TRUE(Run(kCmdControllerClock));
    EXPECT_EQ(shown.count, 1);
    EXPECT_EQ(shown.mode, 2) << "the date format byte of the controller's program";
}

// The clock dialog through the real bridge, converter, loader and link: the
// time and drift typed in the dialog and written with its button reach the
// emulated controller; what it then reads back is what was typed.
TEST_F(ControllerClock, TheWriteButtonSetsTheControllersClockAndDrift)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    described->hardClock = 1;
    k52emu::Bytes clockBefore;
    emulator->WithState([&](k52emu::ControllerState& state) {
        clockBefore = state.Read(AddressSpace::Base, k52emu::kClock, 7);
    });
    int dialogs = 0;
    bool writeEnabledAfter = true;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        auto* dialog = dynamic_cast<CIhmDlgReglageHorloge*>(&shown);
        if (!dialog)
            return int(k52::ui::kIdCancel);
        ++dialogs;
        dialog->Item<QDateEdit>(CIhmDlgReglageHorloge::kDate)->setDate(QDate(2027, 3, 15));
        for (const auto& [id, text] : {std::pair{CIhmDlgReglageHorloge::kHour, "9"},
                                       std::pair{CIhmDlgReglageHorloge::kMinute, "41"},
                                       std::pair{CIhmDlgReglageHorloge::kSecond, "7"},
                                       std::pair{CIhmDlgReglageHorloge::kDrift, "-5"}}) {
            auto* edit = dialog->Item<QLineEdit>(id);
            edit->selectAll();
            QTest::keyClicks(edit, QString::fromLatin1(text));
        }
        auto* write = dialog->Item<QPushButton>(CIhmDlgReglageHorloge::kWrite);
        EXPECT_TRUE(write->isEnabled());
        QTest::mouseClick(write, Qt::LeftButton);
        writeEnabledAfter = write->isEnabled();
        QTest::mouseClick(dialog->Item<QPushButton>(k52::ui::kIdCancel), Qt::LeftButton);
        return dialog->result();
    });
    EXPECT_TRUE(Run(kCmdControllerClock));
    EXPECT_EQ(dialogs, 1);
    EXPECT_FALSE(writeEnabledAfter) << "both writes succeeded";
    EXPECT_EQ(Shown(), QStringList());
    k52emu::Bytes clockAfter;
    k52emu::Bytes drift;
    emulator->WithState([&](k52emu::ControllerState& state) {
        clockAfter = state.Read(AddressSpace::Base, k52emu::kClock, 7);
        drift = state.Read(AddressSpace::Base, k52emu::kClockDrift, 1);
    });
    EXPECT_NE(clockAfter, clockBefore);
    ASSERT_EQ(drift.size(), 1u);
    EXPECT_EQ(static_cast<std::int8_t>(drift[0]), -5);
    ClockRecord read{};
    std::int32_t result = 0;
    ASSERT_TRUE(loader->ReadHeure(kLoaderControllerOwn, read.data(), &result));
    EXPECT_EQ(read[1], 41);
    EXPECT_EQ(read[2], 9);
    EXPECT_EQ(read[3], 0) << "Monday";
    EXPECT_EQ(read[4], 15);
    EXPECT_EQ(read[5], 3);
    EXPECT_EQ(read[6], 27);
}

// The diagnostic command opens the sheet on the identified controller: its
// name, run state and versions from the identification, the program read
// once for the application page; without a link the sheet stays closed.
TEST_F(ControllerClock, TheDiagnosticCommandShowsTheConnectedController)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    emulator->WithState(MarkProgramHeld);
    struct Seen {
        int sheets = 0;
        QStringList tabs;
        QString controller;
        QString runState;
        QString software;
        QString project;
        QString password;
        int read = 0;
        int ok = 0;
    } seen;
    // The program read for the application page shows its wait when it
    // outlasts its first check, as on a busy machine: the wait runs to the
    // read's end, where cancelling it would leave the page unread.
    k52::ui::ModalHookScope hook{RunningWaitsToTheirEnd([&](QDialog& shown) {
        auto* sheet = dynamic_cast<CIhmDiagnostiqueSheet*>(&shown);
        if (!sheet)
            return int(k52::ui::kIdCancel);
        ++seen.sheets;
        for (int i = 0; i < sheet->GetPageCount(); ++i)
            seen.tabs << sheet->GetPage(i)->windowTitle();
        auto value = [](k52::ui::ControlRegistry& page, int id) { return page.Item<QLineEdit>(id)->text(); };
        seen.controller = value(*sheet->m_PageMateriel, CIhmDiagnostiqueMaterielPage::kController);
        seen.runState = value(*sheet->m_PageMateriel, CIhmDiagnostiqueMaterielPage::kRunState);
        seen.software = value(*sheet->m_PageMateriel, CIhmDiagnostiqueMaterielPage::kSoftware);
        sheet->SetActivePage(1);
        seen.project = value(*sheet->m_PageApplication, CIhmDiagnostiqueApplicationPage::kProject);
        seen.password = value(*sheet->m_PageApplication, CIhmDiagnostiqueApplicationPage::kPassword);
        seen.read = sheet->m_bApplicationRead;
        seen.ok = sheet->m_bApplicationOk;
        return int(k52::ui::kIdOk);
    })};
    EXPECT_TRUE(Run(kCmdControllerDiagnostic));
    EXPECT_EQ(seen.sheets, 1);
    EXPECT_EQ(seen.tabs.mid(0, 2), (QStringList{Text(36297), Text(36298)}));
    EXPECT_EQ(seen.controller, described->GetName());
    EXPECT_EQ(seen.runState, Text(38045)) << "the emulator starts stopped";
    // The program read: the emulator's holds no name, and no password.
    EXPECT_EQ(seen.read, 1);
    EXPECT_EQ(seen.ok, 1);
    EXPECT_EQ(seen.project, QStringLiteral("?"));
    EXPECT_EQ(seen.password, Text(38049));
    EXPECT_FALSE(seen.software.isEmpty());
    EXPECT_EQ(Shown(), QStringList());

    emulator->Stop();
    seen = {};
    EXPECT_TRUE(Run(kCmdControllerDiagnostic));
    EXPECT_EQ(seen.sheets, 0) << "no link, no sheet";
}

// The person cancels the progress of the diagnostic's program read, on a
// controller that holds its answer: the read ends there, with no box about
// the exchange the Cancel cut, and the application page shows nothing read.
TEST_F(ControllerClock, CancellingTheDiagnosticsProgramReadEndsItWithoutAWord)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    emulator->WithState(MarkProgramHeld);
    emulator->AddFault(HoldingTheProgram());
    struct Seen {
        bool cancelled = false;
        QString project;
        QString password;
        int read = -1;
        int ok = -1;
    } seen;
    k52::ui::ModalHookScope hook([&](QDialog& shown) {
        if (auto* progress = dynamic_cast<CIhmDlgAttenteProgress*>(&shown)) {
            QTimer::singleShot(0, progress, [progress, &seen] {
                auto* cancel = progress->Item<QPushButton>(CIhmDlgAttenteProgress::kCancel);
                if (!cancel || !cancel->isVisible() || !cancel->isEnabled())
                    return;
                seen.cancelled = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
            });
            return shown.exec();
        }
        auto* sheet = dynamic_cast<CIhmDiagnostiqueSheet*>(&shown);
        if (!sheet)
            return int(k52::ui::kIdCancel);
        sheet->SetActivePage(1);
        auto value = [](k52::ui::ControlRegistry& page, int id) { return page.Item<QLineEdit>(id)->text(); };
        seen.project = value(*sheet->m_PageApplication, CIhmDiagnostiqueApplicationPage::kProject);
        seen.password = value(*sheet->m_PageApplication, CIhmDiagnostiqueApplicationPage::kPassword);
        seen.read = sheet->m_bApplicationRead;
        seen.ok = sheet->m_bApplicationOk;
        return int(k52::ui::kIdOk);
    });
    EXPECT_TRUE(Run(kCmdControllerDiagnostic));
    emulator->ClearFaults();
    emulator->ReleaseHeldReplies();
    ASSERT_TRUE(seen.cancelled) << "the read's progress showed with its Cancel";
    EXPECT_EQ(Shown(), QStringList()) << "nothing said of the cut exchange";
    EXPECT_EQ(seen.read, 0);
    EXPECT_EQ(seen.ok, 0);
    EXPECT_EQ(seen.project, QStringLiteral("?"));
    EXPECT_EQ(seen.password, QStringLiteral("?"));
}

// The batch tasks over the window's own services: the status report reads
// the emulated controller through the real loader, names it from the
// catalogue and reads its program behind the password check and the wait
// dialog; the configuration task's port reaches the session through the
// window's link set-up.
using BatchOnWorkshop = CatalogueConnectedWorkshop;

struct KeptWindowHost : IBatchHost {
    bool HasMainWindow() override { return true; }
    void HideMainWindow() override {}
    void PushSilentMode() override {}
    void PopSilentMode() override {}
    void DestroyMainFrame() override { ++destroyed; }
    int destroyed = 0;
};

// A program whose author is "Me" and whose title is "Pompe", marked as held.
void HoldAProgram(k52emu::ControllerState& state)
{
    state.Store(AddressSpace::Base, k52emu::kConfigTable + 128, {'M', 'e'});
    state.Store(AddressSpace::Base, k52emu::kConfigTable + 160, {'P', 'o', 'm', 'p', 'e'});
    CatalogueConnectedWorkshop::MarkProgramHeld(state);
}

TEST_F(BatchOnWorkshop, TheStatusReportAndThePortTaskUseTheWindowsServices)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    // The program's header in the controller's configuration table.
    emulator->WithState(HoldAProgram);
    ASSERT_TRUE(workshop->BatchControllerServices().createDevFromIdentite);
    ASSERT_TRUE(workshop->BatchControllerServices().waitDialog);
    auto* own = dynamic_cast<CBatchRoad*>(workshop->BatchRoad());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Context().comm, workshop->CommSetup()) << "the window's link set-up serves the port task";

    CLoaderControllerInfo controller([this] { return Frame().GetCurrentDllChargeur(); },
                                     workshop->BatchControllerServices());
    KeptWindowHost keptWindow;
    std::array<QString, 5> texts;
    BatchTaskContext context;
    context.texts = &texts;
    context.dataFolder = folder.path() + u'/';
    context.host = &keptWindow;
    context.controller = &controller;
    context.comm = workshop->CommSetup();
    context.timeStamp = [] { return QStringLiteral("STAMP"); };
    QString console;
    context.standardOutput = [&console](const QByteArray& bytes) { console += QString::fromUtf8(bytes); };
    CBatchRoad road(context);

    const QString status = folder.filePath(QStringLiteral("st.txt"));
    texts[CDevCommandLine::kStatusFile] = status;
    EXPECT_EQ(road.Run(), 1);
    QFile file(status);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Demande Status\nType de contrôleur : ") + described->GetName() +
                                u'\n'))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Etat du contrôleur : "))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Nom du Projet : Pompe\n")) &&
                report.contains(QStringLiteral("Auteur : Me\n")))
        << "the program is read behind the password check: " << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Mot de passe : Non\n")));
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n==> Exécution terminée avec succès.\n"))) << report.toStdString();
    EXPECT_EQ(keptWindow.destroyed, 1);

    texts = {};
    QDir().mkpath(folder.filePath(QStringLiteral("K7User")));
    QFile ini(folder.filePath(QStringLiteral("K7User/port.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[COMM_SETUP]\nCOM=12\n");
    ini.close();
    texts[CDevCommandLine::kConfigFile] = QStringLiteral("port.ini");
    EXPECT_EQ(road.Run(), 1);
    EXPECT_TRUE(console.contains(QStringLiteral("Port COM :\nCOM12\nOK\n"))) << console.toStdString();
    EXPECT_EQ(GetGestSessionComm()->GetSession(nullptr)->Params().GetPortCom(), QStringLiteral("COM12"));

    // A value that names no port is logged as the file gives it, then the
    // window's link set-up refuses it: the session keeps its port.
    for (const QString& value : {QStringLiteral("abc"), QStringLiteral("3;rm"), QStringLiteral("/../../dev/sda")}) {
        SCOPED_TRACE(value.toStdString());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ini.write("[COMM_SETUP]\nCOM=" + value.toUtf8() + '\n');
        ini.close();
        console.clear();
        EXPECT_EQ(road.Run(), 0);
        EXPECT_TRUE(console.contains(QStringLiteral("Port COM :\nCOM") + value + QStringLiteral("\nErreur\n")))
            << console.toStdString();
        EXPECT_EQ(GetGestSessionComm()->GetSession(nullptr)->Params().GetPortCom(), QStringLiteral("COM12"));
    }
}

// A controller fresh from the factory, reached over TCP, holds no program:
// the report says so with its question marks, never with the figures of the
// erased memory (a cycle of 0 and no password), and the task succeeds.
TEST_F(BatchOnWorkshop, AControllerWithoutProgramIsReportedWithQuestionMarks)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    CLoaderControllerInfo controller([this] { return Frame().GetCurrentDllChargeur(); },
                                     workshop->BatchControllerServices());
    KeptWindowHost keptWindow;
    std::array<QString, 5> texts;
    BatchTaskContext context;
    context.texts = &texts;
    context.dataFolder = folder.path() + u'/';
    context.host = &keptWindow;
    context.controller = &controller;
    context.timeStamp = [] { return QStringLiteral("STAMP"); };
    context.standardOutput = [](const QByteArray&) {};
    CBatchRoad road(context);
    const QString status = folder.filePath(QStringLiteral("st.txt"));
    texts[CDevCommandLine::kStatusFile] = status;

    EXPECT_EQ(road.Run(), 1);
    QFile file(status);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    const QString cycle = QStringLiteral("\nDurée du cycle de base du contrôleur : ? x %1 ms\n")
                              .arg(described->Record().Temps.IncrementCycleBaseK7);
    EXPECT_TRUE(report.contains(cycle)) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nMot de passe :  ? \n"))) << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("\nNom du Projet : \nVersion : 0.0\nAuteur : \n"))) << report.toStdString();
    EXPECT_TRUE(report.endsWith(QStringLiteral("\n==> Exécution terminée avec succès.\n"))) << report.toStdString();
    // The read stopped at the table: the blank program memory was never asked for.
    for (const k52emu::LogEntry& entry : emulator->Log())
        EXPECT_FALSE(entry.kind == k52emu::RequestKind::Read && entry.address == 0x70000) << "the program was read";
}


// The person cancels the wait of the status report's program read; the
// controller answers meanwhile and the read ends well, yet the report goes
// on as for a program not read: the program's lines say nothing of it.
TEST_F(BatchOnWorkshop, ACancelledProgramReadLeavesTheProgramOutOfTheStatusReport)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    emulator->WithState(HoldAProgram);
    // Held, the program's answer outlasts the moment the wait shows; the
    // wait lets it go.
    emulator->AddFault(HoldingTheProgram());
    ControllerInfoServices services = workshop->BatchControllerServices();
    int waits = 0;
    services.waitDialog = [&](const QString&, k52::platform::Event& done) {
        ++waits;
        emulator->ReleaseHeldReplies();
        done.Wait();
        return false;
    };
    CLoaderControllerInfo controller([this] { return Frame().GetCurrentDllChargeur(); }, services);
    KeptWindowHost keptWindow;
    std::array<QString, 5> texts;
    BatchTaskContext context;
    context.texts = &texts;
    context.dataFolder = folder.path() + u'/';
    context.host = &keptWindow;
    context.controller = &controller;
    context.timeStamp = [] { return QStringLiteral("STAMP"); };
    context.standardOutput = [](const QByteArray&) {};
    CBatchRoad road(context);
    const QString status = folder.filePath(QStringLiteral("st.txt"));
    texts[CDevCommandLine::kStatusFile] = status;

    EXPECT_EQ(road.Run(), 1);
    EXPECT_EQ(waits, 1);
    QFile file(status);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(report.contains(QStringLiteral("Type de contrôleur : ") + described->GetName() + u'\n'))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Nom du Projet : \n")) && report.contains(QStringLiteral("Auteur : \n")))
        << report.toStdString();
    EXPECT_TRUE(report.contains(QStringLiteral("Mot de passe :  ? \n"))) << report.toStdString();
    EXPECT_EQ(Shown(), QStringList());
}

}  // namespace
using namespace controller_commands_test;

namespace controller_commands_test {

// Waits that pass at once: each pause moves the clock, a worker's event is
// looked at without waiting (the dialog then runs until the worker ends).
class SteppedFirmwareClock : public IFirmwareClock {
public:
    std::uint32_t TickCount() override { return now; }
    void Sleep(std::uint32_t milliseconds) override
    {
        pauses.push_back(milliseconds);
        now += milliseconds;
    }
    // The first look at a load always finds it running, as on a real serial
    // link: its progress dialog shows, whatever the machine's speed.
    bool WaitEvent(k52::platform::Event&, std::uint32_t) override { return false; }
    std::uint32_t now = 1000;
    std::vector<std::uint32_t> pauses;
};

// The window connected to the emulator on a pseudo-terminal as serial port
// COM3, the emulated controller identified as a plain base of software
// 1.2.03 whose firmware packages are found in a temporary program folder.
struct SerialFirmwareUpdate : ConnectedWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(LibrariesLoaded());
        ASSERT_TRUE(workshop->Frame() || workshop->Create());
        emulator.emplace(k52emu::EmulatorOptions{});
        ASSERT_TRUE(emulator->StartPty()) << emulator->Error();
        emulator->WithState([](k52emu::ControllerState& state) {
            state.Store(AddressSpace::Base, k52emu::kProductRange, {4, 'S', 'R', '3', 'B', '2', '6', '1', ' '});
        });
        config.WriteIni("[SerialPorts]\nCOM3=" + emulator->PtyPath() + "\n");
        CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
        session->SetLinkKind(kCommLinkSerial);
        session->SetPortCom(QStringLiteral("COM3"));
        loader = Frame().GetCurrentDllChargeur();
        ASSERT_NE(loader, nullptr);
        loader->SetErrorDisplay(1);

        controller.name = QStringLiteral("VX 12");
        CDevModeFonc& mode = controller.AddOperatingMode();
        mode.number = 2;
        mode.firmwareName = QStringLiteral("FWT");
        mode.baseFirmware[0] = 1;
        DES_K7& record = controller.Record();
        record.HardwareCode = 7;
        record.VersBootLoad = 1;
        record.IdceBootLoad = 2;
        record.VersFW = 1;
        record.IdceFW = 2;
        controller.SetCommVariant(0);
        SetExeDirectoryOverride(programFolder.path());

        CFirmwareUpdate& firmware = *workshop->FirmwareUpdate();
        firmware.Services().clock = &clock;
        firmware.Services().identify = [this](CIdentiteCible& target) {
            ++identifications;
            target.base = &controller;
            // Boot loader and firmware both at 1.2.03.
            target.baseVersions = {};
            for (const std::size_t at : {6, 9}) {
                target.baseVersions[at] = 1;
                target.baseVersions[at + 1] = 2;
                target.baseVersions[at + 2] = 3;
            }
            target.statusFlags = 0x04;  // no language probe, the question asked
            target.runningState = 0;
            return static_cast<int>(CIdentiteCible::kIdentified);
        };
    }
    ~SerialFirmwareUpdate() override
    {
        SetExeDirectoryOverride(QString());
        if (workshop && workshop->FirmwareUpdate())
            workshop->FirmwareUpdate()->Services().clock = nullptr;
    }

    // A package of sections 1 to 4 of version 1.2.`revision`, each section
    // `bytes` of its own pattern (section 2 `firmwareBytes` when given),
    // named as the search for this controller in language 0 expects. Each
    // section's data begins with the section's head, where the emulated
    // controller reads the version it then runs.
    std::vector<Bytes> WritePackage(std::uint8_t revision, std::size_t bytes, std::size_t firmwareBytes = 0)
    {
        std::vector<Bytes> payloads;
        Bytes package;
        for (int section = 1; section <= 4; ++section) {
            const DevSectionHeader head = Header(7, 2, 1, 2, revision);
            Bytes payload(section == 2 && firmwareBytes ? firmwareBytes : bytes);
            for (std::size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<std::uint8_t>(section * 37 + i * 11 + revision);
            const Bytes headBytes = {static_cast<std::uint8_t>(head.kind >> 8), static_cast<std::uint8_t>(head.kind),
                                     head.hardwareCode, head.mode, head.major, head.minor, head.revision};
            std::copy(headBytes.begin(), headBytes.end(), payload.begin());
            const Bytes written = Section(head, payload);
            package.insert(package.end(), written.begin(), written.end());
            payloads.push_back(payload);
        }
        QFile file(programFolder.filePath(
            QStringLiteral("FWT/FWT_1_A_%1_7_2_0ABCDEFGHI.bk7").arg(revision, 2, 10, QLatin1Char('0'))));
        QDir(programFolder.path()).mkpath(QStringLiteral("FWT"));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char*>(package.data()), static_cast<qint64>(package.size()));
        return payloads;
    }
    Bytes Memory(std::uint32_t address, std::size_t count)
    {
        Bytes bytes;
        emulator->WithState([&](k52emu::ControllerState& state) {
            const k52emu::Bytes read = state.Read(AddressSpace::Base, address, count);
            bytes.assign(read.begin(), read.end());
        });
        return bytes;
    }

    // The controller runs software 1.2.03 in every part, and the
    // identification reads its versions through the loader, as the
    // identity's own read does.
    void IdentifyThroughTheLoader()
    {
        emulator->WithState([](k52emu::ControllerState& state) {
            k52emu::AcceptFirmwareLoads(state);
            for (const std::uint32_t at : {83u, 86u, 302u, 305u})
                state.Store(AddressSpace::Base, k52emu::kIdentity + at, {1, 2, 3});
        });
        CFirmwareUpdate& firmware = *workshop->FirmwareUpdate();
        firmware.Services().identify = [this](CIdentiteCible& target) {
            ++identifications;
            target.base = &controller;
            target.statusFlags = 0x04;  // no language probe, the question asked
            target.runningState = 0;
            IConnexionLoader* bridge = GetGestSessionComm()->GetSession(nullptr)->GetDllChargeur();
            if (!bridge || ReadVersionBytes(*bridge, target.statusFlags, target.baseVersions) != 3)
                return static_cast<int>(CIdentiteCible::kNoLink);
            return static_cast<int>(CIdentiteCible::kIdentified);
        };
    }
    // A communicating controller, whose packages carry its daughter board's
    // boot loader and software of the same version.
    void FitDaughterBoard()
    {
        controller.SetCommVariant(1);
        DES_K7& record = controller.Record();
        record.VersBootLoadFille = 1;
        record.IdceBootLoadFille = 2;
        record.VersFWFille = 1;
        record.IdceFWFille = 2;
        // Without a description the loader reads the state word of a
        // controller with little-endian fields.
        emulator->WithState([](k52emu::ControllerState& state) {
            state.SetLittleEndianWords(true);
            state.SetDaughterBoard(true);
        });
    }
    // Chooses the package of `version` in the choice dialog; the progress
    // dialog runs to its end by the test's timers, `onTick` called at each.
    k52::ui::ModalHook ChoosingThenRunning(const QString& version,
                                           std::function<void(CIhmDlgAttenteProgressMAJFirmware&)> onTick = {})
    {
        return [version, onTick](QDialog& dialog) {
            if (auto* progress = dynamic_cast<CIhmDlgAttenteProgressMAJFirmware*>(&dialog)) {
                // Run again for each load, as a modal run starts.
                progress->setResult(0);
                QElapsedTimer guard;  // a hang guard only
                guard.start();
                while (progress->result() == 0 && guard.elapsed() < 60000) {
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                    progress->OnTimer();
                    if (onTick)
                        onTick(*progress);
                }
                return progress->result();
            }
            auto& choice = dynamic_cast<CIhmDlgChoixFirmware&>(dialog);
            auto* list = choice.Item<QListWidget>(CIhmDlgChoixFirmware::kControllerList);
            const QList<QListWidgetItem*> found = list->findItems(version, Qt::MatchExactly);
            if (found.isEmpty())
                return choice.result();
            list->setCurrentItem(found.front());
            QTest::mouseClick(choice.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
            return choice.result();
        };
    }

    QTemporaryDir programFolder;
    SteppedFirmwareClock clock;
    CDevVexa controller;
    CDllK52DC46* loader = nullptr;
    int identifications = 0;
};

}  // namespace

// End to end over the serial link: the firmware command's choice dialog
// lists the program folder's packages, its OK sends the chosen one's boot
// loader and firmware through the real bridge, converter, loader and serial
// stand-in to the emulated controller, which stores each where the loader
// writes it.
TEST_F(SerialFirmwareUpdate, TheChosenPackageReachesTheControllerOverTheSerialLink)
{
    const std::vector<Bytes> older = WritePackage(4, 300);
    const std::vector<Bytes> newer = WritePackage(9, 700);
    QStringList listed;
    // Each run of the progress dialog: its bar's range and final position.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progressSteps;
    k52::ui::ModalHookScope hook([&](QDialog& dialog) {
        if (auto* progress = dynamic_cast<CIhmDlgAttenteProgressMAJFirmware*>(&dialog)) {
            QElapsedTimer guard;  // a hang guard only
            guard.start();
            while (progress->result() == 0 && guard.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                progress->OnTimer();
            }
            progressSteps.emplace_back(progress->GetTotal(), progress->GetPosition());
            return progress->result();
        }
        auto& choice = dynamic_cast<CIhmDlgChoixFirmware&>(dialog);
        auto* list = choice.Item<QListWidget>(CIhmDlgChoixFirmware::kControllerList);
        for (int row = 0; row < list->count(); ++row)
            listed << list->item(row)->text();
        list->setCurrentRow(1);
        QTest::mouseClick(choice.Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
        return choice.result();
    });
    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(Run(kCmdUpdateFirmware));

    EXPECT_EQ(listed, (QStringList{QStringLiteral("1.2.04"), QStringLiteral("1.2.09")}));
    // The confirmation names the controller's software and the package's;
    // the notice tells the success.
    QStringList shown;
    for (const auto& box : host.shown())
        shown << box.text;
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("1.2.03"))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("1.2.09"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], Text(38210));
    EXPECT_EQ(host.unused(), 0u);
    // Without a daughter board the boot loader then the firmware, each under
    // the progress dialog, whose bar the loader's reports move on, then the
    // pause before the dialog closes.
    ASSERT_EQ(progressSteps.size(), 2u);
    EXPECT_GT(progressSteps[0].first, 0u);
    EXPECT_EQ(progressSteps[1].first, progressSteps[0].first);
    EXPECT_GT(progressSteps[1].second, progressSteps[0].second);
    EXPECT_LE(progressSteps[1].second, progressSteps[1].first);
    EXPECT_EQ(Memory(0x08110000, newer[0].size()), newer[0]);
    EXPECT_EQ(Memory(0x08000000, newer[1].size()), newer[1]);
    EXPECT_EQ(clock.pauses, (std::vector<std::uint32_t>{1000}));
    EXPECT_GE(identifications, 2) << "identified before the choice and again after the update";
    // The session was left closed: the next operation identifies the
    // controller's new software on a new connection.
    EXPECT_EQ(GetGestSessionComm()->GetSession(nullptr)->GetState(), CSessionComm::kClosed);
}

// The loader's report after each block sent reaches the firmware dialog's
// bar while the transfer runs, and the end of each part leaves it where the
// parts so far end: with the 4th block of the daughter board's boot loader
// held by the controller, the bar the window shows stands past the base's
// boot loader, its software and 3 blocks of the board's, short of its end.
TEST_F(SerialFirmwareUpdate, TheBarMovesOnWhileTheFirmwareIsSent)
{
    struct ProgressAsInTheProgram {
        ProgressAsInTheProgram()
        {
            CDllDC46::SetProgressCallbacks(LoaderProgressCallback, FirmwareProgressCallback);
            SetDllProgressHost(&GetProgressState());
        }
        ~ProgressAsInTheProgram()
        {
            SetDllProgressHost(nullptr);
            CDllDC46::SetProgressCallbacks(nullptr, nullptr);
        }
    } progressAsInTheProgram;
    FitDaughterBoard();
    IdentifyThroughTheLoader();
    constexpr std::uint32_t kBlock = 2048;
    constexpr std::uint32_t kPartBytes = 6 * kBlock;
    constexpr std::uint32_t kFirmwareBytes = 44 * kBlock;
    constexpr std::uint32_t kHeldBlock = 3;
    WritePackage(9, kPartBytes, kFirmwareBytes);
    // Each section's data and its checksum go to the controller.
    const std::uint32_t part = kPartBytes + 4;
    const std::uint32_t firmware = kFirmwareBytes + 4;
    const std::uint32_t total = 3 * part + firmware;
    k52emu::FaultRule holding;
    holding.kind = k52emu::RequestKind::Write;
    holding.address = 0x48000000 + kHeldBlock * kBlock;
    holding.times = 1;
    holding.fault = k52emu::Fault::HoldReply;
    emulator->AddFault(holding);
    const auto heldArrived = [this, &holding] {
        for (const k52emu::LogEntry& entry : emulator->Log())
            if (entry.kind == k52emu::RequestKind::Write && entry.address == *holding.address)
                return true;
        return false;
    };
    struct Seen {
        std::uint32_t position = 0;
        std::uint32_t maximum = 0;
        int shownEnd = -1;    // where the bar's colour ends on screen
        int expectedEnd = 0;  // where the position puts it
    };
    std::optional<Seen> held;
    k52::ui::ModalHookScope hook(ChoosingThenRunning(QStringLiteral("1.2.09"), [&](CIhmDlgAttenteProgressMAJFirmware& dialog) {
        if (held || !heldArrived())
            return;
        dialog.show();
        // The reports of the blocks before the held one were sent before it:
        // the window's loop takes them, then paints.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        CIhmCtrlProgress& bar = *dialog.Bar();
        Seen seen{bar.GetPos(), bar.GetMaximum()};
        const QImage frame = ShownFrame(bar);
        if (!frame.isNull() && seen.maximum) {
            // Above the percentage, on the row under the frame's top line.
            const int inner = frame.width() - 2;
            seen.expectedEnd = 1 + static_cast<int>(std::int64_t(inner) * seen.position / seen.maximum);
            seen.shownEnd = 1;
            while (seen.shownEnd < frame.width() - 1 &&
                   frame.pixelColor(seen.shownEnd, 2) == CIhmCtrlProgress::kBarColour)
                ++seen.shownEnd;
        }
        held = seen;
        emulator->ReleaseHeldReplies();
    }));
    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(Run(kCmdUpdateFirmware));
    // A hang guard: the held block goes out whatever happened.
    emulator->ReleaseHeldReplies();

    QStringList shown;
    for (const auto& box : host.shown())
        shown << box.text;
    ASSERT_TRUE(held) << "the firmware's transfer reached the held block under the dialog: "
                      << shown.join(u'|').toStdString();
    EXPECT_EQ(held->maximum, total);
    EXPECT_GE(held->position, part + firmware + kHeldBlock * kBlock) << "the blocks sent are counted";
    EXPECT_LT(held->position, part + firmware + (kHeldBlock + 1) * kBlock) << "and counted once";
    EXPECT_NEAR(held->shownEnd, held->expectedEnd, 2) << "the window shows the bar where it stands";
    EXPECT_EQ(host.shown().back().text, Text(38210));
}

// A controller with a daughter board takes the four parts of its package,
// its board answering ready once selected, and from then on reports the
// versions it was given: the next update's question names 1.2.09 as the
// controller's software.
TEST_F(SerialFirmwareUpdate, TheDaughterBoardTakesItsPartsAndTheNewVersionShowsNext)
{
    FitDaughterBoard();
    IdentifyThroughTheLoader();
    const std::vector<Bytes> parts = WritePackage(9, 700);
    k52::ui::ModalHookScope hook(ChoosingThenRunning(QStringLiteral("1.2.09")));
    host.Answer(k52::platform::kAnswerYes);
    EXPECT_TRUE(Run(kCmdUpdateFirmware));
    QStringList shown;
    for (const auto& box : host.shown())
        shown << box.text;
    ASSERT_EQ(shown.size(), 2) << shown.join(u'|').toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("1.2.03"))) << shown[0].toStdString();
    EXPECT_EQ(shown[1], Text(38210)) << "every part loaded";
    EXPECT_EQ(Memory(0x08110000, parts[0].size()), parts[0]);
    EXPECT_EQ(Memory(0x08000000, parts[1].size()), parts[1]);
    Bytes board;
    emulator->WithState([&](k52emu::ControllerState& state) {
        for (const std::uint32_t at : {0x48000000u, 0x48018000u}) {
            const k52emu::Bytes read = state.Read(AddressSpace::Extended, at, 700);
            board.insert(board.end(), read.begin(), read.end());
        }
        EXPECT_FALSE(state.Selected().has_value()) << "the board released";
    });
    Bytes expected = parts[2];
    expected.insert(expected.end(), parts[3].begin(), parts[3].end());
    EXPECT_EQ(board, expected);
    EXPECT_EQ(Memory(k52emu::kIdentity + 83, 6), (Bytes{1, 2, 9, 1, 2, 9})) << "its boot loader and software";
    EXPECT_EQ(clock.pauses, (std::vector<std::uint32_t>{5000, 1000})) << "the board's pause, then the closing one";

    // The next update: the controller's software is the one loaded.
    host.Answer(k52::platform::kAnswerNo);
    EXPECT_TRUE(Run(kCmdUpdateFirmware));
    ASSERT_EQ(host.shown().size(), 3u);
    const QString question = host.shown().back().text;
    EXPECT_FALSE(question.contains(QStringLiteral("1.2.03"))) << question.toStdString();
    EXPECT_EQ(question.count(QStringLiteral("1.2.09")), 2) << question.toStdString();
    EXPECT_EQ(host.unused(), 0u);
}

// The software update of a running controller as the identification finds
// it: the person is asked whether to stop it and, answering yes, it is
// stopped before the files are chosen; answering no leaves it running and
// ends the update. A scripted update stops it without a word.
using RunningControllerUpdate = CatalogueConnectedWorkshop;

TEST_F(RunningControllerUpdate, TheControllerIsStoppedOnlyWhenThePersonSaysSoOrAScriptRuns)
{
    const std::unique_ptr<CDevVexa> described = IdentifyAsFirstChoice();
    ASSERT_TRUE(described);
    QTemporaryDir packages;
    const QString package = WriteFirmwarePackage(packages.filePath(QStringLiteral("base.bin")), 5);
    const QString question = Text(37542) + u'\n' + Text(41452);
    struct Case {
        const char* situation;
        FirmwarePaths paths;  // any given: scripted
        int answer;           // to the question; 0: none expected
        bool stopped;
        bool choiceShown;
    };
    const Case cases[] = {
        {"stopped when the person says yes", {}, k52::platform::kAnswerYes, true, true},
        {"left running when the person says no", {}, k52::platform::kAnswerNo, false, false},
        {"stopped without a word by a script", {package, {}, {}}, 0, true, false},
    };
    CFirmwareUpdate& firmware = *workshop->FirmwareUpdate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.situation);
        emulator->WithState([](k52emu::ControllerState& state) { state.SetStateWord(state.StateWord() | 1u); });
        bool choiceShown = false;
        bool runningAtChoice = true;
        firmware.Services().chooseFirmware = [&](const CIdentiteCible& target) -> std::optional<FirmwarePaths> {
            choiceShown = true;
            runningAtChoice = target.runningState == 1;
            return std::nullopt;
        };
        int checked = 0;
        firmware.Services().checkFirmware = [&](const CDevBinaireDevice&, const CIdentiteCible&, int, bool) {
            ++checked;
            return 0;
        };
        if (c.answer)
            host.Answer(c.answer);
        const auto before = host.shown().size();
        EXPECT_EQ(firmware.DownloadFirmware(c.paths), 0);
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), c.answer ? QStringList{question} : QStringList{});
        EXPECT_EQ(choiceShown, c.choiceShown);
        if (choiceShown) {
            EXPECT_FALSE(runningAtChoice) << "identified again once stopped";
        }
        EXPECT_EQ(checked, c.paths.base.isEmpty() ? 0 : 1) << "the script's package checked after the stop";
        bool running = true;
        emulator->WithState([&](k52emu::ControllerState& state) { running = state.Running(); });
        EXPECT_EQ(running, !c.stopped);
    }
    EXPECT_EQ(host.unused(), 0u);
}
