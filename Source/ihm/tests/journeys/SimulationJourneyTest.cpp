// Journeys of a program in simulation: the mode button starts it, and the
// simulation bar's buttons open the simulated clock and the analogue
// inputs' window, and close them again; a program drawn from the palette
// runs, and a click on its inputs switches its output on the sheet and on
// the controller's front face.
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QDateTime>
#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QSlider>
#include <QStyleOptionButton>
#include <QTabBar>

#include <gtest/gtest.h>

#include "ControllerSteps.h"
#include "Journey.h"
#include "app/OstraneApp.h"
#include "automation/InstruComServeur.h"
#include "automation/WorkshopAutomation.h"
#include "controls/IhmK7Button.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctGraphe.h"
#include "fct/FctServices.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxPlotES.h"
#include "sim/IhmMagnetoDisplayWnd.h"
#include "sim/IhmSimuAiWnd.h"
#include "views/IhmEditView.h"
#include "ProgramSteps.h"
#include "SheetSteps.h"
#include "SimulationSteps.h"
#include "TimedProgramSteps.h"

using journey::AnalogInputsTip;
using journey::ClickButton;
using journey::ClickWhenEnabled;
using journey::ClickEmptyCorner;
using journey::FieldAfter;
using journey::OpenPaletteTab;
using journey::PlaceAndSee;
using journey::PlacedBlock;
using journey::Pins;
using journey::Sheet;
using journey::Side;
using journey::TypeOver;
using journey::Widen;
using journey::Workshop;

// Named: the journeys compile in one batch, and the other journeys have
// helpers of these names too.
namespace simulation_journey {

const QString kClockTip = QStringLiteral("Contrôleur de saut d'évènements TIME PROG");
const QString kClockTitle = QStringLiteral("Saut d'événement Time Prog");
const QString kAnalogInputsTitle = QStringLiteral("Entrées analogiques");
const QString kNoAnalogInput = QStringLiteral("Il n'y a aucune entrée analogique \nsimulable dans le programme");
const QString kRefreshLabel = QStringLiteral("Période de rafraîchissement (ms)");

}  // namespace simulation_journey

namespace sj = simulation_journey;

TEST(SimulationJourney, TheSimulationBarOpensAndClosesTheClockAndTheAnalogueInputs)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop)) << "the simulation bar shows, its buttons alive";

        // A refresh period typed in the bar is the simulation's at once; one
        // below the least is that least, and the field shows it once left.
        QWidget* periodLabel = workshop.WithText(sj::kRefreshLabel);
        ASSERT_NE(periodLabel, nullptr);
        QLineEdit* period = FieldAfter(workshop, *periodLabel->window(), sj::kRefreshLabel);
        ASSERT_NE(period, nullptr);
        TypeOver(workshop, *period, QStringLiteral("2000"));
        workshop.Key(Qt::Key_Return);
        EXPECT_EQ(GetOstraneApp()->Documents().GetMonitorRefreshPeriod(), 2000);
        TypeOver(workshop, *period, QStringLiteral("5"));
        workshop.Key(Qt::Key_Return);
        EXPECT_EQ(GetOstraneApp()->Documents().GetMonitorRefreshPeriod(), 100);
        EXPECT_EQ(period->text(), QStringLiteral("100"));

        // The floating bar is the active window when clicked: its commands
        // still reach the program.
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
        QWidget* sliders = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (sliders = journey::ShownWindow(sj::kAnalogInputsTitle)) != nullptr; }))
            << "the analogue inputs' window opens";
        // A new program has no analogue input: the window says so.
        EXPECT_NE(workshop.WithText(sj::kNoAnalogInput, sliders), nullptr);

        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(sj::kClockTip)));
        ASSERT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(sj::kClockTitle) != nullptr; }))
            << "the simulated clock opens";

        // Each button closes what it opened.
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(sj::kAnalogInputsTitle) == nullptr; }));
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(sj::kClockTip)));
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::ShownWindow(sj::kClockTitle) == nullptr; }));
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

const QString kFaceTitle = QStringLiteral("Face Avant");
const QString kPowerCutTip = QStringLiteral("Coupure secteur");

// The pixels of the value tag beside a pin, as the screen shows it, that
// `count` counts.
int TagPixels(QWidget& sheet, QPoint pin, bool leftOfPin, const std::function<bool(QRgb)>& count)
{
    constexpr int kTagWidth = 60;
    constexpr int kTagHeight = 16;
    const QRect tag(leftOfPin ? pin.x() - kTagWidth : pin.x(), pin.y() - kTagHeight / 2, kTagWidth, kTagHeight);
    const QImage image = journey::OnScreen(sheet, tag);
    int counted = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            counted += count(image.pixel(x, y)) ? 1 : 0;
    return counted;
}

constexpr int kEnoughTag = 40;

bool OnRed(QRgb pixel)
{
    return qRed(pixel) > 200 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

bool OffGrey(QRgb pixel)
{
    const QColor grey(0x9C, 0x9E, 0x9F);
    return std::abs(qRed(pixel) - grey.red()) < 12 && std::abs(qGreen(pixel) - grey.green()) < 12 &&
           std::abs(qBlue(pixel) - grey.blue()) < 12;
}

// A value shown ON in simulation: the link's value tag beside the pin is
// drawn red, an OFF one grey; read from the screen, as last painted.
bool ShownOn(QWidget& sheet, QPoint pin, bool leftOfPin)
{
    return TagPixels(sheet, pin, leftOfPin, OnRed) >= kEnoughTag;
}

// A value tag, ON or OFF, shows beside the pin.
bool TagShown(QWidget& sheet, QPoint pin, bool leftOfPin)
{
    return TagPixels(sheet, pin, leftOfPin, [](QRgb pixel) { return OnRed(pixel) || OffGrey(pixel); }) >= kEnoughTag;
}

// The date the simulated clock's display shows, in its window opened by the
// simulation bar's clock button; invalid while that window is not shown.
QDateTime SimulatedClockShown(Workshop& workshop)
{
    QWidget* window = journey::ShownWindow(kClockTitle);
    const QList<CIhmMagnetoDisplayWnd*> displays =
        window ? workshop.Shown<CIhmMagnetoDisplayWnd>(window) : QList<CIhmMagnetoDisplayWnd*>();
    return displays.isEmpty() ? QDateTime() : displays.front()->GetDate();
}

// The front face's display, its outputs' row: the third of its four text
// rows, left of the clock that the fourth row shows. Empty until the face
// has drawn its display.
QImage OutputsRow(QWidget& face)
{
    const QImage image = journey::OnScreen(face);
    // The display is the box of its background colour.
    const QRgb background = qRgb(168, 200, 152);
    QRect display;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == background)
                display |= QRect(x, y, 1, 1);
    if (display.isEmpty())
        return {};
    const QImage row = image.copy(display.left(), display.top() + display.height() * 42 / 100,
                                  display.width() * 6 / 10, display.height() * 19 / 100);
    return row;
}

