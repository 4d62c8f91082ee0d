// Journeys of a right-click on the frame's bars: the workshop has no menu
// there, so none opens, and the keys that follow go where they went before.
#include <QApplication>
#include <QDockWidget>
#include <QMainWindow>
#include <QMenu>
#include <QStringList>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::Workshop;

namespace bar_strip_journey {

// The bars docked in the window and shown.
QList<QDockWidget*> DockedBars(QMainWindow& window)
{
    QList<QDockWidget*> bars;
    for (QDockWidget* bar : window.findChildren<QDockWidget*>())
        if (bar->isVisible() && !bar->isFloating() && bar->parentWidget() == &window)
            bars.push_back(bar);
    return bars;
}

// Where a person right-clicks a docked bar outside its buttons: the strip
// the dock keeps beside its contents (above them, else left of them), else
// its first pixel.
QPoint StripOf(const QDockWidget& bar)
{
    const QRect contents = bar.widget() ? bar.widget()->geometry() : QRect();
    if (contents.top() > 0)
        return {bar.width() / 2, contents.top() / 2};
    if (contents.left() > 0)
        return {contents.left() / 2, bar.height() / 2};
    return {0, 0};
}

// A right-click at a point of a widget: the entries of the menu it opened
// (closed again by Escape), empty when none opened.
QStringList MenuOfRightClick(Workshop& workshop, QWidget& widget, QPoint at)
{
    workshop.Press(&widget, at, {}, Qt::RightButton);
    QStringList entries;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (menu && menu->isVisible()) {
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << (action->text().isEmpty() ? QStringLiteral("<blank>") : action->text());
        if (entries.isEmpty())
            entries << QStringLiteral("<empty menu>");
        workshop.Release(menu, menu->mapFromGlobal(widget.mapToGlobal(at)), {}, Qt::RightButton);
        workshop.Key(Qt::Key_Escape);
        Workshop::WaitFor([] { return QApplication::activePopupWidget() == nullptr; });
    } else {
        workshop.Release(&widget, at, {}, Qt::RightButton);
    }
    return entries;
}

}  // namespace bar_strip_journey

namespace bsj = bar_strip_journey;

// A right-click on each docked bar of a program's window, in the strip
// beside its buttons (between the tab bar and the block bar among them),
// opens no menu: no list of the bars, blank or not.
TEST(BarStripJourney, ARightClickOnADockedBarOpensNoMenu)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        const QList<QDockWidget*> bars = bsj::DockedBars(workshop.Window());
        // The standard bar, the zoom bar, the tab bar and the block bar.
        ASSERT_GE(bars.size(), 4);
        for (QDockWidget* bar : bars) {
            const QStringList menu = bsj::MenuOfRightClick(workshop, *bar, bsj::StripOf(*bar));
            EXPECT_TRUE(menu.isEmpty()) << "a menu of " << menu.join(u'|').toStdString() << " on the bar at ("
                                        << bar->x() << ", " << bar->y() << ")";
        }
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    }));
}
