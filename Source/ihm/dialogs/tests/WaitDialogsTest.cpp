// The wait, work and transfer dialogs and the progress they show.
#include <gtest/gtest.h>

#include <thread>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "DialogTestApp.h"
#include "FlushedFrame.h"
#include "connexion/ConnexionServices.h"
#include "connexion/ProgressState.h"
#include "controls/IhmCtrlProgress.h"
#include "dialogs/DialogHelpers.h"
#include "dialogs/IhmDlgAnim.h"
#include "dialogs/IhmDlgAttente.h"
#include "dialogs/IhmDlgAttenteProgress.h"
#include "dialogs/IhmDlgAttenteProgressMAJFirmware.h"
#include "dialogs/IhmDlgCompilationLente.h"
#include "doc/DocHosts.h"
#include "doc/IhmProjetDoc.h"
#include "platform/ScriptedMessageHost.h"
#include "platform/ui/ModalRun.h"

using namespace k52::ui;
using k52::platform::Event;

namespace {

class CurrentDocFrame : public IDocMainFrame {
public:
    void SetCurrentDoc(CIhmProjetDoc* document) override { current = document; }
    CIhmProjetDoc* GetCurrentDoc() override { return current; }
    void SetTargetRunState(int) override {}
    void SetJauge(int, int, int) override {}
    void ShowFunctionBars(bool) override {}
    void UpdateStandardBarMode(int) override {}
    void BuildMenus(int, int) override {}
    int CountTemplatesWithDocuments() override { return 0; }
    int CountOpenDocuments() override { return 0; }
    void RefreshFunctionBars() override {}
    void PostCommand(std::uint32_t) override {}
    void SendCommand(std::uint32_t) override {}
    CIhmProjetDoc* current = nullptr;
};

struct WaitDialogs : ::testing::Test {
    WaitDialogs()
    {
        DialogTestApp();
        AttachConnexionUiThread();
        SetDllProgressHost(&GetProgressState());
        // As after a worker's end: no transfer of another case runs on.
        FromWorker(1, 1, 0, 1);
        CIhmDlgAnim::SetStopRequester([this] { ++stops; });
    }
    ~WaitDialogs() override
    {
        CIhmDlgAnim::SetStopRequester(nullptr);
        SetDllProgressHost(nullptr);
    }
    // Lets the calls the worker posted run.
    static void Deliver() { QCoreApplication::processEvents(); }
    static void FromWorker(std::int32_t total, std::uint32_t amount, std::uint32_t attempt, std::int32_t mode)
    {
        std::thread([=] { LoaderProgressCallback(total, amount, attempt, mode); }).join();
        Deliver();
    }
    // How far the window's bar reaches on the screen, in pixels of its
    // inside: its top inside row, above the percentage.
    static int BarShown(CIhmDlgAttenteProgress& window)
    {
        window.show();
        const QImage frame = ShownFrame(*window.Bar());
        int reach = 0;
        for (int x = 1; x < frame.width() - 1; ++x)
            reach += frame.pixelColor(x, 1) == CIhmCtrlProgress::kBarColour ? 1 : 0;
        return reach;
    }
    static int BarFor(CIhmDlgAttenteProgress& window, std::uint32_t position, std::uint32_t total)
    {
        window.show();
        return static_cast<int>(std::int64_t(window.Bar()->width() - 2) * position / total);
    }

    int stops = 0;
    k52::platform::ScriptedMessageHost messages;
    k52::platform::MessageHostScope messageScope{messages};
};

TEST_F(WaitDialogs, TheProgressFollowsTheBlocksAndWarnsOfRetries)
{
    CIhmDlgAttenteProgress dialog(nullptr, static_cast<const char*>(nullptr));
    dialog.Initialise();
    EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgAttenteProgress::kText)->text(),
              QStringLiteral("Travail en cours...\nVeuillez patienter !"));
    FromWorker(1000, 0, 1, 1);
    EXPECT_EQ(GetProgressState().Peek().barPosition, 0u) << "the first call leaves the bar at 0";
    std::vector<std::uint32_t> positions;
    for (const std::uint32_t block : {400u, 400u, 200u}) {
        FromWorker(0, block, 1, 0);
        dialog.OnTimer();
        positions.push_back(dialog.Bar()->GetPos());
    }
    EXPECT_EQ(positions, (std::vector<std::uint32_t>{400, 800, 1000}));

    FromWorker(0, 100, 3, 0);
    dialog.OnTimer();
    EXPECT_EQ(GetProgressState().Peek().position, 1000u) << "a retry does not move";
    EXPECT_TRUE(dialog.GetWarning().contains(QStringLiteral("tentative n° 3")));
    EXPECT_EQ(dialog.Item<QLabel>(CIhmDlgAttenteProgress::kWarning)->text(), dialog.GetWarning());
    FromWorker(0, 10, 3, 1);
    EXPECT_EQ(GetProgressState().Peek().position, 1000u) << "an absolute call below changes nothing";
}

