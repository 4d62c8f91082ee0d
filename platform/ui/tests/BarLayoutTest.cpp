// Bars float where told; a stored layout is checked before it is applied.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "UiTestApp.h"
#include "platform/ui/BarLayout.h"
#include "platform/ui/ControlBar.h"

using namespace k52::ui;

namespace {
// Holds the integers in a map keyed by group and name, so a test can write a layout by hand or
// look at what SaveBarLayout wrote. A key not written reads as nullopt, which a caller can tell
// from a stored 0.
class MemoryStore : public LayoutStore {
public:
    std::optional<int> Read(const QString& group, const QString& name) const override
    {
        const auto found = values.find({group, name});
        if (found == values.end())
            return std::nullopt;
        return found->second;
    }
    void Write(const QString& group, const QString& name, int value) override { values[{group, name}] = value; }
    std::map<std::pair<QString, QString>, int> values;
};

// Counts the times a widget leaves the screen or changes parent.
class HideCounter : public QObject {
public:
    // Counting begins here: what the widget went through earlier is not in the count.
    explicit HideCounter(QWidget& watched) { watched.installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide || event->type() == QEvent::ParentChange)
            ++count;
        // False passes the event on to the widget, so being watched does not change how it
        // behaves.
        return false;
    }
    int count = 0;
};
}  // namespace

TEST(BarLayout, TheCheckNeedsASummaryCountBelow256AndBarGroupsFromTheTenthOn)
{
    const QString name = QStringLiteral("Dock");
    MemoryStore store;
    // An empty store has no summary count, and that alone fails the check.
    EXPECT_FALSE(IsStoredLayoutValid(store, name));
    store.Write(QStringLiteral("Dock-Summary"), QStringLiteral("Bars"), 256);
    EXPECT_FALSE(IsStoredLayoutValid(store, name));
    store.Write(QStringLiteral("Dock-Summary"), QStringLiteral("Bars"), 9);
    EXPECT_TRUE(IsStoredLayoutValid(store, name));  // groups 0..8 may lack "Bars"
    // Ten bars bring in group 9, the first one that must have a "Bars" value of its own. Nothing
    // is written for it yet, so the check fails until the 0 below is stored.
    store.Write(QStringLiteral("Dock-Summary"), QStringLiteral("Bars"), 10);
    EXPECT_FALSE(IsStoredLayoutValid(store, name));
    store.Write(QStringLiteral("Dock-Bar9"), QStringLiteral("Bars"), 0);
    EXPECT_TRUE(IsStoredLayoutValid(store, name));
    // Group 3 may lack its "Bars" value, but one that is present has to be in range: 300 makes the
    // whole layout invalid.
    store.Write(QStringLiteral("Dock-Bar3"), QStringLiteral("Bars"), 300);
    EXPECT_FALSE(IsStoredLayoutValid(store, name));
}