// The display marks an output that is on with a filled square in place of
// its number: output 1's character is then a solid block of ink.
bool Output1ShownOn(QWidget& face)
{
    const QImage row = OutputsRow(face);
    const auto dark = [&](int x, int y) { return qGray(row.pixel(x, y)) < 80; };
    // The first character: the first run of columns with ink.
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
    if (character.isEmpty())
        return false;
    for (int y = character.top(); y <= character.bottom(); ++y)
        for (int x = character.left(); x <= character.right(); ++x)
            if (!dark(x, y))
                return false;
    return true;
}

}  // namespace simulation_journey

// New with the wizard; two inputs, an AND gate, the timers' wizard's on-delay
// timer of 5 s and an output from the palette, linked pin to pin; the timer's
// delay typed in its parameters and shown again; the program checked; then in
// simulation, with the simulated clock's window open, a click on each input
// switches them on on the screen; the output stays off on the screen while
// the delay runs on the simulator's clock and shows on once it has run, on
// the sheet and on the controller's front face; input 1 clicked off again
// switches the output off on the screen; back in edition the sheet shows no
// value. Every value is read from the screen as last painted, and time only
// from the simulated clock: the journey waits for what the window shows,
// never for a time.
TEST(SimulationJourney, ATimedProgramDrawnFromThePaletteSwitchesItsOutputWhenItsInputsAreClicked)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const journey::TimedProgram* program = &drawn->program;

        // In tenths of a second: 5 s.
        EXPECT_EQ(journey::OnDelay(workshop, *sheet, program->timer, QStringLiteral("50")), QStringLiteral("50"));
        EXPECT_EQ(journey::OnDelay(workshop, *sheet, program->timer), QStringLiteral("50")) << "the delay typed is kept";

        QString result;
        workshop.WhenModalShows([&](QWidget& window) {
            result = window.windowTitle();
            if (!ClickButton(workshop, window, QStringLiteral("OK")))
                ClickButton(workshop, window, QStringLiteral("Fermer"));
        });
        workshop.ChooseMenu({QStringLiteral("Contrôleur"), QStringLiteral("Vérifier le programme")});
        ASSERT_TRUE(workshop.ModalsAnswered()) << "checking showed nothing";
        EXPECT_EQ(result, QStringLiteral("Résultats de compilation"));

        workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")});
        ASSERT_TRUE(journey::SimulationStarted(workshop)) << "the simulation bar shows, its buttons alive";
        QWidget* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (face = journey::ShownWindow(sj::kFaceTitle)) != nullptr; }));
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(sj::kClockTip)));
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::SimulatedClockShown(workshop).isValid(); }))
            << "the simulated clock shows its date";
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        const QPoint input1Out = Pins(program->input1, Side::Outputs).front();
        const QPoint gateOut = Pins(program->gate, Side::Outputs).front();
        const QPoint outputIn = Pins(program->output, Side::Inputs).front();
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*running, outputIn, true); }))
            << "the output's value shows";
        EXPECT_FALSE(sj::ShownOn(*running, outputIn, true)) << "the output starts off";
        // The display starts with every output's mark, then shows the program's.
        ASSERT_TRUE(Workshop::WaitFor([&] { return !sj::OutputsRow(*face).isNull() && !sj::Output1ShownOn(*face); }))
            << "the front face shows output 1 off before the inputs are clicked";

        ASSERT_FALSE(sj::ShownOn(*running, input1Out, false)) << "input 1 starts off";
        workshop.Click(running, program->input1.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, input1Out, false); }))
            << "a click on input 1 switches it on";
        EXPECT_FALSE(sj::ShownOn(*running, gateOut, false)) << "the gate waits for its second input";
        workshop.Click(running, program->input2.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, gateOut, false); }))
            << "both inputs on switch the gate's output on, on the screen";
        // The frame that first shows the gate on was drawn in one refresh
        // with the output: however late the window read it, an output that
        // did not wait would show on there too.
        EXPECT_FALSE(sj::ShownOn(*running, outputIn, true)) << "the output waits for the delay";

        // The clock shows whole seconds: 2 s after the second the gate came
        // on in, the delay has run at least 1 s, many refresh periods, and
        // less than its 5 s until 4 s after it.
        const QDateTime gateOn = sj::SimulatedClockShown(workshop);
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::SimulatedClockShown(workshop) >= gateOn.addSecs(2); }));
        if (sj::SimulatedClockShown(workshop) < gateOn.addSecs(4)) {
            EXPECT_FALSE(sj::ShownOn(*running, outputIn, true)) << "the output waits for the delay";
        }
        EXPECT_TRUE(sj::ShownOn(*running, gateOut, false)) << "the gate stays on, on the screen";
        // The clock as the frame that first shows the output on shows it.
        QDateTime outputOn;
        EXPECT_TRUE(Workshop::WaitFor([&] {
            outputOn = sj::SimulatedClockShown(workshop);
            return sj::ShownOn(*running, outputIn, true);
        })) << "the timer's delay runs out and switches the output on, on the screen";
        EXPECT_GE(gateOn.secsTo(outputOn), 4) << "the delay ran on the simulator's clock";
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::Output1ShownOn(*face); })) << "the front face shows output 1 on";

        workshop.Click(running, program->input1.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return !sj::ShownOn(*running, input1Out, false) && !sj::ShownOn(*running, outputIn, true);
        })) << "input 1 clicked off switches the output off, on the screen";
        EXPECT_FALSE(sj::ShownOn(*running, gateOut, false)) << "and the gate";

        EXPECT_TRUE(journey::StopSimulation(workshop));
        QWidget* edited = Sheet(workshop);
        ASSERT_NE(edited, nullptr);
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return !sj::TagShown(*edited, input1Out, false) && !sj::TagShown(*edited, gateOut, false) &&
                   !sj::TagShown(*edited, outputIn, true);
        })) << "back in edition the sheet shows no value";
    }));
}

