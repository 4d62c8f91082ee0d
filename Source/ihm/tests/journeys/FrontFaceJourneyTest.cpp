// Journeys of the controller's front face in simulation, read from the
// screen: its display shows the controller's inputs row and outputs row, and
// the outputs row follows the program as the person clicks its inputs.
#include <functional>
#include <optional>

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "TimedProgramSteps.h"
#include "WindowSteps.h"
#include "sim/IhmFaceAvantView.h"

using journey::Workshop;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace front_face_journey {

const QString kFaceTitle = QStringLiteral("Face Avant");
// The display's rows, top to bottom, as the simulated controller shows its
// inputs and outputs: the inputs, the module's name, the outputs, the clock.
constexpr int kInputsRow = 0;
constexpr int kOutputsRow = 2;

// The front face's view, once its window shows.
CIhmFaceAvantView* ShownFace(Workshop& workshop)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == kFaceTitle)
            for (CIhmFaceAvantView* face : workshop.Shown<CIhmFaceAvantView>(window))
                return face;
    return nullptr;
}

// One of the display's four rows as the screen shows it: the display is the
// box of its green ground; its rows stand about a fifth of it apart.
QImage RowOnScreen(CIhmFaceAvantView& face, int row)
{
    const QImage shown = journey::OnScreen(face);
    const QRgb ground = qRgb(168, 200, 152);
    QRect display;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) == (ground & 0xFFFFFF))
                display |= QRect(x, y, 1, 1);
    if (display.isEmpty())
        return {};
    return shown.copy(display.left(), display.top() + display.height() * (2 + 20 * row) / 100, display.width(),
                      display.height() * 19 / 100);
}

// The display marks an input or output that is on with a filled square in
// place of its number: the row's first character is then a solid block of
// ink. Empty rows and number glyphs are not.
bool FirstCharacterShownOn(const QImage& row)
{
    if (row.isNull())
        return false;
    const auto dark = [&](int x, int y) { return qGray(row.pixel(x, y)) < 80; };
    QRect character;
    for (int x = 0; x < row.width(); ++x) {
        QRect column;
        for (int y = 0; y < row.height(); ++y)
            if (dark(x, y))
                column |= QRect(x, y, 1, 1);
        if (column.isEmpty() && !character.isEmpty())
            break;
        character |= column;
    }
    // A square, not a stroke: as tall as it is wide, give or take.
    if (character.width() < 4 || character.height() < 4)
        return false;
    for (int y = character.top(); y <= character.bottom(); ++y)
        for (int x = character.left(); x <= character.right(); ++x)
            if (!dark(x, y))
                return false;
    return true;
}

// Some ink in the row: the display draws it.
bool RowShown(const QImage& row)
{
    if (row.isNull())
        return false;
    for (int y = 0; y < row.height(); ++y)
        for (int x = 0; x < row.width(); ++x)
            if (qGray(row.pixel(x, y)) < 80)
                return true;
    return false;
}

}  // namespace front_face_journey

namespace ff = front_face_journey;

