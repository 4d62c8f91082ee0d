// The journey harness itself: the workshop starts, a click on a menu title
// opens that menu, and what a person reads finds the widgets.
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

#include <gtest/gtest.h>

#include "Journey.h"

using journey::Workshop;

TEST(HarnessJourney, TheWindowShowsAndAClickOnAMenuTitleOpensIt)
{
    bool opened = false;
    ASSERT_TRUE(journey::RunWorkshop([&](Workshop& workshop) {
        EXPECT_TRUE(workshop.Window().isVisible());
        QMenu* file = workshop.OpenMenu(QStringLiteral("Fichier"));
        ASSERT_NE(file, nullptr) << "a click on the title opens the menu";
        opened = file->isVisible();
        workshop.Key(Qt::Key_Escape);
        EXPECT_TRUE(Workshop::WaitFor([file] { return !file->isVisible(); }));
    }));
    EXPECT_TRUE(opened);
}
