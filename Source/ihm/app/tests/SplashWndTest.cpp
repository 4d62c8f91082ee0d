/*
 * Checks the splash window shown at start-up: its picture and version text, its single painting,
 * the rule of one at a time, and its end by timer or by hand. The window is reached through static
 * functions, so the fixture sets the static hooks before a test and withdraws them after it.
 * Lifetimes replaces the timer with a list of functions that the test calls itself, and event
 * filters on the application count or hold back paints.
 */
#include <gtest/gtest.h>

#include <functional>

#include <QMainWindow>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include "FlushedFrame.h"
#include "TestApplication.h"
#include "app/BaseRessources.h"
#include "app/IhmSplashWnd.h"
#include "app/RessourcePictures.h"
#include "controls/GfxPictoMaker.h"

namespace splash_wnd_test {

// Texts of the program's own table, and a picture of our choosing.
struct SplashFixture : ::testing::Test {
    SplashFixture()
    {
        // Widgets need an application object, so this comes before the rest of the body.
        TestApplication();
        SetBaseRessources(&ressources);
        InstallBuiltInPictures();  // as the shell's objects do
        CIhmSplashWnd::EnableSplashScreen(true);
        // The loader reads the member when it is called, so a test can change the picture after
        // the fixture is built. It captures this, so the destructor has to withdraw it.
        CIhmSplashWnd::SetPictureLoader([this](std::uint32_t number) {
            requested.push_back(number);
            return picture;
        });
    }
    ~SplashFixture() override
    {
        // The splash is closed and its deferred deletion carried out while the resources are still
        // installed. Only then are the hooks and the resources pointer withdrawn.
        CIhmSplashWnd::HideSplashScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CIhmSplashWnd::SetTimerStart({});
        CIhmSplashWnd::SetPictureLoader({});
        CIhmSplashWnd::EnableSplashScreen(false);
        SetBaseRessources(nullptr);
        ResetPaintObjects();
    }

    QTemporaryDir program;
    CBaseRessources ressources{program.path() + u'/', {}};
    QImage picture = [] {
        QImage image(300, 200, QImage::Format_RGB32);
        image.fill(Qt::darkBlue);
        return image;
    }();
    // Grows with each picture asked for, which shows whether a refused call got as far as loading.
    std::vector<std::uint32_t> requested;
};

}  // namespace
using namespace splash_wnd_test;

TEST_F(SplashFixture, ShowsPicture357WithTheVersionAtItsBottomRight)
{
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    CIhmSplashWnd* splash = CIhmSplashWnd::Current();
    ASSERT_TRUE(splash);
    EXPECT_EQ(requested, std::vector<std::uint32_t>{357});
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->size(), QSize(300, 200));
    EXPECT_TRUE(splash->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(CIhmSplashWnd::VersionText(), QStringLiteral("Version: 1.4.00"));

    const QRect text = splash->VersionRect();
    // The bottom right of a QRect is its last pixel, so a picture of 300 by 200 ends at (299,
    // 199), and a margin of 10 gives (289, 189).
    EXPECT_EQ(text.bottomRight(), QPoint(300 - 1 - 10, 200 - 1 - 10));
    const QImage shown = FlushedFrame(*splash);
    bool white = false;
    for (int y = text.top(); y <= text.bottom() && !white; ++y)
        for (int x = text.left(); x <= text.right() && !white; ++x)
            white = shown.pixelColor(x, y) == Qt::white;
    EXPECT_TRUE(white) << "the version is drawn in white";
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::darkBlue));
}

// Counts the paints the splash gets.
class SplashPaints : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of its objects, so the cast picks
        // out the splash. Returning false lets the paint go on.
        if (event->type() == QEvent::Paint && qobject_cast<CIhmSplashWnd*>(watched))
            ++count;
        return false;
    }
};

TEST_F(SplashFixture, ShowingItPaintsItOnceAndPutsThePictureAndVersionOnTheScreen)
{
    SplashPaints paints;
    qApp->installEventFilter(&paints);
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    qApp->removeEventFilter(&paints);
    EXPECT_EQ(paints.count, 1) << "the picture was drawn again with nothing changed";

    // What the screen shows, as last put there: no event was handled since.
    CIhmSplashWnd* splash = CIhmSplashWnd::Current();
    ASSERT_TRUE(splash);
    const QImage shown = FlushedFrame(*splash);
    ASSERT_EQ(shown.size(), QSize(300, 200));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(Qt::darkBlue));
    const QRect text = splash->VersionRect();
    bool white = false;
    for (int y = text.top(); y <= text.bottom() && !white; ++y)
        for (int x = text.left(); x <= text.right() && !white; ++x)
            white = shown.pixelColor(x, y) == Qt::white;
    EXPECT_TRUE(white) << "the version is not on the screen";
}

TEST_F(SplashFixture, OneAtATimeAndOnlyWhenEnabled)
{
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    CIhmSplashWnd* first = CIhmSplashWnd::Current();
    EXPECT_FALSE(CIhmSplashWnd::ShowSplashScreen());
    EXPECT_EQ(CIhmSplashWnd::Current(), first);
    EXPECT_EQ(requested.size(), 1u) << "the second call made nothing";

    CIhmSplashWnd::HideSplashScreen();
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    CIhmSplashWnd::EnableSplashScreen(false);
    EXPECT_FALSE(CIhmSplashWnd::ShowSplashScreen());
    CIhmSplashWnd::EnableSplashScreen(true);
    EXPECT_TRUE(CIhmSplashWnd::ShowSplashScreen()) << "a new splash while splash stays enabled";
}

