// Journeys of the zoom strip at the bottom of the window: with a program
// open, its zoom-out and zoom-in pictures show beside the gauge, and a click
// on each draws the sheet smaller or larger by one zoom step, read from the
// size of a block on the screen.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "platform/gfx/QtPicture.h"

using journey::Workshop;

namespace zoom_strip_journey {

// The strip's pictures, as the program folder holds them.
QImage StripPicture(const QString& name)
{
    return k52::platform::ReadPictureFile(
        QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("K7Images/Toolbars/") + name));
}

// Where the screen shows the picture in the image: the offset at which its
// pixels have its colours. The zoom-out and zoom-in pictures differ by a few
// pixels only. None when it shows nowhere.
std::optional<QPoint> FindPicture(const QImage& image, const QImage& picture)
{
    const QImage shown = image.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
    constexpr int allowed = 0;
    for (int top = 0; top + wanted.height() <= shown.height(); ++top)
        for (int left = 0; left + wanted.width() <= shown.width(); ++left) {
            int misses = 0;
            for (int y = 0; y < wanted.height() && misses <= allowed; ++y)
                for (int x = 0; x < wanted.width() && misses <= allowed; ++x)
                    misses += shown.pixel(left + x, top + y) != wanted.pixel(x, y) ? 1 : 0;
            if (misses <= allowed)
                return QPoint(left, top);
        }
    return std::nullopt;
}

// Clicks the middle of the picture where the window shows it; false when it
// shows nowhere.
bool ClickPicture(Workshop& workshop, const QImage& picture)
{
    QWidget& window = workshop.Window();
    const std::optional<QPoint> at = FindPicture(journey::OnScreen(window), picture);
    if (!at)
        return false;
    const QPoint global = window.mapToGlobal(*at + QPoint(picture.width() / 2, picture.height() / 2));
    QWidget* under = Workshop::WidgetAt(global);
    if (!under)
        return false;
    workshop.Click(under, under->mapFromGlobal(global));
    return true;
}

}  // namespace zoom_strip_journey

namespace zsj = zoom_strip_journey;

// A new program shows the strip's zoom pictures. The zoom-out one draws an
// AND block at three quarters of its size, the zoom-in one back at its size,
// then at five quarters: each click one step of the zoom.
TEST(ZoomStripJourney, TheStripsZoomPicturesDrawTheSheetOneStepSmallerOrLarger)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const QImage zoomOut = zsj::StripPicture(QStringLiteral("But_Moins_Zoom.bmp"));
        const QImage zoomIn = zsj::StripPicture(QStringLiteral("But_Plus_Zoom.bmp"));
        ASSERT_FALSE(zoomOut.isNull() || zoomIn.isNull()) << "the program folder holds no zoom pictures";
        const std::optional<journey::SheetWithGate> made = journey::NewSheetWithGate(workshop, QPoint(250, 200));
        ASSERT_TRUE(made) << "no gate was placed on a new program's sheet";
        QWidget* sheet = made->sheet;
        const QSet<QRgb>& ink = made->ink;
        int full = 0;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QImage seen = journey::OnScreen(*sheet);
            return !seen.isNull() && (full = journey::InkWidth(seen, ink)) > 0;
        }));

        // The block's width on the screen once a click on the picture drew.
        const auto widthAfterClickOn = [&](const QImage& picture, int former) {
            return zsj::ClickPicture(workshop, picture) ? journey::InkWidthOnceChanged(*sheet, ink, former) : -1;
        };
        // A length drawn at a zoom, give or take the rounding of its ends.
        const auto near = [](int width, int expected) { return std::abs(width - expected) <= 2; };

        const int smaller = widthAfterClickOn(zoomOut, full);
        ASSERT_NE(smaller, -1) << "the strip shows no zoom-out picture";
        EXPECT_TRUE(near(smaller, full * 3 / 4)) << smaller << " at 3/4 of " << full;
        const int back = widthAfterClickOn(zoomIn, smaller);
        ASSERT_NE(back, -1) << "the strip shows no zoom-in picture";
        EXPECT_EQ(back, full);
        const int larger = widthAfterClickOn(zoomIn, back);
        EXPECT_TRUE(near(larger, full * 5 / 4)) << larger << " at 5/4 of " << full;
    }));
}
