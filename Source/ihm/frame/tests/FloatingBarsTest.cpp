// The frame's floating bars as the person sees and handles them.
#include <gtest/gtest.h>

#include <functional>

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include "FrameTestSupport.h"
#include "platform/ui/ControlBar.h"

using k52::ui::ControlBar;

namespace {
// Shows a floating bar and lets it take its size and place.
bool ShowFloating(ControlBar& bar)
{
    bar.show();
    if (!QTest::qWaitForWindowExposed(&bar))
        return false;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return bar.isFloating();
}
}  // namespace

// A bar whose buttons leave room for its caption shows it whole across its
// top; one too narrow for any caption keeps the width of its buttons, with
// its frame and at most a caption along its side beside them.
TEST_F(FrameFixture, AFloatingBarShowsItsWholeCaptionOrKeepsTheWidthOfItsButtons)
{
    const struct {
        BarKind kind;
        QSize buttons;
        bool across;
    } cases[] = {
        {BarKind::Simulation, {260, 102}, true},      // two spin rows and a row of five buttons
        {BarKind::FrontFace, {300, 180}, true},       // the controller's face
        {BarKind::Instrumentation, {35, 272}, false},  // eight buttons in a column
        {BarKind::Draw, {35, 200}, false},
    };
    for (const auto& c : cases)
        bars.contents[c.kind] = c.buttons;
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->show();
    ASSERT_TRUE(frame->InitBarLayout());
    for (const auto& c : cases) {
        ControlBar* bar = frame->Bar(c.kind);
        SCOPED_TRACE(bar->windowTitle().toStdString());
        ASSERT_TRUE(ShowFloating(*bar));
        const QWidget* buttons = bar->widget();
        ASSERT_NE(buttons, nullptr);
        const QWidget* caption = bar->titleBarWidget();
        if (c.across) {
            ASSERT_NE(caption, nullptr) << "no caption in the bar's window";
            const QLabel* title = caption->findChild<QLabel*>();
            ASSERT_NE(title, nullptr);
            EXPECT_TRUE(title->isVisible());
            EXPECT_EQ(title->text(), bar->windowTitle()) << "whole";
            EXPECT_GE(title->width(), title->fontMetrics().horizontalAdvance(title->text()));
            const QRect shown(title->mapTo(bar, QPoint(0, 0)), title->size());
            EXPECT_TRUE(bar->rect().contains(shown));
            EXPECT_LE(shown.bottom(), buttons->geometry().top()) << "across the top";
        } else if (caption) {
            EXPECT_GT(caption->height(), caption->width()) << "along the side";
            EXPECT_LE(caption->geometry().right(), buttons->geometry().left());
        }
        const int side = caption && !c.across ? caption->width() : 0;
        const int frameWidth = bar->style()->pixelMetric(QStyle::PM_DockWidgetFrameWidth, nullptr, bar);
        EXPECT_EQ(buttons->width(), c.buttons.width()) << "no empty strip beside the buttons";
        EXPECT_LE(bar->width() - buttons->width() - side, 2 * frameWidth);
    }
}

// The function bar floated by its button at the width it had docked comes
// back at that width the next run, its window no taller than its tabs.
TEST_F(FrameFixture, AFunctionBarFloatedByItsButtonComesBackAtItsWidthNextRun)
{
    bars.contents[BarKind::Function] = {300, 54};
    const auto start = [this] {
        auto frame = MakeFrame();
        EXPECT_TRUE(frame->OnCreate());
        frame->resize(760, 500);
        frame->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        EXPECT_TRUE(frame->InitBarLayout());
        frame->ShowFunctionBars(true);  // as edition shows it
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return frame;
    };
    int width = 0;
    {
        auto frame = start();
        ControlBar* bar = frame->Bar(BarKind::Function);
        auto* floatButton = bar->findChild<QAbstractButton*>(QStringLiteral("qt_dockwidget_floatbutton"));
        ASSERT_TRUE(floatButton && floatButton->isVisible());
        QTest::mouseClick(floatButton, Qt::LeftButton, {}, floatButton->rect().center());
        ASSERT_TRUE(ShowFloating(*bar));
        width = bar->width();
        EXPECT_EQ(bar->widget()->height(), 54) << "an empty strip under the tabs";
        frame->close();
    }
    auto frame = start();
    ControlBar* bar = frame->Bar(BarKind::Function);
    ASSERT_TRUE(ShowFloating(*bar));
    EXPECT_EQ(bar->width(), width);
    EXPECT_EQ(bar->widget()->height(), 54) << "an empty strip under the tabs";
}