TEST(BarLayout, ASavedLayoutComesBackAndPassesTheCheck)
{
    UiTestApp();
    QMainWindow frame;
    auto* top = new ControlBar(0xE828, QString(), 0, &frame);
    auto* floating = new ControlBar(0xE82A, QStringLiteral("Dessin"), 0, &frame);
    frame.addDockWidget(Qt::LeftDockWidgetArea, top);
    frame.addDockWidget(Qt::TopDockWidgetArea, floating);
    floating->SetDockable(false);
    floating->FloatAt(QPoint(50, 100), Qt::Vertical);
    // Hidden before the save, so that the hidden state has to travel through the store along with
    // the place and the orientation.
    floating->hide();
    MemoryStore store;
    SaveBarLayout(store, QStringLiteral("DockStateK5"), {top, floating});
    EXPECT_TRUE(IsStoredLayoutValid(store, QStringLiteral("DockStateK5")));

    QMainWindow other;
    // The same two ids in a second window, as after a restart. Both bars start docked at the top,
    // so the left area and the floating state checked below can come only from the store.
    auto* top2 = new ControlBar(0xE828, QString(), 0, &other);
    auto* floating2 = new ControlBar(0xE82A, QStringLiteral("Dessin"), 0, &other);
    other.addDockWidget(Qt::TopDockWidgetArea, top2);
    other.addDockWidget(Qt::TopDockWidgetArea, floating2);
    ASSERT_TRUE(LoadBarLayout(store, QStringLiteral("DockStateK5"), {top2, floating2}));
    EXPECT_EQ(other.dockWidgetArea(top2), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(floating2->isFloating());
    EXPECT_EQ(floating2->Orientation(), Qt::Vertical);
    EXPECT_EQ(floating2->pos(), QPoint(50, 100));
    // This window is never shown, so isVisible() would prove nothing; isVisibleTo() goes by
    // whether the bar itself was hidden.
    EXPECT_FALSE(floating2->isVisibleTo(&other));
}

TEST(BarLayout, OutOfRangeValuesAreBoundedAndUnknownBarsSkipped)
{
    UiTestApp();
    QMainWindow frame;
    auto* bar = new ControlBar(5, QString(), 0, &frame);
    frame.addDockWidget(Qt::TopDockWidgetArea, bar);
    MemoryStore store;
    store.Write(QStringLiteral("L-Summary"), QStringLiteral("Bars"), 2);
    // No bar passed to the load has id 99. The entry has to be passed over without failing the
    // load or keeping the next one, for bar 5, from being applied.
    store.Write(QStringLiteral("L-Bar0"), QStringLiteral("BarID"), 99);
    store.Write(QStringLiteral("L-Bar1"), QStringLiteral("BarID"), 5);
    store.Write(QStringLiteral("L-Bar1"), QStringLiteral("Floating"), 1);
    // 1 << 30 is 1073741824, far beyond any screen. The coordinates are bounded one by one: this
    // one comes back as 0, while the 40 stored beside it is kept.
    store.Write(QStringLiteral("L-Bar1"), QStringLiteral("XPos"), 1 << 30);
    store.Write(QStringLiteral("L-Bar1"), QStringLiteral("YPos"), 40);
    ASSERT_TRUE(LoadBarLayout(store, QStringLiteral("L"), {bar}));
    EXPECT_TRUE(bar->isFloating());
    EXPECT_EQ(bar->pos(), QPoint(0, 40));
}

// A floating bar stored with its caption off the screen comes back on it,
// its close button and first tools in reach; one on the screen where it was.
TEST(BarLayout, AFloatingBarComesBackWithItsCaptionOnTheScreen)
{
    UiTestApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    struct Case {
        const char* name;
        QPoint stored;
        bool moved;
    };
    // The places are reckoned from the available area, so they mean the same on a screen of any
    // size or origin. With an area starting at 0,0 the second case stores 50,-231, and the third
    // -500,100.
    const Case cases[] = {
        {"on the screen", area.topLeft() + QPoint(50, 100), false},
        {"its top above the screen", QPoint(area.left() + 50, area.top() - 231), true},
        {"left of the screen", QPoint(area.left() - 500, area.top() + 100), true},
        {"past the right and the bottom", area.bottomRight() + QPoint(100, 100), true},
    };
    for (const Case& c : cases) {
        QMainWindow frame;
        auto* bar = new ControlBar(5, QStringLiteral("Dessin"), 0, &frame);
        bar->setWidget(new QWidget);
        // A fixed content size gives the bar a known extent of at least 200 by 120, so lying whole
        // inside the area is a real demand.
        bar->widget()->setFixedSize(200, 120);
        frame.addDockWidget(Qt::TopDockWidgetArea, bar);
        MemoryStore store;
        store.Write(QStringLiteral("L-Summary"), QStringLiteral("Bars"), 1);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("BarID"), 5);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("Floating"), 1);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("XPos"), c.stored.x());
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("YPos"), c.stored.y());
        ASSERT_TRUE(LoadBarLayout(store, QStringLiteral("L"), {bar})) << c.name;
        frame.show();
        ASSERT_TRUE(bar->isFloating()) << c.name;
        ASSERT_TRUE(bar->isVisible()) << c.name;
        // The frame geometry takes in the caption and borders, so a caption beyond the edge fails
        // here even when the contents fit.
        EXPECT_TRUE(area.contains(bar->frameGeometry())) << c.name;
        // The exact place is asked for only where the stored one was good; a moved bar just has to
        // lie inside the area.
        if (!c.moved) {
            EXPECT_EQ(bar->pos(), c.stored) << c.name;
        }
    }
}

