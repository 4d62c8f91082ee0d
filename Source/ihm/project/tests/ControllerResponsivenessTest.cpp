// The window keeps answering while the controller works: each controller
// command started from the shown window's menu, against an emulated
// controller slow to answer, one that accepts and never answers, and a port
// where nothing listens. A watchdog proves the window's loop never freezes,
// and the wait dialog is on screen while the command waits.
#include "WatchedControllerMenu.h"
#include "ScopedEnvironment.h"

#include <QFile>
#include <QTimer>

#include "connexion/SessionComm.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "project/ControllerCommands.h"
#include "project/ReadFromController.h"

namespace {

constexpr std::uint32_t kItemWrite = 35146;       // "&Ecrire vers le contrôleur"
constexpr std::uint32_t kItemRead = 35145;        // "&Lire dans le contrôleur"
constexpr std::uint32_t kErrorFormat = 37039;     // "%s\n(erreur n° DC46_%d)"
// The emulated controller's delay before each answer: every exchange then
// outlasts the moment after which the wait dialog shows.
constexpr int kSlowAnswerMs = 150;
// The requests a command sends a controller that never answers before it
// gives up (the identification and its retries): a few, not a minute of them.
constexpr int kFewAttempts = 4;

struct ControllerResponsiveness : WatchedControllerMenu {
    ScopedLinkTimeout linkTimeout{400};
    // The bridge's text of a loader result.
    QString ResultText(std::int32_t code)
    {
        QString text;
        const int display = loader->GetErrorDisplay();
        loader->SetErrorDisplay(0);
        loader->ReportError(code, &text);
        loader->SetErrorDisplay(display);
        return text;
    }

    // The loader's error box of a result: its text and number.
    QString ErrorBoxText(std::int32_t code)
    {
        return Text(kErrorFormat).replace(QStringLiteral("%s"), ResultText(code)).replace(QStringLiteral("%d"),
                                                                                         QString::number(code));
    }
};

// Each command as the user chooses it from the menu, against a controller
// slow to answer: the loop never freezes, and the wait dialog shows while
// the command waits and stays until it ends.
TEST_F(ControllerResponsiveness, EachControllerCommandLeavesTheWindowAnsweringWithItsWaitDialog)
{
    emulator->WithState(MarkProgramHeld);
    emulator->AddFault(OnEveryRequest(k52emu::Fault::Delay, kSlowAnswerMs));
    struct Case {
        const char* what;
        std::uint32_t item;  // the menu item's text
        QString dialog;      // the dialog the command ends in, if any
        std::uint32_t notice;  // the notice it shows at its end, if any
    };
    const Case cases[] = {
        {"clock", 35134, QStringLiteral("CIhmDlgReglageHorloge"), 0},
        {"diagnostic", 35066, QStringLiteral("CIhmDiagnostiqueSheet"), 0},
        {"run with reset", 35144, QString(), 38036},  // "Démarrage du contrôleur réussi."
        {"stop", 35147, QString(), 38037},            // "Arrêt du contrôleur réussi."
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosedDialogs dialogs;
        const int before = Requests();
        const auto shownBefore = host.shown().size();
        ASSERT_TRUE(ChooseWatched(c.item));
        EXPECT_GT(Requests(), before) << "the command reached the controller";
        if (!c.dialog.isEmpty()) {
            EXPECT_EQ(dialogs.names, QStringList{c.dialog});
        }
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
        EXPECT_TRUE(watchdog.DialogSeen()) << "the wait dialog showed while the command waited";
        EXPECT_LT(watchdog.LongestWithoutDialog(), LoopWatchdog::kFreeze);
        QCoreApplication::processEvents();
        EXPECT_FALSE(WaitDialogShown()) << "the wait dialog goes with the command";
        EXPECT_EQ(Shown().mid(static_cast<int>(shownBefore)), c.notice ? QStringList{Text(c.notice)} : QStringList())
            << "no error, only the command's own notice";
    }
}

// A second click while a command waits on the controller reaches nothing:
// it neither opens the menu again nor starts the command a second time.
TEST_F(ControllerResponsiveness, ASecondClickWhileACommandWaitsStartsNothing)
{
    emulator->AddFault(OnEveryRequest(k52emu::Fault::Delay, kSlowAnswerMs));
    ClosedDialogs dialogs;
    bool clickedAgain = false;
    bool menuOpenedAgain = false;
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, [&] {
        if (clickedAgain || !WaitDialogShown())
            return;
        clickedAgain = true;
        menuOpenedAgain = OpenMenu(kControllerMenu) != nullptr;
    });
    second.start(5);
    ASSERT_TRUE(ChooseWatched(35134));
    second.stop();
    ASSERT_TRUE(clickedAgain) << "the wait dialog showed";
    EXPECT_FALSE(menuOpenedAgain);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("CIhmDlgReglageHorloge")}) << "one clock read, one dialog";
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
}

