// Journeys of the block palette at the window's first size: every block of
// every tab can be reached, by the palette's scroll arrows where the row is
// too narrow, and dragged onto the sheet; the palette's row leaves the
// standard bar all its buttons and keeps its height on an empty tab; a
// plug-in library's block comes with its pins and its library's page. Floated off the frame and docked back, the
// palette still gives its blocks to the sheet.
#include <algorithm>
#include <optional>
#include <set>

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>
#include <QImage>
#include <QMainWindow>
#include <QMessageBox>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "toolbars/IhmBarFBD.h"
#include "dev/DevBarre.h"
#include "toolbars/IhmBarFct.h"

using journey::NewProgram;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Settled;
using journey::Sheet;
using journey::Workshop;

namespace {

const QString kScrollRight = QStringLiteral("Défiler vers la droite");
const QString kScrollLeft = QStringLiteral("Défiler vers la gauche");

// The function bar's tab titles sit above the palette: of the arrows the
// person sees, the upper one scrolls the titles, the lower one the blocks.
QWidget* Arrow(Workshop& workshop, const QString& tip, bool palette)
{
    QWidget* chosen = nullptr;
    for (QWidget* widget : workshop.ShownWidgets()) {
        if (widget->toolTip() != tip)
            continue;
        const int y = widget->mapToGlobal(QPoint()).y();
        if (!chosen || (palette ? y > chosen->mapToGlobal(QPoint()).y() : y < chosen->mapToGlobal(QPoint()).y()))
            chosen = widget;
    }
    return chosen;
}

// A button that shows whole, not cut at the row's end.
bool ShowsWhole(Workshop& workshop, QWidget* button)
{
    if (!button)
        return false;
    const QRect inParent = button->geometry();
    return workshop.WidgetAt(button->mapToGlobal(button->rect().center())) == button
        && inParent.right() < button->parentWidget()->width();
}

// Clicks an arrow until the button of the tooltip shows whole: the right
// one, then, when it runs out (the button lies to the left of what the row
// shows), the left one; false when both run out first.
bool ScrollUntilShown(Workshop& workshop, const QString& tip, bool palette)
{
    constexpr int kMostClicks = 60;
    for (const QString& arrow : {kScrollRight, kScrollLeft}) {
        for (int i = 0; i < kMostClicks; ++i) {
            if (ShowsWhole(workshop, workshop.WithToolTip(tip)))
                return true;
            QWidget* button = Arrow(workshop, arrow, palette);
            if (!button || !button->isEnabled())
                break;
            workshop.Click(button);
        }
    }
    return ShowsWhole(workshop, workshop.WithToolTip(tip));
}

// The function bar's tab of the title, scrolled into view and clicked;
// true once the palette shows that tab.
bool OpenTab(Workshop& workshop, const QString& title)
{
    if (!ScrollUntilShown(workshop, title, false))
        return false;
    workshop.Click(workshop.WithToolTip(title));
    auto* tabs = workshop.Window().findChild<CIhmBarFct*>();
    auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
    return tabs && palette && Workshop::WaitFor([&] {
        const CDevBarreFonctionsOnglet* tab = tabs->GetCurrentTab();
        return tab && tab->tooltip == title && palette->GetCurrentTab() == tab;
    });
}

}  // namespace

// The block at the end of the palette's row, reached by its right arrow
// until the arrow has nothing left to show.
QWidget* LastBlock(Workshop& workshop)
{
    constexpr int kMostClicks = 60;
    for (int i = 0; i < kMostClicks; ++i) {
        QWidget* right = Arrow(workshop, kScrollRight, true);
        if (!right || !right->isEnabled())
            break;
        workshop.Click(right);
    }
    QWidget* last = nullptr;
    auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
    for (QWidget* button : workshop.ShownWidgets(palette))
        if (button->parentWidget() == palette && button->toolTip() != kScrollRight && button->toolTip() != kScrollLeft
            && ShowsWhole(workshop, button) && (!last || button->x() > last->x()))
            last = button;
    return last;
}

