// The sizable bar hosting one window: its rules by dock side on the model,
// and the bar itself: sizes, hiding and closing.
#include "controls/IhmDialogBar.h"

#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMouseEvent>

#include "ControlsTestSupport.h"
#include "controls/BarSupport.h"

namespace {

using Hit = CIhmDialogBarModel::Hit;
using Model = CIhmDialogBarModel;

// Writes both clearing calls into one list, so a test can check their order as well as their
// presence; activeView sets the answer the bar gets when it asks for a view.
struct RecordingFrameHost : IDialogBarFrameHost {
    bool activeView = true;
    std::vector<std::string> calls;
    bool HasActiveView() override { return activeView; }
    void ClearFoundMarker() override { calls.push_back("marker"); }
    void ClearActiveViewFoundObject() override { calls.push_back("found object"); }
};

// Delivers a left press straight to the widget, before returning. The point is in that widget's
// own coordinates, so callers map it first; no release follows.
void SendMouseTo(QWidget* widget, QPoint point)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(point), QPointF(widget->mapToGlobal(point)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &press);
}

}  // namespace

TEST(DialogBarModel, InsetsEdgesAndHitTestsByDockSide)
{
    struct Case {
        const char* name;
        int side;
        PictoRect client, edge;
        unsigned border;
        std::vector<std::pair<QPoint, Hit>> hits;
    } cases[] = {
        {"top", Model::kDockTop, {20, 3, 197, 94}, {0, 94, 200, 100}, 0x700,
         {{{10, 15}, Hit::Close}, {{10, 25}, Hit::DockToggle}, {{10, 97}, Hit::Caption}, {{100, 97}, Hit::Size},
          {{100, 50}, Hit::Default}}},
        {"left", Model::kDockLeft, {3, 20, 194, 97}, {194, 0, 200, 100}, 0xB00,
         {{{180, 10}, Hit::Close}, {{170, 10}, Hit::DockToggle}, {{50, 10}, Hit::Caption}, {{197, 50}, Hit::Size},
          {{197, 10}, Hit::Size}, {{100, 50}, Hit::Default}}},
        {"right", Model::kDockRight, {6, 20, 197, 97}, {0, 0, 6, 100}, 0xE00,
         {{{3, 10}, Hit::Caption}, {{3, 50}, Hit::Size}, {{185, 12}, Hit::Close}}},
        {"bottom", Model::kDockBottom, {20, 6, 197, 97}, {0, 0, 200, 6}, 0xD00,
         {{{10, 3}, Hit::Size}, {{10, 15}, Hit::Close}, {{10, 50}, Hit::Caption}}},
        {"floating", 0, {0, 0, 200, 100}, {}, 0xF00, {{{10, 15}, Hit::Default}, {{100, 97}, Hit::Default}}},
    };
    for (const Case& c : cases) {
        Model model;
        model.SetDockSide(c.side);
        // Docked, the client loses 20 pixels to the caption, 6 to the sizing edge and 3 on each
        // other side: at the top, 200 by 100 leaves x 20 to 197 and y 3 to 94. The caption lies on
        // the left for top and bottom docking, and above for left and right. EdgeRect takes no
        // size, so this call has to come before it.
        EXPECT_EQ(model.CalcNcSize({200, 100}), c.client) << c.name;
        EXPECT_EQ(model.EdgeRect(), c.edge) << c.name;
        // Each dock side clears a different one of the four bits in 0xF00; floating keeps them
        // all.
        EXPECT_EQ(model.BorderStyle(), c.border) << c.name;
        // The caption has to be laid out for the same size before the hit tests. Where caption and
        // sizing edge meet, the winner depends on the side: the caption for top and right, the
        // edge for left and bottom.
        model.LayoutCaption({200, 100});
        for (const auto& [point, hit] : c.hits)
            EXPECT_EQ(model.HitTest(point), hit) << c.name << " " << point.x() << "," << point.y();
    }
}