// A controller that takes the connection and never answers, and a port where
// nothing listens: the command ends with the loader's "no answer" message
// after a few requests, each ended by the link's short time-out, and the
// window never freezes.
TEST_F(ControllerResponsiveness, ASilentControllerOrAnEmptyPortFailsWithinTheLinksTimeOut)
{
    const std::uint16_t emptyPort = linktest::FreeLoopbackPort();
    ASSERT_NE(emptyPort, 0);

    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"silent controller", [&] { emulator->AddFault(OnEveryRequest(k52emu::Fault::NoReply)); }},
        {"nothing listens", [&] { GetMapPortEthernet().SetTcpPort(kLoopback, emptyPort); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        ClosedDialogs dialogs;
        const auto before = host.shown().size();
        const int requestsBefore = Requests();
        ASSERT_TRUE(ChooseWatched(35134));
        EXPECT_EQ(dialogs.names, QStringList()) << "no clock to show";
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{ErrorBoxText(kLoaderNoAnswer)})
            << "one message, once: " << Shown().join(u'|').toStdString();
        // Connection, identification and their retries: a few requests, each
        // ended by the link's time-out, not one retried for a minute.
        EXPECT_LE(Requests() - requestsBefore, kFewAttempts);
        EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
    }
}

// A write to a controller that never answers ends with the loader's message
// and leaves the project as it was: its file holds the same bytes, and the
// document has nothing new to save.
TEST_F(ControllerResponsiveness, AWriteToASilentControllerLeavesTheProjectAsItWas)
{
    const QString path = SavedProject(QStringLiteral("plant.pk7"));
    ASSERT_FALSE(path.isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_NE(workshop->FileCommands().OpenDocumentFile(path), nullptr);
    CIhmFrameProjetDoc* project = Only();
    ASSERT_TRUE(project);
    const bool modifiedBefore = project->IsModified();
    emulator->AddFault(OnEveryRequest(k52emu::Fault::NoReply));

    ClosedDialogs dialogs;
    host.Answer(k52::platform::kAnswerYes);  // should the program in the controller be replaced
    const auto shownBefore = host.shown().size();
    ASSERT_TRUE(ChooseWatched(kItemWrite));
    EXPECT_TRUE(Shown().mid(static_cast<int>(shownBefore)).contains(ErrorBoxText(kLoaderNoAnswer)))
        << Shown().join(u'|').toStdString();
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(project->IsModified(), modifiedBefore);
}

// Cancel on the wait for a controller that never answers over a serial
// line: the command ends there, and nothing more reaches the line (the
// connection's close sends nothing while the link is given up), so the
// window is the person's again at once, not after the line's time-outs.
TEST_F(ControllerResponsiveness, CancellingTheWaitOnASilentSerialControllerSendsNothingMore)
{
    emulator.emplace(k52emu::EmulatorOptions{});
    ASSERT_TRUE(emulator->StartPty()) << emulator->Error();
    emulator->WithState(StoreProductRange);
    config.WriteIni("[SerialPorts]\nCOM3=" + emulator->PtyPath() + "\n");
    CSessionComm* session = GetGestSessionComm()->GetSession(nullptr);
    session->SetLinkKind(kCommLinkSerial);
    session->SetPortCom(QStringLiteral("COM3"));
    emulator->AddFault(OnEveryRequest(k52emu::Fault::NoReply));

    ClosedDialogs dialogs;
    int requestsAtCancel = -1;
    QTimer cancel;
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* wait = dynamic_cast<CIhmDlgAttente*>(window);
            auto* button = wait && wait->isVisible() ? wait->Item<QPushButton>(k52::ui::kIdCancel) : nullptr;
            if (requestsAtCancel >= 0 || !button || !button->isVisible() || Requests() == 0)
                continue;
            requestsAtCancel = Requests();
            QTest::mouseClick(button, Qt::LeftButton);
        }
    });
    cancel.start(5);
    ASSERT_TRUE(ChooseWatched(35144));  // run with reset
    cancel.stop();
    ASSERT_GE(requestsAtCancel, 1) << "the wait dialog showed with its Cancel while the request waited";
    QCoreApplication::processEvents();
    EXPECT_EQ(Requests(), requestsAtCancel) << "nothing reached the line after the Cancel";
    EXPECT_FALSE(WaitDialogShown());
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
}

