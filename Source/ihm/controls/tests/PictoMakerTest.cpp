// The pictogram maker: gradients and frames, rectangle fitting, pixel
// rewrites, area averaging and the building and painting calls.
#include "controls/GfxPictoMaker.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPainter>
#include <QTemporaryDir>

#include "ControlsTestSupport.h"
#include "controls/IhmColorManager.h"
#include "platform/gfx/QtPicture.h"

namespace picto_maker_test {

// Checks the pictogram maker by painting into small images and comparing pixels with values worked
// out by hand or by Qt. The first tests take the parts alone: gradients, frames, FitRect, greying,
// tinting and averaging. The later ones call the maker as a whole, which builds pictures from
// files, text, numbers or other pictures and keeps them until they are deleted or the maker is
// destroyed. Pictures by number come from a source shared by the makers, installed with
// SetPictoResourceSource before the building call.
const QColor kWhite(255, 255, 255);
// The first gradient row and the frame line colour expected from a new maker, before SetStyle is
// called.
const QColor kGreyStart(57, 59, 61);
const QColor kGreyFrameB(76, 78, 80);

class PictoMakerTest : public ::testing::Test {
protected:
    void SetUp() override { ControlsTestApp(); }
    void TearDown() override { ResetPaintObjects(); }

    static QImage White(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::white);
        return image;
    }
};

// Rows of bright pixels (the caption) and their horizontal extent.
struct Ink {
    // An extent that any bright pixel replaces: left starts far beyond the widths used here, so
    // the first minimum wins, and -1 means nothing was found.
    int top = -1, bottom = -1, left = 1 << 20, right = -1;
};
Ink BrightInk(const QImage& image)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) > 160) {
                // Rows are visited from the top, so the first bright one sets top and is kept,
                // while bottom follows the latest one.
                ink.top = ink.top < 0 ? y : ink.top;
                ink.bottom = y;
                ink.left = std::min(ink.left, x);
                ink.right = std::max(ink.right, x);
            }
    return ink;
}

}  // namespace
using namespace picto_maker_test;

