// The owner-drawn report list: fonts by scale, the header's look, the first
// column's shading and the messages of right presses and double clicks.
#include "controls/IhmCtrlList.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "RecordingParent.h"
#include "controls/InterfaceColours.h"

namespace list_test {

// Checks the owner-drawn list through its fonts and row height, the pixels it shows and the
// messages it sends. The fixture fills a list of two columns and three rows, and each test calls
// InitOwnerDraw before it looks at the result. The tests of the header and the shading hide the
// list during that call and show it again, then compare single pixels of the shown frame. The last
// test records signals while it plays mouse events on the viewport.
class ListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list.setColumnCount(2);
        list.setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
        // The tree takes ownership of the items added to it, so nothing here deletes them.
        for (const char* name : {"a", "b", "c"})
            list.addTopLevelItem(new QTreeWidgetItem({QString::fromLatin1(name), QStringLiteral("1")}));
        list.resize(300, 200);
        list.show();
    }
    QApplication& app = ControlsTestApp();
    CIhmCtrlList list;
};

}  // namespace
using namespace list_test;

TEST_F(ListTest, FontsFollowTheScales)
{
    // Measured before the setup, since at these scales the list must keep its dialog font and the
    // row height that follows from it.
    const int dialogRow = QFontMetrics(list.font()).height() + QFontMetrics(list.font()).leading() + 1;
    list.InitOwnerDraw(1, 0);
    EXPECT_EQ(list.ListFont(), nullptr);
    EXPECT_EQ(list.HeaderFont(), nullptr);
    ASSERT_NE(list.Header(), nullptr);
    EXPECT_TRUE(list.Header()->IsOwnerDrawn());
    EXPECT_EQ(list.RowHeight(), dialogRow);

    list.InitOwnerDraw(3, 1);
    ASSERT_NE(list.ListFont(), nullptr);
    // The sizes are multiples of 9.5 points: the list's scale of 3 gives 28.5, the header's scale
    // of 1 gives 9.5.
    EXPECT_DOUBLE_EQ(list.ListFont()->pointSizeF(), 28.5);
    EXPECT_DOUBLE_EQ(list.HeaderFont()->pointSizeF(), 9.5);
    EXPECT_DOUBLE_EQ(list.header()->font().pointSizeF(), 9.5);
    const QFontMetrics large(*list.ListFont());
    EXPECT_EQ(list.RowHeight(), large.height() + large.leading() + 1);
    EXPECT_EQ(list.visualItemRect(list.topLevelItem(0)).height(), list.RowHeight());

    // On a fresh list this call made no fonts. Once they exist they stay, and both read 9.5.
    list.InitOwnerDraw(1, 0);
    EXPECT_DOUBLE_EQ(list.ListFont()->pointSizeF(), 9.5);
    EXPECT_DOUBLE_EQ(list.HeaderFont()->pointSizeF(), 9.5);
}

TEST_F(ListTest, HeaderIsARaisedGreyButton)
{
    // Set up before it shows, as its dialog does.
    list.hide();
    list.InitOwnerDraw(1, 0);
    list.show();
    const QImage header = ShownFrame(*list.header());
    const QRect first(list.header()->sectionViewportPosition(0), 0, list.header()->sectionSize(0), header.height());
    // The samples lie 3 pixels away from the corners, where the light and dark edges meet.
    EXPECT_EQ(header.pixelColor(first.left(), first.top() + 3), QColor(Qt::white));
    EXPECT_EQ(header.pixelColor(first.right(), first.top() + 3), QColor(Qt::black));
    EXPECT_EQ(header.pixelColor(first.left() + 3, first.bottom()), QColor(Qt::black));
    EXPECT_EQ(header.pixelColor(first.right() - 2, first.center().y()), InterfaceColours().buttonFace);
}

TEST_F(ListTest, ShadedFirstColumnStaysLightBlueWhenSelected)
{
    // Set up before it shows, as its dialog does.
    list.hide();
    list.InitOwnerDraw(1, 0);
    list.show();
    // Forces a first painting without the shading, so the colour checked below can only appear if
    // the list paints itself again.
    ASSERT_FALSE(ShownFrame(*list.viewport()).isNull()) << "on the screen before the shading";
    list.SetFirstColumnShading(true);
    list.setCurrentItem(list.topLevelItem(1));
    list.topLevelItem(1)->setSelected(true);
    // The unfocused look: the style draws a focused selection over the row.
    list.clearFocus();
    const QImage shown = ShownFrame(*list.viewport());
    const QRect row = list.visualItemRect(list.topLevelItem(1));
    const int x0 = list.header()->sectionViewportPosition(0);
    const int x1 = list.header()->sectionViewportPosition(1);
    // Sampled near the right end and the top of the cell, away from the short text at the left.
    // The first column keeps its shade while the second shows the selection.
    EXPECT_EQ(shown.pixelColor(x0 + list.columnWidth(0) - 2, row.top() + 1), QColor(159, 191, 224));
    EXPECT_EQ(shown.pixelColor(x1 + list.columnWidth(1) - 2, row.top() + 1), list.palette().color(QPalette::Highlight));
    const QRect other = list.visualItemRect(list.topLevelItem(0));
    EXPECT_EQ(shown.pixelColor(x1 + list.columnWidth(1) - 2, other.top() + 1), list.palette().color(QPalette::Base));
}

TEST_F(ListTest, ListWithoutColumnsDrawsNoRow)
{
    CIhmCtrlList empty;
    empty.setColumnCount(0);
    empty.InitOwnerDraw(1, 0);
    // An item without any text, in a list without columns: there is no cell to paint, so the
    // background must stay whole.
    empty.addTopLevelItem(new QTreeWidgetItem);
    empty.resize(100, 80);
    empty.show();
    const QImage shown = ShownFrame(*empty.viewport());
    const QColor base = empty.palette().color(QPalette::Base);
    for (int y = 0; y < shown.height(); y += 4)
        for (int x = 0; x < shown.width(); x += 4)
            ASSERT_EQ(shown.pixelColor(x, y), base) << x << "," << y;
}

TEST_F(ListTest, RightPressAndDoubleClickTellTheParent)
{
    list.InitOwnerDraw(1, 0);
    QSignalSpy messages(&list, &CIhmCtrlList::ParentMessage);
    const QPoint inViewport = list.visualItemRect(list.topLevelItem(1)).center();
    // The messages carry the point in the list's own coordinates, while the mouse events below use
    // the viewport's.
    const QPoint inList = list.viewport()->mapTo(&list, inViewport);
    // The x goes in the low 16 bits and the y in the high 16: the point (20, 50) packs to 50 *
    // 65536 + 20 = 3276820.
    const std::uint32_t packed =
        static_cast<std::uint32_t>(inList.x()) | (static_cast<std::uint32_t>(inList.y()) << 16);
    QTest::mousePress(list.viewport(), Qt::RightButton, Qt::ShiftModifier, inViewport);
    QTest::mouseRelease(list.viewport(), Qt::RightButton, Qt::ShiftModifier, inViewport);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, inViewport);
    // One message for the right press and one for the double click; the releases and the plain
    // left press add none.
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages[0][0].toUInt(), 1098u);
    EXPECT_EQ(messages[0][1].toUInt(), 0x02u | 0x04u);
    EXPECT_EQ(messages[0][2].toUInt(), packed);
    EXPECT_EQ(messages[1][0].toUInt(), 1099u);
    // Only the left button's bit is compared, so other bits may be set.
    EXPECT_EQ(messages[1][1].toUInt() & 0x01u, 0x01u);
    EXPECT_EQ(messages[1][2].toUInt(), packed);
}