// The simulation bar is docked by no frame: whatever the person does with its
// caption, a double-click or a drag over the window's side where bars dock,
// it stays floating, and the layout saved at closing has it floating.
TEST_F(FrameFixture, ABarThatNoFrameDocksStaysFloatingWhateverThePersonDoes)
{
    using Act = std::function<void(CIhmMainFrame& frame, QWidget& caption)>;
    const struct {
        const char* what;
        Act act;
    } cases[] = {
        {"a double-click on its caption",
         [](CIhmMainFrame&, QWidget& caption) {
             QTest::mouseDClick(&caption, Qt::LeftButton, {}, caption.rect().center());
         }},
        {"a drag of its caption over the window's right side",
         [](CIhmMainFrame& frame, QWidget& caption) {
             const QPoint from = caption.mapToGlobal(caption.rect().center());
             const QPoint to = frame.mapToGlobal(QPoint(frame.width() - 5, frame.height() / 2));
             QTest::mousePress(&caption, Qt::LeftButton, {}, caption.mapFromGlobal(from));
             // The bar follows the mouse: each step is placed where the caption is then.
             for (int step = 1; step <= 10; ++step)
                 QTest::mouseMove(&caption, caption.mapFromGlobal(from + (to - from) * step / 10));
             QTest::mouseRelease(&caption, Qt::LeftButton, {}, caption.mapFromGlobal(to));
         }},
    };
    bars.contents[BarKind::Simulation] = {260, 102};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.values.clear();
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->OnCreate());
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        ASSERT_TRUE(frame->InitBarLayout());
        ControlBar* bar = frame->Bar(BarKind::Simulation);
        ASSERT_TRUE(ShowFloating(*bar));
        QWidget* caption = bar->titleBarWidget();
        ASSERT_NE(caption, nullptr);
        c.act(*frame, *caption);
        QCoreApplication::processEvents();
        EXPECT_TRUE(bar->isFloating());
        EXPECT_TRUE(bar->isVisible());

        frame->close();
        const std::optional<int> count = store.Read(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars"));
        ASSERT_TRUE(count.has_value());
        int stored = 0;
        for (int i = 0; i < *count; ++i) {
            const QString group = QStringLiteral("DockStateK5-Bar%1").arg(i);
            if (store.Read(group, QStringLiteral("BarID")) != kBarSimulation)
                continue;
            ++stored;
            EXPECT_EQ(store.Read(group, QStringLiteral("Floating")), 1);
        }
        EXPECT_EQ(stored, 1);
    }
}

