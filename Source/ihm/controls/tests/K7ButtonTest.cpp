// The item bars' button: its pictures, mask, look and the messages it sends
// and posts to its parent.
#include "controls/IhmK7Button.h"

#include <gtest/gtest.h>

#include <QMimeData>
#include <QTemporaryDir>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "RecordingParent.h"
#include "platform/gfx/QtPicture.h"

namespace k7_button_test {

using Message = RecordingParent::Message;

// Gives each test a visible parent that records the messages it receives, and a white picture of
// 40 by 30 pixels on disk. The sizes and colours expected from file buttons come from that
// picture.
class K7ButtonTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ControlsTestApp();
        // Asserted rather than expected: without the folder or the picture, every later creation
        // from a file would fail for the wrong reason.
        ASSERT_TRUE(folder.isValid());
        picture = folder.filePath(QStringLiteral("picture.bmp"));
        ASSERT_TRUE(WriteTestPicture(picture, 40, 30, qRgb(255, 255, 255)));
        parent.resize(200, 100);
        parent.show();
    }

    QApplication& app = ControlsTestApp();  // before any widget
    QTemporaryDir folder;
    QString picture;
    RecordingParent parent;
};

// The colour at a point of the widget as its window last flushed it.
QColor PixelShown(QWidget& widget, int x, int y)
{
    return ShownFrame(widget).pixelColor(x, y);
}

// Reads the picture kept for a state, not what is on screen. Asking for a state that has no
// picture yet makes it, which counts in the tests that follow the number made.
QColor PictureAt(const CIhmK7Button& button, CIhmK7Button::Picture which, int x, int y)
{
    return k52::platform::GetQtImage(button.StatePicture(which))->pixelColor(x, y);
}

}  // namespace
using namespace k7_button_test;

TEST_F(K7ButtonTest, SizesAndMasks)
{
    // The button is a local object and also a Qt child of the fixture's parent. It is destroyed
    // first, at the end of the test, and leaves the parent's children then, so it is not deleted
    // twice.
    CIhmK7Button file;
    // The rectangle is empty, so the button takes its size from the picture.
    ASSERT_TRUE(file.CreateWithFile(&parent, {}, 7, picture, QStringLiteral("tip"), 0x40006));
    EXPECT_EQ(file.size(), QSize(40, 30));
    EXPECT_EQ(file.mask().boundingRect(), QRect(0, 0, 40, 30));
    EXPECT_EQ(file.toolTip(), QStringLiteral("tip"));
    EXPECT_EQ(file.parentWidget(), &parent);
    // The width asked for is limited to the picture's 40 and the height asked for has no effect:
    // 25 by 10 gives a mask of 25 by 30. A width of 0 shows the whole button.
    struct Case {
        QSize asked, mask;
    } cases[] = {{{25, 10}, {25, 30}}, {{60, 50}, {40, 50}}, {{0, 50}, {40, 50}} /* nothing */};
    for (const Case& c : cases) {
        file.SetVisibleSize(c.asked.width(), c.asked.height());
        EXPECT_EQ(file.mask().boundingRect().size(), c.mask) << c.asked.width() << "x" << c.asked.height();
    }

    // A caption has no size of its own to lend: without a rectangle the creation succeeds, but the
    // button is 0 by 0.
    CIhmK7Button text;
    ASSERT_TRUE(text.CreateWithText(&parent, {}, 8, QStringLiteral("Texte"), QString(), 0x40006));
    EXPECT_EQ(text.size(), QSize(0, 0));
    CIhmK7Button sized;
    ASSERT_TRUE(sized.CreateWithText(&parent, {0, 0, 50, 20}, 9, QStringLiteral("Texte"), QString(), 0x40006));
    EXPECT_EQ(sized.size(), QSize(50, 20));

    // Creation reports failure by its result, for a picture that cannot be found as for a null
    // parent.
    CIhmK7Button missing;
    EXPECT_FALSE(missing.CreateWithFile(&parent, {}, 10, folder.filePath(QStringLiteral("none.bmp")), QString(), 0));
    CIhmK7Button orphan;
    EXPECT_FALSE(orphan.CreateWithText(nullptr, {0, 0, 5, 5}, 11, QStringLiteral("x"), QString(), 0));
}