TEST(DialogBarModel, DockedResizeAndCornerSizing)
{
    struct Case {
        const char* name;
        int side;
        QPoint to;
        bool accepted;
        int expected;  // the size along the axis
    } cases[] = {
        {"top, far beyond the frame", Model::kDockTop, {50, 97 + 500}, true, 89 + 300},
        {"top, inwards", Model::kDockTop, {50, 97 - 200}, true, 32},
        {"top, by 10", Model::kDockTop, {50, 107}, true, 99},
        {"bottom, up by 10", Model::kDockBottom, {50, 3 - 6 - 10}, true, 99},
        {"right, to the left", Model::kDockRight, {-50, 50}, true, 129 + 47},
        {"left, capture lost", Model::kDockLeft, {300, 50}, false, 129},
    };
    for (const Case& c : cases) {
        Model model;
        // The hosted 120 by 80 becomes a height of 89 when docked horizontally and a width of 129
        // when vertical: 9 more along the sizing axis, matching the 6-pixel edge and the 3-pixel
        // border.
        model.SizeFromHosted({120, 80});
        model.SetDockSide(c.side);
        // BeginResize receives no rectangle, so the edge must already be known from this size. The
        // targets are measured from the edge's middle, y = 97 for the top bar.
        model.CalcNcSize({200, 100});
        model.BeginResize();
        EXPECT_TRUE(model.IsResizing());
        model.MoveResize(c.to);
        // The second argument limits the growth: 500 outwards from 89 ends at 389, while 200
        // inwards stops at the minimum of 32. For right and bottom the 6 pixels of the edge come
        // off the travel, so -50 from the middle at 3 is 53 - 6 = 47 more. A resize not accepted
        // leaves the old size.
        model.EndResize(c.accepted, 300);
        EXPECT_FALSE(model.IsResizing());
        EXPECT_EQ(model.Tracker(), PictoRect{}) << c.name << ": the tracker is gone";
        const int size = model.IsHorizontal() ? model.HorizontalSize().height() : model.VerticalSize().width();
        EXPECT_EQ(size, c.expected) << c.name;
    }

    Model floating;
    floating.SizeFromHosted({120, 80});
    const PictoRect frame{100, 100, 300, 250};
    const auto drag = [&](CIhmDialogBarModel::Corner corner, QPoint cursor) {
        // The frame measures 200 by 150, {10, 10} is the smallest size allowed and 15 comes off
        // the height. The top right corner at (310, 90) gives 310 - 100 = 210 wide and 250 - 90 -
        // 15 = 145, less one more pixel for a top corner, 144 high.
        return floating.SizeFromCorner({corner, cursor, frame, {10, 10}, 15});
    };
    const auto topLeft = drag(CIhmDialogBarModel::Corner::TopLeft, {90, 90});
    const auto topRight = drag(CIhmDialogBarModel::Corner::TopRight, {310, 90});
    EXPECT_EQ(topLeft.size, QSize(207, 144));
    EXPECT_EQ(topRight.size, QSize(210, 144)) << "the left corners give 3 pixels less";
    EXPECT_EQ(topLeft.dragTop, 90);
    EXPECT_EQ(topLeft.dragLeft, 89);
    // Only a left corner moves the frame's left side, so a right corner leaves this value unset.
    EXPECT_FALSE(topRight.dragLeft);
    const auto bottomRight = drag(CIhmDialogBarModel::Corner::BottomRight, {105, 105});
    EXPECT_EQ(bottomRight.size, QSize(10, 10)) << "at least the minimum";
    const auto bottomLeft = drag(CIhmDialogBarModel::Corner::BottomLeft, {90, 200});
    EXPECT_EQ(bottomLeft.size, QSize(207, 85));
    // Each drag also stores its result, so the last one is the floating size that the layout
    // checks below start from.
    EXPECT_EQ(floating.FloatingSize(), QSize(207, 85));

    EXPECT_EQ(floating.CalcFixedLayout(true, 400), QSize(207, 85)) << "floating";
    EXPECT_EQ(floating.CalcDynamicLayout(150, BarLayoutMode::kCommit, 0), QSize(150, 85));
    // The length is taken as a height here: 20 is raised to the minimum of 32, and the width of
    // 150 committed just before is kept. The next call ignores its length and returns this stored
    // size.
    EXPECT_EQ(floating.CalcDynamicLayout(20, BarLayoutMode::kLengthIsHeight, 0), QSize(150, 32));
    EXPECT_EQ(floating.CalcDynamicLayout(0, BarLayoutMode::kMostRecentWidth, 0), QSize(150, 32));
    floating.SetDockSide(Model::kDockTop);
    // Dragging the floating frame left the docked sizes alone, so the height is still 80 + 9.
    // Stretched, the bar reports 32767 as its length; otherwise it takes the given 400 plus 4.
    EXPECT_EQ(floating.CalcFixedLayout(true, 400), QSize(32767, 89));
    EXPECT_EQ(floating.CalcFixedLayout(false, 400), QSize(404, 89));
    floating.SetDockSide(Model::kDockLeft);
    EXPECT_EQ(floating.CalcDynamicLayout(-1, BarLayoutMode::kVerticalDock, 300), QSize(129, 304));
}

