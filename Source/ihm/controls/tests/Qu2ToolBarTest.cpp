// The shaped buttons and their bar, in a bar of a real main frame: shapes,
// presses, row heights, the stretching item, text pictures, tooltips and
// prompts.
#include "controls/IhmQu2ToolBar.h"

#include <gtest/gtest.h>

#include <QCursor>
#include <QDir>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QToolTip>

#include "ControlsTestSupport.h"
#include "FlushedFrame.h"
#include "FrameTestSupport.h"
#include "RecordingParent.h"
#include "app/BaseRessources.h"
#include "app/RessourcePictures.h"
#include "controls/BarSupport.h"
#include "controls/GfxPictoMaker.h"
#include "controls/IhmColorManager.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/Commands.h"
#include "platform/ui/ControlBar.h"

namespace qu2_tool_bar_test {

constexpr std::uint32_t kCommand = 36170;  // a text with a prompt and a tooltip
// The border colour of the test pictures. It has to match the SurfaceRgb(255, 0, 0) given to
// CreateWithBitmaps, or the border would count as part of the shape.
const QRgb kTransparent = qRgb(255, 0, 0);

class Qu2Bar : public CIhmQu2ToolBar {
public:
    // The item table is handed over during construction, so it is in place when a test calls
    // Create.
    explicit Qu2Bar(std::vector<Qu2ToolBarItem> items) { SetItemTable(std::move(items)); }
};

class Qu2ToolBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.isValid());
        const QString all = program.path() + QStringLiteral("/K7Images/K7Images_Lang_ALL/");
        QDir().mkpath(all);
        // 20 x 20 with a 2-pixel transparent border; 50 x 20 without.
        ASSERT_TRUE(Bordered(all + QStringLiteral("5001.bmp"), qRgb(0, 160, 0)));
        // Green 5001 serves as the normal picture and blue 5002 as the pressed one, so a single
        // pixel tells which state is drawn.
        ASSERT_TRUE(Bordered(all + QStringLiteral("5002.bmp"), qRgb(0, 0, 160)));
        QImage wide(50, 20, QImage::Format_RGB32);
        wide.fill(qRgb(90, 90, 90));
        ASSERT_TRUE(wide.save(all + QStringLiteral("5005.bmp")));
        // The images folder is found when the resources are made.
        ressources = std::make_unique<CBaseRessources>(program.path() + u'/', CBaseRessources::ProfileReader{});
        ressources->SetLanguage(0);
        SetBaseRessources(ressources.get());
        SetPaintObjects(&colours, &maker);
        InstallBuiltInPictures();
        frame.resize(500, 300);
        frame.addDockWidget(Qt::TopDockWidgetArea, &dock);
        frame.show();
    }
    void TearDown() override
    {
        // The bar leaves the frame's layout while both are alive. As a member declared after the
        // frame, it is also destroyed first and detaches from its Qt parent, so the frame does not
        // delete it again.
        frame.removeDockWidget(&dock);
        ResetPaintObjects();
        SetBaseRessources(nullptr);
    }

    static bool Bordered(const QString& path, QRgb inside)
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(kTransparent);
        // Rows and columns 2 to 17 are painted, which leaves 2 pixels on each side: (1, 10) is
        // border and (2, 2) is the first inside pixel.
        for (int y = 2; y < 18; ++y)
            for (int x = 2; x < 18; ++x)
                image.setPixel(x, y, inside);
        return image.save(path, "BMP");
    }

    // Declared first because members are initialised in order: the application must exist before
    // the frame and the bar, which are widgets.
    QApplication& app = ControlsTestApp();
    QTemporaryDir program;
    std::unique_ptr<CBaseRessources> ressources;
    CIhmColorManager colours;
    CGfxPictoMaker maker;
    CIhmMainFrame frame{FrameNeighbours{}, FrameAppFlags{}, nullptr};
    k52::ui::ControlBar dock{0xE850, QStringLiteral("Qu2"), 0, &frame};
};

