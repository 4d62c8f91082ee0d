// The scroll view: manual ranges, the position in client pixels and the
// viewport that the derived view paints.
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>
#include <QTest>

#include "FlushedFrame.h"
#include "UiTestApp.h"
#include "platform/ui/ScrollView.h"

namespace {

class PaintingView : public k52::ui::ScrollView {
public:
    int paints = 0;
    std::vector<QPoint> scrolled;

protected:
    void OnPaintViewport(QPaintEvent&) override
    {
        ++paints;
        QPainter painter(Viewport());
        painter.fillRect(Viewport()->rect(), Qt::red);
    }
    void OnScrolled(QPoint position) override
    {
        scrolled.push_back(position);
        // The override only listens in: the base still gets the position and does its own
        // scrolling work.
        ScrollView::OnScrolled(position);
    }
};

}  // namespace

TEST(ScrollView, RangesFollowTheTotalAndPageSizes)
{
    UiTestApp();
    PaintingView view;
    view.resize(200, 150);
    EXPECT_EQ(view.GetScrollPosition(), QPoint(0, 0));
    view.SetScrollSizes({1000, 100}, {200, 150});
    // The maximum is total less page: 1000 - 200 = 800 across. Down, 100 - 150 is below zero, so
    // the range is 0 and the bar hides.
    EXPECT_EQ(view.HorizontalBar()->maximum(), 800);
    EXPECT_EQ(view.HorizontalBar()->pageStep(), 200);
    EXPECT_EQ(view.VerticalBar()->maximum(), 0);
    // The view isn't shown yet, so isVisible() would be false for both bars; isVisibleTo tells
    // whether each would show with it.
    EXPECT_FALSE(view.VerticalBar()->isVisibleTo(&view));
    EXPECT_TRUE(view.HorizontalBar()->isVisibleTo(&view));

    view.ScrollToPosition({100, 50});
    EXPECT_EQ(view.GetScrollPosition(), QPoint(100, 0));  // no vertical range
    view.ScrollToPosition({5000, 0});
    EXPECT_EQ(view.GetScrollPosition(), QPoint(800, 0));
    view.HorizontalBar()->setValue(30);
    // The hook gets positions already clamped, and a bar moved directly reports the same way as
    // ScrollToPosition.
    EXPECT_EQ(view.scrolled, (std::vector<QPoint>{{100, 0}, {800, 0}, {30, 0}}));

    // The viewport is painted by the view, on the screen.
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    EXPECT_GE(view.paints, 1);
    // The paint count proves only that the hook ran; this checks the colour in the frame.
    EXPECT_EQ(FlushedFrame(*view.Viewport()).pixelColor(5, 5), QColor(Qt::red));
}