// The timed program simulating with its output on: the simulation bar's
// power cut leaves the controller without power, its outputs off: on the
// sheet the output block looks as it does at rest and its value shows off,
// though its inputs stay clicked on; the power back, the program starts
// again and the output comes back on. Read from the screen as last painted.
TEST(SimulationJourney, ThePowerCutShowsTheOutputOffOnTheSheet)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        EXPECT_EQ(journey::OnDelay(workshop, *drawn->sheet, program.timer, QStringLiteral("5")), QStringLiteral("5"));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* face = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (face = journey::ShownWindow(sj::kFaceTitle)) != nullptr; }));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        const QPoint outputIn = Pins(program.output, Side::Inputs).front();
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*running, outputIn, true); }))
            << "the output's value shows";
        ASSERT_FALSE(sj::ShownOn(*running, outputIn, true)) << "the output starts off";
        const QImage atRest = journey::OnScreen(*running, program.output.box);

        workshop.Click(running, program.input1.box.center());
        workshop.Click(running, program.input2.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, outputIn, true) && sj::Output1ShownOn(*face); }))
            << "the output comes on, on the sheet and on the front face";
        const QImage on = journey::OnScreen(*running, program.output.box);
        ASSERT_NE(on, atRest) << "the output block looks the same on as at rest";

        QWidget* powerCut = workshop.WithToolTip(sj::kPowerCutTip);
        ASSERT_TRUE(ClickWhenEnabled(workshop, powerCut)) << "the simulation bar's power cut";
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return sj::TagShown(*running, outputIn, true) && !sj::ShownOn(*running, outputIn, true);
        })) << "the sheet shows the output's value off during the power cut";
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*running, program.output.box) == atRest; }))
            << "the output block looks as at rest during the power cut";

        ASSERT_TRUE(ClickWhenEnabled(workshop, powerCut)) << "the power back";
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, outputIn, true) && sj::Output1ShownOn(*face); }))
            << "the power back, the output comes on again, on the sheet and on the front face";
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*running, program.output.box) == on; }));
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// An input clicked on in simulation shows its active picture; back in
// edition, and in the next simulation where it starts off again, it shows
// its picture at rest, as before.
TEST(SimulationJourney, AnInputClickedOnInSimulationLooksAtRestOnceTheSimulationEnds)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const journey::TimedProgram* program = &drawn->program;
        ClickEmptyCorner(workshop, *sheet);
        // The input's body, left of its pin and above its number.
        const QRect box = program->input1.box;
        const QRect body(box.topLeft(), QSize(box.width() * 2 / 3, box.height() / 2));
        const auto seen = [&] {
            QWidget* now = Sheet(workshop);
            return now ? journey::Settled(*now, body) : QImage();
        };
        const QImage atRest = seen();
        ASSERT_FALSE(atRest.isNull());

        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        const QPoint input1Out = Pins(program->input1, Side::Outputs).front();
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*running, input1Out, false); }));
        workshop.Click(running, program->input1.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, input1Out, false); }))
            << "a click on input 1 switches it on";
        EXPECT_TRUE(seen() != atRest) << "the input on shows its active picture";

        ASSERT_TRUE(journey::StopSimulation(workshop));
        EXPECT_TRUE(seen() == atRest) << "back in edition the input shows its picture at rest";
        ASSERT_TRUE(journey::StartSimulation(workshop));
        running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*running, input1Out, false); }));
        EXPECT_FALSE(sj::ShownOn(*running, input1Out, false)) << "input 1 starts off again";
        EXPECT_TRUE(seen() == atRest) << "the input off shows its picture at rest";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

const QString kInputsTab = QStringLiteral("Entrées et sorties");
const QString kAnalogInput = QStringLiteral("Entrée analogique");
// The terminal of I7, the base's first analogue input: the terminals stand
// 87 pixels apart from that of I1.
constexpr QPoint kSeventhInput(90, 88 + 6 * 87);

// A word's value tag beside a pin: a black tag with its number in white.
bool ValueShown(QWidget& sheet, QRect tag)
{
    const QImage image = journey::OnScreen(sheet, tag);
    int black = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            black += qGray(image.pixel(x, y)) < 40 ? 1 : 0;
    return black >= kEnoughTag;
}

// What the screen shows of a widget once two reads in a row agree.
QImage Settled(QWidget& widget, QRect within = {})
{
    QImage last;
    Workshop::WaitFor([&] {
        const QImage now = journey::OnScreen(widget, within);
        const bool settled = !now.isNull() && now == last;
        last = now;
        return settled;
    });
    return last;
}

}  // namespace simulation_journey

// An analogue input moved by its slider in one simulation starts the next
// one at zero, as the simulated controller's initialisation sets it: its
// slider back at the start of its scale and its value on the sheet the one
// the first simulation started with. The value the person set no longer
// reaches the next run of the program.
TEST(SimulationJourney, AnAnalogueInputMovedInOneSimulationStartsTheNextOneAtZero)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kInputsTab, sj::kAnalogInput));
        const std::optional<PlacedBlock> input = PlaceAndSee(workshop, *sheet, sj::kAnalogInput, sj::kSeventhInput);
        ASSERT_TRUE(input) << "the analogue input could not be placed on I7";
        const QPoint out = Pins(*input, Side::Outputs).front();
        const QRect tag(out.x(), out.y() - 8, 60, 16);

        // The slider and the value as a simulation shows them at its start.
        struct Seen {
            QImage slider;
            QImage value;
        };
        QSlider* slider = nullptr;
        const auto simulateAndLook = [&](Seen& seen) {
            ASSERT_TRUE(journey::StartSimulation(workshop));
            ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
            QWidget* window = nullptr;
            ASSERT_TRUE(Workshop::WaitFor([&] {
                window = journey::ShownWindow(sj::kAnalogInputsTitle);
                return window && !workshop.Shown<QSlider>(window).isEmpty();
            })) << "the analogue inputs' window shows the input's slider";
            slider = workshop.Shown<QSlider>(window).front();
            QWidget* running = Sheet(workshop);
            ASSERT_NE(running, nullptr);
            // The pointer away from the slider, which it would light.
            workshop.MoveTo(running, running->rect().center());
            ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ValueShown(*running, tag); })) << "the input's value shows";
            seen.slider = sj::Settled(*slider);
            seen.value = sj::Settled(*running, tag);
        };

        Seen first;
        simulateAndLook(first);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // A click in the slider's channel, right of its thumb, moves it on.
        workshop.Click(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*running, tag) != first.value; }))
            << "the simulated input takes the slider's value";
        EXPECT_TRUE(journey::StopSimulation(workshop));

        Seen again;
        simulateAndLook(again);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*slider) == first.slider; }))
            << "the slider starts where the first simulation's did";
        EXPECT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*Sheet(workshop), tag) == first.value; }))
            << "the input's value starts at the first simulation's, not at the value set in it";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

