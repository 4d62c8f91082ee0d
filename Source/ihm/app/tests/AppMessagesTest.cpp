/*
 * Checks the application's messages from the text number to what the user sees. Boxes go through
 * the installed message host to a presenter that records them and returns scripted answers, also
 * when a worker thread asks. Notices take another way: they are real modal dialogs, inspected by
 * callbacks queued before their loop starts and closed by a timer. Hosts and interactions are
 * installed globally, so a test must take its own out again before the objects behind them go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <QLabel>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include "RecordingPresenter.h"
#include "TestApplication.h"
#include "app/AppMessages.h"
#include "app/BaseRessources.h"
#include "app/IhmDlgSplash.h"
#include "app/ShellUserInteraction.h"
#include "dll/DllDC46.h"

namespace {

// Resets the platform's routine before the fixture's host goes in, and after.
struct CleanRoutine {
    CleanRoutine() { k52::platform::ResetMessageRoutine(); }
    ~CleanRoutine() { k52::platform::ResetMessageRoutine(); }
};

// The member order matters. The routine is reset before the host goes in; on the way out the scope
// leaves first, while host and presenter still exist, and the last reset comes after them all.
struct Fixture {
    CleanRoutine clean;
    RecordingPresenter presenter;
    CShellMessageHost host{presenter, {[] { return true; }, [] { return false; }, [] { return QStringLiteral("vexa soft"); }}};
    k52::platform::MessageHostScope scope{host};
    CAppMessages messages{[](std::uint32_t n) { return CBaseRessources::LoadStringFromModule(nullptr, n); }};
};

TEST(AppMessagesTest, FormatsTextsByNumber)
{
    Fixture f;
    // Error 84 has a text of its own, which is appended after the number; error 12 has none, so
    // its message ends at the bracket.
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 84, k52::platform::kMbOk);
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 12, k52::platform::kMbOk);
    f.messages.MessageBoxId2(37078, QStringLiteral("K7dc42"), QStringLiteral("absent"), k52::platform::kMbOk);
    f.messages.MessageBoxIdStr(37095, QStringLiteral("Infos.env"), k52::platform::kMbOk | k52::platform::kMbIconStop);
    f.messages.MessageBoxIdStr(1, QStringLiteral("lost"), k52::platform::kMbOk);
    f.messages.MessageBoxId(38061, k52::platform::kMbOk);
    // Stops the test here if a box is missing, as the indexes below would run past the end.
    ASSERT_EQ(f.presenter.shown.size(), 6u);
    EXPECT_EQ(f.presenter.shown[0].text, QString::fromUtf8("Echec\n(erreur n° DC42_84) : Mémoire insuffisante "));
    EXPECT_EQ(f.presenter.shown[1].text, QString::fromUtf8("Echec\n(erreur n° DC42_12)"));
    EXPECT_EQ(f.presenter.shown[2].text, QStringLiteral("Module K7dc42 : absent."));
    EXPECT_EQ(f.presenter.shown[3].text, QString::fromUtf8("Erreur lors de l'accès au fichier : Infos.env"));
    EXPECT_EQ(f.presenter.shown[4].text, QString()) << "an absent number shows an empty message";
    EXPECT_EQ(f.presenter.shown[5].text, QStringLiteral("Oui"));
}

// Notes the thread each box is shown on.
struct ThreadPresenter : RecordingPresenter {
    std::vector<QThread*> threads;
    int Show(const Box& box) override
    {
        threads.push_back(QThread::currentThread());
        return RecordingPresenter::Show(box);
    }
};

TEST(AppMessagesTest, ABoxAskedByAWorkerIsShownOnTheUiThreadAndAnswersTheWorker)
{
    QApplication& app = TestApplication();
    CAppMessages messages([](std::uint32_t) { return QString(); });
    CDllDC46 loaderBridge;
    struct Asker {
        const char* name;
        std::function<int()> ask;
        int answer;
    };
    // The two ways in expect different answers, No and Ok, so a fixed default answer could not
    // satisfy both.
    const Asker askers[] = {
        {"application", [&] { return messages.AppMessageBox(QStringLiteral("from a worker"), k52::platform::kMbYesNo); },
         k52::platform::kAnswerNo},
        {"loader bridge", [&] { return loaderBridge.ReportError(10); }, k52::platform::kAnswerOk},
    };
    for (const Asker& asker : askers) {
        SCOPED_TRACE(asker.name);
        ThreadPresenter presenter;
        presenter.answers = {asker.answer};
        // Each asker starts from a reset routine, so the host of the previous turn plays no part.
        k52::platform::ResetMessageRoutine();
        CShellMessageHost host(presenter, {});
        k52::platform::MessageHostScope scope(host);

        std::atomic<int> answer = -1;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            answer = asker.ask();
            done = true;
        });
        // The worker waits for an answer that only this thread can give, so events must be
        // processed until it is done; joining at once would block both threads.
        while (!done)
            app.processEvents(QEventLoop::AllEvents, 10);
        worker.join();
        EXPECT_EQ(answer.load(), asker.answer);
        ASSERT_EQ(presenter.threads.size(), 1u);
        EXPECT_EQ(presenter.threads[0], app.thread());
    }
    k52::platform::ResetMessageRoutine();
}

TEST(AppMessagesTest, SplashMessageClosesItselfWithOk)
{
    TestApplication();
    Fixture f;
    QString shownText;
    int interval = 0;
    bool active = false;
    int result = -1;
    // Queued before the notice opens, this runs inside the notice's own modal loop, the only time
    // it is the active modal widget. A failed ASSERT leaves just the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CIhmDlgSplash*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownText = dialog->GetText();
        interval = dialog->GetTimer().interval();
        active = dialog->GetTimer().isActive();
        dialog->OnTimer();  // what the timer does when it fires
        result = dialog->result();
    });
    // A delay of 0 selects the default of 1500 ms checked below. The call returns once the dialog
    // is closed.
    f.messages.ShowSplashMessage(38119, 0);
    EXPECT_EQ(shownText, QStringLiteral("ON"));
    EXPECT_EQ(interval, 1500);
    EXPECT_TRUE(active);
    EXPECT_EQ(result, QDialog::Accepted);
}

// The notice shows above the window in front, with the information icon,
// and its timer, started with the notice's delay, closes it.
TEST(AppMessagesTest, TheNoticeShowsAboveTheWindowInFrontAndItsTimerClosesIt)
{
    TestApplication();
    Fixture f;
    QWidget front;
    front.setWindowTitle(QStringLiteral("front"));
    front.show();

    struct Seen {
        int delay = -1;
        QWidget* owner = nullptr;
        QString text;
        QString icon;
        bool iconDrawn = false;
        bool closed = false;
    };
    std::vector<Seen> seen;
    // Stands in for the real timer: it notes the delay asked for, then queues the inspection for
    // the notice's loop, so the test need not wait 1500 or 2000 ms. The inner lambda copies
    // elapsed, because the parameter is gone by the time it runs.
    f.messages.SetNoticeTimer([&](int milliseconds, std::function<void()> elapsed) {
        seen.emplace_back().delay = milliseconds;
        QTimer::singleShot(0, [&seen, elapsed] {
            auto* notice = qobject_cast<CIhmDlgSplash*>(QApplication::activeModalWidget());
            ASSERT_NE(notice, nullptr);
            // Notices open one after the other, so the last entry belongs to the one on screen.
            Seen& now = seen.back();
            now.owner = notice->parentWidget() ? notice->parentWidget()->window() : nullptr;
            now.text = notice->GetText();
            now.icon = notice->Icon()->accessibleName();
            now.iconDrawn = !notice->Icon()->pixmap().isNull() && notice->Icon()->isVisible();
            elapsed();  // the delay has passed
            // Read after elapsed() has run, so it shows that the callback itself closed the notice
            // with Accepted.
            now.closed = !notice->isVisible() && notice->result() == QDialog::Accepted;
        });
    });
    for (int delay : {0, 2000}) {
        front.activateWindow();
        // The notice's owner is expected to be the window in front, so the test waits until the
        // window system has really activated it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&front));
        f.messages.ShowSplashMessage(38119, delay);
    }
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].delay, 1500);
    EXPECT_EQ(seen[1].delay, 2000);
    for (const Seen& notice : seen) {
        EXPECT_EQ(notice.owner, &front);
        EXPECT_EQ(notice.text, QStringLiteral("ON"));
        EXPECT_EQ(notice.icon, QStringLiteral("Information"));
        EXPECT_TRUE(notice.iconDrawn);
        EXPECT_TRUE(notice.closed);
    }
    EXPECT_TRUE(f.presenter.shown.empty()) << "a notice is no message box";
}

// The object model's notice reaches the shell's notice, never a box.
TEST(AppMessagesTest, TheModelsNoticeIsNoBox)
{
    Fixture f;
    CShellUserInteraction interaction;
    std::vector<std::pair<std::uint32_t, int>> notices;
    interaction.SetNoticeRunner([&](std::uint32_t number, int milliseconds) { notices.emplace_back(number, milliseconds); });
    SetBaseUserInteraction(&interaction);
    ShowSplashMessage(38031, 2000);
    // The global pointer refers to a local object and must be cleared before that object goes out
    // of scope.
    SetBaseUserInteraction(nullptr);
    EXPECT_EQ(notices, (std::vector<std::pair<std::uint32_t, int>>{{38031, 2000}}));
    EXPECT_TRUE(f.presenter.shown.empty());
}

}  // namespace