// At the window's first size the timers and counters tab shows all its
// blocks and the standard bar keeps all its buttons above the palette's row.
// In a narrow window the calculation tab's blocks run past the palette's
// end: its arrows bring in the last one, which is dragged onto the sheet.
TEST(PaletteJourney, ABlockPastThePalettesEndIsReachedByItsArrowsAndPlacedOnTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        QWidget* simulation = workshop.WithToolTip(QStringLiteral("Mode simulation"));
        ASSERT_TRUE(ShowsWhole(workshop, simulation)) << "the standard bar keeps its last buttons";

        ASSERT_TRUE(OpenTab(workshop, QStringLiteral("Temporisations et compteurs")));
        // The timers come through their wizard's button.
        for (const char* block :
             {"Temporisateurs", "Compteur", "Compteur horaire", "Programmateur", "Compteur/décompteur"})
            EXPECT_TRUE(ScrollUntilShown(workshop, QString::fromUtf8(block), true)) << block;

        // The person narrows the window until the calculation tab's blocks
        // no longer fit its width.
        ASSERT_TRUE(OpenTab(workshop, QStringLiteral("Calcul et comparaison")));
        constexpr int kNarrow = 360;
        workshop.Window().resize(kNarrow, workshop.Window().height());
        ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.Window().width() == kNarrow; }));
        std::set<QString> shownAtFirst;
        for (QWidget* button : workshop.ShownWidgets(workshop.Window().findChild<CIhmBarFBD*>()))
            if (ShowsWhole(workshop, button))
                shownAtFirst.insert(button->toolTip());
        ASSERT_NE(Arrow(workshop, kScrollRight, true), nullptr);
        ASSERT_TRUE(Arrow(workshop, kScrollRight, true)->isEnabled()) << "the tab's blocks run past the row's end";
        QWidget* last = LastBlock(workshop);
        ASSERT_NE(last, nullptr);
        EXPECT_FALSE(shownAtFirst.contains(last->toolTip())) << "the last block lay past the row's end";
        EXPECT_GE(last->mapToGlobal(QPoint()).y(), simulation->mapToGlobal(QPoint(0, simulation->height())).y())
            << "the palette has a row of its own, below the standard bar";

        const QImage before = journey::SheetAtRest(workshop, *sheet);
        workshop.Drag(last, {}, sheet, QPoint(250, 200));
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*sheet) != before; }))
            << last->toolTip().toStdString() << " is drawn on the sheet";
    }));
}

// Every block of every tab of the palette can be seen whole, at the
// window's first size and in a narrow window, at once or after the palette's
// arrows; each tab opens on its first block.
TEST(PaletteJourney, EveryBlockOfEveryTabIsReachable)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        auto* tabs = workshop.Window().findChild<CIhmBarFct*>();
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        ASSERT_TRUE(tabs && palette);
        std::vector<QString> titles;
        for (unsigned i = 0; i < tabs->GetItemCount(); ++i)
            if (const CIhmToolBarItem* tab = tabs->Item(i); tab->window && tabs->TabOf(tab->command))
                titles.push_back(tab->tooltip);
        ASSERT_GT(titles.size(), 3u);

        // At the window's first width, then in a narrow window.
        for (const int width : {workshop.Window().width(), 360}) {
            workshop.Window().resize(width, workshop.Window().height());
            ASSERT_TRUE(Workshop::WaitFor([&] { return workshop.Window().width() == width; }));
            int blocks = 0;
            for (const QString& title : titles) {
                ASSERT_TRUE(OpenTab(workshop, title)) << title.toStdString();
                // What the tab holds, read from the palette after the click.
                std::set<QString> expected;
                QWidget* first = nullptr;
                for (unsigned i = 0; i < palette->GetItemCount(); ++i) {
                    const CIhmToolBarItem* item = palette->Item(i);
                    if (!item->window || CIhmK7ToolBar::IsScrollArrow(item->command))
                        continue;
                    expected.insert(item->tooltip);
                    first = first ? first : item->window;
                }
                if (first) {
                    EXPECT_TRUE(ShowsWhole(workshop, first)) << title.toStdString() << ": opens on its first block";
                }
                std::set<QString> reached;
                for (int click = 0; click <= int(expected.size()); ++click) {
                    for (QWidget* button : workshop.ShownWidgets(palette))
                        if (button->parentWidget() == palette && button->toolTip() != kScrollRight
                            && button->toolTip() != kScrollLeft && ShowsWhole(workshop, button))
                            reached.insert(button->toolTip());
                    QWidget* right = Arrow(workshop, kScrollRight, true);
                    if (!right || !right->isEnabled())
                        break;
                    workshop.Click(right);
                }
                std::vector<QString> missed;
                std::set_difference(expected.begin(), expected.end(), reached.begin(), reached.end(),
                                    std::back_inserter(missed));
                EXPECT_TRUE(missed.empty()) << title.toStdString() << " at " << width << " px: " << missed.size()
                                            << " never shown, the first "
                                            << (missed.empty() ? std::string() : missed.front().toStdString());
                blocks += int(expected.size());
            }
            EXPECT_GT(blocks, 20) << "the catalogue's tabs offer blocks";
        }
    }));
}