// In the case of three rows the middle one lies halfway between the ends: red goes from 57 to 44,
// and 50.5 gives 51. The frame cases start at the image's corner, so the outer left and bottom
// lines fall outside and only the inner line's 4 pixels are counted.
TEST_F(PictoMakerTest, GradientsAndFramesPaintTheirRowsAndLines)
{
    CGfxPictoMaker maker;
    struct Case {
        const char* name;
        bool gradient;
        PictoRect rect;
        std::uint32_t flags;
        std::vector<std::pair<QPoint, QColor>> pixels;
        // Catches paint in places the list of pixels doesn't name: three rows of six make 18, and
        // an empty rectangle must give 0.
        int coloured;  // pixels that are not white
    } cases[] = {
        {"one row: the start colour", true, {0, 0, 6, 1}, 0, {{{0, 0}, kGreyStart}, {{5, 0}, kGreyStart}}, 6},
        {"empty: nothing", true, {0, 2, 6, 2}, 0, {}, 0},
        {"three rows, style 1",
         true,
         {0, 0, 6, 3},
         0,
         {{{0, 0}, kGreyStart}, {{0, 1}, QColor(51, 52, 54)}, {{0, 2}, QColor(44, 45, 47)}},
         18},
        {"6: the inner left line only", false, {0, 0, 6, 4}, 6, {{{0, 0}, kGreyFrameB}, {{0, 3}, kGreyFrameB}}, 4},
        {"14 draws what 6 draws", false, {0, 0, 6, 4}, 14, {{{0, 0}, kGreyFrameB}, {{0, 3}, kGreyFrameB}}, 4},
        {"8: a line at right - 1", false, {0, 0, 6, 4}, 8, {{{5, 0}, kGreyFrameB}, {{5, 3}, kGreyFrameB}}, 4},
        {"1: no line", false, {0, 0, 6, 4}, 1, {}, 0},
    };
    for (const Case& c : cases) {
        QImage image = White(6, 4);
        QPainter painter(&image);
        if (c.gradient)
            maker.DrawGradient(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, &painter);
        else
            maker.DrawFrame(c.rect.left, c.rect.top, c.rect.right, c.rect.bottom, &painter, c.flags);
        // The painter is ended before the image is read, so that all its drawing has reached the
        // pixels.
        painter.end();
        for (const auto& [point, colour] : c.pixels)
            EXPECT_EQ(PixelOf(image, point.x(), point.y()), colour) << c.name;
        int coloured = 0;
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x)
                coloured += PixelOf(image, x, y) != kWhite;
        EXPECT_EQ(coloured, c.coloured) << c.name;
    }
    maker.DrawGradient(0, 0, 5, 5, nullptr);  // no painter: nothing

    // Style 0 takes the blue entries; frame colour A (bottom) lies outside.
    maker.SetStyle(0);
    // The frame is set one pixel inside a larger image, so the lines at left - 1 and at the bottom
    // can be seen here.
    QImage blue = White(6, 6);
    QPainter painter(&blue);
    maker.DrawGradient(0, 0, 6, 1, &painter);
    maker.DrawFrame(1, 1, 5, 4, &painter, 6);
    painter.end();
    EXPECT_EQ(PixelOf(blue, 0, 0), QColor(3, 90, 178));
    // The inner line stands at x = 1, the frame's left, and the outer one at x = 0 in the other
    // colour.
    EXPECT_EQ(PixelOf(blue, 1, 2), QColor(4, 109, 182));
    EXPECT_EQ(PixelOf(blue, 0, 2), QColor(0, 52, 105));
    EXPECT_EQ(PixelOf(blue, 0, 4), QColor(0, 52, 105)) << "the bottom line starts at left - 1";
    EXPECT_EQ(PixelOf(blue, 5, 4), kWhite) << "and leaves out its end point";
}

// In the first case the source of 100 x 50 is brought to height 40, which makes it 80 wide, and
// then to width 40, which makes it 20 high. Centred in 40, it starts at (40 - 20) / 2 = 10. At
// natural size, bottom right, a source of 60 x 50 starts at 40 - 60 = -20 and 40 - 50 = -10, so
// the result may reach outside the target.
TEST_F(PictoMakerTest, FitRectPlacesTheSourceStepByStep)
{
    struct Case {
        const char* name;
        PictoRect target, source;
        int align;
        std::uint32_t flags;
        // The canvas starts at 0, 0 even when the target doesn't, as the second case shows.
        PictoRect expected, canvas;
    } cases[] = {
        {"proportions: height first, then width", {0, 0, 40, 40}, {0, 0, 100, 50}, 4, 0xB0000, {0, 10, 40, 30}, {0, 0, 100, 100}},
        {"moved by the target's corner", {10, 20, 50, 60}, {0, 0, 100, 50}, 4, 0xB0000, {10, 30, 50, 50}, {0, 0, 100, 100}},
        {"natural size, bottom right", {0, 0, 40, 40}, {0, 0, 60, 50}, 8, 0x40000, {-20, -10, 40, 40}, {0, 0, 40, 40}},
        {"only when larger, fitting", {0, 0, 40, 40}, {0, 0, 20, 10}, 0, 0x1B0000, {0, 0, 20, 10}, {0, 0, 40, 40}},
        {"stretch width alone", {0, 0, 40, 40}, {0, 0, 20, 10}, 0, 0x10000, {0, 0, 40, 10}, {0, 0, 40, 40}},
        {"stretch height, centred", {0, 0, 40, 40}, {0, 0, 20, 10}, 4, 0x20000, {10, 0, 30, 40}, {0, 0, 40, 40}},
        {"unknown alignment: top left", {0, 0, 40, 40}, {0, 0, 20, 10}, 9, 0, {0, 0, 20, 10}, {0, 0, 40, 40}},
        {"0-wide source: empty", {0, 0, 40, 40}, {0, 0, 0, 10}, 4, 0xB0000, {0, 0, 0, 0}, {0, 0, 40, 40}},
        {"0-high source: empty", {0, 0, 40, 40}, {0, 0, 10, 0}, 4, 0xB0000, {0, 0, 0, 0}, {0, 0, 40, 40}},
    };
    for (const Case& c : cases) {
        // Filled with values no case expects, so a canvas left unwritten would be noticed. An
        // empty source still has to write it, with the target's size.
        PictoRect canvas{-1, -1, -1, -1};
        EXPECT_EQ(FitRect(c.target, c.source, c.align, c.flags, &canvas), c.expected) << c.name;
        EXPECT_EQ(canvas, c.canvas) << c.name;
    }
}

