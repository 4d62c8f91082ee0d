// The zoom view in the real main frame: its conversions follow its scroll
// bars, and the frame's zoom commands reach it.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>

#include "FrameTestSupport.h"
#include "views/IhmZoomView.h"

namespace {

// What the widget-free mapping gives at that level and scroll position.
CIhmZoomMapping Expected(int level, BasePoint scroll)
{
    CIhmZoomMapping mapping;
    mapping.Zoom().StepToLevel(level);
    mapping.SetScrollPosition(scroll);
    return mapping;
}

void ExpectSameConversions(const CIhmZoomView& view, const CIhmZoomMapping& expected)
{
    for (const BasePoint p : {BasePoint{0, 0}, BasePoint{1, 1}, BasePoint{30, 40}, BasePoint{-7, 13}}) {
        for (const int flag : {0, 1}) {
            EXPECT_EQ(view.ClientToDocPoint(p, flag), expected.ClientToDocPoint(p, flag)) << p.x << "," << p.y;
            EXPECT_EQ(view.DocToClientPoint(p, flag), expected.DocToClientPoint(p, flag)) << p.x << "," << p.y;
        }
        EXPECT_EQ(view.DocToClientSize(p), expected.DocToClientSize(p));
    }
    const BaseRect r{10, 20, 30, 40};
    EXPECT_EQ(view.DocToClientRect(r, 1), expected.DocToClientRect(r, 1));
    EXPECT_EQ(view.ClientToDocRect(r, 1), expected.ClientToDocRect(r, 1));
}

}  // namespace

TEST_F(FrameFixture, TheZoomViewFollowsItsScrollBarsAndTheFramesZoomCommands)
{
    auto frame = MakeFrame();
    ASSERT_TRUE(frame->OnCreate());
    frame->SetActiveChildSource({});  // the real active child of the client area
    auto* view = new CIhmZoomView;
    QMdiSubWindow* window = frame->MdiArea()->addSubWindow(view);
    frame->show();
    window->show();
    frame->MdiArea()->setActiveSubWindow(window);
    ASSERT_EQ(frame->GetActiveChild().zoom, static_cast<IZoomableView*>(view));

    view->SetScrollSizes({4000, 3000}, {200, 150});
    view->ScrollToPosition({100, 50});
    EXPECT_EQ(view->GetZoomMapping().GetScrollPosition(), (BasePoint{100, 50}));
    ExpectSameConversions(*view, Expected(5, {100, 50}));

    frame->Commands().Execute(42112);
    EXPECT_EQ(view->GetZoomLevel(), 6);
    EXPECT_EQ(view->DocToClientPoint({40, 40}, 0), (BasePoint{50, 50}));
    ExpectSameConversions(*view, Expected(6, {100, 50}));
    ASSERT_FALSE(bars.zooms.empty());
    EXPECT_EQ(bars.zooms.back(), 125);

    // The bar moved by hand moves the conversions too.
    view->HorizontalBar()->setValue(10);
    ExpectSameConversions(*view, Expected(6, {10, 50}));

    view->SetZoomLevel(0);
    frame->Commands().Execute(42113);
    EXPECT_EQ(view->GetZoomLevel(), 0);
    EXPECT_EQ(view->GetZoomPercent(), 10);
    EXPECT_EQ(bars.zooms.back(), 10);
}
