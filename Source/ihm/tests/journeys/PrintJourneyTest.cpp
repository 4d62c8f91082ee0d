// Journeys of the printout's preview: opened from the File menu, it hides
// the window's menus and bars, and its own Close button, clicked, ends it and
// gives them back; no window manager draws a title bar for it here, as on a
// bare X server.
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QSet>
#include <QToolBar>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::Workshop;

namespace print_journey {

// The window's shown tool bars and docked or floating bars.
QSet<QWidget*> ShownBars(QMainWindow& window)
{
    QSet<QWidget*> shown;
    for (QWidget* bar : window.findChildren<QToolBar*>())
        if (bar->isVisible())
            shown.insert(bar);
    for (QWidget* bar : window.findChildren<QDockWidget*>())
        if (bar->isVisible())
            shown.insert(bar);
    return shown;
}

}  // namespace print_journey

namespace prj = print_journey;

TEST(PrintJourney, ThePreviewsCloseButtonEndsItAndGivesTheMenusAndBarsBack)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        QMainWindow& window = workshop.Window();
        const QSet<QWidget*> before = prj::ShownBars(window);
        ASSERT_TRUE(window.menuBar()->isVisible());
        ASSERT_FALSE(before.isEmpty());

        bool previewed = false, menusHidden = false, clicked = false;
        workshop.WhenModalShows([&](QWidget& shown) {
            previewed = qobject_cast<QPrintPreviewDialog*>(&shown) != nullptr;
            menusHidden = !window.menuBar()->isVisible();
            // On the preview's tool bar, shown, not in its overflow.
            QWidget* close = workshop.WithText(QStringLiteral("Fermer"), &shown);
            if (!close)
                return;
            workshop.Click(close);
            clicked = true;
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Aperçu avant impression")});
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_TRUE(previewed);
        EXPECT_TRUE(menusHidden) << "the menus stayed during the preview";
        ASSERT_TRUE(clicked) << "no Close button shows on the preview";
        EXPECT_TRUE(Workshop::WaitFor([] { return Workshop::ActiveModal() == nullptr; })) << "the preview stayed";
        // The menu bar is built anew when the preview ends.
        EXPECT_TRUE(Workshop::WaitFor([&] { return window.menuBar()->isVisible(); })) << "the menus stayed hidden";
        EXPECT_TRUE(Workshop::WaitFor([&] { return prj::ShownBars(window) == before; }))
            << "the bars did not all come back";

    }));
}
