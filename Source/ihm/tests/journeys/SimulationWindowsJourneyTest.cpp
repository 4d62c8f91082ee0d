// Journeys of the windows that a simulation opens over the main window: the
// simulation bar and the front face open beside the diagram's terminals, the
// time-program window opens whole on the screen and closes by its own
// button, the analogue inputs' window says what it has; and nothing they do
// minimises or hides the main window.
#include <algorithm>

#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

#include "Journey.h"
#include "controls/IhmK7Button.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "TimedProgramSteps.h"
#include "WindowSteps.h"

using journey::Workshop;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace simulation_windows_journey {

const QString kPauseTip = QStringLiteral("Pause");
const QString kClockTip = QStringLiteral("Contrôleur de saut d'évènements TIME PROG");
const QString kClockTitle = QStringLiteral("Saut d'événement Time Prog");
const QString kNextEventTip = QStringLiteral("Prochain événement");
const QString kFaceTitle = QStringLiteral("Face Avant");
const QString kSimulationBarTitle = QStringLiteral("Barre de simulation/debugging");
const QString kAnalogInputsTitle = QStringLiteral("Entrées analogiques");
const QString kSummaryTip = QStringLiteral("Tableau de synthèse");
const QString kSummaryTitle = QStringLiteral("Blocs fonctionnels");

// Every change of a window's state (minimised, maximised, ...) of the
// workshop's windows, as the desktop is told of them. A desktop minimises a
// window's owner with it: a workshop window that minimises takes the main
// window down.
class WindowStates : public QObject {
public:
    WindowStates() { qApp->installEventFilter(this); }
    ~WindowStates() override { qApp->removeEventFilter(this); }
    WindowStates(const WindowStates&) = delete;
    WindowStates& operator=(const WindowStates&) = delete;

    QStringList minimised;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WindowStateChange && window && window->isWindow() &&
            (window->windowState() & Qt::WindowMinimized))
            minimised << (window->windowTitle().isEmpty() ? QString::fromLatin1(window->metaObject()->className())
                                                           : window->windowTitle());
        return false;
    }
};

// The terminals of the diagram as the main window last showed them: the
// pixels of their dark bodies on the sheet, on the screen. Floating windows
// are windows of their own: the main window's picture shows what they cover.
QList<QPoint> TerminalsOnScreen(QWidget& sheet)
{
    const QImage shown = journey::OnScreen(sheet);
    QList<QPoint> points;
    for (int y = 0; y < shown.height(); y += 2)
        for (int x = 0; x < shown.width(); x += 2) {
            const QRgb pixel = shown.pixel(x, y);
            const int red = qRed(pixel), green = qGreen(pixel), blue = qBlue(pixel);
            // The terminals' grey gradient, from (57, 59, 61) to (44, 45, 47).
            if (red >= 42 && red <= 60 && green >= red && green - red <= 3 && blue >= green && blue - green <= 3)
                points << sheet.mapToGlobal(QPoint(x, y));
        }
    return points;
}

// The light pixels of what the screen shows of a window: letters on black.
int LightPixels(QWidget& window)
{
    const QImage shown = journey::OnScreen(window);
    int light = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            light += qGray(shown.pixel(x, y)) > 160 ? 1 : 0;
    return light;
}

// Whether a button's picture shows in colour: a disabled button draws it
// in greys, and the screen may still show that look a while after the
// button was enabled.
bool InColour(const QImage& shown)
{
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (QColor(shown.pixel(x, y)).hsvSaturation() > 128)
                return true;
    return false;
}

