#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QCoreApplication>

#include "TestApplication.h"
#include "app/FontDatabaseWarmUp.h"
#include "app/IhmSplashWnd.h"
#include "app/QtShellServices.h"

namespace font_database_warm_up_test {

// Work that holds the worker until the test lets it go.
struct HeldWork {
    std::promise<void> started;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> done = false;
    std::thread::id ranOn;

    CFontDatabaseWarmUp::Work Work()
    {
        return [this] {
            ranOn = std::this_thread::get_id();
            started.set_value();
            released.wait();
            done = true;
        };
    }
};

}  // namespace font_database_warm_up_test
using namespace font_database_warm_up_test;

TEST(FontDatabaseWarmUp, WorksBesideItsStarterAndJoinReturnsOnceTheWorkIsDone)
{
    HeldWork held;
    CFontDatabaseWarmUp warmUp(held.Work());
    // The starter goes on while the work is held: the work is not done in line.
    held.started.get_future().wait();
    EXPECT_NE(held.ranOn, std::this_thread::get_id());
    EXPECT_FALSE(held.done);
    held.release.set_value();
    warmUp.Join();
    EXPECT_TRUE(held.done) << "Join returned before the work ended";
    warmUp.Join();  // a second call returns at once
}

TEST(FontDatabaseWarmUp, ItsEndWaitsForWorkNeverJoined)
{
    HeldWork held;
    {
        CFontDatabaseWarmUp warmUp(held.Work());
        held.started.get_future().wait();
        held.release.set_value();
    }
    EXPECT_TRUE(held.done);
}

TEST(FontDatabaseWarmUp, TheSplashWaitsForWhatItsTextNeedsBeforeItIsMade)
{
    TestApplication();
    int calls = 0;
    bool splashExisted = false;
    CIhmSplashWnd::SetPictureLoader([](std::uint32_t) {
        QImage image(120, 80, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    });
    CSplashWindowService splash([&] {
        ++calls;
        splashExisted = CIhmSplashWnd::Current() != nullptr;
    });
    splash.Show();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(splashExisted) << "waited for only after the splash was made";
    EXPECT_TRUE(splash.IsShowing());
    splash.Hide();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CIhmSplashWnd::SetPictureLoader({});
    CIhmSplashWnd::EnableSplashScreen(false);
}