TEST_F(K7ButtonTest, StatePicturesAndWhatIsShown)
{
    CIhmK7Button button;
    ASSERT_TRUE(button.CreateWithText(&parent, {0, 0, 40, 20}, 7, QString(), QString(), 0x40006));
    // Normal and hover grey, pressed blue (gradient starts).
    EXPECT_EQ(PictureAt(button, CIhmK7Button::kNormal, 5, 0), QColor(57, 59, 61));
    EXPECT_EQ(PictureAt(button, CIhmK7Button::kHover, 5, 0), QColor(57, 59, 61));
    EXPECT_EQ(PictureAt(button, CIhmK7Button::kPressed, 5, 0), QColor(3, 90, 178));
    EXPECT_EQ(PixelShown(button, 5, 0), QColor(57, 59, 61));

    // The checked state takes the pressed picture, and the mouse move below must not replace it by
    // the hover one.
    button.SetCheck(1);
    EXPECT_EQ(button.GetCheck(), 1);
    EXPECT_EQ(PixelShown(button, 5, 0), QColor(3, 90, 178)) << "checked: pressed";
    SendMouse(&button, QEvent::MouseMove, {5, 5}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(PixelShown(button, 5, 0), QColor(3, 90, 178)) << "checked and hovered: pressed";
    // The value 2 has its lowest bit clear, so it unchecks the button rather than counting as
    // true.
    button.SetCheck(2);  // bit 0 only
    EXPECT_EQ(button.GetCheck(), 0);
    EXPECT_EQ(PixelShown(button, 5, 0), QColor(57, 59, 61));
    button.setEnabled(false);
    EXPECT_EQ(button.ShownPicture(), CIhmK7Button::kDisabled);

    // Disabled file pictures are greyed.
    CIhmK7Button file;
    ASSERT_TRUE(file.CreateWithFile(&parent, {}, 8, picture, QString(), 0x40006));
    EXPECT_EQ(PictureAt(file, CIhmK7Button::kNormal, 2, 2), QColor(255, 255, 255));
    EXPECT_EQ(PictureAt(file, CIhmK7Button::kDisabled, 2, 2), QColor(80, 80, 80));
}

// A button whose pictogram maker the test can count.
class CountedButton : public CIhmK7Button {
public:
    // Gives the number of pictures the maker holds, so a test can tell which call caused one to be
    // made.
    std::size_t Made() { return Maker().GetKeptCount(); }
};

TEST_F(K7ButtonTest, OnlyTheNormalPictureIsMadeUntilAnotherIsNeeded)
{
    CountedButton hidden;
    ASSERT_TRUE(hidden.CreateWithFile(&parent, {}, 7, picture, QString(), 0x40006));
    hidden.hide();
    QCoreApplication::processEvents();
    // The one picture is the normal one, made at creation although the button was never painted.
    EXPECT_EQ(hidden.Made(), 1u);

    // Shown disabled: the disabled picture is made for the painting, greyed.
    CountedButton shown;
    ASSERT_TRUE(shown.CreateWithFile(&parent, {}, 8, picture, QString(), 0x40006));
    shown.setEnabled(false);
    // Reading the pixel forces a painting, and that is what makes the disabled picture: the count
    // goes from 1 to 2.
    EXPECT_EQ(PixelShown(shown, 2, 2), QColor(80, 80, 80));
    EXPECT_EQ(shown.Made(), 2u);
    // The hover picture is the normal one's pixels, the pressed one its own style.
    EXPECT_EQ(*k52::platform::GetQtImage(shown.StatePicture(CIhmK7Button::kHover)),
              *k52::platform::GetQtImage(shown.StatePicture(CIhmK7Button::kNormal)));
    // The hover picture counts as a third one although its pixels equal the normal one's. The
    // pressed picture was not asked for and is still not made.
    EXPECT_EQ(shown.Made(), 3u);

    // A new caption drops the pictures made for the old one.
    CountedButton text;
    ASSERT_TRUE(text.CreateWithText(&parent, {0, 0, 40, 20}, 9, QStringLiteral("A"), QString(), 0x40006));
    // A copy of the image, because the caption change below drops the picture it comes from.
    const QImage before = *k52::platform::GetQtImage(text.StatePicture(CIhmK7Button::kDisabled));
    text.SetCaptionAndTooltip({0, 0, 40, 20}, 9, QStringLiteral("WWW"), QString(), 0x40006);
    // The two pictures of "A" are gone and only the normal one of "WWW" has been made. The next
    // line asks for the disabled one, which is drawn afresh with the new caption.
    EXPECT_EQ(text.Made(), 1u);
    EXPECT_NE(*k52::platform::GetQtImage(text.StatePicture(CIhmK7Button::kDisabled)), before);
}

TEST_F(K7ButtonTest, ACaptionIsDrawnOnlyOnceTheButtonIsShown)
{
    // Declared before the button so that it is destroyed after it. The other way round, the bar
    // would delete a child that lives on the stack.
    QWidget hiddenBar;
    CountedButton text;
    ASSERT_TRUE(text.CreateWithText(&hiddenBar, {0, 0, 40, 20}, 9, QStringLiteral("A"), QString(), 0x40006));
    EXPECT_EQ(text.size(), QSize(40, 20));
    EXPECT_EQ(text.Made(), 0u) << "a bar out of sight draws no caption";

    hiddenBar.show();
    // No events are processed between show and this check, so the picture comes from the showing
    // itself and not from a later painting.
    EXPECT_EQ(text.Made(), 1u) << "made as it shows, before it paints";
    const QImage shown = *k52::platform::GetQtImage(text.StatePicture(CIhmK7Button::kNormal));

    // The same caption made at once on a button already in sight.
    CIhmK7Button visible;
    ASSERT_TRUE(visible.CreateWithText(&parent, {0, 0, 40, 20}, 10, QStringLiteral("A"), QString(), 0x40006));
    // Drawing the caption late must give the same pixels as drawing it at creation.
    EXPECT_EQ(*k52::platform::GetQtImage(visible.StatePicture(CIhmK7Button::kNormal)), shown);
}

TEST_F(K7ButtonTest, MouseMessagesToTheParent)
{
    CIhmK7Button button;
    ASSERT_TRUE(button.CreateWithText(&parent, {0, 0, 40, 20}, 7, QStringLiteral("A"), QString(), 0x40006));
    // A position is packed into one number, x in the low 16 bits and y above them: (3, 4) gives 3
    // + 65536 * 4.
    const std::intptr_t at = 3 + 65536 * 4;

    SendMouse(&button, QEvent::MouseMove, {3, 4}, Qt::NoButton, Qt::NoButton);
    SendMouse(&button, QEvent::MouseMove, {5, 6}, Qt::NoButton, Qt::NoButton);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    // Every move is reported with its own point, and leaving the button is reported as a hover at
    // 0.
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonHover, 7, at},
                                                   {kMsgButtonHover, 7, 5 + 65536 * 6},
                                                   {kMsgButtonHover, 7, 0}}));

    SendMouse(&button, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    // The messages of the press wait in the event queue, so the parent has none at this moment.
    // They are on its list in order once the release is done and the list is taken.
    EXPECT_TRUE(parent.messages.empty()) << "posted, not sent";
    SendMouse(&button, QEvent::MouseButtonRelease, {3, 4}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonHover, 7, at},
                                                   {kMsgButtonLeftDown, 7, at},
                                                   {kMsgButtonLeftUp, 7, at}}));
    SendMouse(&button, QEvent::MouseButtonPress, {3, 4}, Qt::RightButton, Qt::RightButton);
    SendMouse(&button, QEvent::MouseButtonRelease, {3, 4}, Qt::RightButton, Qt::NoButton);
    SendMouse(&button, QEvent::MouseButtonDblClick, {3, 4}, Qt::RightButton, Qt::RightButton);
    // The right button sends its messages without a hover before them, unlike the left press
    // above, which came after the mouse had left.
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonRightDown, 7, at},
                                                   {kMsgButtonRightUp, 7, at},
                                                   {kMsgButtonRightDouble, 7, at}}));

    // In drag mode a left press starts a drag: the button stays up.
    button.SetDragStartMode(1);
    SendMouse(&button, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    EXPECT_FALSE(button.isDown());
    SendMouse(&button, QEvent::MouseMove, {9, 4}, Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(button.isDown());
    // The press gives a single drag start and neither a hover nor a left down. The move that
    // follows, with the button held, adds nothing.
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonDragStart, 7, 1}}));
}