// The lines of text a cell shows: each run of pixel rows with ink, its
// top, bottom and the column of its first ink. The cell's left and bottom
// edge, where the grid may draw, are left out.
struct InkLine {
    int top;
    int bottom;
    int left;
};
QList<InkLine> InkLines(const QImage& cell)
{
    QList<InkLine> lines;
    bool inLine = false;
    for (int y = 0; y < cell.height() - 1; ++y) {
        int left = -1;
        for (int x = 2; x < cell.width() && left < 0; ++x)
            if (qGray(cell.pixel(x, y)) < 128)
                left = x;
        if (left < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.append({y, y, left});
        inLine = true;
        lines.back().bottom = y;
        lines.back().left = std::min(lines.back().left, left);
    }
    return lines;
}

// The cells of a column of the table's list, where the list lays them out;
// on a narrow screen the person first pages the list right to them.
QRect ColumnCells(Workshop& workshop, QAbstractItemView& list, int column)
{
    const QAbstractItemModel* rows = list.model();
    const auto cells = [&] {
        QRect all;
        for (int row = 0; row < rows->rowCount(); ++row)
            all |= list.visualRect(rows->index(row, column));
        return all;
    };
    QScrollBar* across = list.horizontalScrollBar();
    for (int page = 0; page < 8 && cells().right() > list.viewport()->width() && across->isVisible(); ++page)
        workshop.Click(across, QPoint(across->width() - across->height() - 2, across->height() / 2));
    return cells() & list.viewport()->rect();
}

int ColumnTitled(const QAbstractItemView& list, const QString& title)
{
    const QAbstractItemModel* rows = list.model();
    for (int column = 0; column < rows->columnCount(); ++column)
        if (rows->headerData(column, Qt::Horizontal).toString() == title)
            return column;
    return -1;
}

}  // namespace simulation_windows_journey

namespace sw = simulation_windows_journey;

// Entering simulation at the window's first size: the simulation bar and
// the front face open where they cover none of the diagram's terminals; the
// time-program window opens wholly on the screen; the analogue inputs'
// window of a program without analogue input says so, legibly.
TEST(SimulationWindowsJourney, TheSimulationsWindowsOpenBesideTheDiagramAndWholeOnTheScreen)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        // The sheet, found before the simulation's windows may lie over it.
        QWidget* sheet = journey::Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* bar = nullptr;
        QWidget* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            bar = journey::ShownWindow(sw::kSimulationBarTitle);
            face = journey::ShownWindow(sw::kFaceTitle);
            return bar && face;
        }));
        ASSERT_TRUE(sheet->isVisible());
        QList<QPoint> terminals;
        ASSERT_TRUE(Workshop::WaitFor([&] { return !(terminals = sw::TerminalsOnScreen(*sheet)).isEmpty(); }))
            << "the sheet shows its terminals";
        // They take their places once the main window has laid the mode out.
        const auto covering = [&](QWidget* window) {
            for (const QPoint& terminal : terminals)
                if (window->frameGeometry().contains(terminal))
                    return true;
            return false;
        };
        for (QWidget* window : {bar, face})
            EXPECT_TRUE(Workshop::WaitFor([&] {
                terminals = sw::TerminalsOnScreen(*sheet);
                return !covering(window);
            })) << window->windowTitle().toStdString() << " covers a terminal";

        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kClockTip)));
        QWidget* clock = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (clock = journey::ShownWindow(sw::kClockTitle)) != nullptr; }));
        const QRect screen = clock->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(clock->frameGeometry()))
            << "the time-program window lies on the screen: " << clock->frameGeometry().x() << ","
            << clock->frameGeometry().y() << " " << clock->frameGeometry().width() << "x"
            << clock->frameGeometry().height();
        EXPECT_FALSE(clock->frameGeometry().intersects(workshop.Window().menuWidget()->geometry().translated(
            workshop.Window().mapToGlobal(QPoint(0, 0)))))
            << "nor over the menus";

        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(journey::AnalogInputsTip())));
        QWidget* sliders = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (sliders = journey::ShownWindow(sw::kAnalogInputsTitle)) != nullptr; }));
        EXPECT_TRUE(Workshop::WaitFor([&] { return sw::LightPixels(*sliders) > 100; }))
            << "the window's message reads on its black ground";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// Pausing the simulation and going on, closing the time-program window by