TEST_F(SplashFixture, WithoutItsPictureNothingIsShownNorKept)
{
    picture = QImage();
    // A window made for this owner and left behind after the failure would show up among its
    // children.
    QMainWindow owner;
    EXPECT_FALSE(CIhmSplashWnd::ShowSplashScreen(&owner));
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    EXPECT_TRUE(owner.findChildren<CIhmSplashWnd*>().isEmpty());
}

namespace splash_wnd_test {

// The splash's lifetimes as they are started: their length, the paints the
// splash had then, and their ends, which the test calls when it chooses.
struct Lifetimes {
    struct Started {
        int milliseconds = 0;
        int paintsBefore = 0;
        std::function<void()> end;
    };
    SplashPaints paints;
    std::vector<Started> started;
    Lifetimes()
    {
        qApp->installEventFilter(&paints);
        // The end is stored and not run, so the splash stays until the test calls it. The hook
        // captures this and remains set until the fixture clears it, so no splash may be shown
        // once this struct is gone.
        CIhmSplashWnd::SetTimerStart([this](int milliseconds, std::function<void()> end) {
            started.push_back({milliseconds, paints.count, std::move(end)});
        });
    }
    ~Lifetimes() { qApp->removeEventFilter(&paints); }
};

}  // namespace splash_wnd_test

TEST_F(SplashFixture, ClosesItselfAfterOneSecondAndALaterHideIsHarmless)
{
    QMainWindow owner;
    owner.resize(800, 600);
    owner.show();
    Lifetimes lifetimes;
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen(&owner));
    // The QPointer turns null when the window is deleted, which tells a closed window from a
    // deleted one.
    QPointer<CIhmSplashWnd> splash = CIhmSplashWnd::Current();
    EXPECT_EQ(splash->frameGeometry().center(), owner.frameGeometry().center()) << "centred on its owner";
    ASSERT_EQ(lifetimes.started.size(), 1u);
    EXPECT_EQ(lifetimes.started[0].milliseconds, CIhmSplashWnd::kLifetimeMs);
    EXPECT_EQ(lifetimes.started[0].paintsBefore, 0) << "the lifetime counts from the window's creation";
    QCoreApplication::processEvents();
    EXPECT_EQ(CIhmSplashWnd::Current(), splash) << "nothing but its lifetime ends it";

    lifetimes.started[0].end();
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    ASSERT_FALSE(splash.isNull());
    EXPECT_FALSE(splash->isVisible());
    // No event loop is running that would carry out the deferred deletion, so the test does it by
    // hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(splash.isNull()) << "the window deleted itself";
    CIhmSplashWnd::HideSplashScreen();
    // A second end, after the window is deleted, must find nothing to close.
    lifetimes.started[0].end();
}

// Start-up closes the splash before its second is over: the end of that
// second, come while the closed window waits for its deletion, leaves the
// splash shown since then.
TEST_F(SplashFixture, TheLifetimeOfAClosedSplashEndsNoOtherSplash)
{
    Lifetimes lifetimes;
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    CIhmSplashWnd::HideSplashScreen();
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    CIhmSplashWnd* second = CIhmSplashWnd::Current();
    ASSERT_EQ(lifetimes.started.size(), 2u);
    lifetimes.started[0].end();
    EXPECT_EQ(CIhmSplashWnd::Current(), second);
    EXPECT_TRUE(second->isVisible());
    lifetimes.started[1].end();
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
}

// Holds back the splash's paints, as a window manager that is slow to map
// it does, and has the splash closed from within the wait for them, as its
// lifetime's end does on a machine that takes a second to show it.
class SplashClosedUnpainted : public QObject {
public:
    bool closeAsked = false;
    bool destroyed = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || !qobject_cast<CIhmSplashWnd*>(watched))
            return false;
        if (!closeAsked) {
            closeAsked = true;
            connect(watched, &QObject::destroyed, this, [this] { destroyed = true; });
            // Queued, so that the splash is closed from the event loop and not from inside the
            // delivery of its own paint event.
            QMetaObject::invokeMethod(qApp, [] { CIhmSplashWnd::HideSplashScreen(); }, Qt::QueuedConnection);
        }
        // Returning true swallows the paint, so the splash stays unpainted for as long as the
        // filter is installed.
        return true;
    }
};

TEST_F(SplashFixture, ClosedWhileStartUpWaitsForItsPaintTheWaitEnds)
{
    SplashClosedUnpainted closing;
    qApp->installEventFilter(&closing);
    // The result says that the splash was shown, not that it still stands: it is true although the
    // window is already gone.
    EXPECT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    qApp->removeEventFilter(&closing);
    EXPECT_TRUE(closing.closeAsked);
    EXPECT_TRUE(closing.destroyed) << "the splash was deleted while start-up waited for it";
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<CIhmSplashWnd*>(window)) << "the closed splash is gone";
}

TEST_F(SplashFixture, OurOwnPictureIsBuiltIn)
{
    CIhmSplashWnd::SetPictureLoader({});  // the resources' lookup
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen());
    EXPECT_EQ(CIhmSplashWnd::Current()->Picture().size(), QSize(600, 368));
}
