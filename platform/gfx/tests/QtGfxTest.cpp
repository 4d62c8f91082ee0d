// Pictures and the drawing surface on QtGui, drawn offscreen.
#include "platform/gfx/QtDrawSurface.h"
#include "platform/gfx/QtPicture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QDataStream>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <limits>

namespace {

using namespace k52::platform;

// The tests here write small picture files to temporary folders and read them back through the
// picture functions, or paint into an in-memory image and check single pixels. The fixture
// supplies what they share: an application object made once for the suite, a red and blue test
// image, and a count of non-white pixels. Painted targets are filled with white first, so a
// changed pixel shows that something was drawn there.
class QtGfxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // QGuiApplication keeps a reference to argc and uses argv for its whole life, so these are
        // static like the application itself.
        static int argc = 1;
        static char name[] = "platform_gfx_tests";
        static char* argv[] = {name, nullptr};
        // Qt allows one application object per process, so one that already exists is kept.
        if (!QGuiApplication::instance())
            static QGuiApplication application(argc, argv);
    }

    static QImage Checker(int width, int height)
    {
        QImage image(width, height, QImage::Format_RGB32);
        // Odd x + y is red, even is blue: (0, 0) is blue and (1, 0) is red. Several tests rely on
        // that second pixel.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                image.setPixel(x, y, (x + y) % 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
        return image;
    }

    // Counts pixels other than opaque white, so the image must have been filled with white before
    // drawing.
    static int InkedPixels(const QImage& image)
    {
        int inked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                inked += image.pixel(x, y) != qRgb(255, 255, 255);
        return inked;
    }
};

}  // namespace

TEST_F(QtGfxTest, PicturesLoadRenderAndSaveAsBmp)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const PictureHandle picture = MakeQtPicture(Checker(13, 13));
    const QString path = folder.filePath(QStringLiteral("00005_0_0.bmp"));
    ASSERT_TRUE(SavePictureAsBmp(picture, path));

    const PictureHandle loaded = LoadPictureFile(path);
    ASSERT_FALSE(loaded.IsNull());
    EXPECT_EQ(GetPictureSize(loaded), (SurfaceSize{13, 13}));
    EXPECT_EQ(GetQtImage(loaded)->pixel(1, 0), qRgb(255, 0, 0));

    const PictureHandle block = RenderPicture(loaded, 43, 43);
    EXPECT_EQ(GetPictureSize(block), (SurfaceSize{43, 43}));
    // RenderPicture starts from a white target, so a non-white middle proves the picture was
    // scaled over it. Smooth scaling blends red and blue, so no exact colour is expected.
    EXPECT_NE(GetQtImage(block)->pixel(20, 20), qRgb(255, 255, 255));

    EXPECT_TRUE(LoadPictureFile(folder.filePath(QStringLiteral("absent.bmp"))).IsNull());
    // Read on use: the same pixels, decoded once however often they are asked for.
    const PictureHandle onUse = LoadPictureFileOnUse(path);
    // The handle was made from the header alone; this first request for the image is what decodes
    // the file.
    ASSERT_NE(GetQtImage(onUse), nullptr);
    EXPECT_EQ(*GetQtImage(onUse), *GetQtImage(loaded));
    // Addresses are compared here, not pixels: both calls must return the one image held by the
    // picture's data.
    EXPECT_EQ(GetQtImage(onUse), GetQtImage(onUse));
    EXPECT_EQ(GetPictureSize(RenderPicture(onUse, 43, 43)), (SurfaceSize{43, 43}));
    EXPECT_TRUE(LoadPictureFileOnUse(folder.filePath(QStringLiteral("absent.bmp"))).IsNull());
    // An empty handle has no Qt image, and a zero width is refused before a target image is made.
    EXPECT_TRUE(RenderPicture({}, 43, 43).IsNull());
    EXPECT_TRUE(RenderPicture(picture, 0, 43).IsNull());
    EXPECT_FALSE(SavePictureAsBmp({}, folder.filePath(QStringLiteral("none.bmp"))));
    EXPECT_EQ(GetPictureSize({}), (SurfaceSize{0, 0}));
}