TEST(DialogBar, HostsItsWindowHidesTheFoundMarkerAndStaysOnClose)
{
    ControlsTestApp();
    QMainWindow frame;
    frame.resize(400, 300);
    frame.show();
    auto* hosted = new QWidget;
    hosted->resize(120, 80);
    // Declared after the frame so that it is destroyed first: a Qt parent deletes its remaining
    // children, which must not happen to one on the stack.
    CIhmDialogBar bar;
    // A refused creation must leave the hosted window alone, since the same pointer is handed over
    // again in the next call.
    EXPECT_FALSE(bar.Create(nullptr, QStringLiteral("x"), 1, hosted, 1, 0));
    ASSERT_TRUE(bar.Create(&frame, QStringLiteral("Saut d'événement Time Prog"), CIhmDialogBar::kSimulatedTimeChildId,
                           hosted, CIhmDialogBar::kSimulatedTimeBar, CIhmDialogBar::kStyleSizeFixed | 0x10000));
    bar.SetBackground(CIhmDialogBar::kSimulatedTimeBackground);
    EXPECT_EQ(bar.BarId(), 59451);
    EXPECT_EQ(bar.Style(), CIhmDialogBar::kStyleSizeFixed) << "the bar bits of the style";
    EXPECT_FALSE(bar.Model().IsDocked());
    EXPECT_EQ(bar.Hosted(), hosted);
    EXPECT_TRUE(bar.ClientArea()->isAncestorOf(hosted));
    EXPECT_FALSE(bar.IsDockable());
    EXPECT_EQ(bar.Model().HorizontalSize(), QSize(120, 89));
    EXPECT_EQ(bar.Model().VerticalSize(), QSize(129, 80));
    EXPECT_EQ(bar.Model().FloatingSize(), QSize(120, 80));
    EXPECT_EQ(hosted->palette().color(QPalette::Window), QColor(244, 218, 102));

    RecordingFrameHost host;
    bar.SetFrameHost(&host);
    bar.FloatAt({0, 0}, Qt::Horizontal);
    bar.show();
    EXPECT_FALSE(bar.close()) << "closing is ignored";
    EXPECT_TRUE(bar.isVisible());
    bar.hide();
    // The order counts: the marker is cleared before the found object. The list is then emptied so
    // that the second hide, without an active view, has to add nothing.
    EXPECT_EQ(host.calls, (std::vector<std::string>{"marker", "found object"}));
    host.calls.clear();
    host.activeView = false;
    bar.show();
    bar.hide();
    EXPECT_TRUE(host.calls.empty()) << "no active view: nothing to clear";

    CIhmDialogBar blocks;
    auto* dialog = new QWidget;
    dialog->resize(60, 200);
    ASSERT_TRUE(blocks.CreateWithDialog(&frame, QStringLiteral("Blocs fonctionnels"),
                                        CIhmDialogBar::kFunctionBlockTemplate, dialog, CIhmDialogBar::kFunctionBlockBar, 0));
    EXPECT_EQ(blocks.Model().FloatingSize(), QSize(60, 200));
    // No dock side is set on the model by hand: docking through the main window has to update it
    // and install the bar's own caption.
    frame.addDockWidget(Qt::LeftDockWidgetArea, &blocks);
    EXPECT_EQ(blocks.Model().DockSide(), CIhmDialogBarModel::kDockLeft) << "the rules follow the bar";
    ASSERT_EQ(blocks.titleBarWidget(), blocks.DockedCaption()) << "docked: our caption";
    frame.resize(400, 300);
    // Lets the pending dock layout take effect, because the points below are computed from the
    // bar's actual width and height.
    QCoreApplication::processEvents();

    // Dragging the sizing edge (the right strip) by 30: a tracker line, then the new width.
    const int width = blocks.Model().VerticalSize().width();
    QWidget* client = blocks.ClientArea();
    // Points are given in the bar's coordinates but the client area receives the events, hence the
    // mapping. The buttons are those held after the event, so a release passes NoButton.
    const auto mouse = [&](QEvent::Type type, QPoint barPoint, Qt::MouseButtons buttons) {
        const QPoint point = client->mapFrom(&blocks, barPoint);
        QMouseEvent event(type, QPointF(point), QPointF(client->mapToGlobal(point)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(client, &event);
    };
    // Three pixels in from the right is the middle of the 6-pixel edge, so the drag distance
    // carries over to the width without an offset.
    const QPoint edge(blocks.width() - 3, blocks.height() / 2);
    mouse(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    ASSERT_TRUE(blocks.Model().IsResizing());
    ASSERT_TRUE(blocks.TrackerLine());
    EXPECT_TRUE(blocks.TrackerLine()->isVisible());
    mouse(QEvent::MouseMove, edge + QPoint(30, 0), Qt::LeftButton);
    // The line sits in the frame's coordinates: the edge's left side, width - 6, moved by the 30
    // dragged and one pixel more.
    EXPECT_EQ(blocks.TrackerLine()->x(), blocks.mapTo(&frame, QPoint(blocks.width() - 6 + 30 + 1, 0)).x());
    mouse(QEvent::MouseButtonRelease, edge + QPoint(30, 0), Qt::NoButton);
    EXPECT_FALSE(blocks.Model().IsResizing());
    EXPECT_FALSE(blocks.TrackerLine()->isVisible());
    EXPECT_EQ(blocks.Model().VerticalSize().width(), width + 30);
    blocks.show();
    // A press on the close box hides the bar.
    blocks.Model().LayoutCaption(blocks.size());
    // Read only after LayoutCaption has run for the bar's present size, as the drag changed the
    // width. The box is in the bar's coordinates, so its centre is mapped to the caption widget
    // before the press.
    const PictoRect close = blocks.Model().CloseBox();
    const QPoint inClose((close.left + close.right) / 2, (close.top + close.bottom) / 2);
    SendMouseTo(blocks.DockedCaption(), blocks.DockedCaption()->mapFrom(&blocks, inClose));
    EXPECT_FALSE(blocks.isVisible());
    // Floating is requested through Qt while the bar is hidden; the model and the caption must
    // still follow. A null title bar widget makes QDockWidget use its default one.
    blocks.setFloating(true);
    EXPECT_FALSE(blocks.Model().IsDocked());
    EXPECT_EQ(blocks.titleBarWidget(), nullptr) << "floating: the platform's caption";
}