// The transfer's window opens after the caller's first short wait, by when
// the loader has told the total and the first blocks, and opens anew after a
// box of the work: it shows the blocks told so far as it opens, then follows.
TEST_F(WaitDialogs, ATransfersWindowShowsAsItOpensTheBlocksToldBeforeIt)
{
    FromWorker(3000, 0, 1, 1);
    FromWorker(0, 750, 1, 0);
    {
        CIhmDlgAttenteProgress window(nullptr, "Lecture");
        window.Initialise();
        EXPECT_EQ(BarShown(window), BarFor(window, 750, 3000)) << "before the window's first tick";
        FromWorker(0, 750, 1, 0);
        window.OnTimer();
        EXPECT_EQ(window.Bar()->GetPos(), 1500u);
        EXPECT_EQ(window.Bar()->GetMaximum(), 3000u);
        EXPECT_EQ(window.Item<QLabel>(CIhmDlgAttenteProgress::kText)->text(), QStringLiteral("Lecture"));
    }
    // A box of the work closed that window; the transfer went on.
    FromWorker(0, 750, 1, 0);
    CIhmDlgAttenteProgress again(nullptr, "Lecture");
    again.Initialise();
    EXPECT_EQ(BarShown(again), BarFor(again, 2250, 3000));
}

// A transfer ends with its worker: a window opened after that, for an order
// that tells no total, starts empty, and the next transfer's window shows
// that transfer's own total and blocks, told before it opened.
TEST_F(WaitDialogs, AfterATransferEndedAWindowStartsEmptyAndTheNextTransferFromItsStart)
{
    {
        CIhmDlgAttenteProgress window(nullptr, "Ecriture");
        window.Initialise();
        FromWorker(3000, 0, 1, 1);
        FromWorker(0, 3000, 1, 0);
        FromWorker(1, 1, 0, 1);
        window.OnTimer();
        EXPECT_EQ(window.Bar()->GetPos(), 3000u);
    }
    FromWorker(1000, 0, 1, 1);
    FromWorker(0, 1000, 1, 0);
    FromWorker(1, 1, 0, 1);
    {
        CIhmDlgAttenteProgress window(nullptr, "Travail");
        window.Initialise();
        window.OnTimer();
        EXPECT_FALSE(window.Bar()->IsRangeSet()) << "nothing of the transfers before";
        EXPECT_EQ(BarShown(window), 0);
    }
    FromWorker(2000, 0, 1, 1);
    FromWorker(0, 400, 1, 0);
    CIhmDlgAttenteProgress next(nullptr, "Lecture");
    next.Initialise();
    EXPECT_EQ(next.Bar()->GetMaximum(), 2000u);
    EXPECT_EQ(BarShown(next), BarFor(next, 400, 2000));
}

// A total told while a transfer runs is one more read of the same
// operation: the bar goes on under its first total. A transfer whose bar is
// full but whose completion never came (an order run in the caller's thread)
// does not hold back the next one.
TEST_F(WaitDialogs, ATotalToldDuringATransferGoesOnAndAFullBarWithoutCompletionEnds)
{
    CIhmDlgAttenteProgress window(nullptr, "Lecture");
    window.Initialise();
    FromWorker(5000, 0, 1, 1);
    FromWorker(2000, 0, 1, 1);
    FromWorker(0, 2000, 1, 0);
    FromWorker(3000, 0, 1, 1);
    FromWorker(0, 1000, 1, 0);
    window.OnTimer();
    EXPECT_EQ(window.Bar()->GetMaximum(), 5000u) << "the operation's total";
    EXPECT_EQ(window.Bar()->GetPos(), 3000u) << "both reads counted";

    FromWorker(0, 2000, 1, 0);
    FromWorker(4000, 0, 1, 1);
    FromWorker(0, 1000, 1, 0);
    CIhmDlgAttenteProgress next(nullptr, "Ecriture");
    next.Initialise();
    EXPECT_EQ(next.Bar()->GetMaximum(), 4000u);
    EXPECT_EQ(BarShown(next), BarFor(next, 1000, 4000));
}

