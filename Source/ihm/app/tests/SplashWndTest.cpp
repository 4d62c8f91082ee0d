#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QMainWindow>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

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
        TestApplication();
        SetBaseRessources(&ressources);
        InstallBuiltInPictures();  // as the shell's objects do
        CIhmSplashWnd::EnableSplashScreen(true);
        CIhmSplashWnd::SetPictureLoader([this](std::uint32_t number) {
            requested.push_back(number);
            return picture;
        });
    }
    ~SplashFixture() override
    {
        CIhmSplashWnd::HideSplashScreen();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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
    EXPECT_EQ(text.bottomRight(), QPoint(300 - 1 - 10, 200 - 1 - 10));
    const QImage shown = splash->grab().toImage();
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
    const QImage shown = splash->screen()->grabWindow(splash->winId()).toImage();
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
    QMainWindow owner;
    EXPECT_FALSE(CIhmSplashWnd::ShowSplashScreen(&owner));
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    EXPECT_TRUE(owner.findChildren<CIhmSplashWnd*>().isEmpty());
}

TEST_F(SplashFixture, ClosesItselfAfterOneSecondAndALaterHideIsHarmless)
{
    QMainWindow owner;
    owner.resize(800, 600);
    owner.show();
    // The lifetime counts from the window's creation, before its first paint.
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(CIhmSplashWnd::ShowSplashScreen(&owner));
    QPointer<CIhmSplashWnd> splash = CIhmSplashWnd::Current();
    EXPECT_EQ(splash->frameGeometry().center(), owner.frameGeometry().center()) << "centred on its owner";
    while (splash && waited.elapsed() < 5000)
        QTest::qWait(50);
    EXPECT_TRUE(splash.isNull()) << "the window deleted itself";
    EXPECT_GE(waited.elapsed(), CIhmSplashWnd::kLifetimeMs - 100);
    EXPECT_EQ(CIhmSplashWnd::Current(), nullptr);
    CIhmSplashWnd::HideSplashScreen();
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
            QMetaObject::invokeMethod(qApp, [] { CIhmSplashWnd::HideSplashScreen(); }, Qt::QueuedConnection);
        }
        return true;
    }
};

TEST_F(SplashFixture, ClosedWhileStartUpWaitsForItsPaintTheWaitEnds)
{
    SplashClosedUnpainted closing;
    qApp->installEventFilter(&closing);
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
