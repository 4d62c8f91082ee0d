/*
 * Checks that start-up work runs on a thread of its own and has ended by the time its owner joins
 * it or goes out of scope. The first two tests hold the work on promises, so the order of events
 * is forced rather than timed. The later ones cover the splash's wait callback, a session bus
 * connection opened on the worker, and the choice of window systems that open that bus.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include <QCoreApplication>
#include <QDBusConnection>

#include "PrivateBus.h"
#include "TestApplication.h"
#include "app/StartupWarmUp.h"
#include "app/IhmSplashWnd.h"
#include "app/QtShellServices.h"

namespace startup_warm_up_test {

// Work that holds the worker until the test lets it go.
struct HeldWork {
    std::promise<void> started;
    std::promise<void> release;
    // Built from `release`, so it must stay declared after it.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> done = false;
    std::thread::id ranOn;

    CStartupWarmUp::Work Work()
    {
        // The lambda keeps a pointer to this object, so declare the HeldWork before the
        // CStartupWarmUp that runs it. It can run only once, as a second `set_value` would throw.
        return [this] {
            // Written before `started` is set, so a test that has waited on `started` can read it
            // without a race.
            ranOn = std::this_thread::get_id();
            started.set_value();
            released.wait();
            done = true;
        };
    }
};

}  // namespace startup_warm_up_test
using namespace startup_warm_up_test;

TEST(StartupWarmUp, WorksBesideItsStarterAndJoinReturnsOnceTheWorkIsDone)
{
    HeldWork held;
    CStartupWarmUp warmUp(held.Work());
    // The starter goes on while the work is held: the work is not done in line.
    held.started.get_future().wait();
    EXPECT_NE(held.ranOn, std::this_thread::get_id());
    EXPECT_FALSE(held.done);
    held.release.set_value();
    warmUp.Join();
    EXPECT_TRUE(held.done) << "Join returned before the work ended";
    warmUp.Join();  // a second call returns at once
}

TEST(StartupWarmUp, ItsEndWaitsForWorkNeverJoined)
{
    HeldWork held;
    {
        CStartupWarmUp warmUp(held.Work());
        held.started.get_future().wait();
        // Must come before the scope closes, or the destructor would wait forever on held work.
        held.release.set_value();
    }
    EXPECT_TRUE(held.done);
}

TEST(StartupWarmUp, TheSplashWaitsForWhatItsTextNeedsBeforeItIsMade)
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
    // No event loop runs here, so pending deferred deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    CIhmSplashWnd::SetPictureLoader({});
    CIhmSplashWnd::EnableSplashScreen(false);
}

TEST(StartupWarmUp, TheSessionBusOpenedBesideStartUpServesTheWindowsThread)
{
    TestApplication();
    PrivateBus bus;
    ASSERT_TRUE(bus.IsUp());
    QString openedBeside;
    {
        // The temporary scope ends the worker before `openedBeside` is read.
        CStartupWarmUp warmUp([&] { openedBeside = QDBusConnection::sessionBus().baseService(); });
    }
    ASSERT_FALSE(openedBeside.isEmpty()) << "the worker reached no bus";
    // The window's thread gets the connection the worker made, not one of its own.
    EXPECT_EQ(QDBusConnection::sessionBus().baseService(), openedBeside);
}

TEST(StartupWarmUp, OnlyWindowSystemsWhoseAccessibilityUsesTheSessionBusOpenIt)
{
    const struct {
        const char* platform;
        bool opens;
    } cases[] = {{"xcb", true}, {"wayland", true}, {"wayland-egl", true}, {"offscreen", false}, {"minimal", false}, {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CStartupWarmUp::WindowSystemUsesSessionBus(QString::fromLatin1(c.platform)), c.opens) << c.platform;
    TestApplication();
    // The tests' own window system: no bus opened at start.
    EXPECT_FALSE(CStartupWarmUp::OpenSessionBusForAccessibility());
}