const QString kComputeTab = QStringLiteral("Calcul et comparaison");
const QString kCompare = QStringLiteral("Comparaison");

// The darkest ink of what a radio button shows beside its circle (its
// picture or its text), as the screen last showed it; 255 when nothing.
int DarkestBesideTheCircle(QRadioButton& radio)
{
    QStyleOptionButton option;
    option.initFrom(&radio);
    option.text = radio.text();
    option.icon = radio.icon();
    option.iconSize = radio.iconSize();
    const QRect contents = radio.style()->subElementRect(QStyle::SE_RadioButtonContents, &option, &radio);
    const QImage shown = journey::OnScreen(radio, contents);
    int darkest = 255;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            darkest = std::min(darkest, qGray(shown.pixel(x, y)));
    return darkest;
}

}  // namespace simulation_journey

// A comparison's dialog opened while the program runs: its six operators
// can be chosen and each shows its sign as plainly as the "#" beside the
// constant, not a faded picture that reads as greyed; the operator chosen
// there takes effect in the running program at once (V1 = V2 is on, V1 > V2
// with both at 0 is off).
TEST(SimulationJourney, AComparisonsOperatorIsChosenWhileTheProgramRunsAndTakesEffect)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kComputeTab, sj::kCompare));
        const std::optional<PlacedBlock> compare = PlaceAndSee(workshop, *sheet, sj::kCompare, QPoint(300, 250));
        ASSERT_TRUE(compare);
        const QPoint out = Pins(*compare, Side::Outputs).front();
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, out, false); }))
            << "0 = 0: the comparison starts on";

        QStringList faded;
        bool chosen = false;
        workshop.WhenModalShows([&](QWidget& dialog) {
            QRadioButton* greater = nullptr;
            QRadioButton* constant = nullptr;
            QList<QRadioButton*> operators;
            for (QRadioButton* radio : workshop.Shown<QRadioButton>(&dialog)) {
                if (radio->text() == QStringLiteral("#"))
                    constant = radio;
                else if (!radio->toolTip().isEmpty())
                    operators << radio;
                if (radio->toolTip() == QStringLiteral(">"))
                    greater = radio;
            }
            if (!greater || !constant || operators.size() != 6) {
                ClickButton(workshop, dialog, QStringLiteral("Annuler"));
                return;
            }
            ASSERT_TRUE(Workshop::WaitFor([&] { return !journey::OnScreen(*constant).isNull(); }));
            // Read once the dialog has drawn its pictures.
            Workshop::WaitFor([&] { return sj::DarkestBesideTheCircle(*greater) < 255; });
            const int text = sj::DarkestBesideTheCircle(*constant);
            for (QRadioButton* radio : operators)
                if (!radio->isEnabled() || sj::DarkestBesideTheCircle(*radio) > text + 40)
                    faded << radio->toolTip();
            workshop.Click(greater);
            chosen = greater->isChecked();
            ClickButton(workshop, dialog, QStringLiteral("OK"));
        });
        workshop.DoubleClick(running, compare->box.center());
        ASSERT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(faded.isEmpty()) << "these operators look greyed: " << faded.join(u' ').toStdString();
        ASSERT_TRUE(chosen) << "the operator > could not be chosen";
        EXPECT_TRUE(Workshop::WaitFor([&] { return !sj::ShownOn(*running, out, false); }))
            << "0 > 0 is off: the operator chosen does not reach the running program";

        workshop.WhenModalShows([&](QWidget& box) { ClickButton(workshop, box, QStringLiteral("Non")); });
        EXPECT_TRUE(journey::StopSimulation(workshop));
        EXPECT_TRUE(workshop.ModalsAnswered()) << "leaving asks whether the changed parameters become the program's";
    }));
}

// A parameter changed while the program runs goes to the simulated
// controller: the timer's delay typed in simulation is still the one its
// parameters show once the simulator's values came back twice, where those
// values put back the delay the simulation started with. Leaving asks
// whether the new values become the program's.
TEST(SimulationJourney, ADelayTypedWhileSimulatingReachesTheSimulatedController)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        ASSERT_EQ(journey::OnDelay(workshop, *drawn->sheet, program.timer, QStringLiteral("50")), QStringLiteral("50"));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        workshop.Click(running, program.input1.box.center());
        workshop.Click(running, program.input2.box.center());
        ASSERT_EQ(journey::OnDelay(workshop, *running, program.timer, QStringLiteral("600")), QStringLiteral("600"));
        // The timer's running values, right of it, as the screen shows them.
        const QRect values(program.timer.box.topRight(), program.timer.box.size());
        for (int refresh = 0; refresh < 2; ++refresh) {
            const QImage shown = journey::OnScreen(*running, values);
            ASSERT_TRUE(Workshop::WaitFor([&] { return journey::OnScreen(*running, values) != shown; }))
                << "the timer's values do not move";
        }
        EXPECT_EQ(journey::OnDelay(workshop, *running, program.timer), QStringLiteral("600"));

        QString asked;
        workshop.WhenModalShows([&](QWidget& box) {
            for (const QLabel* label : box.findChildren<QLabel*>())
                asked += label->text();
            ClickButton(workshop, box, QStringLiteral("Non"));
        });
        EXPECT_TRUE(journey::StopSimulation(workshop));
        EXPECT_TRUE(workshop.ModalsAnswered());
        EXPECT_TRUE(asked.contains(QStringLiteral("Les paramètres ont été modifiés"))) << asked.toStdString();
    }));
}

