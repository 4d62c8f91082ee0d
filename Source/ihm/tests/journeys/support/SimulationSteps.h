// Steps of a program in simulation, made of real gestures only: the mode
// button, the simulation bar, and the buttons a person clicks once they
// come alive.
#pragma once

#include <QString>

class QWidget;

namespace journey {

class Workshop;

// The tooltips of the mode buttons and of the simulation bar's analogue
// inputs button.
QString SimulationModeTip();
QString EditionModeTip();
QString AnalogInputsTip();

// The simulation has started: its bar shows, and its buttons are no longer
// greyed (they come alive once the simulator runs, after the bar shows).
bool SimulationStarted(Workshop& workshop);

// The mode button, then the simulation bar once the simulation has started.
bool StartSimulation(Workshop& workshop);

// Back to edition by the mode button: true once the simulation bar is gone.
bool StopSimulation(Workshop& workshop);

// Clicks a button once it is enabled, as a person waits for a greyed button
// to come alive before clicking it; false when it never does.
bool ClickWhenEnabled(Workshop& workshop, QWidget* button);

}  // namespace journey
