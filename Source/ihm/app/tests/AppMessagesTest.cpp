#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <QThread>
#include <QTimer>

#include "RecordingPresenter.h"
#include "TestApplication.h"
#include "app/AppMessages.h"
#include "app/BaseRessources.h"
#include "app/IhmDlgSplash.h"

namespace {

struct Fixture {
    RecordingPresenter presenter;
    CMessageRoutine routine{presenter, {[] { return true; }, [] { return false; }, [] { return false; },
                                        [] { return QStringLiteral("vexa soft"); }}};
    CAppMessages messages{routine, [](std::uint32_t n) { return CBaseRessources::LoadStringFromModule(nullptr, n); }};
};

TEST(AppMessagesTest, FormatsTextsByNumber)
{
    Fixture f;
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 84, mb::kOk);
    f.messages.MessageBoxDllError(37022, QStringLiteral("Echec"), 12, mb::kOk);
    f.messages.MessageBoxId2(37078, QStringLiteral("K7dc42"), QStringLiteral("absent"), mb::kOk);
    f.messages.MessageBoxIdStr(37095, QStringLiteral("Infos.env"), mb::kOk | mb::kIconError);
    f.messages.MessageBoxIdStr(1, QStringLiteral("lost"), mb::kOk);
    f.messages.MessageBoxId(38061, mb::kOk);
    ASSERT_EQ(f.presenter.shown.size(), 6u);
    EXPECT_EQ(f.presenter.shown[0].text, QString::fromUtf8("Echec\n(erreur n° DC42_84) : Mémoire insuffisante "));
    EXPECT_EQ(f.presenter.shown[1].text, QString::fromUtf8("Echec\n(erreur n° DC42_12)"));
    EXPECT_EQ(f.presenter.shown[2].text, QStringLiteral("Module K7dc42 : absent."));
    EXPECT_EQ(f.presenter.shown[3].text, QString::fromUtf8("Erreur lors de l'accès au fichier : Infos.env"));
    EXPECT_EQ(f.presenter.shown[4].text, QString()) << "an absent number shows an empty message";
    EXPECT_EQ(f.presenter.shown[5].text, QStringLiteral("Oui"));
}

TEST(AppMessagesTest, ABoxAskedByAWorkerIsShownOnTheUiThread)
{
    QApplication& app = TestApplication();
    QThread* shownOn = nullptr;
    struct ThreadPresenter : RecordingPresenter {
        QThread** where;
        int Show(const Box& box) override
        {
            *where = QThread::currentThread();
            return RecordingPresenter::Show(box);
        }
    } presenter;
    presenter.where = &shownOn;
    presenter.answers = {mb::kIdNo};
    CMessageRoutine routine(presenter, {});
    CAppMessages messages(routine, [](std::uint32_t) { return QString(); });

    std::atomic<int> answer = 0;
    std::atomic<bool> done = false;
    std::thread worker([&] {
        answer = messages.AppMessageBox(QStringLiteral("from a worker"), mb::kYesNo);
        done = true;
    });
    while (!done)
        app.processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(answer.load(), mb::kIdNo);
    EXPECT_EQ(shownOn, app.thread());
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