// The timed program in simulation: the face shows its inputs and outputs
// rows with input 1 and output 1 off, then output 1 on once both inputs are
// clicked on and the timer's delay has run on the simulator's clock. The
// journey waits for what the screen shows, never for a time.
TEST(FrontFaceJourney, TheFaceShowsTheControllersInputsAndOutputsAndTheOutputComingOn)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const journey::TimedProgram* program = &drawn->program;
        EXPECT_EQ(journey::OnDelay(workshop, *sheet, program->timer, QStringLiteral("5")), QStringLiteral("5"));
        ASSERT_TRUE(journey::CheckProgram(workshop));

        workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")});
        ASSERT_TRUE(journey::SimulationStarted(workshop)) << "the simulation bar shows, its buttons alive";
        CIhmFaceAvantView* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (face = ff::ShownFace(workshop)) != nullptr; }));
        ASSERT_TRUE(Workshop::WaitFor([&] {
            return ff::RowShown(ff::RowOnScreen(*face, ff::kInputsRow)) &&
                   ff::RowShown(ff::RowOnScreen(*face, ff::kOutputsRow));
        })) << "the face shows its inputs and outputs rows";
        // The display starts with every mark, then shows the program's.
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return !ff::FirstCharacterShownOn(ff::RowOnScreen(*face, ff::kInputsRow)) &&
                   !ff::FirstCharacterShownOn(ff::RowOnScreen(*face, ff::kOutputsRow));
        })) << "input 1 and output 1 start off";

        // A click on an input block forces the block, not the controller's
        // input terminal: the face's inputs row, the controller's own inputs,
        // keeps showing input 1's number; the output follows the program.
        // The sheet found before the simulation: its windows open beside it.
        ASSERT_TRUE(sheet->isVisible());
        workshop.Click(sheet, program->input1.box.center());
        workshop.Click(sheet, program->input2.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return ff::FirstCharacterShownOn(ff::RowOnScreen(*face, ff::kOutputsRow)); }))
            << "the face shows output 1 on once the delay has run";
        EXPECT_TRUE(ff::RowShown(ff::RowOnScreen(*face, ff::kInputsRow)));
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// The front face closed by its window's close box in simulation shows
// again when the person chooses the simulation mode again, from the Mode
// menu or from the standard bar's button, its display drawn with the
// running controller's rows; the program simulates on meanwhile.
TEST(FrontFaceJourney, TheFaceClosedByItsBoxShowsAgainWhenTheSimulationModeIsChosenAgain)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop)) << "the simulation bar shows, its buttons alive";
        struct Way {
            const char* what;
            std::function<void()> choose;
        };
        const Way ways[] = {
            {"the Mode menu",
             [&] { workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")}); }},
            {"the standard bar",
             [&] { journey::ClickWhenEnabled(workshop, workshop.WithToolTip(journey::SimulationModeTip())); }},
        };
        for (const Way& way : ways) {
            SCOPED_TRACE(way.what);
            CIhmFaceAvantView* face = nullptr;
            ASSERT_TRUE(Workshop::WaitFor([&] { return (face = ff::ShownFace(workshop)) != nullptr; }));
            journey::CloseByItsFrame(workshop, *face->window());
            ASSERT_TRUE(Workshop::WaitFor([&] { return ff::ShownFace(workshop) == nullptr; })) << "its box closes it";

            way.choose();
            ASSERT_TRUE(Workshop::WaitFor([&] { return (face = ff::ShownFace(workshop)) != nullptr; }))
                << "choosing the simulation again shows the face again";
            EXPECT_TRUE(Workshop::WaitFor([&] {
                return ff::RowShown(ff::RowOnScreen(*face, ff::kInputsRow)) &&
                       ff::RowShown(ff::RowOnScreen(*face, ff::kOutputsRow));
            })) << "its display shows the controller's inputs and outputs rows";
            EXPECT_TRUE(journey::SimulationStarted(workshop)) << "the program simulates on";
        }
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace front_face_journey {

const QString kPowerCutTip = QStringLiteral("Coupure secteur");

}  // namespace front_face_journey

// The timed program simulating with output 1 on: the simulation bar's power
// cut leaves the controller without power, and the face's outputs row shows
// output 1 off, its number where it was marked on; the power back, the
// program runs again and the row marks output 1 on once more. Read from the
// screen as last painted.
TEST(FrontFaceJourney, ThePowerCutShowsTheOutputsOffOnTheFaceUntilThePowerComesBack)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        EXPECT_EQ(journey::OnDelay(workshop, *drawn->sheet, program.timer, QStringLiteral("5")), QStringLiteral("5"));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        CIhmFaceAvantView* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (face = ff::ShownFace(workshop)) != nullptr; }));
        QWidget* sheet = journey::Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        workshop.Click(sheet, program.input1.box.center());
        workshop.Click(sheet, program.input2.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return ff::FirstCharacterShownOn(ff::RowOnScreen(*face, ff::kOutputsRow)); }))
            << "the face shows output 1 on once the delay has run";

        QWidget* powerCut = workshop.WithToolTip(ff::kPowerCutTip);
        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, powerCut)) << "the simulation bar's power cut";
        EXPECT_TRUE(Workshop::WaitFor([&] {
            const QImage outputs = ff::RowOnScreen(*face, ff::kOutputsRow);
            return ff::RowShown(outputs) && !ff::FirstCharacterShownOn(outputs);
        })) << "the face still shows output 1 on without power";

        ASSERT_TRUE(journey::ClickWhenEnabled(workshop, powerCut)) << "the power back";
        EXPECT_TRUE(Workshop::WaitFor([&] { return ff::FirstCharacterShownOn(ff::RowOnScreen(*face, ff::kOutputsRow)); }))
            << "the power back, the face shows output 1 on again";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}