// A program closed while it simulates stops first: when the question on
// saving it shows, the simulation has ended (its bar is gone), and the
// workshop goes on with no program open.
TEST(SimulationJourney, AProgramClosedWhileSimulatingStopsBeforeItAsksToBeSaved)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_NE(workshop.WithToolTip(AnalogInputsTip()), nullptr) << "the simulation bar shows";

        bool simulatingWhenAsked = false;
        QString asked;
        workshop.WhenModalShows([&](QWidget& box) {
            simulatingWhenAsked = workshop.WithToolTip(AnalogInputsTip()) != nullptr;
            for (const QLabel* label : box.findChildren<QLabel*>())
                asked += label->text();
            ClickButton(workshop, box, QStringLiteral("Non"));
        });
        workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Fermer")});
        EXPECT_TRUE(Workshop::WaitFor([&] { return !workshop.Window().windowTitle().contains(QStringLiteral("Edition")); }))
            << "the program is still open";
        EXPECT_TRUE(workshop.ModalsAnswered()) << "no question on saving the new program";
        EXPECT_FALSE(asked.isEmpty());
        EXPECT_FALSE(simulatingWhenAsked) << "the save question came while the program still ran";
        // The workshop still answers: a new program opens.
        ASSERT_TRUE(journey::NewProgram(workshop));
    }));
}

// A saved program imported beside the program that then simulates, the two
// windows tiled: each window shows the values of its own program, whichever
// window the person works in. The imported program, which never simulates,
// shows no value; the simulated one keeps showing its values as they change
// while the person clicks into the imported program's window.
TEST(SimulationJourney, EachWindowShowsTheValuesOfItsOwnProgramWhicheverWindowIsActive)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        QWidget* sheet = drawn->sheet;
        const journey::TimedProgram* program = &drawn->program;
        // In tenths of a second: 5 s, far longer than the clicks below.
        ASSERT_EQ(journey::OnDelay(workshop, *sheet, program->timer, QStringLiteral("50")), QStringLiteral("50"));
        const QString path = workshop.Home() + QStringLiteral("/essai.pk7");
        ASSERT_TRUE(journey::SaveAs(workshop, path));
        ASSERT_TRUE(journey::ImportApplication(workshop, path));
        auto* area = workshop.Window().findChild<QMdiArea*>();
        ASSERT_NE(area, nullptr);
        QMdiSubWindow* imported = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            imported = area->activeSubWindow();
            return imported && imported->windowTitle().contains(QStringLiteral("(en import)"));
        }));
        workshop.ChooseMenu({QStringLiteral("Fenêtre"), QStringLiteral("Mosaïque")});
        // The imported program's sheet: what lies under the middle of its window.
        QWidget* importedSheet = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            importedSheet = Workshop::WidgetAt(imported->mapToGlobal(imported->rect().center()));
            return importedSheet && importedSheet != sheet && importedSheet->metaObject() == sheet->metaObject();
        })) << "the imported program's sheet shows beside the program's";
        const QPoint input1Out = Pins(program->input1, Side::Outputs).front();
        const QPoint gateOut = Pins(program->gate, Side::Outputs).front();
        const QPoint outputIn = Pins(program->output, Side::Inputs).front();
        // Both sheets show the program where it was drawn.
        for (QWidget* shown : {sheet, importedSheet}) {
            ASSERT_TRUE(Workshop::WaitFor([&] {
                const QImage image = journey::OnScreen(*shown);
                return journey::DarkNear(image, input1Out) && journey::DarkNear(image, outputIn);
            }));
        }

        ClickEmptyCorner(workshop, *sheet);
        ASSERT_TRUE(Workshop::WaitFor([&] { return area->activeSubWindow() && area->activeSubWindow() != imported; }));
        workshop.ChooseMenu({QStringLiteral("Mode"), QStringLiteral("Simulation")});
        ASSERT_TRUE(journey::SimulationStarted(workshop)) << "the simulation bar shows, its buttons alive";
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*sheet, input1Out, false); }))
            << "the simulated program shows its values";
        workshop.Click(sheet, program->input1.box.center());
        workshop.Click(sheet, program->input2.box.center());
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*sheet, gateOut, false); }))
            << "both inputs on switch the gate's output on, on the screen";
        ASSERT_FALSE(sj::ShownOn(*sheet, outputIn, true)) << "the output waits for the delay";

        ClickEmptyCorner(workshop, *importedSheet);
        ASSERT_TRUE(Workshop::WaitFor([&] { return area->activeSubWindow() == imported; }));
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*sheet, outputIn, true); }))
            << "the delay runs out and the simulated program's output shows on, with the imported program's "
               "window active";
        EXPECT_TRUE(sj::ShownOn(*sheet, gateOut, false)) << "the gate stays on, on the screen";
        EXPECT_TRUE(sj::ShownOn(*sheet, input1Out, false)) << "input 1 stays on, on the screen";
        for (const auto& [pin, left] : {std::pair{input1Out, false}, std::pair{gateOut, false}, std::pair{outputIn, true}})
            EXPECT_FALSE(sj::TagShown(*importedSheet, pin, left)) << "the imported program shows no value";

        ClickEmptyCorner(workshop, *sheet);
        ASSERT_TRUE(Workshop::WaitFor([&] { return area->activeSubWindow() != imported; }));
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

// The stored name of the link that leaves the program's digital input on
// terminal `terminal`: the name a client forces it by.
QString InputLinkName(int terminal)
{
    constexpr std::uint16_t kDigitalInput = 35;
    auto* document = dynamic_cast<CIhmProjetDoc*>(GetActiveProjetDoc());
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
    if (!graph)
        return {};
    for (CFctBase* block : BlocksOf(*graph)) {
        if (block->GetType() != kDigitalInput || block->GetParamValue(0) != terminal)
            continue;
        const char* name = block->GetPinName(0, kPinGroupOutput);
        return name ? QString::fromLatin1(name) : QString();
    }
    return {};
}

}  // namespace simulation_journey

