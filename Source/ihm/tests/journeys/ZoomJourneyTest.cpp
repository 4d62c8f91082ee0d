// Journeys of the zoom strip at the bottom of the window: its zoom-out and
// zoom-in pictures, clicked where the screen shows them, step the sheet
// through every zoom it offers, and a block's size on the screen follows
// each one.
#include <algorithm>
#include <cstdlib>
#include <optional>

#include <QCoreApplication>
#include <QImage>
#include <QMainWindow>
#include <QSet>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "toolbars/IhmK7BarZoomJauge.h"

using journey::NewProgram;
using journey::OnScreen;
using journey::Sheet;
using journey::Workshop;

namespace zoom_journey {

// The zooms the strip steps through, smallest first, as the ratio by which
// the sheet draws its blocks; the sheet opens at 1:1.
struct Ratio {
    int numerator;
    int denominator;
};
constexpr Ratio kZooms[] = {{1, 10}, {1, 4}, {1, 2}, {2, 3}, {3, 4}, {1, 1}, {5, 4}, {3, 2}, {7, 4}, {2, 1}};
constexpr int kOpeningZoom = 5;

// The width on the screen of what carries the colours.
int InkWidth(const QImage& image, const QSet<QRgb>& colours)
{
    int left = image.width();
    int right = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (colours.contains(image.pixel(x, y))) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    return right < left ? 0 : right - left + 1;
}

// Where the picture shows in the image: the place where nearly all of its
// pixels are the image's own. None when it shows nowhere.
std::optional<QPoint> FindPicture(const QImage& image, const QImage& picture)
{
    if (picture.isNull() || image.isNull())
        return std::nullopt;
    const QImage seen = image.convertToFormat(QImage::Format_RGB32);
    const QImage wanted = picture.convertToFormat(QImage::Format_RGB32);
    const int allowed = wanted.width() * wanted.height() / 10;
    for (int top = 0; top + wanted.height() <= seen.height(); ++top)
        for (int left = 0; left + wanted.width() <= seen.width(); ++left) {
            int misses = 0;
            for (int y = 0; y < wanted.height() && misses <= allowed; ++y)
                for (int x = 0; x < wanted.width() && misses <= allowed; ++x)
                    if (seen.pixel(left + x, top + y) != wanted.pixel(x, y))
                        ++misses;
            if (misses <= allowed)
                return QPoint(left, top) + QPoint(wanted.width() / 2, wanted.height() / 2);
        }
    return std::nullopt;
}

QImage StripPicture(const char* name)
{
    return QImage(QCoreApplication::applicationDirPath() + QStringLiteral("/K7Images/Toolbars/") +
                  QString::fromLatin1(name));
}

}  // namespace zoom_journey

namespace zj = zoom_journey;

// A block placed at 1:1, then the strip's zoom-out picture clicked down to
// the smallest zoom and its zoom-in picture up to the largest: at each click
// the block shows on the screen at its width times the zoom's ratio.
TEST(ZoomJourney, TheStripsZoomButtonsDrawABlockAtEachZoomsScale)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        journey::Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<journey::PlacedBlock> placed =
            journey::PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), QPoint(250, 200));
        ASSERT_TRUE(placed);
        const QSet<QRgb> ink = journey::DrawnColours(placed->before, placed->after);
        ASSERT_FALSE(ink.isEmpty());
        const int full = zj::InkWidth(OnScreen(*sheet), ink);
        ASSERT_GT(full, 20);

        // The strip, and its two pictures where the screen shows them.
        const QList<CIhmK7BarZoomJauge*> strips = workshop.Shown<CIhmK7BarZoomJauge>();
        ASSERT_EQ(strips.size(), 1);
        CIhmK7BarZoomJauge& strip = *strips.front();
        std::optional<QPoint> zoomOut;
        std::optional<QPoint> zoomIn;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(strip);
            zoomOut = zj::FindPicture(shown, zj::StripPicture("But_Moins_Zoom.bmp"));
            zoomIn = zj::FindPicture(shown, zj::StripPicture("But_Plus_Zoom.bmp"));
            return zoomOut && zoomIn;
        })) << "the strip shows no zoom pictures";
        ASSERT_LT(zoomOut->x(), zoomIn->x()) << "zoom-out shows left of zoom-in";

        // The block's width once the click drew the sheet anew.
        int former = full;
        const auto clickAndMeasure = [&](QPoint at) {
            workshop.Click(&strip, at);
            int width = 0;
            Workshop::WaitFor([&] {
                const QImage seen = OnScreen(*sheet);
                width = seen.isNull() ? 0 : zj::InkWidth(seen, ink);
                return width > 0 && width != former;
            });
            former = width;
            return width;
        };
        const auto expectScale = [&](int level, int width) {
            const zj::Ratio ratio = zj::kZooms[level];
            const int expected = full * ratio.numerator / ratio.denominator;
            // A block's parts are scaled one by one, each rounded: a pixel
            // or two either way, a little more for a large drawing.
            const int slack = std::max(3, expected / 20);
            EXPECT_LE(std::abs(width - expected), slack)
                << "zoom " << ratio.numerator << "/" << ratio.denominator << ": " << width << " px, not " << expected;
        };
        for (int level = zj::kOpeningZoom - 1; level >= 0; --level)
            expectScale(level, clickAndMeasure(*zoomOut));
        for (int level = 1; level < static_cast<int>(std::size(zj::kZooms)); ++level)
            expectScale(level, clickAndMeasure(*zoomIn));
    }));
}