TEST_F(K7ButtonTest, ADragHeldOverTheButtonReportsOnce)
{
    CIhmK7Button button;
    ASSERT_TRUE(button.CreateWithText(&parent, {0, 0, 40, 20}, 7, QStringLiteral("A"), QString(), 0x40006));
    button.RegisterDropTarget();
    QMimeData data;
    data.setText(QStringLiteral("bloc"));
    const auto enter = [&] {
        QDragEnterEvent event(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &event);
    };
    // Sends one drag move and returns whether the button accepted it, which is how it would offer
    // itself as a place to drop.
    const auto move = [&](QPoint point) {
        QDragMoveEvent event(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&button, &event);
        return event.isAccepted();
    };
    enter();
    EXPECT_FALSE(move({2, 2})) << "never dropped on";
    move({2, 2});
    move({3, 2});
    // Three moves over two different points give one hover, with the point of the first.
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonHover, 7, 2 + 65536 * 2}}));
    // Leaving ends the silence: after the next enter, the first move is reported again, now with
    // (4, 2).
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&button, &leave);
    enter();
    move({4, 2});
    EXPECT_EQ(parent.Take(), (std::vector<Message>{{kMsgButtonHover, 7, 4 + 65536 * 2}}));
}

TEST_F(K7ButtonTest, TheColourButtonShowsItsColourNeverPureBlack)
{
    CIhmK7ColorButton button;
    ASSERT_TRUE(button.CreateWithFile(&parent, {}, 32933, picture, QString(), 0xB0006));
    // The picture file is white, so this colour at (5, 5) can only come from the swatch drawn over
    // it.
    button.SetColor(k52::platform::SurfaceRgb(200, 10, 20));
    EXPECT_EQ(PixelShown(button, 5, 5), QColor(200, 10, 20));
    EXPECT_EQ(PixelShown(button, 5, 15), QColor(0, 0, 0)) << "the swatch's line";
    // Pure black is replaced when it is set, not when it is painted: GetColor already returns (1,
    // 1, 1). The swatch's line keeps true black, as the check above shows.
    button.SetColor(0);
    EXPECT_EQ(button.GetColor(), k52::platform::SurfaceRgb(1, 1, 1));
    EXPECT_EQ(PixelShown(button, 5, 5), QColor(1, 1, 1));
}