// The timed program in simulation, driven by a client of the automation
// service: the link from input 1 forced and held on shows on, on the
// screen, and the simulator keeps it on, so that input 2 clicked on switches
// the gate on; released, the link shows the input's own value again, off,
// and the gate goes off.
TEST(SimulationJourney, ALinkAClientForcesAndHoldsShowsOnUntilTheClientReleasesIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        const std::optional<journey::TimedSheet> drawn = journey::NewTimedProgram(workshop);
        ASSERT_TRUE(drawn) << "no new program, or a block or a link could not be drawn";
        const journey::TimedProgram& program = drawn->program;
        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        const QPoint input1Out = Pins(program.input1, Side::Outputs).front();
        const QPoint gateOut = Pins(program.gate, Side::Outputs).front();
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::TagShown(*running, input1Out, false); }));
        ASSERT_FALSE(sj::ShownOn(*running, input1Out, false)) << "input 1 starts off";
        const QString link = sj::InputLinkName(1);
        ASSERT_FALSE(link.isEmpty()) << "the link from input 1 has a name";

        // The service's methods on the workshop's own targets, as the bus
        // serves them.
        CWorkshopAutomation targets{[](const QString&) { return false; }};
        CWorkshopDiscovery discovery;
        CInstruComServeur serveur(targets, discovery);
        constexpr int kForceAndHold = 1;
        constexpr int kRelease = 2;
        int cr = -1;
        EXPECT_EQ(serveur.setValueCnx(link, kForceAndHold, 1, cr), 0);
        EXPECT_EQ(cr, 0);
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, input1Out, false); }))
            << "the held link shows on";
        workshop.Click(running, program.input2.box.center());
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, gateOut, false); }))
            << "the simulator holds input 1 on: with input 2 the gate comes on";
        int value = -1;
        EXPECT_EQ(serveur.getValueCnx(link, value, cr), 0);
        EXPECT_EQ(value, 1);

        EXPECT_EQ(serveur.setValueCnx(link, kRelease, 0, cr), 0);
        EXPECT_EQ(cr, 0);
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return !sj::ShownOn(*running, input1Out, false) && !sj::ShownOn(*running, gateOut, false);
        })) << "released, the link shows input 1 off again, and the gate goes off";
        EXPECT_EQ(serveur.getValueCnx(link, value, cr), 0);
        EXPECT_EQ(value, 0);
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

// File > New, then the wizard: the first controller, Next, the analogue
// extension XAN 31 added, then OK. True once the program's window shows.
bool NewProgramWithAnalogueExtension(Workshop& workshop)
{
    bool added = false;
    workshop.WhenModalShows([&](QWidget& wizard) {
        if (!ClickButton(workshop, wizard, QStringLiteral("Suivant")))
            return;
        added = journey::ClickRow(workshop, wizard, QStringLiteral("XAN 31")) &&
                ClickButton(workshop, wizard, QStringLiteral("Ajouter"));
        ClickButton(workshop, wizard, QStringLiteral("OK"));
    });
    workshop.ChooseMenu({QStringLiteral("Fichier"), QStringLiteral("Nouveau")});
    return added && workshop.ModalsAnswered() &&
           Workshop::WaitFor([&] { return workshop.WithToolTip(journey::CommunicationTitle()) != nullptr; });
}

// The program's edit view.
CIhmEditView* EditView(Workshop& workshop)
{
    CIhmEditView* view = nullptr;
    Workshop::WaitFor([&] { return (view = workshop.Window().findChild<CIhmEditView*>()) && view->GetPlotList(); });
    return view;
}

// The middle of the input terminal the sheet names `name`, where the sheet
// shows it now; none when there is no such terminal.
std::optional<QPoint> InputTerminal(CIhmEditView& view, const QString& name)
{
    for (CBaseObjet* element : view.GetPlotList()->Elements()) {
        auto* terminal = dynamic_cast<CGfxPlotES*>(element);
        if (!terminal || !terminal->IsInput() || terminal->GetName().section(u'-', 0, 0) != name)
            continue;
        const BaseRect& r = terminal->Rect();
        const BasePoint at = view.DocToClientPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}, 1);
        return QPoint(at.x, at.y);
    }
    return std::nullopt;
}

// The block dropped on the terminal the sheet names `name`; none when no
// block joined it.
CFctBase* BlockOnTerminal(CIhmEditView& view, const QString& name)
{
    for (CBaseObjet* element : view.Objects().Elements()) {
        auto* graphic = dynamic_cast<CGfxFonction*>(element);
        const auto* terminal = graphic ? dynamic_cast<const CGfxPlotES*>(graphic->GetTerminal()) : nullptr;
        if (terminal && terminal->GetName().section(u'-', 0, 0) == name)
            return graphic->GetGraphicBlock();
    }
    return nullptr;
}

// The box of a number right of an output pin as the screen last showed
// it: the black box the sheet draws the value in, white on black; null
// while the screen shows no such box there.
QImage ValueShown(QWidget& sheet, QPoint pin)
{
    const QRect beside(pin.x() + 2, pin.y() - 12, 80, 24);
    const QImage image = journey::OnScreen(sheet, beside);
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 30)
                box |= QRect(x, y, 1, 1);
    constexpr int kSmallestBox = 10;
    if (box.width() < kSmallestBox || box.height() < kSmallestBox)
        return {};
    return image.copy(box);
}

// How wide the digits of a value's box are written: from the first to the
// last column of light pixels between the box's black edges (its rounded
// corners show the sheet beyond them). Four digits are written some four
// times as wide as one.
int DigitsWidth(const QImage& box)
{
    int left = box.width();
    int right = -1;
    for (int y = 0; y < box.height(); ++y) {
        int first = box.width();
        int last = -1;
        for (int x = 0; x < box.width(); ++x)
            if (qGray(box.pixel(x, y)) < 30) {
                first = std::min(first, x);
                last = x;
            }
        for (int x = first + 1; x < last; ++x)
            if (qGray(box.pixel(x, y)) > 160) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    return right < left ? 0 : right - left + 1;
}

}  // namespace simulation_journey