// A 24-bit ".bmp" header claiming width x height, followed by `pixelBytes` bytes.
static QByteArray BmpHeader(qint32 width, qint32 height, int pixelBytes)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // QDataStream writes big-endian by default, while bitmap fields are little-endian.
    out.setByteOrder(QDataStream::LittleEndian);
    // Rows are padded to a multiple of 4 bytes: width 4 gives 12, width 5 gives 15 padded to 16.
    // The arithmetic is unsigned, so the extreme sizes used below wrap instead of overflowing a
    // signed type.
    const quint32 stride = (3u * static_cast<quint32>(width) + 3u) & ~3u;
    out.writeRawData("BM", 2);
    // Pixels start at 54, which is the 14-byte file header plus the 40-byte information header.
    // BmpRowsComplete subtracts this offset from the file's length.
    out << quint32(54 + stride * static_cast<quint32>(height)) << quint32(0) << quint32(54);
    // A header of 40 bytes with compression 0 is what makes BmpRowsComplete check the rows instead
    // of leaving the file to the decoder.
    out << quint32(40) << width << height << quint16(1) << quint16(24) << quint32(0)
        << quint32(stride * static_cast<quint32>(height)) << qint32(0) << qint32(0) << quint32(0) << quint32(0);
    // Added directly to the array once the stream has written its last field. The count may be
    // less than the header claims, which is how a cut file is made.
    bytes.append(QByteArray(pixelBytes, '\x7f'));
    return bytes;
}

TEST_F(QtGfxTest, DamagedAndOversizedPictureFilesGiveNoPicture)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    struct Case {
        const char* name;
        QByteArray bytes;
        // Whether the file decodes; if so its size is 4 x 2.
        bool readable;
        bool headerReadable;  // a picture read on use is refused at once
    } cases[] = {
        {"whole.bmp", BmpHeader(4, 2, 24), true, true},
        {"truncated.bmp", BmpHeader(4, 2, 20), false, true},
        {"too_wide.bmp", BmpHeader(70000, 1, 12), false, false},
        {"huge.bmp", BmpHeader(60000, 60000, 12), false, false},
        // Rows whose bytes pass any 64-bit length.
        {"overflowing.bmp", BmpHeader(0x7FFFFFFF, std::numeric_limits<qint32>::min(), 12), false, false},
        {"not_a_picture.bmp", QByteArray("hello"), false, false},
    };
    // In the truncated file, 20 pixel bytes at 12 per row hold 1 full row of the 2 claimed, so a
    // full read refuses it. Loading on use checks the header's size but not the rows, so it still
    // gives a handle. In the overflowing file a row takes 6442450944 bytes and there are
    // 2147483648 rows, a product beyond a signed 64-bit integer; dividing the 12 bytes present by
    // the row length gives 0 rows instead.
    for (const Case& c : cases) {
        const QString path = folder.filePath(QLatin1StringView(c.name));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        // Closing flushes the buffered bytes, which the reads by path below depend on.
        file.close();
        // From the header before the file is ever decoded, then from the decoded picture.
        const QSize size = c.readable ? QSize(4, 2) : QSize();
        EXPECT_EQ(ReadPictureFileSize(path), size) << c.name << ", header";
        // This read also fills the cache, with a null image when decoding fails, so the next size
        // comes from the cache entry.
        EXPECT_EQ(!ReadPictureFile(path).isNull(), c.readable) << c.name;
        EXPECT_EQ(ReadPictureFileSize(path), size) << c.name << ", decoded";
        EXPECT_EQ(!LoadPictureFile(path).IsNull(), c.readable) << c.name;
        const PictureHandle onUse = LoadPictureFileOnUse(path);
        EXPECT_EQ(!onUse.IsNull(), c.headerReadable) << c.name;
        // Both an empty handle and a handle whose file fails to decode report 0 x 0.
        EXPECT_EQ(GetPictureSize(onUse), (c.readable ? SurfaceSize{4, 2} : SurfaceSize{0, 0})) << c.name;
        // An empty handle gives a null pointer, while the truncated file gives a pointer to a null
        // image, so both must be tested.
        EXPECT_EQ(GetQtImage(onUse) && !GetQtImage(onUse)->isNull(), c.readable) << c.name;
    }
}