// The read of a program, against a controller that holds its answer to the
// clock's read: the read's progress window is on screen with its Cancel
// while the controller holds that answer, and its Cancel ends the read there,
// with no program built and no box. The next read, with the controller's
// answers let go, builds the program.
TEST_F(ControllerResponsiveness, TheReadsProgressAndItsCancelStandWhileTheControllerHoldsItsClock)
{
    // A program of zeroed zones, which the read takes.
    emulator->WithState([](k52emu::ControllerState& state) {
        state.Fill(k52emu::AddressSpace::Base, k52emu::kApplicationStart, k52emu::kApplicationEnd, 0);
        MarkProgramHeld(state);
    });
    k52emu::FaultRule holdClock = OnEveryRequest(k52emu::Fault::HoldReply);
    holdClock.address = k52emu::kClock;
    emulator->AddFault(holdClock);
    // The read's steps that are not about the wait: the controller is the
    // emulated one, the construction is automatic, and the program built
    // is counted in place of made.
    ControllerReadServices& services = workshop->ReadFromController()->Services();
    services.describeController = [this](const std::uint8_t*) {
        auto description = std::make_unique<CDevVexa>();
        description->Assign(*described);
        return description;
    };
    services.constructionDialog = [](const QString&) { return std::optional<QString>(QString()); };
    int built = 0;
    services.buildProgram = [&built](const ControllerRead&) { return ++built > 0; };
    const auto clockAsked = [this] {
        for (const k52emu::LogEntry& entry : emulator->Log())
            if (entry.address == k52emu::kClock)
                return true;
        return false;
    };

    bool released = false;
    bool progressWhileHeld = false;
    bool waitInsteadOfProgress = false;
    bool cancelPressed = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (released || !clockAsked())
            return;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible())
                continue;
            if (auto* progress = dynamic_cast<CIhmDlgAttenteProgress*>(window)) {
                auto* cancel = progress->Item<QPushButton>(CIhmDlgAttenteProgress::kCancel);
                if (!cancel || !cancel->isVisible() || !cancel->isEnabled())
                    continue;
                progressWhileHeld = true;
                cancelPressed = true;
                QTest::mouseClick(cancel, Qt::LeftButton);
                return;
            }
            // Some other wait stands for the read's progress: the test lets
            // the controller answer so that the read ends.
            if (dynamic_cast<CIhmDlgAttente*>(window)) {
                waitInsteadOfProgress = true;
                released = true;
                emulator->ReleaseHeldReplies();
                return;
            }
        }
    });
    watch.start(5);
    ClosedDialogs dialogs;
    const auto shownBefore = host.shown().size();
    ASSERT_TRUE(ChooseWatched(kItemRead));
    watch.stop();
    EXPECT_TRUE(clockAsked()) << "the read asked the controller for its clock";
    EXPECT_TRUE(progressWhileHeld) << "the read's progress, with its Cancel, showed while the clock's answer was held";
    EXPECT_FALSE(waitInsteadOfProgress) << "no other wait stood for the read's progress";
    EXPECT_TRUE(cancelPressed);
    EXPECT_EQ(built, 0) << "the cancelled read built nothing";
    EXPECT_TRUE(Documents().empty());
    EXPECT_EQ(dialogs.names, QStringList()) << "the read ended at its Cancel";
    EXPECT_EQ(Shown().mid(static_cast<int>(shownBefore)), QStringList()) << "no box after the Cancel";
    EXPECT_LT(watchdog.Longest(), LoopWatchdog::kFreeze);
    QCoreApplication::processEvents();
    EXPECT_FALSE(WaitDialogShown());

    emulator->ClearFaults();
    emulator->ReleaseHeldReplies();
    ASSERT_TRUE(ChooseWatched(kItemRead));
    EXPECT_EQ(built, 1) << Shown().join(u'|').toStdString();
    EXPECT_EQ(dialogs.names, QStringList());
}

}  // namespace