// Going through every tab, the empty ones among them (a user's tab before
// anything is put in it), the palette keeps its height: the sheet below it
// stays where it is and does not jump at each click.
TEST(PaletteJourney, AnEmptyTabKeepsThePalettesHeightAndTheSheetStaysInPlace)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        auto* tabs = workshop.Window().findChild<CIhmBarFct*>();
        auto* palette = workshop.Window().findChild<CIhmBarFBD*>();
        QWidget* sheet = Sheet(workshop);
        ASSERT_TRUE(tabs && palette && sheet);
        const auto landed = [&] {
            QCoreApplication::processEvents();
            return Workshop::WaitFor([&] { return palette->height() == palette->sizeHint().height(); });
        };
        ASSERT_TRUE(landed());
        const int sheetTop = sheet->mapToGlobal(QPoint()).y();
        int emptyTabs = 0;
        for (unsigned i = 0; i < tabs->GetItemCount(); ++i) {
            const CIhmToolBarItem* tab = tabs->Item(i);
            if (!tab->window || !tabs->TabOf(tab->command))
                continue;
            const QString title = tab->tooltip;
            ASSERT_TRUE(OpenTab(workshop, title)) << title.toStdString();
            ASSERT_TRUE(landed()) << title.toStdString();
            bool empty = true;
            for (unsigned item = 0; item < palette->GetItemCount(); ++item)
                empty = empty && (!palette->Item(item)->window || CIhmK7ToolBar::IsScrollArrow(palette->Item(item)->command));
            emptyTabs += empty;
            EXPECT_EQ(sheet->mapToGlobal(QPoint()).y(), sheetTop) << title.toStdString() << (empty ? " (empty)" : "");
        }
        EXPECT_GT(emptyTabs, 0) << "no empty tab to go through";
    }));
}

namespace {

const QString kAnd = QStringLiteral("Et");
// The button at the end of a bar's title that floats the bar, and docks it
// back where the bar draws its own title.
const QString kFloatButton = QStringLiteral("Détacher");

// The bar that holds the widget: the palette's bar for one of its blocks.
QDockWidget* BarOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* bar = qobject_cast<QDockWidget*>(widget))
            return bar;
    return nullptr;
}

// The window's layout after a bar left or joined it lands first: the person
// looks at the window as it shows now.
void LetTheLayoutLand()
{
    QCoreApplication::processEvents();
}

// A point of the sheet that no other window covers, where the person drops
// a block: the first of a grid of the sheet's points the sheet lies under.
std::optional<QPoint> UncoveredPoint(QWidget& sheet, QPoint from)
{
    LetTheLayoutLand();
    constexpr int kStep = 50;
    for (int y = from.y(); y < sheet.height() - kStep; y += kStep)
        for (int x = from.x(); x < sheet.width() - kStep; x += kStep)
            if (Workshop::WidgetAt(sheet.mapToGlobal(QPoint(x, y))) == &sheet)
                return QPoint(x, y);
    return std::nullopt;
}

}  // namespace