// The suffix names the decoder tried first; a picture under another
// format's suffix, or none, still reads by its contents.
TEST_F(QtGfxTest, APictureReadsWhateverItsSuffixSays)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // Width and height differ, so swapping them would be noticed.
    const QImage checker = Checker(5, 3);
    struct Case {
        const char* name;
        const char* format;
    } cases[] = {
        {"png.png", "PNG"}, {"png.bmp", "PNG"}, {"bmp.png", "BMP"}, {"bmp", "BMP"}, {"png.PNG", "PNG"},
    };
    // A wrong suffix makes the first decoder fail and the contents decide. The file named "bmp"
    // has no suffix and goes straight to detection by content, and "PNG" is lowered before it
    // names a decoder.
    for (const Case& c : cases) {
        const QString path = folder.filePath(QLatin1StringView(c.name));
        // The format is passed explicitly, so the suffix has no say in what is written.
        ASSERT_TRUE(checker.save(path, c.format)) << c.name;
        EXPECT_EQ(ReadPictureFileSize(path), checker.size()) << c.name << ", header";
        const QImage read = ReadPictureFile(path);
        ASSERT_EQ(read.size(), checker.size()) << c.name;
        // Image equality also depends on the pixel format, which each decoder chooses, so the
        // image is converted to the checker's format first.
        EXPECT_EQ(read.convertToFormat(QImage::Format_RGB32), checker) << c.name;
    }
}

// Files read again are not decoded again while unchanged, yet a rewritten
// file gives its new pixels and a caller's change to its copy stays its own.
TEST_F(QtGfxTest, PictureFilesReadAgainFollowTheirContentOnDisk)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("picture.bmp"));
    // Writes a whole 4 x 2 bitmap: 2 rows of 12 bytes, all equal to `fill`, so each pixel is a
    // grey whatever the channel order. The file is closed on return, before it is read. A failed
    // assertion leaves the lambda, not the test.
    const auto write = [&path](char fill) {
        QByteArray bytes = BmpHeader(4, 2, 0);
        bytes.append(QByteArray(24, fill));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    };
    write('\x10');
    QImage first = ReadPictureFile(path);
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first.pixel(0, 0), qRgb(0x10, 0x10, 0x10));
    // Writing detaches this copy from the pixels it shares with the cache, so the next read still
    // gives the original grey.
    first.setPixel(0, 0, qRgb(1, 2, 3));
    EXPECT_EQ(ReadPictureFile(path).pixel(0, 0), qRgb(0x10, 0x10, 0x10));

    // Truncating keeps the inode and the length stays 78 bytes, so the stamp can differ only in
    // its times.
    write('\x20');  // same size, new content
    EXPECT_EQ(ReadPictureFile(path).pixel(0, 0), qRgb(0x20, 0x20, 0x20));
    EXPECT_EQ(LoadPictureFile(path).Width(), 4);

    ASSERT_TRUE(QFile::remove(path));
    // The cache still holds an entry for this path, but a missing file is answered before the
    // cache is consulted.
    EXPECT_TRUE(ReadPictureFile(path).isNull());
    // A missing file gives no picture, even beside one named like it plus a suffix.
    ASSERT_TRUE(Checker(3, 3).save(path + QStringLiteral(".png")));
    EXPECT_TRUE(ReadPictureFile(path).isNull());
    EXPECT_FALSE(ReadPictureFileSize(path).isValid());
    {
        // The scope closes the file, so its bytes are on disk before the reads.
        QFile damaged(path);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(BmpHeader(4, 2, 20));
    }
    EXPECT_TRUE(ReadPictureFile(path).isNull());
    // The failed read left a null image in the cache, which must be reported as an invalid size.
    EXPECT_FALSE(ReadPictureFileSize(path).isValid());
    ASSERT_TRUE(Checker(6, 5).save(path, "BMP"));
    // The cached null image carries the stamp of the damaged file, so it no longer matches and the
    // size is taken from the new header.
    EXPECT_EQ(ReadPictureFileSize(path), QSize(6, 5)) << "the file as it is now, not as it was read";
}

