// Journeys of the printout's preview: opened from the File menu, it hides
// the window's menus and bars, and its own Close button, clicked, ends it and
// gives them back; no window manager draws a title bar for it here, as on a
// bare X server. The preview's own buttons, which the toolkit makes, speak
// the workshop's language.
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QToolBar>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SimulationSteps.h"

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

// What a person starts the workshop in: the desktop's language, the first
// program and the menu that shows its preview.
struct PreviewLanguage {
    const char* label;
    QString locale;
    bool (*newProgram)(Workshop&);
    QStringList previewMenu;
    // The tooltips of the preview's zoom and page buttons, as it shows them.
    QStringList tooltips;
};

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

// The preview's zoom and page buttons, which the toolkit makes, read the
// workshop's language: French in the French workshop, English in the
// English one, never the other.
TEST(PrintJourney, ThePreviewsZoomAndPageButtonsReadTheWorkshopsLanguage)
{
    // The buttons a narrow preview shows, before its bar's overflow.
    const QStringList french{QStringLiteral("Ajuster la largeur"), QStringLiteral("Zoom avant"),
                             QStringLiteral("Zoom arrière"), QStringLiteral("Première page"),
                             QStringLiteral("Page précédente")};
    const QStringList english{QStringLiteral("Fit width"), QStringLiteral("Zoom in"), QStringLiteral("Zoom out"),
                              QStringLiteral("First page"), QStringLiteral("Previous page")};
    const prj::PreviewLanguage cases[] = {
        {"French", QStringLiteral("fr_FR"), journey::NewProgram,
         {QStringLiteral("Fichier"), QStringLiteral("Aperçu avant impression")}, french},
        {"English", QStringLiteral("en_GB"), journey::NewEnglishProgram,
         {QStringLiteral("File"), QStringLiteral("Print preview")}, english},
    };
    for (const prj::PreviewLanguage& row : cases) {
        SCOPED_TRACE(row.label);
        const QStringList& other = row.tooltips == french ? english : french;
        ASSERT_TRUE(journey::RunWorkshop(
            [&](Workshop& workshop) {
                ASSERT_TRUE(row.newProgram(workshop));
                QStringList missing, foreign;
                bool previewed = false;
                workshop.WhenModalShows([&](QWidget& shown) {
                    previewed = qobject_cast<QPrintPreviewDialog*>(&shown) != nullptr;
                    for (const QString& tip : row.tooltips)
                        if (!workshop.WithToolTip(tip, &shown))
                            missing << tip;
                    for (const QString& tip : other)
                        if (workshop.WithToolTip(tip, &shown))
                            foreign << tip;
                    workshop.Key(Qt::Key_Escape);
                });
                workshop.ChooseMenu(row.previewMenu);
                ASSERT_TRUE(workshop.ModalsAnswered());
                ASSERT_TRUE(previewed);
                EXPECT_TRUE(missing.isEmpty()) << "not shown: " << missing.join(u'|').toStdString();
                EXPECT_TRUE(foreign.isEmpty()) << "shown: " << foreign.join(u'|').toStdString();
                EXPECT_TRUE(Workshop::WaitFor([] { return Workshop::ActiveModal() == nullptr; }))
                    << "the preview stayed";
            },
            row.locale));
    }
}

// In simulation the preview hides the simulation bar and the front face with
// the other bars. Closed by its button, it gives both back, the bar's caption
// and refresh period shown as before, clear of the face; and the bar is
// still wanted: simulation left and entered again shows it, ticked in the
// View menu.
TEST(PrintJourney, APreviewInSimulationGivesTheSimulationBarBackStillWanted)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const QString barTitle = QStringLiteral("Barre de simulation/debugging");
        const QString faceTitle = QStringLiteral("Face Avant");
        const QStringList simulation{QStringLiteral("Mode"), QStringLiteral("Simulation")};
        const QStringList edition{QStringLiteral("Mode"), QStringLiteral("Edition")};
        ASSERT_TRUE(journey::NewProgram(workshop));
        workshop.ChooseMenu(simulation);
        ASSERT_TRUE(journey::SimulationStarted(workshop));
        QWidget* bar = nullptr;
        QWidget* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            bar = journey::ShownWindow(barTitle);
            face = journey::ShownWindow(faceTitle);
            return bar && face;
        }));
        // The bar's caption and the row of its refresh period.
        QWidget* period = workshop.WithText(QStringLiteral("Période de rafraîchissement (ms)"), bar);
        ASSERT_NE(period, nullptr);
        const QRect top(0, 0, bar->width(), period->mapTo(bar, QPoint(0, period->height())).y());
        const QImage before = journey::Settled(*bar, top);
        ASSERT_FALSE(before.isNull());

        bool hidden = false, clicked = false;
        workshop.WhenModalShows([&](QWidget& shown) {
            hidden = !bar->isVisible() && !face->isVisible();
            if (QWidget* close = workshop.WithText(QStringLiteral("Fermer"), &shown)) {
                workshop.Click(close);
                clicked = true;
            }
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Aperçu avant impression")});
        ASSERT_TRUE(workshop.ModalsAnswered());
        ASSERT_TRUE(clicked) << "no Close button shows on the preview";
        EXPECT_TRUE(hidden) << "the simulation's windows beside the preview";
        ASSERT_TRUE(Workshop::WaitFor([] { return Workshop::ActiveModal() == nullptr; })) << "the preview stayed";
        ASSERT_TRUE(Workshop::WaitFor([&] { return bar->isVisible() && face->isVisible(); }))
            << "the simulation's windows did not come back";
        EXPECT_FALSE(face->frameGeometry().intersects(QRect(bar->mapToGlobal(top.topLeft()), top.size())))
            << "the front face lies over the bar's caption and refresh period";
        EXPECT_EQ(journey::Settled(*bar, top), before) << "the bar's caption and refresh period as before";

        workshop.ChooseMenu(edition);
        ASSERT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(barTitle) == nullptr; }));
        workshop.ChooseMenu(simulation);
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(barTitle) != nullptr; }))
            << "simulation entered again without its bar";
        QMenu* view = workshop.OpenMenu(QStringLiteral("Affichage"));
        ASSERT_NE(view, nullptr);
        QAction* wanted = nullptr;
        for (QAction* action : view->actions())
            if (journey::PlainText(action->text()) == QStringLiteral("Barre de Simu/Debugging"))
                wanted = action;
        ASSERT_NE(wanted, nullptr);
        EXPECT_TRUE(wanted->isChecked()) << "the View menu's item of the bar is not ticked";
        workshop.Key(Qt::Key_Escape);
        workshop.ChooseMenu(edition);
    }));
}
