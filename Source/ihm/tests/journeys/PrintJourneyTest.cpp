// Journeys of the printout's preview: opened from the File menu, it hides
// the window's menus and bars, and its own Close button, clicked, ends it and
// gives them back; no window manager draws a title bar for it here, as on a
// bare X server. The preview's own buttons, which the toolkit makes, speak
// the workshop's language.
#include <QDockWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QPrintPreviewDialog>
#include <QSet>
#include <QString>
#include <QStringList>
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
