#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <QThread>
#include <QTimer>

#include "RecordingPresenter.h"
#include "TestApplication.h"
#include "app/AppMessages.h"
#include "app/BaseRessources.h"
#include "app/IhmDlgSplash.h"
#include "dll/DllDC46.h"

namespace {

// Resets the platform's routine before the fixture's host goes in, and after.
struct CleanRoutine {
    CleanRoutine() { k52::platform::ResetMessageRoutine(); }
    ~CleanRoutine() { k52::platform::ResetMessageRoutine(); }
};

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
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 84, k52::platform::kMbOk);
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 12, k52::platform::kMbOk);
    f.messages.MessageBoxId2(37078, QStringLiteral("K7dc42"), QStringLiteral("absent"), k52::platform::kMbOk);
    f.messages.MessageBoxIdStr(37095, QStringLiteral("Infos.env"), k52::platform::kMbOk | k52::platform::kMbIconStop);
    f.messages.MessageBoxIdStr(1, QStringLiteral("lost"), k52::platform::kMbOk);
    f.messages.MessageBoxId(38061, k52::platform::kMbOk);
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
    const Asker askers[] = {
        {"application", [&] { return messages.AppMessageBox(QStringLiteral("from a worker"), k52::platform::kMbYesNo); },
         k52::platform::kAnswerNo},
        {"loader bridge", [&] { return loaderBridge.ReportError(10); }, k52::platform::kAnswerOk},
    };
    for (const Asker& asker : askers) {
        SCOPED_TRACE(asker.name);
        ThreadPresenter presenter;
        presenter.answers = {asker.answer};
        k52::platform::ResetMessageRoutine();
        CShellMessageHost host(presenter, {});
        k52::platform::MessageHostScope scope(host);

        std::atomic<int> answer = -1;
        std::atomic<bool> done = false;
        std::thread worker([&] {
            answer = asker.ask();
            done = true;
        });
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
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<CIhmDlgSplash*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shownText = dialog->GetText();
        interval = dialog->GetTimer().interval();
        active = dialog->GetTimer().isActive();
        dialog->OnTimer();  // what the timer does when it fires
        result = dialog->result();
    });
    f.messages.ShowSplashMessage(38119, 0);
    EXPECT_EQ(shownText, QStringLiteral("ON"));
    EXPECT_EQ(interval, 1500);
    EXPECT_TRUE(active);
    EXPECT_EQ(result, QDialog::Accepted);
}

}  // namespace