TEST_F(PictoMakerTest, GreyingGivesTheSamePixelsInEveryFormat)
{
    // White turns dark grey; other colours their weighted grey; alpha stays.
    const QRgb colours[] = {qRgba(255, 255, 255, 255), qRgba(255, 255, 255, 90), qRgba(254, 255, 255, 255),
                            qRgba(10, 200, 30, 255),   qRgba(0, 0, 0, 255),      qRgba(120, 60, 250, 140)};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32,
                                      QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB888};
    for (const QImage::Format format : formats) {
        SCOPED_TRACE(format);
        // Two rows in opposite order show whether each row is read from its own start. At 3 bytes
        // a pixel, six pixels take 18 bytes, and Qt pads the row to 20.
        QImage source(std::size(colours), 2, QImage::Format_ARGB32);
        for (int x = 0; x < source.width(); ++x) {
            source.setPixel(x, 0, colours[x]);
            source.setPixel(x, 1, colours[std::size(colours) - 1 - x]);
        }
        QImage image = source.convertToFormat(format);
        // The expected values come from the converted image and not from the source, since a
        // conversion may drop the alpha or round the colours. The copy keeps its pixels, because
        // QImage separates shared data when one side is written.
        const QImage before = image;
        MakeImageGrey(image);
        ASSERT_EQ(image.format(), format);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb pixel = before.pixel(x, y);
                // Only exact white becomes 80. For (10, 200, 30) the sum is 118 + 3 + 3.3 = 124.3,
                // cut to 124.
                const int grey = (pixel & 0xFFFFFF) == 0xFFFFFF
                                     ? 80
                                     : static_cast<int>(0.59 * qGreen(pixel) + 0.30 * qRed(pixel) + 0.11 * qBlue(pixel));
                // The expected pixel goes through an image of the same format, so it suffers the
                // same rounding of premultiplied colours or loss of alpha as the tested one.
                QImage expected(1, 1, format);
                expected.setPixel(0, 0, qRgba(grey, grey, grey, qAlpha(pixel)));
                EXPECT_EQ(image.pixel(x, y), expected.pixel(0, 0)) << x << "," << y;
            }
    }
}