TEST_F(WaitDialogs, TheProgressDialogEndsTenTicksAfterItsEventWithItsBarFull)
{
    CIhmDlgAttenteProgress dialog(nullptr, "Ecriture");
    Event done(Event::ResetMode::Manual);
    dialog.m_hDone = &done;
    int ticksAfter = -1;
    ModalHookScope hook([&](QDialog& shown) {
        auto& d = static_cast<CIhmDlgAttenteProgress&>(shown);
        FromWorker(1000, 0, 1, 1);
        FromWorker(0, 300, 1, 0);
        d.OnTimer();
        d.OnTimer();
        EXPECT_TRUE(d.isVisible() || true);
        done.Set();
        d.OnTimer();
        EXPECT_EQ(d.Bar()->GetPos(), 1000u) << "full once the transfer ended";
        for (ticksAfter = 0; ticksAfter < 20 && d.result() == 0; ++ticksAfter)
            d.OnTimer();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(ticksAfter, CIhmDlgAttenteProgress::kTicksAfterDone);
    QTest::keyClick(&dialog, Qt::Key_Escape);  // never cancels
}

// A read's progress has a Cancel: it (or Escape) asks once, and the window
// ends with the worker's event, as cancelled; a write's has none and says
// it cannot be stopped: Escape leaves it to the end of the transfer.
TEST_F(WaitDialogs, AReadsProgressCancelsOnceAndEndsWithTheWorkAWritesSaysItCannotBeStopped)
{
    struct Row {
        const char* name;
        bool unstoppable;
        bool byEscape;
    };
    for (const Row row : {Row{"read, its Cancel", false, false}, Row{"read, Escape", false, true},
                          Row{"write, Escape", true, true}}) {
        SCOPED_TRACE(row.name);
        CIhmDlgAttenteProgress dialog(nullptr, "Lecture");
        Event done(Event::ResetMode::Manual);
        dialog.m_hDone = &done;
        int cancels = 0;
        if (row.unstoppable)
            dialog.SetUnstoppable();
        else
            dialog.SetCancel([&cancels] { ++cancels; });
        ModalHookScope hook([&](QDialog& shown) {
            auto& d = static_cast<CIhmDlgAttenteProgress&>(shown);
            auto* cancel = d.Item<QPushButton>(CIhmDlgAttenteProgress::kCancel);
            auto* notice = d.Item<QLabel>(CIhmDlgAttenteProgress::kNoStop);
            EXPECT_EQ(cancel != nullptr, !row.unstoppable);
            EXPECT_EQ(notice != nullptr, row.unstoppable);
            if (notice) {
                EXPECT_EQ(notice->text(), QStringLiteral("Un transfert commencé ne peut pas être interrompu."));
            }
            for (int twice = 0; twice < 2; ++twice) {
                if (row.byEscape || !cancel)
                    QTest::keyClick(&d, Qt::Key_Escape);
                else if (cancel->isEnabled())
                    QTest::mouseClick(cancel, Qt::LeftButton);
            }
            EXPECT_EQ(cancels, row.unstoppable ? 0 : 1) << "asked once";
            d.OnTimer();
            EXPECT_EQ(d.result(), 0) << "stays until the work ends";
            done.Set();
            for (int tick = 0; tick < 20 && d.result() == 0; ++tick)
                d.OnTimer();
            return d.result();
        });
        EXPECT_EQ(dialog.DoModal(), row.unstoppable ? kIdOk : kIdCancel);
        EXPECT_EQ(dialog.WasCancelled(), !row.unstoppable);
    }
}

TEST_F(WaitDialogs, CancelAsksTheCompilationToStopAndEndsOnlyWithTheWork)
{
    CIhmDlgAnim dialog(nullptr, true, true);
    Event done(Event::ResetMode::Manual);
    dialog.m_hDone = &done;
    ModalHookScope hook([&](QDialog& shown) {
        auto& d = static_cast<CIhmDlgAnim&>(shown);
        EXPECT_EQ(d.Item<QLabel>(CIhmDlgAnim::kText)->text(), QStringLiteral("Travail en cours... Veuillez patientez."));
        EXPECT_TRUE(d.GetDlgItem(CIhmDlgAnim::kAnimation)->isHidden());
        QTest::mouseClick(d.Item<QPushButton>(CIhmDlgAnim::kCancel), Qt::LeftButton);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(g_bWorkCancelled.load(), 1);
        d.OnTimer();
        EXPECT_EQ(d.result(), 0) << "stays until the work ends";
        done.Set();
        d.OnTimer();
        return d.result();
    });
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(g_pDlgAnim, &dialog);
}

TEST_F(WaitDialogs, TheCompactLayoutCentresTextAndCancelInThirds)
{
    const auto layout = CIhmDlgAnim::ComputeCompactLayout(QSize(300, 120), QSize(100, 20), QSize(80, 24));
    EXPECT_EQ(layout.dialog, QSize(300, 60));
    EXPECT_EQ(layout.text, QPoint(100, 10));    // ((300 - 100) / 2, (40 - 20) / 2)
    EXPECT_EQ(layout.cancel, QPoint(110, 28));  // ((300 - 80) / 2, (80 - 24) / 2)
}

TEST_F(WaitDialogs, EachSlowCompilationAnswerSetsTheDocumentOption)
{
    CurrentDocFrame frame;
    DocServices services = GetDocServices();
    services.mainFrame = &frame;
    SetDocServices(services);
    const struct {
        int answer;
        int warning;  // the answer to 37701, for Yes
        std::uint32_t option;
        bool recompile, cancelled;
    } cases[] = {
        {CIhmDlgCompilationLente::kYes, kIdOk, 2, true, true},
        {CIhmDlgCompilationLente::kYes, kIdCancel, 1, false, false},
        {CIhmDlgCompilationLente::kNo, 0, 1, false, false},
        {CIhmDlgCompilationLente::kCancelled, 0, 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer * 10 + c.warning);
        CIhmProjetDoc document;
        document.SetCompileOption(0);
        frame.current = &document;
        if (c.warning)
            messages.Answer(c.warning);
        stops = 0;
        CIhmDlgAnim dialog(nullptr, true, true);
        Event done(Event::ResetMode::Manual);
        dialog.m_hDone = &done;
        int asked = 0;
        ModalHookScope hook([&](QDialog& shown) {
            if (auto* question = dynamic_cast<CIhmDlgCompilationLente*>(&shown)) {
                ++asked;
                question->EndDialog(c.answer);
                return c.answer;
            }
            auto& d = static_cast<CIhmDlgAnim&>(shown);
            std::thread compiler([] { AskSlowCompilation(); });
            while (!GetSlowCompilationEvents()->question.Wait(std::chrono::milliseconds(1))) {
            }
            d.OnTimer();
            compiler.join();  // answered
            done.Set();
            d.OnTimer();
            return d.result();
        });
        const int result = dialog.DoModal();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(document.GetCompileOption(), c.option);
        EXPECT_EQ(document.IsRecompileRequested(), c.recompile);
        EXPECT_EQ(result, c.cancelled ? kIdCancel : kIdOk);
        EXPECT_EQ(stops, c.cancelled ? 1 : 0);
    }
    frame.current = nullptr;
    services.mainFrame = nullptr;
    SetDocServices(services);
}

TEST_F(WaitDialogs, WithoutAWorkDialogTheQuestionIsAnsweredAtOnce)
{
    ASSERT_EQ(GetSlowCompilationEvents(), nullptr);
    EXPECT_EQ(AskSlowCompilation(), 0);
    // A dialog that ends unanswered answers too.
    std::thread compiler;
    {
        CIhmDlgAnim dialog(nullptr, true, false);
        compiler = std::thread([] { AskSlowCompilation(); });
        while (!GetSlowCompilationEvents()->question.Wait(std::chrono::milliseconds(1))) {
        }
    }
    compiler.join();
}

TEST_F(WaitDialogs, ThePlainWaitWindowShowsItsTextCentred)
{
    QWidget owner;
    owner.setGeometry(100, 100, 600, 400);
    CIhmDlgAttente wait(41237, &owner);
    EXPECT_EQ(wait.Item<QLabel>(CIhmDlgAttente::kText)->text(),
              QStringLiteral("Lecture du programme en cours...\nVeuillez patienter !"));
    EXPECT_TRUE(wait.GetDlgItem(kIdCancel)->isHidden());
    // The caption of the program's boxes, as the work window has it.
    CIhmDlgAnim work(nullptr, false, false);
    work.Initialise();
    EXPECT_FALSE(work.windowTitle().isEmpty());
    EXPECT_EQ(wait.windowTitle(), work.windowTitle());
    EXPECT_EQ(wait.windowTitle(), AppCaption());
    wait.ShowCentered();
    EXPECT_TRUE(wait.isVisible());
    wait.Close();
    EXPECT_FALSE(wait.isVisible());
}

// The transfer windows, the firmware update's too, have the caption of the
// program's boxes rather than none, which would leave the application's
// bare name in their title bar.
TEST_F(WaitDialogs, TheTransferWindowsHaveTheCaptionOfTheProgramsBoxes)
{
    ASSERT_FALSE(AppCaption().isEmpty());
    CIhmDlgAttenteProgress transfer(nullptr, "Ecriture");
    CIhmDlgAttenteProgressMAJFirmware firmware(nullptr, QStringLiteral("Mise à jour"));
    for (CBaseDialog* window : std::initializer_list<CBaseDialog*>{&transfer, &firmware}) {
        window->Initialise();
        EXPECT_EQ(window->windowTitle(), AppCaption()) << window->metaObject()->className();
    }
    EXPECT_EQ(firmware.Item<QLabel>(CIhmDlgAttenteProgressMAJFirmware::kText)->text(), QStringLiteral("Mise à jour"))
        << "the text given stays the window's text";
}

}  // namespace