TEST_F(QtGfxTest, SurfaceMeasuresAndDrawsTextsLinesAndPictures)
{
    EXPECT_EQ(QtDrawSurface::DrawnFamily(QStringLiteral("Courier New")), QStringLiteral("Liberation Mono"));
    // The lower-case name shows that the family is matched without regard to case.
    EXPECT_EQ(QtDrawSurface::DrawnFamily(QStringLiteral("arial")), QStringLiteral("Liberation Sans"));

    QImage target(200, 60, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The painter ends with this block, before the target's pixels are examined.
        QPainter painter(&target);
        QtDrawSurface surface(painter);
        surface.SetFont(u"Courier New", 10, kFontWeightNormal);
        const SurfaceSize one = surface.MeasureText(u"abcd");
        const SurfaceSize two = surface.MeasureText(u"abcdabcd");
        EXPECT_GT(one.cx, 0);
        EXPECT_GT(one.cy, 0);
        // A fixed-pitch font: twice the characters, twice the width.
        EXPECT_NEAR(two.cx, 2 * one.cx, 2);
        // Tabs are expanded.
        EXPECT_GT(surface.MeasureText(u"a\tb").cx, surface.MeasureText(u"ab").cx);

        surface.SetColour(SurfaceRgb(0, 0, 0));
        surface.DrawText(2, 2, u"K52");
        surface.DrawLine(0, 40, 199, 40);
        surface.DrawPicture(150, 5, MakeQtPicture(Checker(10, 10)));
        // Drawing an empty picture must be accepted.
        surface.DrawPicture(0, 0, {});
    }
    // The line at y = 40 and the picture at x = 150 lie outside this part, so any ink in it comes
    // from the text.
    EXPECT_GT(InkedPixels(target.copy(0, 0, 60, 30)), 0);
    EXPECT_EQ(target.pixel(100, 40), qRgb(0, 0, 0));
    // The checker's red pixel (1, 0), moved by the drawing position (150, 5).
    EXPECT_EQ(target.pixel(151, 5), qRgb(255, 0, 0));
}

// A painter moved to draw one part of a larger page into a buffer of that
// part's size, clipped to it, as a view repaints the part that changed: what
// lies in that part is visible, what lies elsewhere is not, wherever the
// part is on the page.
TEST_F(QtGfxTest, APainterMovedOntoAPartOfThePageSeesThatPart)
{
    const struct {
        QPoint part;
        SurfaceRect inside;
        SurfaceRect outside;
    } cases[] = {
        {{0, 0}, {10, 10, 20, 20}, {120, 10, 130, 20}},
        {{500, 300}, {510, 310, 520, 320}, {10, 10, 20, 20}},
        {{-40, 700}, {-30, 710, -20, 720}, {500, 300, 510, 310}},
    };
    for (const auto& c : cases) {
        // Left unfilled because only visibility and the clip box are checked, not pixels.
        QImage buffer(100, 50, QImage::Format_RGB32);
        QPainter painter(&buffer);
        // Page coordinates now land in the buffer: with the part at (500, 300), page point (510,
        // 310) falls on (10, 10).
        painter.translate(-c.part);
        // Set after the move, so the clip is given in page coordinates; before it, the same
        // rectangle would be taken in buffer coordinates.
        painter.setClipRect(QRect(c.part, buffer.size()));
        QtDrawSurface surface(painter);
        EXPECT_TRUE(surface.IsRectVisible(c.inside)) << c.part.x() << "," << c.part.y();
        EXPECT_FALSE(surface.IsRectVisible(c.outside)) << c.part.x() << "," << c.part.y();
        // The box is in page coordinates with right and bottom exclusive: the second part gives
        // 500, 300, 600, 350.
        EXPECT_EQ(surface.GetClipBox(), (SurfaceRect{c.part.x(), c.part.y(), c.part.x() + 100, c.part.y() + 50}));
    }
}