// The front face opens wholly on the screen's available area, and stays
// wholly on it when it grows where it opened (its contents laid out once
// more, the desktop's frame drawn around it), here over a main window low on
// the screen; a place the person gave it is kept while it is on the screen.
TEST_F(FrameFixture, TheFrontFaceStaysWhollyOnTheScreenWhenItGrowsWhereItOpened)
{
    bars.contents[BarKind::FrontFace] = {300, 180};
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frame->setGeometry(screen.left(), screen.top() + screen.height() / 2, screen.width(), screen.height() / 2);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(frame->InitBarLayout());
    ControlBar* face = frame->Bar(BarKind::FrontFace);
    const QPoint first = face->pos();
    frame->ShowFaceAvantBar(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(face));
    // Placed once the mode's layout is done, on the next pass of the loop.
    QCoreApplication::processEvents();
    ASSERT_NE(face->pos(), first) << "placed";
    const auto onScreen = [&] {
        const QRect shown = face->frameGeometry();
        return ::testing::AssertionResult(screen.contains(shown))
               << shown.x() << "," << shown.y() << " " << shown.width() << "x" << shown.height() << " on "
               << screen.width() << "x" << screen.height();
    };
    EXPECT_TRUE(onScreen()) << "as it opens";

    const auto grow = [&](int by) {
        QWidget* contents = face->widget();
        contents->setMinimumHeight(contents->height() + by);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    grow(screen.height() / 4);
    EXPECT_TRUE(onScreen()) << "grown where it opened";

    // Moved by the person, on the screen: it stays there as it grows.
    const QPoint chosen(screen.left() + 10, screen.top() + 10);
    face->move(chosen);
    QCoreApplication::processEvents();
    grow(10);
    EXPECT_EQ(face->frameGeometry().topLeft(), chosen);
    EXPECT_TRUE(onScreen());
}

// The front face closed by the box of its caption shows again where the
// person left it when that leaves the menus reachable, and off the menu bar
// when the person left it over the menus: it never hides the menus.
TEST_F(FrameFixture, TheFrontFaceShownAgainStandsWhereItWasLeftButNeverOverTheMenus)
{
    bars.contents[BarKind::FrontFace] = {300, 180};
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    frame->setGeometry(screen);
    frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
    ASSERT_TRUE(frame->InitBarLayout());
    QMenuBar* menus = frame->menuBar();
    ASSERT_TRUE(menus && menus->isVisible());
    const QRect menuRow(menus->mapToGlobal(QPoint(0, 0)), menus->size());
    ControlBar* face = frame->Bar(BarKind::FrontFace);
    frame->ShowFaceAvantBar(true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(face));
    QCoreApplication::processEvents();

    const struct {
        const char* where;
        QPoint left;
        bool kept;
    } cases[] = {
        {"over the menus", menuRow.topLeft(), false},
        {"in the middle of the window", screen.center() - QPoint(150, 90), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        face->move(c.left);
        QCoreApplication::processEvents();
        ASSERT_EQ(face->frameGeometry().topLeft(), c.left);
        QWidget* caption = face->titleBarWidget();
        ASSERT_NE(caption, nullptr);
        auto* closeBox = caption->findChild<QToolButton*>();
        ASSERT_TRUE(closeBox && closeBox->isVisible());
        QTest::mouseClick(closeBox, Qt::LeftButton, {}, closeBox->rect().center());
        ASSERT_FALSE(face->isVisible()) << "closed by its box";

        frame->ShowFaceAvantBar(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(face));
        QCoreApplication::processEvents();
        const QRect shown = face->frameGeometry();
        EXPECT_TRUE(face->isVisible());
        EXPECT_FALSE(shown.intersects(menuRow)) << shown.x() << "," << shown.y();
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y();
        if (c.kept) {
            EXPECT_EQ(shown.topLeft(), c.left);
        }
    }
}

// The simulation bar shown as the mode starts, at a place a stored layout
// gives it (one saved under another desktop, which framed and placed the
// windows otherwise): over the menus or over the standard bar it would hide
// New, Open and Save, so it comes off both, nearest that place; elsewhere
// it keeps the place.
TEST_F(FrameFixture, TheSimulationBarAtAStoredPlaceLeavesTheMenusAndTheStandardBarInSight)
{
    bars.contents[BarKind::Standard] = {480, 32};
    bars.contents[BarKind::Simulation] = {260, 102};
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const struct {
        const char* where;
        std::function<QPoint(const QRect& menus, const QRect& standard)> stored;
        bool kept;
    } cases[] = {
        {"the screen's top-left corner, over the menus", [](const QRect& menus, const QRect&) { return menus.topLeft(); },
         false},
        {"over the standard bar's first buttons",
         [](const QRect&, const QRect& standard) { return standard.topLeft() + QPoint(0, standard.height() / 2); },
         false},
        {"in the middle of the window", [&screen](const QRect&, const QRect&) { return screen.center(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        store.values.clear();
        auto frame = MakeFrame();
        ASSERT_TRUE(frame->OnCreate());
        frame->setGeometry(screen);
        frame->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QMenuBar* menus = frame->menuBar();
        ASSERT_TRUE(menus && menus->isVisible());
        const QRect menuRow(menus->mapToGlobal(QPoint(0, 0)), menus->size());
        ControlBar* standardBar = frame->Bar(BarKind::Standard);
        ASSERT_TRUE(standardBar && standardBar->isVisible() && !standardBar->isFloating());
        const QRect standard(standardBar->mapToGlobal(QPoint(0, 0)), standardBar->size());
        ASSERT_FALSE(standard.isEmpty());

        const QPoint stored = c.stored(menuRow, standard);
        store.Write(QStringLiteral("DockStateK5-Summary"), QStringLiteral("Bars"), 1);
        const QString group = QStringLiteral("DockStateK5-Bar0");
        store.Write(group, QStringLiteral("BarID"), kBarSimulation);
        store.Write(group, QStringLiteral("Bars"), 0);
        store.Write(group, QStringLiteral("Floating"), 1);
        store.Write(group, QStringLiteral("Horz"), 0);
        store.Write(group, QStringLiteral("Visible"), 0);
        store.Write(group, QStringLiteral("XPos"), stored.x());
        store.Write(group, QStringLiteral("YPos"), stored.y());
        ASSERT_TRUE(frame->InitBarLayout());

        frame->ShowSimuBar(IFrameDocument::kModeSimulation, 0);
        ControlBar* bar = frame->Bar(BarKind::Simulation);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar));
        QCoreApplication::processEvents();
        const QRect shown = bar->frameGeometry();
        EXPECT_TRUE(bar->isVisible());
        EXPECT_FALSE(shown.intersects(menuRow)) << shown.x() << "," << shown.y();
        EXPECT_FALSE(shown.intersects(standard)) << shown.x() << "," << shown.y() << " over the standard bar "
                                                 << standard.x() << "," << standard.y() << " "
                                                 << standard.width() << "x" << standard.height();
        EXPECT_TRUE(screen.contains(shown)) << shown.x() << "," << shown.y();
        if (c.kept) {
            EXPECT_EQ(shown.topLeft(), stored);
        }
    }
}