// Follows Qt's convention: a move names no button as its cause, and buttons is the state after the
// event, so a release of the only held button passes NoButton.
void Mouse(QWidget* widget, QEvent::Type type, QPoint point, Qt::MouseButtons buttons)
{
    SendMouse(widget, type, point, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons);
}

}  // namespace
using namespace qu2_tool_bar_test;

TEST_F(Qu2ToolBarTest, TheShapeLeavesOutTheTransparentBorder)
{
    RecordingParent parent;
    CIhmQu2Button button;
    // The position is the caller's (3, 4), while the size 20 x 20 comes from the normal picture.
    // The last two zeros leave those states without a picture of their own.
    ASSERT_EQ(button.CreateWithBitmaps(&parent, 3, 4, k52::platform::SurfaceRgb(255, 0, 0), kCommand, 5001, 5002, 0, 0), 1);
    EXPECT_EQ(button.geometry(), QRect(3, 4, 20, 20));
    EXPECT_FALSE(button.mask().contains(QPoint(0, 0)));
    EXPECT_FALSE(button.mask().contains(QPoint(1, 10)));
    EXPECT_TRUE(button.mask().contains(QPoint(2, 2)));
    EXPECT_EQ(button.HitTest(1, 10), 0);
    EXPECT_EQ(button.HitTest(10, 10), 1);
    EXPECT_EQ(button.PictureOf(CIhmQu2Button::kHover).pixel(10, 10), qRgb(0, 160, 0)) << "0 shares the normal one";
    // Only 5001 and 5002 are loaded; the states given as 0 add no kept picture, hence 2.
    EXPECT_EQ(maker.GetKeptCount(), 2u) << "the lookup's pictures, kept until given back";

    QSignalSpy clicks(&button, &QAbstractButton::clicked);
    Mouse(&button, QEvent::MouseButtonPress, {1, 10}, Qt::LeftButton);
    Mouse(&button, QEvent::MouseButtonRelease, {1, 10}, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 0) << "a click on the border is outside";
    Mouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1);

    // Out of the shape while pressed: released look; back in: pressed.
    parent.show();
    EXPECT_NE(ShownFrame(button).pixel(10, 10), qRgb(0, 0, 160)) << "released";
    Mouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(button.ShownPicture(), CIhmQu2Button::kPressed);
    EXPECT_EQ(ShownFrame(button).pixel(10, 10), qRgb(0, 0, 160));
    // x = 30 is beyond the 20-pixel button. The button stays pressed internally, so moving back in
    // brings the pressed look again without a new press.
    Mouse(&button, QEvent::MouseMove, {30, 10}, Qt::LeftButton);
    EXPECT_NE(button.ShownPicture(), CIhmQu2Button::kPressed);
    Mouse(&button, QEvent::MouseMove, {10, 10}, Qt::LeftButton);
    EXPECT_EQ(button.ShownPicture(), CIhmQu2Button::kPressed);
    Mouse(&button, QEvent::MouseMove, {30, 10}, Qt::LeftButton);
    Mouse(&button, QEvent::MouseButtonRelease, {30, 10}, Qt::NoButton);
    EXPECT_EQ(clicks.count(), 1) << "released outside: no click";
    EXPECT_FALSE(button.IsCaptured());

    // A click's command may open a modal window: the button has let go of
    // the pointer by then, or the window could not be clicked.
    bool heldAtClick = true;
    // heldAtClick starts as true, so the check below also fails if the click never arrives.
    QObject::connect(&button, &QAbstractButton::clicked,
                     [&] { heldAtClick = QWidget::mouseGrabber() == &button || button.IsCaptured(); });
    Mouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_FALSE(heldAtClick);
    // The pointer left while the person answered that window: the button
    // neither takes the pointer back nor shows itself under it.
    QObject::connect(&button, &QAbstractButton::clicked,
                     [&] { QCursor::setPos(button.mapToGlobal(QPoint(200, 200))); });
    // The release itself is at (10, 10), inside the shape. The handler moves the cursor away
    // during the click, so the hover state afterwards has to follow the real cursor, not the
    // event's position.
    Mouse(&button, QEvent::MouseButtonPress, {10, 10}, Qt::LeftButton);
    Mouse(&button, QEvent::MouseButtonRelease, {10, 10}, Qt::NoButton);
    EXPECT_FALSE(button.IsHovering());
    EXPECT_FALSE(button.IsCaptured());

    CIhmQu2Button missing;
    // Creation reports 0 both when the normal picture cannot be found, as no 5999 file was saved,
    // and when there is no parent.
    EXPECT_EQ(missing.CreateWithBitmaps(&parent, 0, 0, 0xFF, 1, 5999, 0, 0, 0), 0);
    EXPECT_EQ(missing.CreateWithBitmaps(nullptr, 0, 0, 0xFF, 1, 5001, 0, 0, 0), 0);
}

