// Journeys of the tooltips, on a desktop without a window manager (nothing
// there makes the workshop's windows active): the pointer resting on a
// palette button shows the block's name in a tooltip window, read from the
// screen.
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QSet>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"

using journey::NewProgram;
using journey::OnScreen;
using journey::Workshop;

namespace tooltip_journey {

const QString kGate = QStringLiteral("Et");

}  // namespace tooltip_journey

namespace tipj = tooltip_journey;

// The logic tab's title clicked while that tab is open leaves its buttons as
// they are; the pointer then comes onto the AND button from outside it and
// rests there: a tooltip window shows "Et" and the screen shows its text.
TEST(TooltipJourney, APaletteButtonUnderThePointerShowsItsTooltipOnTheScreen)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(NewProgram(workshop));
        journey::Widen(workshop);
        const QPointer<QWidget> gate = workshop.WithToolTip(tipj::kGate);
        ASSERT_FALSE(gate.isNull()) << "the logic tab shows first";

        // The open tab clicked again: its buttons stay the ones shown.
        QWidget* logic = workshop.WithAccessibleName(QStringLiteral("LOGIQUE"));
        ASSERT_NE(logic, nullptr);
        workshop.Click(logic);
        QApplication::processEvents();
        ASSERT_FALSE(gate.isNull()) << "clicking the open tab rebuilt its buttons";
        ASSERT_TRUE(gate->isVisible());

        // As a pointer does: moves from beside the button onto it, then rests.
        QWidget* bar = gate->parentWidget();
        ASSERT_NE(bar, nullptr);
        const QPoint centre = gate->geometry().center();
        const QPoint beside(centre.x(), gate->geometry().bottom() + 4);
        if (bar->rect().contains(beside))
            workshop.MoveTo(bar, beside);
        for (const QPoint step : {QPoint(0, 4), QPoint(0, 2), QPoint(0, 0)})
            workshop.MoveTo(gate, gate->rect().center() + step);

        QLabel* tip = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (tip = journey::ShownTooltip()) != nullptr; }))
            << "no tooltip showed for the button under the pointer";
        EXPECT_EQ(tip->text(), tipj::kGate);
        // What the screen shows of it: its paper and the ink of its text.
        QSet<QRgb> colours;
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = OnScreen(*tip);
            colours.clear();
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    colours.insert(shown.pixel(x, y));
            return !shown.isNull() && colours.size() > 2;
        })) << "the tooltip window shows nothing on the screen";
    }));
}