// A program of a controller with the analogue extension XAN 31 added in the
// wizard, an analogue input on the base's I7 and one on the extension's
// IP1. In simulation the analogue inputs' window has a slider for each; a
// slider moved by its keys sets what the program reads from its input: the
// block's output on the sheet shows the slider's value, 4095 at 10 V and 0
// again at 0 V, and the other block's output stays as it was.
TEST(SimulationJourney, EachAnalogueInputsSliderSetsTheValueItsBlockShowsOnTheBaseAndOnAnExtension)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(sj::NewProgramWithAnalogueExtension(workshop));
        Widen(workshop);
        // Tall enough to show the extension's terminals below the base's.
        workshop.Window().resize(workshop.Window().width(), 1500);
        CIhmEditView* view = sj::EditView(workshop);
        ASSERT_NE(view, nullptr);
        QWidget* sheet = view->Viewport();
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kInputsTab, sj::kAnalogInput));
        struct Input {
            explicit Input(const char* name) : terminal(name) {}
            const char* terminal;
            std::optional<PlacedBlock> placed;
            CFctBase* block = nullptr;
            QPoint out;
            QImage atZero;
        };
        Input inputs[] = {Input("I7"), Input("IP1")};
        for (Input& input : inputs) {
            const std::optional<QPoint> at = sj::InputTerminal(*view, QString::fromLatin1(input.terminal));
            ASSERT_TRUE(at) << input.terminal;
            ASSERT_TRUE(sheet->rect().contains(*at)) << input.terminal << " shows on the sheet";
            input.placed = PlaceAndSee(workshop, *sheet, sj::kAnalogInput, *at);
            ASSERT_TRUE(input.placed) << input.terminal;
            input.block = sj::BlockOnTerminal(*view, QString::fromLatin1(input.terminal));
            ASSERT_NE(input.block, nullptr) << "the block joined " << input.terminal;
            const QList<QPoint> outputs = Pins(*input.placed, Side::Outputs);
            ASSERT_FALSE(outputs.isEmpty()) << input.terminal;
            input.out = outputs.front();
        }

        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
        QWidget* window = nullptr;
        ASSERT_TRUE(
            Workshop::WaitFor([&] { return (window = journey::ShownWindow(sj::kAnalogInputsTitle)) != nullptr; }));
        for (Input& input : inputs) {
            ASSERT_TRUE(Workshop::WaitFor([&] {
                input.atZero = sj::ValueShown(*sheet, input.out);
                return sj::DigitsWidth(input.atZero) > 0;
            })) << input.terminal << ": the output's value shows";
            EXPECT_EQ(input.block->GetPinValue(0, kPinGroupOutput), 0) << input.terminal;
        }

        // One panel per block, both titled with the blocks' name, in the
        // order the blocks were placed, top to bottom.
        QList<QSlider*> sliders = workshop.Shown<QSlider>(window);
        ASSERT_EQ(sliders.size(), 2);
        std::sort(sliders.begin(), sliders.end(), [](const QSlider* a, const QSlider* b) {
            return a->mapToGlobal(QPoint(0, 0)).y() < b->mapToGlobal(QPoint(0, 0)).y();
        });
        for (int i = 0; i < 2; ++i) {
            Input& input = inputs[i];
            const Input& other = inputs[1 - i];
            QSlider* slider = sliders[i];
            SCOPED_TRACE(input.terminal);
            workshop.Click(slider, QPoint(4, slider->height() / 2));
            workshop.Key(Qt::Key_End);
            ASSERT_EQ(slider->value(), 1000) << "the slider went to its end";
            EXPECT_TRUE(Workshop::WaitFor([&] { return input.block->GetPinValue(0, kPinGroupOutput) == 4095; }))
                << "the simulated block reads 10 V: " << input.block->GetPinValue(0, kPinGroupOutput);
            EXPECT_TRUE(Workshop::WaitFor([&] {
                return sj::DigitsWidth(sj::ValueShown(*sheet, input.out)) >= 3 * sj::DigitsWidth(input.atZero);
            })) << "the sheet shows the block's new value";
            EXPECT_EQ(other.block->GetPinValue(0, kPinGroupOutput), 0) << "the other input stays at 0";
            EXPECT_EQ(sj::ValueShown(*sheet, other.out), other.atZero);

            workshop.Key(Qt::Key_Home);
            EXPECT_TRUE(Workshop::WaitFor([&] {
                return input.block->GetPinValue(0, kPinGroupOutput) == 0 &&
                       sj::ValueShown(*sheet, input.out) == input.atZero;
            })) << "back at 0 V, the sheet shows 0 again";
        }
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

namespace simulation_journey {

// The analogue input's parameters, opened by a double click on its block:
// scaling on, onto `minimum`..`maximum`, then OK. True once they were typed.
bool ScaleTheInput(Workshop& workshop, QWidget& sheet, const PlacedBlock& input, const QString& minimum,
                   const QString& maximum)
{
    const QString scaling = QStringLiteral("Mise à l'échelle");
    bool typed = false;
    workshop.WhenModalShows([&](QWidget& dialog) {
        // The page of the scaling, whichever tab holds it.
        const QList<QTabBar*> bars = workshop.Shown<QTabBar>(&dialog);
        for (int i = 0; !bars.isEmpty() && i < bars.front()->count() && !workshop.WithText(scaling, &dialog); ++i) {
            QTabBar& tabs = *bars.front();
            workshop.Click(&tabs, tabs.tabRect(i).center());
        }
        QLineEdit* low = FieldAfter(workshop, dialog, QStringLiteral("Valeur MIN"));
        QLineEdit* high = FieldAfter(workshop, dialog, QStringLiteral("Valeur MAX"));
        if (!low || !high || !ClickButton(workshop, dialog, scaling)) {
            ClickButton(workshop, dialog, QStringLiteral("Annuler"));
            return;
        }
        TypeOver(workshop, *low, minimum);
        TypeOver(workshop, *high, maximum);
        typed = true;
        ClickButton(workshop, dialog, QStringLiteral("OK"));
    });
    workshop.DoubleClick(&sheet, input.box.center());
    return workshop.ModalsAnswered() && typed && !Workshop::ActiveModal();
}

}  // namespace simulation_journey

