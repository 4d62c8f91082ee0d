// The icon bar: creation refusals, button states, the extent, the composed
// drawing with white transparent at 1:1 and 2:1, and the invalidation of
// changed icons only.
#include "GfxTestSupport.h"

#include "fct/FctPictures.h"
#include "gfx/GfxIconeBar.h"
#include "platform/gfx/QtPicture.h"

#include <gtest/gtest.h>

namespace {

constexpr QRgb kBackground = qRgb(0, 0, 255);  // 0xFF0000 as a COLORREF
constexpr QRgb kIconColour = qRgb(200, 30, 10);

// Icons of 12 x 8 in one colour with a white pixel at (2, 2); number 9999
// has no picture.
class IconResources : public IFctResources {
public:
    IconResources() { SetFctResources(this); }
    ~IconResources() override { SetFctResources(nullptr); }
    k52::platform::PictureHandle LoadPictureFile(const QString&) override { return {}; }
    k52::platform::PictureHandle LoadBitmapResource(std::uint32_t number) override
    {
        ++loads;
        if (number == 9999)
            return {};
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(kIconColour);
        image.setPixel(2, 2, qRgb(255, 255, 255));
        return k52::platform::MakeQtPicture(image);
    }
    int loads = 0;
};

class IconeBarTest : public ::testing::Test {
protected:
    void SetUp() override { EnsureGfxTestApp(); }
    // The front face's bar at (10, 20).
    void MakeFrontFaceBar()
    {
        ASSERT_EQ(bar.Create(kFrontFaceIconButtons.data(), 10, 0xFF0000, true), 1);
        bar.MoveTo({10, 20});
    }
    QImage Drawn(int width = 500, int height = 100)
    {
        GfxCanvas canvas(width, height);
        canvas.image.fill(qRgb(0, 255, 0));
        bar.Draw(canvas.surface, &view);
        return canvas.Finish();
    }