TEST_F(Qu2ToolBarTest, TextPicturesOverTheThreePieces)
{
    RecordingParent parent;
    CIhmQu2Button empty;
    // An empty text is not a failure: creation returns 1, with a normal picture of width 0.
    ASSERT_EQ(empty.CreateWithText(&parent, 0, 0, CIhmQu2ToolBar::kTextTransparent, 9, QString(), 0x464646), 1);
    EXPECT_EQ(empty.PictureOf(CIhmQu2Button::kNormal).width(), 0);

    CIhmQu2Button text;
    ASSERT_EQ(text.CreateWithText(&parent, 0, 0, CIhmQu2ToolBar::kTextTransparent, 9, QStringLiteral("Marche"),
                                  0x464646), 1);
    const QImage left = LoadBuiltInPicture(CIhmQu2Button::kLeftCap);
    const QImage right = LoadBuiltInPicture(CIhmQu2Button::kRightCap);
    // Measured with the bar's own shared font, since the expected width depends on it. A text 40
    // pixels wide gives 40 + 10 = 50 plus the two caps.
    const int tw = QFontMetrics(CIhmQu2ToolBar::SharedFontOrDefault()).size(Qt::TextSingleLine, QStringLiteral("Marche")).width();
    const QImage& picture = text.PictureOf(CIhmQu2Button::kNormal);
    EXPECT_EQ(picture.size(), QSize(tw + 10 + left.width() + right.width(), left.height()));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(192, 192, 192)) << "the left cap's transparent corner";
    EXPECT_FALSE(text.mask().contains(QPoint(0, 0)));
    EXPECT_EQ(text.HitTest(0, 0), 0);
    // Switches HitTest from the shape to the rectangle, so the corner that was just a miss becomes
    // a hit.
    text.SetShapeHitTest(false);
    EXPECT_EQ(text.HitTest(0, 0), 1) << "the bounding box only";
    EXPECT_TRUE(text.mask().contains(QPoint(picture.width() / 2, picture.height() / 2)));
    // Unlike a button made from bitmaps, which keeps its pictures, the text button composes its
    // own picture and needs the pieces no longer.
    EXPECT_EQ(maker.GetKeptCount(), 0u) << "the pieces went back to the lookup";
}