// An analogue input on I7 scaled onto 0..1000: its slider, moved by its
// keys a page at a time from the start of its scale, shows at each step the
// value the simulated program reads, 100 at 1 V, 300 at 3 V, 500 at 5 V
// (where it showed one more than the program read).
TEST(SimulationJourney, AScaledAnalogueInputsSliderShowsTheValueTheProgramReads)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        Widen(workshop);
        CIhmEditView* view = sj::EditView(workshop);
        ASSERT_NE(view, nullptr);
        QWidget* sheet = view->Viewport();
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kInputsTab, sj::kAnalogInput));
        const std::optional<PlacedBlock> input = PlaceAndSee(workshop, *sheet, sj::kAnalogInput, sj::kSeventhInput);
        ASSERT_TRUE(input) << "the analogue input could not be placed on I7";
        CFctBase* block = sj::BlockOnTerminal(*view, QStringLiteral("I7"));
        ASSERT_NE(block, nullptr);
        ASSERT_TRUE(sj::ScaleTheInput(workshop, *sheet, *input, QStringLiteral("0"), QStringLiteral("1000")));
        ASSERT_EQ(block->GetParamValue(3), 1) << "scaling on";
        ASSERT_EQ(block->GetParamValue(5), 1000);

        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
        QWidget* window = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            window = journey::ShownWindow(sj::kAnalogInputsTitle);
            return window && !workshop.Shown<QSlider>(window).isEmpty();
        })) << "the analogue inputs' window shows the input's slider";
        QSlider* slider = workshop.Shown<QSlider>(window).front();
        auto* panel = qobject_cast<CIhmSimuAiSlider*>(slider->parentWidget());
        ASSERT_NE(panel, nullptr);
        const auto reads = [&] { return block->GetPinValue(0, kPinGroupOutput); };

        workshop.Click(slider, QPoint(4, slider->height() / 2));
        workshop.Key(Qt::Key_Home);
        for (int step = 1; step <= 5; ++step) {
            SCOPED_TRACE(step);
            workshop.Key(Qt::Key_PageUp);
            ASSERT_EQ(slider->value(), 100 * step);
            EXPECT_EQ(panel->PhysicalText(), QStringLiteral("%1.00").arg(step));
            EXPECT_EQ(panel->NumericText(), QString::number(100 * step)) << "the value the slider is set to";
            EXPECT_TRUE(Workshop::WaitFor([&] { return reads() == 100 * step; }))
                << "the program reads " << reads() << " where the panel shows " << panel->NumericText().toStdString();
        }
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}

// The standard bar's controller buttons are the menu's commands: in
// simulation the read from the controller is greyed and a click on it
// does nothing, where it ended the simulation and read a controller.
TEST(SimulationJourney, TheStandardBarsReadButtonIsGreyedAndDeadWhileSimulating)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewTimedProgram(workshop));
        const auto readButton = [&]() -> CIhmK7Button* {
            for (CIhmK7Button* button : workshop.Shown<CIhmK7Button>(&workshop.Window()))
                if (button->toolTip().contains(QStringLiteral("Lire le contrôleur")))
                    return button;
            return nullptr;
        };
        ASSERT_NE(readButton(), nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return readButton() && readButton()->isEnabled(); }));

        ASSERT_TRUE(journey::StartSimulation(workshop));
        ASSERT_TRUE(Workshop::WaitFor([&] { return readButton() && !readButton()->isEnabled(); }))
            << "the read button stays alive in simulation";
        workshop.Click(readButton());
        QApplication::processEvents();
        EXPECT_TRUE(journey::SimulationStarted(workshop)) << "the click ended the simulation";
        ASSERT_TRUE(journey::StopSimulation(workshop));
        EXPECT_TRUE(Workshop::WaitFor([&] { return readButton() && readButton()->isEnabled(); }));
    }));
}

// An analogue input placed on the sheet away from every terminal, its output
// linked into a comparison's first value (V1 = V2, the second value unlinked
// at 0). In simulation the analogue inputs' window offers the input's slider
// as for an input on a terminal, and the simulated program reads what the
// slider sets: at 10 V the comparison goes off on the screen, and back at
// 0 V it is on again.
TEST(SimulationJourney, AnAnalogueInputOnNoTerminalHasItsSliderAndTheProgramReadsIt)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        Widen(workshop);
        QWidget* sheet = Sheet(workshop);
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kComputeTab, sj::kCompare));
        const std::optional<PlacedBlock> compare = PlaceAndSee(workshop, *sheet, sj::kCompare, QPoint(400, 250));
        ASSERT_TRUE(compare) << "the comparison could not be placed";
        ASSERT_TRUE(OpenPaletteTab(workshop, sj::kInputsTab, sj::kAnalogInput));
        const std::optional<PlacedBlock> input = PlaceAndSee(workshop, *sheet, sj::kAnalogInput, QPoint(250, 450));
        ASSERT_TRUE(input) << "the analogue input could not be placed";
        // The comparison's first value, V1: the middle of its three inputs,
        // down its left side.
        const QPoint firstValue(compare->box.left() + 2, compare->box.top() + compare->box.height() / 2);
        const QList<QPoint> inputOut = Pins(*input, Side::Outputs);
        ASSERT_FALSE(inputOut.isEmpty()) << "the input's output";
        workshop.Drag(sheet, inputOut.front(), sheet, firstValue);
        ClickEmptyCorner(workshop, *sheet);
        const QPoint out = Pins(*compare, Side::Outputs).front();

        ASSERT_TRUE(journey::StartSimulation(workshop));
        QWidget* running = Sheet(workshop);
        ASSERT_NE(running, nullptr);
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, out, false); }))
            << "0 = 0: the comparison starts on";
        ASSERT_TRUE(ClickWhenEnabled(workshop, workshop.WithToolTip(AnalogInputsTip())));
        QWidget* window = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] {
            window = journey::ShownWindow(sj::kAnalogInputsTitle);
            return window && !workshop.Shown<QSlider>(window).isEmpty();
        })) << "the analogue inputs' window offers no slider to the input on no terminal";
        EXPECT_EQ(workshop.WithText(sj::kNoAnalogInput, window), nullptr);
        QSlider* slider = workshop.Shown<QSlider>(window).front();

        workshop.Click(slider, QPoint(4, slider->height() / 2));
        workshop.Key(Qt::Key_End);
        ASSERT_EQ(slider->value(), 1000) << "the slider went to its end";
        EXPECT_TRUE(Workshop::WaitFor([&] {
            return sj::TagShown(*running, out, false) && !sj::ShownOn(*running, out, false);
        })) << "the program does not read 10 V from the slider: the comparison stays on";
        workshop.Key(Qt::Key_Home);
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownOn(*running, out, false); }))
            << "back at 0 V, the comparison is on again";
        EXPECT_TRUE(journey::StopSimulation(workshop));
    }));
}