    IconResources resources;
    FakeDiagramView view;
    CGfxIconeBar bar;
};

TEST_F(IconeBarTest, CreateRefusesAndKeepsWhatItHas)
{
    const GfxIconeButtonDesc one[] = {{0, 0, 7}};
    EXPECT_EQ(bar.Create(nullptr, 1, 0, false), 0);
    EXPECT_EQ(bar.Create(one, 0, 0, false), 0);
    EXPECT_EQ(bar.GetButtonCount(), 0);
    EXPECT_EQ(resources.loads, 0);

    MakeFrontFaceBar();
    EXPECT_EQ(bar.Create(one, 1, 0, false), 0);  // a second call
    EXPECT_EQ(bar.GetButtonCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bar.GetButtonState(i), 0) << i;
}

TEST_F(IconeBarTest, StatesStopAtTheButtonCountAndInvalidateNothing)
{
    MakeFrontFaceBar();
    view.invalidated.clear();
    EXPECT_EQ(bar.SetButtonState(10, 1), 0);
    EXPECT_EQ(bar.SetButtonState(-1, 1), 0);
    EXPECT_EQ(bar.SetButtonState(9, 1), 1);
    bar.SetButtonStates(0xFFFFFC05u);  // bits beyond the ten buttons ignored
    const int expected[10] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(bar.GetButtonState(i), expected[i]) << i;
    EXPECT_TRUE(view.invalidated.empty());

    CGfxIconeBar empty;
    EXPECT_EQ(empty.SetButtonState(0, 1), 0);
}

TEST_F(IconeBarTest, ExtentCountsALeftButtonByItsRightEdgeOnly)
{
    struct Case {
        const char* name;
        std::vector<GfxIconeButtonDesc> buttons;
        BasePoint extent;
    };
    const Case cases[] = {
        {"button 3 alone at x = -4", {{-4, 1, 556}}, {8, 9}},
        {"the front face", {kFrontFaceIconButtons.begin(), kFrontFaceIconButtons.end()}, {201, 9}},
        // A picture that cannot be loaded keeps a size of 0; its place still counts.
        {"no picture", {{5, 5, 0}, {6, 6, 9999}}, {6, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGfxIconeBar one;
        ASSERT_EQ(one.Create(c.buttons.data(), static_cast<int>(c.buttons.size()), 0, false), 1);
        EXPECT_EQ(one.GetExtent(), c.extent);
        EXPECT_EQ(one.Rect(), (BaseRect{0, 0, c.extent.x, c.extent.y}));
    }
}

TEST_F(IconeBarTest, AllHiddenShowsOnlyTheBackgroundAndWhiteIconPixelsShowItToo)
{
    MakeFrontFaceBar();
    bar.SetButtonStates(0);
    QImage image = Drawn();
    for (int x = 10; x < 10 + 201; x += 7)
        for (int y = 20; y < 29; ++y)
            ASSERT_EQ(image.pixel(x, y), kBackground) << x << "," << y;
    EXPECT_EQ(image.pixel(9, 20), qRgb(0, 255, 0));     // outside the bar
    EXPECT_EQ(image.pixel(211, 20), qRgb(0, 255, 0));

    bar.SetButtonStates(1u << 2);  // button 2 at (138, 0)
    image = Drawn();
    EXPECT_EQ(image.pixel(10 + 138 + 5, 20 + 5), kIconColour);
    EXPECT_EQ(image.pixel(10 + 138 + 2, 20 + 2), kBackground);  // the icon's white pixel
    EXPECT_EQ(image.pixel(10 + 89 + 5, 20 + 5), kBackground);   // button 0 hidden

    // Without the fill flag the view's own pixels show through.
    CGfxIconeBar bare;
    const GfxIconeButtonDesc one[] = {{0, 0, 7}};
    ASSERT_EQ(bare.Create(one, 1, 0xFF0000, false), 1);
    bare.SetButtonState(0, 1);
    GfxCanvas canvas(40, 20);
    canvas.image.fill(qRgb(0, 255, 0));
    bare.Draw(canvas.surface, &view);
    const QImage plain = canvas.Finish();
    EXPECT_EQ(plain.pixel(2, 2), qRgb(0, 255, 0));
    EXPECT_EQ(plain.pixel(5, 5), kIconColour);
}

TEST_F(IconeBarTest, OnlyChangedIconsAreInvalidatedWithoutErasing)
{
    MakeFrontFaceBar();
    view.invalidated.clear();
    bar.InvalidateChangedButtons(&view, 0b0101, 0b0110);  // buttons 0 and 1 change
    ASSERT_EQ(view.invalidated.size(), 2u);
    EXPECT_EQ(view.invalidated[0].rect, (BaseRect{10 + 89, 20, 10 + 101, 28}));
    EXPECT_EQ(view.invalidated[1].rect, (BaseRect{10 + 189, 21, 10 + 201, 29}));
    EXPECT_FALSE(view.invalidated[0].erase);
    EXPECT_FALSE(view.invalidated[1].erase);
    bar.InvalidateChangedButtons(nullptr, 0, 1);
    bar.InvalidateChangedButtons(&view, 7, 7);
    EXPECT_EQ(view.invalidated.size(), 2u);
}

TEST_F(IconeBarTest, AtTwoToOneNoIconIsClipped)
{
    MakeFrontFaceBar();
    view.mapping.Zoom().StepToLevel(9);
    ASSERT_EQ(view.mapping.Zoom().GetNumerator(), 2);
    ASSERT_EQ(view.mapping.Zoom().GetDenominator(), 1);
    bar.SetButtonStates(0b111);
    const QImage image = Drawn(500, 100);
    // Button 1, the rightmost, ends at 2 x (10 + 201) - 1 and 2 x (20 + 9) - 1.
    EXPECT_EQ(image.pixel(2 * (10 + 201) - 1, 2 * (20 + 9) - 1), kIconColour);
    EXPECT_EQ(image.pixel(2 * (10 + 189), 2 * (20 + 1)), kIconColour);
    EXPECT_EQ(image.pixel(2 * (10 + 189) + 5, 2 * (20 + 1) + 5), kBackground);  // its white pixel, doubled
    EXPECT_EQ(image.pixel(2 * (10 + 89) + 23, 2 * 20 + 15), kIconColour);       // button 0's far corner
    EXPECT_EQ(image.pixel(2 * (10 + 201), 2 * 20), qRgb(0, 255, 0));           // outside the bar
}

}  // namespace