TEST_F(QtGfxTest, DeliveredBlockPicturesHaveTheirSizes)
{
    // The pictures come from the program's folder, or from the current one when the variable is
    // unset. If a file is absent its handle is empty, and the size check fails with 0 x 0.
    const QString folder = qEnvironmentVariable("K52_PROGRAM_DIR", QStringLiteral(".")) +
                           QStringLiteral("/K7Images/K7Images_Lang_ALL/");
    const struct {
        const char* name;
        int size;
    } pictures[] = {{"0736.bmp", 13}, {"0737.bmp", 13}, {"4146.bmp", 43}};
    for (const auto& picture : pictures) {
        const PictureHandle loaded = LoadPictureFile(folder + QLatin1StringView(picture.name));
        EXPECT_EQ(GetPictureSize(loaded), (SurfaceSize{picture.size, picture.size})) << picture.name;
    }
    // The ticked box differs from the unticked one.
    EXPECT_NE(*GetQtImage(LoadPictureFile(folder + QStringLiteral("0736.bmp"))),
              *GetQtImage(LoadPictureFile(folder + QStringLiteral("0737.bmp"))));
}

TEST_F(QtGfxTest, ShapesPensAndBrushesAreRestoredByScope)
{
    QImage target(100, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        QtDrawSurface surface(painter);
        const SurfacePen red{SurfacePen::kSolid, 1, SurfaceRgb(255, 0, 0)};
        const SurfaceBrush blue{SurfaceBrush::kSolid, SurfaceRgb(0, 0, 255)};
        {
            const SurfacePenScope pen(surface, red);
            const SurfaceBrushScope brush(surface, blue);
            // Right and bottom exclusive: the outline ends at 19.
            surface.DrawRectangle({10, 10, 20, 20});
            surface.DrawEllipse({30, 10, 50, 30});
        }
        // SelectPen returns the pen it replaces, so this reads the current pen while selecting the
        // default.
        EXPECT_EQ(surface.SelectPen({}), SurfacePen{});  // the scopes put the defaults back
        EXPECT_EQ(surface.SelectBrush({}), SurfaceBrush{});
        {
            // Without an outline, the sampled edge pixels show the pattern itself.
            const SurfacePenScope none(surface, SurfacePen{SurfacePen::kNull});
            SurfaceBrush pattern{SurfaceBrush::kPattern, SurfaceRgb(0, 0, 0)};
            // Alternating rows 10101010 and 01010101 form a one-pixel checkerboard. Side
            // neighbours differ and diagonal ones match wherever the pattern's origin falls, which
            // is all the checks below assume.
            pattern.pattern = {0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};
            const SurfaceBrushScope brush(surface, pattern);
            surface.DrawRectangle({0, 60, 8, 68});
        }
        const SurfacePoint line[] = {{60, 60}, {90, 60}, {90, 90}};
        // Declared after the surface, so it is destroyed first and can still restore the pen.
        const SurfacePenScope green(surface, SurfacePen{SurfacePen::kSolid, 1, SurfaceRgb(0, 255, 0)});
        surface.DrawPolyline(line, 3);
        surface.FillRect({70, 0, 80, 10}, SurfaceRgb(0, 255, 0));
    }
    EXPECT_EQ(target.pixel(10, 15), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(19, 15), qRgb(255, 0, 0));
    EXPECT_EQ(target.pixel(20, 15), qRgb(255, 255, 255));
    EXPECT_EQ(target.pixel(15, 15), qRgb(0, 0, 255));
    EXPECT_EQ(target.pixel(40, 20), qRgb(0, 0, 255));
    // The ellipse has centre (40, 20) and radius 10; this pixel's centre is 8.5 away on both axes,
    // and 72.25 + 72.25 exceeds 100.
    EXPECT_EQ(target.pixel(31, 11), qRgb(255, 255, 255));  // outside the ellipse
    // The 8 x 8 pattern: set bits take the colour, clear bits the background.
    EXPECT_NE(target.pixel(0, 60), target.pixel(1, 60));
    EXPECT_EQ(target.pixel(0, 60), target.pixel(1, 61));
    EXPECT_EQ(target.pixel(90, 75), qRgb(0, 255, 0));
    EXPECT_EQ(target.pixel(75, 5), qRgb(0, 255, 0));
}