TEST(BarLayout, RestoringTheLayoutTheBarsAlreadyHaveNeverTakesThemOffTheScreen)
{
    // At start the frame has placed its bars as they were stored: the
    // restore must not hide and re-show them (a flicker on screen).
    UiTestApp();
    QMainWindow frame;
    auto* docked = new ControlBar(0xE828, QString(), 0, &frame);
    auto* floating = new ControlBar(0xE82A, QStringLiteral("Dessin"), 0, &frame);
    frame.addDockWidget(Qt::TopDockWidgetArea, docked);
    frame.addDockWidget(Qt::LeftDockWidgetArea, floating);
    floating->FloatAt(QPoint(50, 100), Qt::Vertical);
    frame.show();
    floating->show();
    MemoryStore store;
    SaveBarLayout(store, QStringLiteral("L"), {docked, floating});

    // Placed after the setup and the save, since floating and showing the bars may send the very
    // events counted here. Between this point and the checks nothing but LoadBarLayout acts on the
    // bars.
    HideCounter dockedEvents(*docked);
    HideCounter floatingEvents(*floating);
    ASSERT_TRUE(LoadBarLayout(store, QStringLiteral("L"), {docked, floating}));
    // A bar hidden and shown again within the load would end in the right state and pass the
    // checks further down; the count is what gives it away.
    EXPECT_EQ(dockedEvents.count, 0);
    EXPECT_EQ(floatingEvents.count, 0);
    EXPECT_EQ(frame.dockWidgetArea(docked), Qt::TopDockWidgetArea);
    EXPECT_FALSE(docked->isFloating());
    EXPECT_TRUE(docked->isVisible());
    EXPECT_TRUE(floating->isFloating());
    EXPECT_TRUE(floating->isVisible());
    EXPECT_EQ(floating->pos(), QPoint(50, 100));
    EXPECT_EQ(floating->Orientation(), Qt::Vertical);
}

// A bar floated from a frame made on its own, which then moves into the main
// window, shows again in front of the main window: in front of the frame's
// former window only, the main window would cover it once clicked.
TEST(BarLayout, AFloatingBarShowsInFrontOfTheWindowItsFrameNowBelongsTo)
{
    UiTestApp();
    QMainWindow main;
    main.show();
    // Has no parent, so it is a window of its own and nothing owns it until the main window takes
    // it below.
    auto* frame = new QWidget;
    frame->show();
    auto* bar = new ControlBar(1, QStringLiteral("Function blocks"), 0, frame);
    bar->setWidget(new QWidget);
    bar->FloatAt(QPoint(0, 0), Qt::Horizontal);
    bar->show();
    // A widget has no window handle until its native window is made, which showing it does; the
    // next check needs that handle.
    ASSERT_NE(bar->windowHandle(), nullptr);
    EXPECT_EQ(bar->windowHandle()->transientParent(), frame->windowHandle());

    frame->hide();
    // Reparents the frame: it stops being a window, belongs to the main window from now on and is
    // deleted with it.
    main.setCentralWidget(frame);
    frame->show();
    // The bar was last shown over the old window. It has to be shown anew for the transient parent
    // to be chosen again, now from the window that holds the frame.
    bar->hide();
    bar->show();
    EXPECT_EQ(bar->windowHandle()->transientParent(), main.windowHandle());
}

namespace {
// A row of tabs: as wide as the person makes it, always one row high.
class TabRow : public QWidget {
public:
    // These two hints supply the numbers the tests below expect: 600 wide when no usable width is
    // stored, 200 as the least, and 54 high in both.
    QSize sizeHint() const override { return {600, 54}; }
    QSize minimumSizeHint() const override { return {200, 54}; }
};

// The frame owns the bar, and the bar its tabs, so the pointer is good only while the frame lives.
ControlBar* DockedTabBar(QMainWindow& frame)
{
    auto* bar = new ControlBar(0xE840, QString(), 0, &frame);
    bar->setWidget(new TabRow);
    frame.addDockWidget(Qt::TopDockWidgetArea, bar);
    return bar;
}

// False when the window is not exposed in time, or when the bar turns out not to be floating once
// shown.
bool ShowFloatingBar(ControlBar& bar)
{
    bar.show();
    if (!QTest::qWaitForWindowExposed(&bar))
        return false;
    // Qt posts layout requests instead of handling them at once. Delivering them here, to every
    // receiver, settles the bar's size before a test reads it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    return bar.isFloating();
}
}  // namespace

