// Journeys of a program in simulation: the mode button starts it, and the
// simulation bar's buttons open the simulated clock and the analogue
// inputs' window, and close them again.
#include <QApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "Journey.h"
#include "ProgramSteps.h"

using journey::Workshop;

// Named: the journeys compile in one batch, and the edit journeys have
// helpers of these names too.
namespace simulation_journey {

const QString kSimulationTip = QStringLiteral("Mode simulation");
const QString kEditionTip = QStringLiteral("Mode édition");
const QString kClockTip = QStringLiteral("Contrôleur de saut d'évènements TIME PROG");
const QString kAnalogInputsTip = QStringLiteral("Afficher/cacher les entrées analogiques");
const QString kClockTitle = QStringLiteral("Saut d'événement Time Prog");
const QString kAnalogInputsTitle = QStringLiteral("Entrées analogiques");
const QString kNoAnalogInput = QStringLiteral("Il n'y a aucune entrée analogique \nsimulable dans le programme");

// The shown top-level window of that title, if any.
QWidget* ShownWindow(const QString& title)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle() == title)
            return window;
    return nullptr;
}

// The mode button, then the simulation bar once it shows.
bool StartSimulation(Workshop& workshop)
{
    QWidget* simulation = workshop.WithToolTip(kSimulationTip);
    if (!simulation)
        return false;
    workshop.Click(simulation);
    return Workshop::WaitFor([&] { return workshop.WithToolTip(kAnalogInputsTip) != nullptr; });
}

// Back to edition: the simulation bar goes.
void StopSimulation(Workshop& workshop)
{
    workshop.Click(workshop.WithToolTip(kEditionTip));
    EXPECT_TRUE(Workshop::WaitFor([&] { return workshop.WithToolTip(kAnalogInputsTip) == nullptr; }));
}

}  // namespace simulation_journey

namespace sj = simulation_journey;

TEST(SimulationJourney, TheSimulationBarOpensAndClosesTheClockAndTheAnalogueInputs)
{
    ASSERT_TRUE(journey::RunWorkshop([](Workshop& workshop) {
        ASSERT_TRUE(journey::NewProgram(workshop));
        ASSERT_TRUE(sj::StartSimulation(workshop)) << "the simulation bar shows";

        // The floating bar is the active window when clicked: its commands
        // still reach the program.
        workshop.Click(workshop.WithToolTip(sj::kAnalogInputsTip));
        QWidget* sliders = nullptr;
        ASSERT_TRUE(Workshop::WaitFor([&] { return (sliders = sj::ShownWindow(sj::kAnalogInputsTitle)) != nullptr; }))
            << "the analogue inputs' window opens";
        // A new program has no analogue input: the window says so.
        EXPECT_NE(workshop.WithText(sj::kNoAnalogInput, sliders), nullptr);

        workshop.Click(workshop.WithToolTip(sj::kClockTip));
        ASSERT_TRUE(Workshop::WaitFor([&] { return sj::ShownWindow(sj::kClockTitle) != nullptr; }))
            << "the simulated clock opens";

        // Each button closes what it opened.
        workshop.Click(workshop.WithToolTip(sj::kAnalogInputsTip));
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownWindow(sj::kAnalogInputsTitle) == nullptr; }));
        workshop.Click(workshop.WithToolTip(sj::kClockTip));
        EXPECT_TRUE(Workshop::WaitFor([&] { return sj::ShownWindow(sj::kClockTitle) == nullptr; }));
        sj::StopSimulation(workshop);
    }));
}