// The person floats the palette's bar by the button of its title, drags the
// AND block from the floating bar onto the sheet, docks the bar back (its
// own button where it draws its title, else a double click on the title the
// desktop gives it) and drags a block from the docked bar again. A block let
// go over the floating bar, where it lies over the sheet, stays off the sheet.
TEST(PaletteJourney, ABlockDraggedFromTheFloatingPaletteAndAgainOnceItIsDockedBackLandsOnTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        QDockWidget* bar = BarOf(workshop.WithToolTip(kAnd));
        ASSERT_NE(bar, nullptr) << "the palette shows the AND block";
        ASSERT_FALSE(bar->isFloating());

        QWidget* floatButton = workshop.WithAccessibleName(kFloatButton, bar);
        ASSERT_NE(floatButton, nullptr) << "the palette's title has a float button";
        workshop.Click(floatButton);
        ASSERT_TRUE(Workshop::WaitFor([bar] { return bar->isFloating() && bar->isVisible(); }));
        QWidget* block = workshop.WithToolTip(kAnd);
        ASSERT_NE(block, nullptr) << "the floating palette shows the AND block";
        EXPECT_EQ(block->window(), bar) << "the AND block is on the floating bar";

        // Let go over the bar where it lies over the sheet, the block stays
        // off the sheet: the bar is in front.
        LetTheLayoutLand();
        const QRect sheetOnScreen(sheet->mapToGlobal(QPoint()), sheet->size());
        const QRect barOverSheet = sheetOnScreen & bar->geometry();
        ASSERT_FALSE(barOverSheet.isEmpty()) << "the bar floats over the sheet";
        const QImage before = Settled(*sheet);
        workshop.Drag(block, {}, bar, bar->mapFromGlobal(barOverSheet.bottomRight() - QPoint(5, 5)));
        EXPECT_TRUE(Settled(*sheet) == before) << "a block let go over the floating bar went to the sheet";

        // Let go where the sheet shows, the block lands there.
        const std::optional<QPoint> first = UncoveredPoint(*sheet, QPoint(250, 200));
        ASSERT_TRUE(first);
        const std::optional<PlacedBlock> fromFloating = PlaceAndSee(workshop, *sheet, kAnd, *first);
        ASSERT_TRUE(fromFloating) << "no block dropped from the floating palette";
        EXPECT_TRUE(fromFloating->box.contains(*first)) << "the block lies where it was dropped";

        // Docked back: the bar's own float button when it draws its title,
        // else the desktop's title bar.
        if (QWidget* own = workshop.WithAccessibleName(kFloatButton, bar))
            workshop.Click(own);
        else
            workshop.DoubleClickTitleBar(bar);
        ASSERT_TRUE(Workshop::WaitFor([&] { return !bar->isFloating() && bar->isVisible(); }))
            << "the palette did not dock back";
        block = workshop.WithToolTip(kAnd);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->window(), &workshop.Window()) << "the AND block is on the docked bar";

        const std::optional<QPoint> second =
            UncoveredPoint(*sheet, QPoint(fromFloating->box.right() + 100, fromFloating->box.top()));
        ASSERT_TRUE(second);
        const std::optional<PlacedBlock> fromDocked = PlaceAndSee(workshop, *sheet, kAnd, *second);
        ASSERT_TRUE(fromDocked) << "no block dropped from the docked palette";
        EXPECT_TRUE(fromDocked->box.contains(*second));
        EXPECT_FALSE(fromDocked->box.intersects(fromFloating->box)) << "the second block is one of its own";
    }));
}

// The function models' tab offers the blocks of the delivered plug-in
// libraries. The level block comes onto the sheet with its pins, without a
// word (its library ships its loadable binary for the controller), and a
// double click opens the page its library makes, whose choice the block
// keeps.
TEST(PaletteJourney, APluginBlockComesWithItsPinsAndOpensThePageOfItsLibrary)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        journey::Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        const QString level = QStringLiteral("NIVEAU");
        ASSERT_TRUE(journey::OpenPaletteTab(workshop, QStringLiteral("Modèles de fonctions"), level));

        QString notice;
        workshop.WhenAnyModalShows([&](QWidget& box) {
            if (auto* message = qobject_cast<QMessageBox*>(&box))
                notice = message->text();
            journey::ClickButton(workshop, box, QStringLiteral("OK"));
        });
        const std::optional<PlacedBlock> placed = PlaceAndSee(workshop, *sheet, level, QPoint(250, 250));
        workshop.WhenAnyModalShows({});
        ASSERT_TRUE(placed) << "the level block did not come onto the sheet";
        EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        // Its outputs, apart on the right; the inputs' marks join in one
        // zigzag down the left side, where they cannot be counted apart.
        EXPECT_EQ(journey::Pins(*placed, journey::Side::Outputs).size(), 3);

        const QString typeA = QStringLiteral("Type A : hauteur");
        const QString typeC = QStringLiteral("Type C : proportion");
        const auto checked = [&workshop](QWidget& dialog, const QString& text) {
            auto* choice = qobject_cast<QAbstractButton*>(workshop.WithText(text, &dialog));
            return choice && choice->isChecked();
        };
        bool typeAFirst = false;
        bool typeCOffered = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            typeAFirst = checked(dialog, typeA);
            if (QWidget* choice = workshop.WithText(typeC, &dialog)) {
                typeCOffered = true;
                workshop.Click(choice, QPoint(choice->height() / 2, choice->height() / 2));
            }
            journey::ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(sheet, placed->box.center());
        ASSERT_TRUE(workshop.ModalsAnswered()) << "no parameter window opened";
        EXPECT_TRUE(typeAFirst) << "the library's page does not show its first type chosen";
        ASSERT_TRUE(typeCOffered) << "the library's page does not show";

        bool typeCKept = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            typeCKept = checked(dialog, typeC);
            journey::ClickButton(workshop, dialog, QStringLiteral("Annuler"));
        });
        workshop.DoubleClick(sheet, placed->box.center());
        ASSERT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(typeCKept);
    }));
}