TEST_F(Qu2ToolBarTest, RowsAndTheStretchingItem)
{
    // Two items without a button, 44 wide and stretching with a minimum of 10, then the 50 x 20
    // button, then a button whose last field 0 hides it.
    Qu2Bar bar({{nullptr, 0, 0, 0, 0, 0, 44, 0, 1},
                {nullptr, 0, 0, 0, 0, 0, Qu2ToolBarItem::kStretches | 10, 0, 1},
                {nullptr, 5005, 0, 0, 0, 42001, 0, 0, 1},
                {nullptr, 5001, 0, 0, 0, kCommand, 0, 0, 0}});
    ASSERT_TRUE(bar.Create(&dock, 0xE850, 0));
    EXPECT_EQ(dock.widget(), &bar);
    ASSERT_TRUE(bar.FindButton(42001));
    EXPECT_EQ(bar.FindButton(1), nullptr);
    bar.resize(300, 40);
    bar.RecalcLayout();
    // The row adds 7 to the tallest button, 20 + 7 = 27, whatever the bar's own height of 40.
    EXPECT_EQ(bar.RowHeight(), 27) << "the tallest button is 20";
    EXPECT_EQ(bar.CalcFixedLayout(false, true).height(), 27);
    EXPECT_EQ(bar.CalcDynamicLayout(-1, BarLayoutMode::kHorizontalDock).height(), 27);
    // The stretching item takes what the others leave: 300 - 44 - 54 = 202, where 54 is the
    // 50-pixel button plus 2 on each side. The hidden item takes nothing.
    EXPECT_EQ(bar.SlotRect(1), QRect(44, 0, 202, 27));
    EXPECT_EQ(bar.SlotRect(2).width(), 54);
    EXPECT_EQ(bar.SlotRect(3).width(), 0) << "not shown";
    // Across, the 2 is the slot's left margin; down, (27 - 20) / 2 rounds to 3.
    EXPECT_EQ(bar.FindButton(42001)->pos(), QPoint(44 + 202 + 2, 3)) << "centred in its slot";

    bar.resize(100, 40);
    bar.RecalcLayout();
    // Only 100 - 44 - 54 = 2 pixels are left over, less than the minimum, so the slots together
    // become wider than the bar.
    EXPECT_EQ(bar.SlotRect(1).width(), 10) << "the minimum";
}

TEST_F(Qu2ToolBarTest, TooltipsAndPromptsComeFromTheFrame)
{
    Qu2Bar bar({{nullptr, 5001, 0, 0, 0, kCommand, 0, 0, 1}});
    ASSERT_TRUE(bar.Create(&dock, 0xE850, 0));
    bar.resize(200, 30);
    CIhmQu2Button* button = bar.FindButton(kCommand);
    ASSERT_TRUE(button);

    QHelpEvent help(QEvent::ToolTip, QPoint(10, 10), button->mapToGlobal(QPoint(10, 10)));
    // sendEvent delivers the event before it returns, so the tooltip can be read straight away.
    QApplication::sendEvent(button, &help);
    // Without this check, a tooltip that never appeared would compare equal to an empty expected
    // text.
    ASSERT_FALSE(frame.TooltipText(kCommand).isEmpty());
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), frame.TooltipText(kCommand));

    const QString prompt = k52::ui::SplitCommandText(LoadShellString(kCommand)).prompt;
    ASSERT_FALSE(prompt.isEmpty());
    // No button is held, so this is plain hovering: it changes the look and puts the command's
    // prompt in the frame's status bar.
    Mouse(button, QEvent::MouseMove, {10, 10}, Qt::NoButton);
    EXPECT_TRUE(button->IsHovering());
    EXPECT_EQ(button->ShownPicture(), CIhmQu2Button::kHover);
    EXPECT_EQ(frame.statusBar()->currentMessage(), prompt);
    EXPECT_FALSE(bar.StatusTimer().isActive());

    // x = 1 is still within the widget's rectangle but in its transparent border, so hovering ends
    // by the shape. The prompt is not cleared at once; the timer is started instead.
    Mouse(button, QEvent::MouseMove, {1, 10}, Qt::NoButton);  // on the border: outside
    EXPECT_FALSE(button->IsHovering());
    EXPECT_TRUE(bar.StatusTimer().isActive());
    EXPECT_EQ(bar.StatusTimer().interval(), 200);
    EXPECT_EQ(frame.statusBar()->currentMessage(), prompt) << "until the timer fires";
    // Called directly instead of waiting the 200 ms; this is the step that empties the status bar.
    bar.OnStatusTimer();
    EXPECT_EQ(frame.statusBar()->currentMessage(), QString());
}
