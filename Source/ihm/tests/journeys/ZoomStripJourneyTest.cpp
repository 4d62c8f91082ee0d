// Journeys of the zoom strip at the bottom of the window: with a program
// open, its zoom-out and zoom-in pictures show beside the gauge, and a click
// on each draws the sheet smaller or larger by one zoom step, read from the
// size of a block on the screen; the zoom it shows is that of the view in
// front.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QWidget>

#include <gtest/gtest.h>

#include "Journey.h"
#include "MacroSteps.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "toolbars/IhmK7BarZoomJauge.h"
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

// A macro made of the program's gate; the program's sheet zoomed in, its
// communication settings looked at (the title block's button keeps the
// keys in the program's window), the macro's view zoomed out. Back in the
// program's view by "Vue programme", the macro bar's button or the
// Affichage menu's item, the strip shows the program's zoom again, not the
// macro view's.
TEST(ZoomStripJourney, TheStripShowsTheProgramsZoomAgainBackInTheProgramsView)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        journey::Widen(workshop);
        QWidget* sheet = journey::Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const std::optional<journey::PlacedBlock> gate =
            journey::PlaceAndSee(workshop, *sheet, QStringLiteral("Et"), QPoint(250, 250));
        ASSERT_TRUE(gate);
        QWidget* macroSheet =
            journey::MakeMacroOf(workshop, *sheet, gate->box, QStringLiteral("PT"), QStringLiteral("Porte"));
        ASSERT_NE(macroSheet, nullptr);
        ASSERT_TRUE(journey::BackToTheProgram(workshop, *sheet));
        const QList<CIhmK7BarZoomJauge*> strips = workshop.Shown<CIhmK7BarZoomJauge>();
        ASSERT_EQ(strips.size(), 1);
        const CIhmK7BarZoomJauge& strip = *strips.front();

        // One zoom step by the keys in the sheet; the text the strip shows.
        const auto zoomStep = [&](QWidget& in, int key) {
            journey::ClickEmptyCorner(workshop, in);
            const QString before = strip.ZoomText();
            workshop.Key(key, Qt::ControlModifier);
            Workshop::WaitFor([&] { return strip.ZoomText() != before; });
            // The person looks at the sheet drawn at its new zoom.
            journey::Settled(in);
            return strip.ZoomText();
        };
        // The Window menu's entry of the macro's window chosen.
        const auto macroInFront = [&] {
            QMenu* menu = workshop.OpenMenu(QStringLiteral("Fenêtre"));
            ASSERT_NE(menu, nullptr);
            QAction* entry = nullptr;
            for (QAction* action : menu->actions())
                if (action->isVisible() && journey::PlainText(action->text()).contains(QStringLiteral("MACRO")))
                    entry = action;
            ASSERT_NE(entry, nullptr);
            const QPoint at = menu->actionGeometry(entry).center();
            workshop.MoveTo(menu, at);
            workshop.Click(menu, at);
            ASSERT_TRUE(Workshop::WaitFor([&] { return journey::Sheet(workshop) == macroSheet; }));
        };

        const QString program = zoomStep(*sheet, Qt::Key_Plus);
        ASSERT_EQ(program, QStringLiteral("125%"));
        workshop.WhenModalShows(
            [&](QWidget& settings) { journey::ClickButton(workshop, settings, QStringLiteral("Annuler")); });
        QWidget* communication = workshop.WithToolTip(journey::CommunicationTitle());
        ASSERT_NE(communication, nullptr);
        workshop.Click(communication);
        ASSERT_TRUE(workshop.ModalsAnswered());

        struct Way {
            const char* name;
            std::function<void()> choose;
        };
        const Way button{"the macro bar's button", [&] { ASSERT_TRUE(journey::BackToTheProgram(workshop, *sheet)); }};
        const Way menu{"the Affichage menu's item", [&] {
                           workshop.ChooseMenu({QStringLiteral("Affichage"), QStringLiteral("Vue programme")});
                           ASSERT_TRUE(Workshop::WaitFor([&] { return journey::Sheet(workshop) == sheet; }));
                       }};
        const Way ways[] = {button, menu, button};
        for (const Way& way : ways) {
            SCOPED_TRACE(way.name);
            macroInFront();
            const QString macro = zoomStep(*macroSheet, Qt::Key_Minus);
            ASSERT_NE(macro, program);
            way.choose();
            EXPECT_TRUE(Workshop::WaitFor([&] { return strip.ZoomText() == program; }))
                << "the strip shows " << strip.ZoomText().toStdString();
            // The keys are the program view's again (the sheet is its viewport):
            // arrows and Delete act on its sheet.
            EXPECT_TRUE(Workshop::WaitFor([&] {
                QWidget* keys = QApplication::focusWidget();
                return keys && (keys == sheet || keys == sheet->parentWidget());
            })) << "the keys are with "
                << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "nothing");
        }
    }));
}
