// The macro library's Qt services: pictures read and written, and the
// identifier drawn onto a macro picture.
#include "app/QtLibraryHost.h"

#include "TestApplication.h"
#include "platform/gfx/QtPicture.h"

#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A single colour makes anything drawn on the picture stand out; at 43 by 43, its last row and
// column are 42.
k52::platform::PictureHandle Plain(QColor colour)
{
    QImage image(43, 43, QImage::Format_RGB32);
    image.fill(colour);
    return k52::platform::MakeQtPicture(image);
}

TEST(QtLibraryHostTest, PicturesAreWrittenAndReadBack)
{
    TestApplication();
    CQtLibraryHost host;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("icone.bmp"));
    host.SaveBitmapToFile(Plain(Qt::red), path);
    const k52::platform::PictureHandle read = host.MakePictoByName(path);
    ASSERT_FALSE(read.IsNull());
    EXPECT_EQ(read.Width(), 43);
    // A file that cannot be read gives a null picture, whereas the failed saves below throw.
    EXPECT_TRUE(host.MakePictoByName(folder.filePath(QStringLiteral("missing.bmp"))).IsNull());

    try {
        // The folder "no/such" was never made, so the file cannot be created.
        host.SaveBitmapToFile(Plain(Qt::red), folder.filePath(QStringLiteral("no/such/icone.bmp")));
        ADD_FAILURE() << "no exception";
    } catch (const CFctBitmapException& error) {
        EXPECT_EQ(error.type, CFctBitmapException::kCannotCreate);
    }
    try {
        // The path was written to above, so only the empty picture can be the cause of this
        // failure.
        host.SaveBitmapToFile({}, path);
        ADD_FAILURE() << "no exception";
    } catch (const CFctBitmapException& error) {
        EXPECT_EQ(error.type, CFctBitmapException::kNoBitmapInfo);
    }
}

TEST(QtLibraryHostTest, TextsAreDrawnInWhiteInTheirRectangles)
{
    TestApplication();
    CQtLibraryHost host;
    const FctPictureFont font{QStringLiteral("Courier New"), 88, true, 0xFFFFFF, false};
    const k52::platform::PictureHandle drawn =
        host.DrawTexts(Plain(Qt::darkBlue), {{{1, 22, 42, 42}, QStringLiteral("ABC")}}, font);
    const QImage* image = k52::platform::GetQtImage(drawn);
    ASSERT_NE(image, nullptr);
    int whiteBelow = 0;
    int whiteAbove = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) {
            // Dark blue has a lightness of about 64 and white 255, so the background is not
            // counted, nor are the darker blended edges of letters.
            if (image->pixelColor(x, y).lightness() > 200)
                ++(y >= 22 ? whiteBelow : whiteAbove);
        }
    }
    // A low threshold, not an exact count, because the glyphs' pixels depend on the fonts
    // installed.
    EXPECT_GT(whiteBelow, 10);
    EXPECT_EQ(whiteAbove, 0);
    EXPECT_TRUE(host.DrawTexts({}, {}, font).IsNull());
}

}  // namespace