// its own button and closing a notice: the main window keeps its state, and
// no window of the workshop minimises (the desktop would take the main
// window with it).
TEST(SimulationWindowsJourney, PausingClosingTheClockAndANoticeLeaveTheMainWindowAsItWas)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        QMainWindow& main = workshop.Window();
        const Qt::WindowStates before = main.windowState();
        sw::WindowStates states;

        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* bar = journey::ShownWindow(sw::kSimulationBarTitle);
        ASSERT_NE(bar, nullptr);
        QWidget* pause = workshop.WithToolTip(sw::kPauseTip, bar);
        ASSERT_NE(pause, nullptr);
        // The bar shows the pause: its button held down, then up again (seen
        // with the pointer away, which lights the button it lies over).
        QWidget* away = workshop.WithToolTip(journey::AnalogInputsTip());
        ASSERT_NE(away, nullptr);
        workshop.MoveTo(away, away->rect().center());
        // The running look is that of the enabled button, its picture in
        // colour: on a loaded machine the screen may still show it greyed
        // a while after the simulator started, the same frame twice and
        // more. Read once the window shows the coloured look twice in a row.
        ASSERT_TRUE(Workshop::WaitFor([&] { return pause->isEnabled(); }));
        QImage running;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QImage now = journey::OnScreen(*pause);
            const bool steady = !now.isNull() && sw::InColour(now) && now == running;
            running = now;
            return steady;
        }));
        // Going on starts the simulator at once: no question whether to try
        // again shows (a stop read before the order must not stop it again),
        // and the button comes back up, enabled, however slow the machine.
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, pause)) << "pause";
        workshop.MoveTo(away, away->rect().center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*pause) != running; })) << "shown paused";
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, pause)) << "and go on";
        workshop.MoveTo(away, away->rect().center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*pause) == running; })) << "shown running";
        EXPECT_TRUE(Workshop::WaitFor([&] { return pause->isEnabled() && !Workshop::ActiveModal(); }));

        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kClockTip)));
        QWidget* clock = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (clock = journey::ShownWindow(sw::kClockTitle)) != nullptr; }));
        journey::CloseByItsFrame(workshop, *clock);
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(sw::kClockTitle) == nullptr; }))
            << "its close button closes it";
        EXPECT_TRUE(journey::StopSimulation(workshop));

        EXPECT_TRUE(journey::CheckProgram(workshop)) << "a notice shows and is closed";

        EXPECT_EQ(main.windowState(), before);
        EXPECT_TRUE(main.isVisible());
        EXPECT_TRUE(states.minimised.isEmpty()) << states.minimised.join(u',').toStdString();
    }));
}

// A click on the time-program window's "Prochain événement", then at once a
// click on the simulation bar's pause, the pointer gone straight there as a
// pen or a remote desktop takes it: the pause takes that first click, which
// the clock's button held on to while the pointer had last been over it.
TEST(SimulationWindowsJourney, AClickStraightAfterAClockButtonGoesToTheButtonItLandsOn)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* bar = journey::ShownWindow(sw::kSimulationBarTitle);
        ASSERT_NE(bar, nullptr);
        auto* pause = qobject_cast<CIhmK7Button*>(workshop.WithToolTip(sw::kPauseTip, bar));
        ASSERT_NE(pause, nullptr);
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kClockTip)));
        QWidget* clock = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (clock = journey::ShownWindow(sw::kClockTitle)) != nullptr; }));
        QWidget* next = workshop.WithToolTip(sw::kNextEventTip, clock);
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return next->isEnabled() && pause->isEnabled(); }));
        ASSERT_EQ(pause->GetCheck(), 0);

        workshop.Click(next);
        workshop.Click(pause);
        EXPECT_TRUE(Workshop::WaitFor([&] { return pause->GetCheck() == 1; })) << "the first click paused";

        workshop.Click(pause);
        EXPECT_TRUE(Workshop::WaitFor([&] { return pause->GetCheck() == 0; })) << "and the next goes on";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// The summary table asked for in simulation opens on the screen, clear of