// A bar floated and widened by the person comes back at that width, no
// taller than its tabs: no empty strip under them.
TEST(BarLayout, AFloatingBarComesBackAtTheWidthItHadAndTheHeightOfItsContents)
{
    UiTestApp();
    const QString name = QStringLiteral("DockStateK5");
    MemoryStore store;
    {
        // This window and its bar are gone at the end of the block, so the second window can learn
        // the width only from the store.
        QMainWindow frame;
        ControlBar* bar = DockedTabBar(frame);
        frame.show();
        bar->FloatAt(QPoint(69, 311), Qt::Horizontal);
        ASSERT_TRUE(ShowFloatingBar(*bar));
        // 700 is neither the 600 the tabs ask for nor their least of 200, so finding it again
        // proves that it was stored.
        bar->resize(700, bar->height());
        SaveBarLayout(store, name, {bar});
    }
    EXPECT_EQ(store.Read(QStringLiteral("DockStateK5-Bar0"), QStringLiteral("MRUWidth")), 700);

    QMainWindow frame;
    ControlBar* bar = DockedTabBar(frame);
    // Hidden before the window shows, so that the bar first appears after the load, already
    // floating and with its stored width.
    bar->hide();
    frame.show();
    ASSERT_TRUE(LoadBarLayout(store, name, {bar}));
    ASSERT_TRUE(ShowFloatingBar(*bar));
    EXPECT_EQ(bar->pos(), QPoint(69, 311));
    EXPECT_EQ(bar->width(), 700);
    EXPECT_EQ(bar->widget()->height(), 54);
    // The bar adds its own caption and margins to the 54 of the tabs, so its height is compared
    // with its own hint and not with a fixed number.
    EXPECT_EQ(bar->height(), bar->sizeHint().height()) << "an empty strip under the tabs";
}

// A stored width that no screen holds, or none at all, leaves the bar its
// contents' width and height, whole on the screen; one below the least the
// tabs need gives that least.
TEST(BarLayout, AStoredWidthOutOfReasonLeavesTheBarWholeAndOnTheScreen)
{
    UiTestApp();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // A stored 3 is raised to the tabs' least, 200. None, 0, -40 and 40000 count as no width and
    // give 600. 30000 is still taken as a width, so the bar is held to the screen, and its
    // expected width is left open because it depends on that screen.
    const struct {
        const char* what;
        std::optional<int> stored;
        int width;  // 0: as wide as the screen lets it
    } cases[] = {
        {"none", std::nullopt, 600}, {"zero", 0, 600},         {"negative", -40, 600},
        {"past any screen", 40000, 600}, {"too narrow", 3, 200}, {"wider than the screen", 30000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryStore store;
        store.Write(QStringLiteral("L-Summary"), QStringLiteral("Bars"), 1);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("BarID"), 0xE840);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("Floating"), 1);
        // A place well inside the screen's top left corner, so that the stored width is what puts
        // the bar at risk of leaving it.
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("XPos"), area.left() + 69);
        store.Write(QStringLiteral("L-Bar0"), QStringLiteral("YPos"), area.top() + 311);
        // A missing value and a stored 0 are different inputs, so the first case writes nothing at
        // all.
        if (c.stored)
            store.Write(QStringLiteral("L-Bar0"), QStringLiteral("MRUWidth"), *c.stored);
        QMainWindow frame;
        ControlBar* bar = DockedTabBar(frame);
        bar->hide();
        frame.show();
        ASSERT_TRUE(LoadBarLayout(store, QStringLiteral("L"), {bar}));
        ASSERT_TRUE(ShowFloatingBar(*bar));
        if (c.width) {
            EXPECT_EQ(bar->width(), c.width);
        }
        EXPECT_TRUE(area.contains(bar->frameGeometry())) << "off the screen";
        EXPECT_EQ(bar->height(), bar->sizeHint().height());
    }
}
