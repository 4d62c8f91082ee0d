// The window keeps answering while the controller works: each controller
// command started from the shown window's menu, against an emulated
// controller slow to answer, one that accepts and never answers, and a port
// where nothing listens. A watchdog proves the window's loop answers
// throughout, and the wait dialog is on screen while the command waits.
#include "WorkshopEmulator.h"

#include <chrono>

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include "LoopWatchdog.h"
#include "dialogs/IhmDiagnostiqueSheet.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgCompilation.h"
#include "dialogs/IhmDlgOptionEcriture.h"
#include "dialogs/IhmDlgReglageHorloge.h"
#include "platform/ui/ModalRun.h"
#include "project/ControllerCommands.h"

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kMenuController = 35101;  // "Contrôle&ur"
constexpr std::uint32_t kItemWrite = 35146;       // "&Ecrire vers le contrôleur"
constexpr std::uint32_t kErrorFormat = 37039;     // "%s\n(erreur n° DC46_%d)"
// The emulated controller's delay before each answer: every exchange then
// outlasts the moment after which the wait dialog shows.
constexpr int kSlowAnswerMs = 150;
// The link's time-out these tests give the loader (K52_LOADER_LINK_TIMEOUT_MS).
constexpr int kLinkTimeoutMs = 400;

// Whether a wait or progress dialog is on screen.
bool WaitDialogShown()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && (dynamic_cast<CIhmDlgAttente*>(window) ||
                                    dynamic_cast<CIhmDlgAttenteProgress*>(window) || dynamic_cast<CIhmDlgAnim*>(window)))
            return true;
    return false;
}

// A fault of the emulated controller on every request.
k52emu::FaultRule OnEveryRequest(k52emu::Fault fault, int delayMs = 0)
{
    k52emu::FaultRule rule;
    rule.fault = fault;
    rule.delayMs = delayMs;
    return rule;
}

// A menu item's text without its shortcut.
QString ItemText(const QAction* action)
{
    return action->text().section(u'\t', 0, 0);
}

struct ControllerResponsiveness : CatalogueConnectedWorkshop {
    ControllerResponsiveness() { setenv("K52_LOADER_LINK_TIMEOUT_MS", "400", 1); }
    void SetUp() override
    {
        CatalogueConnectedWorkshop::SetUp();
        described = IdentifyAsFirstChoice();
        ASSERT_TRUE(described);
        described->hardClock = 1;
        Frame().resize(1000, 700);
        Frame().show();
        QCoreApplication::processEvents();
    }

    // The menu bar's menu of the title's text.
    QAction* TopMenu(std::uint32_t title)
    {
        for (QAction* action : Frame().menuBar()->actions())
            if (action->text() == Text(title))
                return action;
        return nullptr;
    }
    // Opens a menu of the bar by clicking its title, as a person does;
    // whether it opened.
    QMenu* OpenMenu(std::uint32_t title)
    {
        // A new menu bar (another document became active) shows once the
        // window's loop has run: a person clicks the bar they see.
        for (int round = 0; round < 100 && !Frame().menuBar()->isVisible(); ++round)
            QCoreApplication::processEvents();
        QAction* top = TopMenu(title);
        if (!top || !top->menu())
            return nullptr;
        QMenuBar* bar = Frame().menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        return top->menu()->isVisible() ? top->menu() : nullptr;
    }
    // Clicks the item of the text in the open menu.
    bool ClickItem(QMenu& menu, std::uint32_t item)
    {
        for (QAction* action : menu.actions()) {
            if (ItemText(action) != Text(item))
                continue;
            if (!action->isEnabled())
                return false;
            QTest::mouseClick(&menu, Qt::LeftButton, {}, menu.actionGeometry(action).center());
            return true;
        }
        return false;
    }
    // The controller menu's item, chosen by clicks under the watchdog.
    bool ChooseWatched(std::uint32_t item)
    {
        QMenu* menu = OpenMenu(kMenuController);
        if (!menu)
            return false;
        watchdog.Begin();
        const bool clicked = ClickItem(*menu, item);
        watchdog.End();
        return clicked;
    }
    int Requests() const { return static_cast<int>(emulator->Log().size()); }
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

    LoopWatchdog watchdog{WaitDialogShown};
    std::unique_ptr<CDevVexa> described;
};

// The dialogs a command opens: the wait and progress dialogs run for real
// until their work ends; the results and write options are accepted as they
// stand (a new project has no file to save first); any other is noted and
// closed with Cancel.
struct ClosedDialogs {
    ClosedDialogs()
        : hook([this](QDialog& shown) {
              if (dynamic_cast<CIhmDlgAnim*>(&shown) || dynamic_cast<CIhmDlgAttenteProgress*>(&shown))
                  return shown.exec();
              if (auto* results = dynamic_cast<CIhmDlgCompilation*>(&shown)) {
                  QTest::mouseClick(results->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                  return results->result();
              }
              if (auto* options = dynamic_cast<CIhmDlgOptionEcriture*>(&shown)) {
                  options->Item<QCheckBox>(CIhmDlgOptionEcriture::kSaveBefore)->setChecked(false);
                  QTest::mouseClick(options->Item<QPushButton>(k52::ui::kIdOk), Qt::LeftButton);
                  return options->result();
              }
              names << QString::fromLatin1(shown.metaObject()->className());
              return int(k52::ui::kIdCancel);
          })
    {
    }
    QStringList names;
    k52::ui::ModalHookScope hook;
};

// Each command as the user chooses it from the menu, against a controller
// slow to answer: the loop answers a posted event within 100 ms at every
// moment, and the wait dialog is on screen from 300 ms on.
TEST_F(ControllerResponsiveness, EachControllerCommandLeavesTheWindowAnsweringWithItsWaitDialog)
{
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
        EXPECT_LT(watchdog.Longest(), 100ms);
        EXPECT_GT(watchdog.Checked(), 0) << "the command outlasted the moment its dialog must show";
        EXPECT_EQ(watchdog.WithoutDialog(), 0);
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
        menuOpenedAgain = OpenMenu(kMenuController) != nullptr;
    });
    second.start(5);
    ASSERT_TRUE(ChooseWatched(35134));
    second.stop();
    ASSERT_TRUE(clickedAgain) << "the wait dialog showed";
    EXPECT_FALSE(menuOpenedAgain);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.names, QStringList{QStringLiteral("CIhmDlgReglageHorloge")}) << "one clock read, one dialog";
    EXPECT_LT(watchdog.Longest(), 100ms);
}

// A controller that takes the connection and never answers, and a port where
// nothing listens: the command ends with the loader's "no answer" message
// within a few link time-outs, not after a blocked minute, and the window
// answers throughout.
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
        const auto started = std::chrono::steady_clock::now();
        ASSERT_TRUE(ChooseWatched(35134));
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(dialogs.names, QStringList()) << "no clock to show";
        EXPECT_EQ(Shown().mid(static_cast<int>(before)), QStringList{ErrorBoxText(kLoaderNoAnswer)})
            << "one message, once: " << Shown().join(u'|').toStdString();
        // Connection, identification and their retries: a few time-outs.
        EXPECT_LT(took, 10 * std::chrono::milliseconds(kLinkTimeoutMs));
        EXPECT_LT(watchdog.Longest(), 100ms);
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
    EXPECT_LT(watchdog.Longest(), 100ms);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(project->IsModified(), modifiedBefore);
}

}  // namespace