TEST_F(QtGfxTest, TextsLaidOutByFormatAndTheRegionBeingPainted)
{
    QImage target(200, 100, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        QtDrawSurface surface(painter);
        surface.SetFontTenths({u"Arial", 80, kFontWeightNormal});
        SurfaceRect measured{0, 0, 0, 0};
        // With kTextCalcRect the empty rectangle is an output that receives the text's extent.
        surface.DrawTextInRect(u"A&B", measured, kTextCalcRect | kTextSingleLine | kTextNoPrefix);
        SurfaceRect mnemonic{0, 0, 0, 0};
        surface.DrawTextInRect(u"A&B", mnemonic, kTextCalcRect | kTextSingleLine);
        EXPECT_GT(measured.Width(), mnemonic.Width());  // the ampersand is drawn only with no prefix
        EXPECT_GT(measured.Height(), 0);

        // Opaque background fills behind the text; centred in its rectangle.
        surface.SetBackgroundMode(true);
        surface.SetBackColour(SurfaceRgb(255, 255, 0));
        SurfaceRect box{0, 0, 200, 40};
        surface.DrawTextInRect(u"K52", box, kTextCentre | kTextVCentre | kTextSingleLine);
        EXPECT_FALSE(surface.IsPrinting());

        // Only the region being painted is visible; the origin moves it.
        surface.SetPaintRegion(QRegion(0, 50, 100, 50));
        // A partial overlap is enough: the region ends at 100 on both axes, so only a 10 x 10
        // corner is shared.
        EXPECT_TRUE(surface.IsRectVisible({90, 90, 120, 120}));
        EXPECT_FALSE(surface.IsRectVisible({120, 90, 150, 120}));
        EXPECT_FALSE(surface.IsRectVisible({10, 10, 20, 20}));
        // Returns the previous origin. The region stays where it was on the target, so (10, 10)
        // now means (10, 60) there and becomes visible.
        EXPECT_EQ(surface.SetViewportOrigin({0, 50}), (SurfacePoint{0, 0}));
        EXPECT_TRUE(surface.IsRectVisible({10, 10, 20, 20}));
        // The clip box follows the origin: 50 to 100 on the target reads as 0 to 50.
        EXPECT_EQ(surface.GetClipBox(), (SurfaceRect{0, 0, 100, 50}));
        surface.DrawPictureAlpha({0, 0, 10, 10}, MakeQtPicture(Checker(10, 10)), 255);
    }
    int yellow = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x)
            yellow += target.pixel(x, y) == qRgb(255, 255, 0);
    EXPECT_GT(yellow, 0);
    EXPECT_EQ(target.pixel(2, 20), qRgb(255, 255, 255));  // centred: the left stays clear
    // Alpha 255 is opaque, and the origin moved the picture down by 50, so the checker's red (1,
    // 0) appears here unblended.
    EXPECT_EQ(target.pixel(1, 50), qRgb(255, 0, 0));
    QPainter printer;
    EXPECT_TRUE(QtDrawSurface(printer, true).IsPrinting());
}