// the program's menus, wide enough to show every column of its list (or as
// wide as a screen too narrow for them); asked for again it closes.
TEST(SimulationWindowsJourney, TheSummaryTableOpensWithEveryColumnItsScreenAllows)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kSummaryTip)));
        QWidget* table = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (table = journey::ShownWindow(sw::kSummaryTitle)) != nullptr; }));
        const QRect frame = table->frameGeometry();
        const QRect screen = table->screen()->availableGeometry();
        const auto describe = [&frame] {
            return std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " " + std::to_string(frame.width()) +
                   "x" + std::to_string(frame.height());
        };
        EXPECT_TRUE(screen.contains(frame)) << "on the screen: " << describe();
        QMainWindow& main = workshop.Window();
        EXPECT_FALSE(frame.intersects(main.menuWidget()->geometry().translated(main.mapToGlobal(QPoint(0, 0)))))
            << "clear of the menus: " << describe();

        const QList<QAbstractItemView*> lists = table->findChildren<QAbstractItemView*>();
        ASSERT_FALSE(lists.isEmpty());
        QAbstractItemView& list = *lists.front();
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const bool columnsShow = list.horizontalScrollBar()->maximum() == 0 || frame.width() >= screen.width();
            return list.isVisible() && columnsShow && list.viewport()->height() > 80;
        })) << "every column shows, with room for rows: the list's view is " << list.viewport()->width() << "x"
            << list.viewport()->height() << ", " << list.horizontalScrollBar()->maximum() << " pixels to scroll, "
            << describe();

        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kSummaryTip)));
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(sw::kSummaryTitle) == nullptr; }));
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// The timed program with a delay of 5 s, in simulation with its summary table
// open: both inputs clicked on, the timer's running time grows in the
// table's "Courante" column as the screen shows it, refresh after refresh,
// where it kept the value the table opened with.
TEST(SimulationWindowsJourney, TheSummaryTableShowsTheBlocksCurrentValuesAsTheyRun)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        // In tenths of a second.
        ASSERT_EQ(journey::OnDelay(workshop, *drawn->sheet, program.timer, QStringLiteral("50")),
                  QStringLiteral("50"));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kSummaryTip)));
        QWidget* table = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (table = journey::ShownWindow(sw::kSummaryTitle)) != nullptr; }));
        const QList<QAbstractItemView*> lists = table->findChildren<QAbstractItemView*>();
        ASSERT_FALSE(lists.isEmpty());
        QAbstractItemView& list = *lists.front();
        const QAbstractItemModel* rows = list.model();
        ASSERT_NE(rows, nullptr);
        int current = -1;
        for (int column = 0; column < rows->columnCount(); ++column)
            if (rows->headerData(column, Qt::Horizontal).toString() == QStringLiteral("Courante"))
                current = column;
        ASSERT_GE(current, 0) << "no column of current values";
        // The column's cells, where the list lays them out; on a narrow
        // screen the person first pages the list right to them.
        const auto currentCells = [&] {
            QRect cells;
            for (int row = 0; row < rows->rowCount(); ++row)
                cells |= list.visualRect(rows->index(row, current));
            return cells;
        };
        QScrollBar* across = list.horizontalScrollBar();
        for (int page = 0; page < 8 && currentCells().right() > list.viewport()->width() && across->isVisible(); ++page)
            workshop.Click(across, QPoint(across->width() - across->height() - 2, across->height() / 2));
        const QRect cells = currentCells() & list.viewport()->rect();
        ASSERT_GE(cells.width(), 40) << "the column of current values is out of sight";
        QImage shown;
        ASSERT_TRUE(Workshop::WaitFor([&] { return !(shown = journey::OnScreen(*list.viewport(), cells)).isNull(); }));
        const QImage opened = shown;

        QWidget* running = journey::Sheet(workshop);
        ASSERT_NE(running, nullptr);
        workshop.Click(running, program.input1.box.center());
        workshop.Click(running, program.input2.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*list.viewport(), cells) != opened; }))
            << "the table keeps showing the values it opened with while the timer runs";
        shown = journey::OnScreen(*list.viewport(), cells);
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*list.viewport(), cells) != shown; }))
            << "the table shows one refresh of the running timer, not the next";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// A flasher in simulation, its summary table open: the "Courante" column