TEST_F(PictoMakerTest, PixelRewritesAndAreaAveraging)
{
    QImage grey = White(2, 1);
    grey.setPixel(1, 0, qRgb(254, 255, 255));
    MakeImageGrey(grey);
    EXPECT_EQ(PixelOf(grey, 0, 0), QColor(80, 80, 80)) << "exact white";
    // One step away from white the weighted sum applies: 150.45 + 76.2 + 28.05 = 254.7, cut to
    // 254.
    EXPECT_EQ(PixelOf(grey, 1, 0), QColor(254, 254, 254));

    QImage tinted = White(3, 1);
    tinted.setPixel(1, 0, qRgb(0, 0, 0));
    TintImage(tinted, 0, k52::platform::SurfaceRgb(200, 10, 20));
    EXPECT_EQ(PixelOf(tinted, 0, 0), QColor(200, 10, 20));
    EXPECT_EQ(PixelOf(tinted, 1, 0), QColor(0, 0, 0)) << "black lines stay";

    // 4 x 4 to 2 x 2: each pixel the rounded mean of its block.
    const int values[4][4] = {{10, 20, 0, 1}, {30, 41, 1, 1}, {200, 200, 7, 8}, {200, 201, 9, 10}};
    QImage square(4, 4, QImage::Format_RGB32);
    // Blue runs opposite to red and green, so the three channels don't hold the same value.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            square.setPixel(x, y, qRgb(values[y][x], values[y][x], 255 - values[y][x]));
    const QImage reduced = ScaleBitmap(square, 2, 2);
    ASSERT_EQ(reduced.size(), QSize(2, 2));
    // The means 0.75 and 8.5 tell rounding from cutting: they must give 1 and 9, not 0 and 8.
    const int means[2][2] = {{25, 1}, {200, 9}};  // 25.25, 0.75, 200.25, 8.5
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(qRed(reduced.pixel(x, y)), means[y][x]) << x << "," << y;

    // Squeezed in width, stretched in height: still the mean of what each
    // target pixel covers.
    QImage wide(4, 2, QImage::Format_RGB32);
    const int rows[2][4] = {{10, 20, 30, 40}, {100, 100, 0, 1}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            wide.setPixel(x, y, qRgb(rows[y][x], 0, 0));
    const QImage reshaped = ScaleBitmap(wide, 2, 4);
    ASSERT_EQ(reshaped.size(), QSize(2, 4));
    // Each target pixel covers two source columns and half a source row. So 10 and 20 give 15, and
    // 0 and 1 give 0.5, rounded to 1, and each source row appears twice.
    const int expected[4][2] = {{15, 35}, {15, 35}, {100, 1}, {100, 1}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(qRed(reshaped.pixel(x, y)), expected[y][x]) << x << "," << y;

    // Sizes beyond 16 bits are refused, not wrapped.
    Dib24 dib;
    EXPECT_EQ(AllocDib24(70000, 1, &dib), nullptr);
    // The limit is on the sizes, not on the bytes in a row: 21846 * 3 = 65538 is padded to 65540,
    // which is beyond 16 bits and must be kept whole.
    EXPECT_NE(AllocDib24(21846, 1, &dib), nullptr);
    EXPECT_EQ(dib.stride, 65540u);
    EXPECT_TRUE(ScaleBitmap(square, 70000, 1).isNull());
}

TEST_F(PictoMakerTest, BuildingCallsMakeKeptPicturesOrNothing)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString red = folder.filePath(QStringLiteral("red.bmp"));
    ASSERT_TRUE(WriteTestPicture(red, 40, 30, qRgb(255, 0, 0)));
    QByteArray truncated;
    {
        QFile file(red);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Keeps the 54 bytes of headers and only 26 bytes of pixels, so the size can be read but
        // the picture is incomplete.
        truncated = file.readAll().left(80);
    }
    const QString cut = folder.filePath(QStringLiteral("cut.bmp"));
    ASSERT_TRUE(WriteBytes(cut, truncated));
    // A header that claims 70000 x 2 pixels.
    QByteArray huge = truncated.left(54);
    // The width is stored from byte 18, lowest byte first. 70000 is 0x11170, so the bytes become
    // 0x70, 0x11 and 0x01, and the fourth stays 0.
    huge[18] = static_cast<char>(70000 & 0xFF);
    huge[19] = static_cast<char>((70000 >> 8) & 0xFF);
    huge[20] = static_cast<char>((70000 >> 16) & 0xFF);
    const QString oversized = folder.filePath(QStringLiteral("huge.bmp"));
    ASSERT_TRUE(WriteBytes(oversized, huge + QByteArray(64, '\0')));

    CGfxPictoMaker maker;
    // With an empty rectangle the picture keeps its own 40 x 30.
    const auto file = maker.MakeBitmapFromFile(red, {}, 0, 0x40000, 4);
    ASSERT_TRUE(file);
    EXPECT_EQ(k52::platform::GetPictureSize(file), (k52::platform::SurfaceSize{40, 30}));
    EXPECT_EQ(PixelOf(*k52::platform::GetQtImage(file), 3, 3), QColor(255, 0, 0));
    for (const QString& path : {folder.filePath(QStringLiteral("absent.bmp")), cut, oversized})
        EXPECT_FALSE(maker.MakeBitmapFromFile(path, {}, 0, 0x40000, 4)) << path.toStdString();
    // Only the first picture is kept; the three failed calls left nothing behind.
    EXPECT_EQ(maker.GetKeptCount(), 1u);

    // Disabled: the picture is greyed; a building call uses the state set before it.
    maker.SetEnabled(0);
    const auto greyed = maker.MakeBitmapFromFile(red, {0, 0, 40, 30}, 0, 0x40000, 4);
    // Switched back at once, so the later pictures are built enabled. The greyed one stays grey,
    // since its pixels were changed while it was being built.
    maker.SetEnabled(1);
    ASSERT_TRUE(greyed);
    // Pure red weighs 0.30 * 255 = 76.5, cut to 76.
    EXPECT_EQ(PixelOf(*k52::platform::GetQtImage(greyed), 3, 3), QColor(76, 76, 76));

    // Tinted: every pixel but black takes the colour.
    const auto tinted = maker.MakeTintedBitmapFromFile(k52::platform::SurfaceRgb(1, 1, 1), red, {}, 0, 0x40000, 4);
    ASSERT_TRUE(tinted);
    EXPECT_EQ(PixelOf(*k52::platform::GetQtImage(tinted), 3, 3), QColor(1, 1, 1));

    // A caption with an empty rectangle takes the text's own size.
    QImage scratch(100, 100, QImage::Format_RGB32);
    QPainter measure(&scratch);
    // Measured with the font a painter has on an image, so that the size can be compared with that
    // of the built caption.
    const QSize textSize = QFontMetrics(measure.font()).size(Qt::TextSingleLine, QStringLiteral("Marche"));
    measure.end();
    const auto caption = maker.MakeTextBitmap(QStringLiteral("Marche"), {}, 1, 0);
    ASSERT_TRUE(caption);
    EXPECT_EQ(QSize(caption.Width(), caption.Height()), textSize);

    // With only-when-larger, a too wide caption wraps, centred as a block.
    const QString words = QStringLiteral("un deux trois quatre cinq");
    const auto oneLine = maker.MakeTextBitmap(words, {0, 0, 70, 60}, 1, 0);
    // The same text and rectangle as the line before, with only the flag added, so the wrapping
    // comes from the flag.
    const auto wrapped = maker.MakeTextBitmap(words, {0, 0, 70, 60}, 1, 0x100000);
    ASSERT_TRUE(oneLine && wrapped);
    const Ink line = BrightInk(*k52::platform::GetQtImage(oneLine));
    const Ink block = BrightInk(*k52::platform::GetQtImage(wrapped));
    EXPECT_LE(line.bottom - line.top, textSize.height());
    EXPECT_GT(block.bottom - block.top, textSize.height()) << "more than one line";
    // The last column is 69, so this compares the blank space on the left with that on the right.
    // Letters don't fill their cells evenly, which is why a few pixels of difference are allowed.
    EXPECT_LE(std::abs(block.left - (69 - block.right)), 4) << "centred across";
    EXPECT_LE(std::abs(block.top - (59 - block.bottom)), 6) << "centred down";

    // A copy of a picture, and pictures by number from the installed source.
    const auto copy = maker.MakeBitmapFromHandle(file, {}, 0, 0x40000, 4);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, file);
    EXPECT_FALSE(maker.MakeBitmapFromHandle({}, {}, 0, 0x40000, 4));
    // Checked before a source is installed, as the next line changes that for the calls that
    // follow.
    EXPECT_FALSE(maker.MakeBitmapFromResource(7, {}, 0, 0x40000, 4)) << "no resources installed";
    // The picture's pixels are never set, so only its size may be compared. An unknown number
    // yields a null image, and from that no picture is made.
    SetPictoResourceSource([](std::uint32_t number) { return number == 7 ? QImage(12, 9, QImage::Format_RGB32) : QImage(); });
    EXPECT_EQ(k52::platform::GetPictureSize(maker.MakeBitmapFromResource(7, {}, 0, 0x40000, 4)),
              (k52::platform::SurfaceSize{12, 9}));
    EXPECT_FALSE(maker.MakeBitmapFromResource(8, {}, 0, 0x40000, 4));

    // The corner is input and the far side is output: 5 + 40 = 45 and 5 + 30 = 35.
    PictoRect rect{5, 5, 0, 0};
    EXPECT_EQ(maker.GetBitmapRect(file, &rect), 1);
    EXPECT_EQ(rect, (PictoRect{5, 5, 45, 35}));
    EXPECT_EQ(maker.GetBitmapRect({}, &rect), 0);

    EXPECT_EQ(maker.DeleteBitmap(copy), 1);
    // The first call let go of the picture, so the maker no longer knows this handle and answers
    // 0.
    EXPECT_EQ(maker.DeleteBitmap(copy), 0);
    EXPECT_EQ(maker.DeleteBitmap(k52::platform::MakeQtPicture(scratch)), 0) << "not kept here";
}

