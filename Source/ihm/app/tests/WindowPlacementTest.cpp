// Where dialogs open: inside the screen's free area, and wide enough for
// their caption.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QScreen>

#include "TestApplication.h"
#include "app/WindowPlacement.h"

namespace {

TEST(WindowPlacementTest, AFrameIsMovedAndCutToLieInsideTheArea)
{
    const QRect area(0, 0, 1600, 960);
    struct Case {
        const char* name;
        QRect frame;
        QRect placed;
    };
    // Frames are given as x, y, width, height. A frame that fits keeps its size and is only moved:
    // 800 + 300 passes 960, so y becomes 960 - 300 = 660. A side longer than the area is cut to it
    // and starts at its edge: 1100 becomes 960 at y 0, with x untouched.
    const Case cases[] = {
        {"inside already", QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},
        {"below the bottom", QRect(100, 800, 400, 300), QRect(100, 660, 400, 300)},
        {"beyond the right", QRect(1500, 10, 400, 300), QRect(1200, 10, 400, 300)},
        {"above and left", QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {"taller than the area", QRect(300, 40, 400, 1100), QRect(300, 0, 400, 960)},
        {"larger both ways", QRect(-10, -10, 2000, 2000), QRect(0, 0, 1600, 960)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceInside(c.frame, area), c.placed) << c.name;
    EXPECT_EQ(PlaceInside(QRect(5, 5, 10, 10), QRect()), QRect(5, 5, 10, 10)) << "no area known";
}

// A dialog shown partly off the screen, narrower than its caption, opens
// inside the screen and wide enough for the caption.
TEST(WindowPlacementTest, ADialogShowsInsideTheScreenWithItsCaptionWhole)
{
    // Has to come before the dialog and before qApp is used, since both need the application
    // object.
    TestApplication();
    CWindowPlacement placement;
    qApp->installEventFilter(&placement);
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Lire les données enregistrées dans le contrôleur"));
    dialog.resize(120, 80);
    const QRect available = dialog.screen()->availableGeometry();
    // Puts the corner 20 pixels short of the far corner, so most of the 120 by 80 dialog lies
    // outside.
    dialog.move(available.right() - 20, available.bottom() - 20);
    // The filter acts while show() runs, so the geometry can be checked at once, without an event
    // loop.
    dialog.show();
    EXPECT_GE(dialog.width(), CaptionWidth(dialog));
    EXPECT_TRUE(available.contains(dialog.frameGeometry())) << "frame at " << dialog.frameGeometry().x() << ','
                                                            << dialog.frameGeometry().y();
    dialog.hide();
    qApp->removeEventFilter(&placement);
}

}  // namespace