// shows its three running values one a line, each named by its output's
// label, and the row is high enough for all three lines, none cut off at
// the row's top or bottom.
TEST(SimulationWindowsJourney, TheSummaryTableShowsEachValueOfABlockNamedAndWholeInItsRow)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        journey::Widen(workshop);
        QWidget* sheet = journey::Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        // The timers' wizard, its flasher chosen.
        const QString timers = QStringLiteral("Temporisateurs");
        ASSERT_TRUE(journey::OpenPaletteTab(workshop, QStringLiteral("Temporisations et compteurs"), timers));
        bool chosen = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            if (QWidget* flasher = workshop.WithText(QStringLiteral("Fonction Li/L : Clignoteur"), &dialog)) {
                workshop.Click(flasher);
                chosen = journey::ClickButton(workshop, dialog, QStringLiteral("OK"));
            }
        });
        ASSERT_TRUE(journey::PlaceAndSee(workshop, *sheet, timers, QPoint(300, 250)));
        ASSERT_TRUE(chosen && workshop.ModalsAnswered()) << "the wizard gave no flasher";
        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, workshop.WithToolTip(sw::kSummaryTip)));
        QWidget* table = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (table = journey::ShownWindow(sw::kSummaryTitle)) != nullptr; }));
        const QList<QAbstractItemView*> lists = table->findChildren<QAbstractItemView*>();
        ASSERT_FALSE(lists.isEmpty());
        QAbstractItemView& list = *lists.front();
        ASSERT_EQ(list.model()->rowCount(), 1) << "the flasher is the one block with parameters";
        const int current = sw::ColumnTitled(list, QStringLiteral("Courante"));
        ASSERT_GE(current, 0) << "no column of current values";
        const QRect cell = sw::ColumnCells(workshop, list, current);
        ASSERT_GE(cell.width(), 40) << "the column of current values is out of sight";

        QList<sw::InkLine> lines;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            const QImage shown = journey::OnScreen(*list.viewport(), cell);
            lines = shown.isNull() ? QList<sw::InkLine>() : sw::InkLines(shown);
            return lines.size() == 3;
        })) << "the cell shows " << lines.size() << " lines, not the flasher's three values";
        // Where a value without a label would start to draw: its "=" after
        // the leading blank, at the cell's text indent.
        const QFontMetrics text(QApplication::font());
        constexpr int kIndent = 4;
        const int bareValue = kIndent + text.horizontalAdvance(u' ') + text.leftBearing(u'=');
        for (const sw::InkLine& line : lines) {
            EXPECT_LT(line.left, bareValue) << "a value at line " << line.top << " shows no label before it";
            EXPECT_EQ(line.bottom - line.top, lines.front().bottom - lines.front().top)
                << "the line at " << line.top << " is cut short";
        }
        EXPECT_GT(lines.front().top, 0) << "the first line is cut at the row's top";
        EXPECT_LT(lines.back().bottom, cell.height() - 2) << "the last line is cut at the row's bottom";
        // Leaving may ask whether the values the simulation read back become
        // the program's: they do not.
        workshop.WhenAnyModalShows([&](QWidget& box) { journey::ClickButton(workshop, box, QStringLiteral("Non")); });
        EXPECT_TRUE(journey::StopSimulation(workshop));
        workshop.WhenAnyModalShows({});
    }));
}