TEST_F(PictoMakerTest, PicturesByNumberAreTheirPixelsOverBlack)
{
    CGfxPictoMaker maker;
    QImage opaque(6, 4, QImage::Format_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            opaque.setPixel(x, y, qRgb(40 * x, 60 * y, 7));
    QImage halfSeen(6, 4, QImage::Format_ARGB32);
    halfSeen.fill(qRgba(200, 100, 50, 128));
    // The source refers to the two local images, so it has to be removed again before they go out
    // of scope.
    SetPictoResourceSource([&](std::uint32_t number) { return number == 1 ? opaque : halfSeen; });

    struct Case {
        const char* name;
        std::uint32_t number;
        PictoRect rect;
    };
    const Case cases[] = {
        {"opaque, its own size", 1, {}},
        {"opaque, in a larger picture", 1, {0, 0, 10, 8}},
        {"opaque, moved in", 1, {2, 2, 8, 6}},
        {"half transparent", 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage source = c.number == 1 ? opaque : halfSeen;
        // What painting the source over black gives.
        const PictoRect rect = c.rect.right ? c.rect : PictoRect{0, 0, 6, 4};
        // The picture runs from 0 to the rectangle's right and bottom, not just over its width and
        // height: {2, 2, 8, 6} gives 8 x 6, with black in the first two columns and rows.
        QImage expected(rect.right, rect.bottom, QImage::Format_RGB32);
        expected.fill(qRgb(0, 0, 0));
        QPainter painter(&expected);
        // In the picture of 10 x 8 the source is centred without scaling, at (10 - 6) / 2 = 2
        // across and (8 - 4) / 2 = 2 down.
        const PictoRect place = FitRect(rect, {0, 0, 6, 4}, kAlignCentre, 0);
        painter.drawImage(QRect(place.left, place.top, place.Width(), place.Height()), source);
        painter.end();
        const auto built = maker.MakeBitmapFromResource(c.number, c.rect, 0, 0, kAlignCentre);
        ASSERT_TRUE(built);
        // QImage compares formats as well as pixels, so the built picture is brought to the
        // expected image's format first.
        EXPECT_EQ(k52::platform::GetQtImage(built)->convertToFormat(QImage::Format_RGB32), expected);
    }
    // Ends the use of the local images that the source refers to.
    SetPictoResourceSource(nullptr);
}

TEST_F(PictoMakerTest, ASharedPictureIsKeptOnItsOwnAndCopiedWhenDrawnOn)
{
    CGfxPictoMaker maker;
    const auto first = maker.MakeTextBitmap(QStringLiteral("OK"), {0, 0, 30, 12}, 1, 0);
    ASSERT_TRUE(first);
    const auto second = maker.SharePicture(first);
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // The shared picture has an entry of its own in the maker, so deleting the first below doesn't
    // take it away.
    EXPECT_TRUE(maker.IsKept(second));
    EXPECT_EQ(*k52::platform::GetQtImage(second), *k52::platform::GetQtImage(first));
    EXPECT_EQ(maker.DeleteBitmap(first), 1);
    EXPECT_EQ(k52::platform::GetQtImage(second)->size(), QSize(30, 12)) << "outlives the first";
    EXPECT_FALSE(maker.SharePicture({}));
}

TEST_F(PictoMakerTest, DrawBitmapPaintsFittedPicturesOrOnlyTheBackground)
{
    CGfxPictoMaker maker;
    QImage target = White(12, 4);
    QPainter painter(&target);
    // Without a picture the call answers 0 but still paints the gradient and the frame line at 12
    // - 1 = 11. The rectangle ends before row 3, which stays white.
    EXPECT_EQ(maker.DrawBitmap({}, {0, 0, 12, 3}, 4, &painter, 1, 8, 0, 0), 0);
    painter.end();
    EXPECT_EQ(PixelOf(target, 0, 0), kGreyStart);
    EXPECT_EQ(PixelOf(target, 11, 1), kGreyFrameB);
    EXPECT_EQ(PixelOf(target, 0, 3), kWhite);

    // A 4 x 4 checker of 2 x 2 blocks reduced to 2 x 2: the blocks' colours.
    QImage checker(4, 4, QImage::Format_RGB32);
    // Each block of 2 x 2 has one colour, so its average is that colour; an average taken over the
    // wrong pixels would mix red and blue.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            checker.setPixel(x, y, (x / 2 + y / 2) % 2 ? qRgb(250, 0, 0) : qRgb(0, 0, 250));
    const auto picture = k52::platform::MakeQtPicture(checker);
    QImage small = White(2, 2);
    QPainter smallPainter(&small);
    EXPECT_EQ(maker.DrawBitmap(picture, {0, 0, 2, 2}, 4, &smallPainter, 0, 0, 0, 0), 1);
    smallPainter.end();
    EXPECT_EQ(PixelOf(small, 0, 0), QColor(0, 0, 250));
    EXPECT_EQ(PixelOf(small, 1, 0), QColor(250, 0, 0));

    // Enlarged: nearest pixels; transparent: black pixels leave the target.
    QImage large = White(8, 8);
    QImage marked = checker;
    // One source pixel covers 2 x 2 target pixels here. The black one leaves (0, 0) white, while
    // (2, 0) comes from the blue pixel beside it and (7, 0) from the last, red one.
    marked.setPixel(0, 0, qRgb(0, 0, 0));
    QPainter largePainter(&large);
    EXPECT_EQ(maker.DrawBitmap(k52::platform::MakeQtPicture(marked), {0, 0, 8, 8}, 4, &largePainter, 0, 0, 1, 0), 1);
    largePainter.end();
    EXPECT_EQ(PixelOf(large, 0, 0), kWhite);
    EXPECT_EQ(PixelOf(large, 2, 0), QColor(0, 0, 250));
    EXPECT_EQ(PixelOf(large, 7, 0), QColor(250, 0, 0));
}

TEST_F(PictoMakerTest, DestroyingAMakerLetsGoOfItsPictures)
{
    k52::platform::PictureHandle held;
    {
        CGfxPictoMaker maker;
        held = maker.MakeTextBitmap(QStringLiteral("A"), {0, 0, 10, 10}, 1, 0);
        ASSERT_TRUE(held);
        // One share is the maker's and one is held here. Once the maker is gone, only the held one
        // remains.
        EXPECT_EQ(held.ShareCount(), 2);
    }
    EXPECT_EQ(held.ShareCount(), 1);
}
