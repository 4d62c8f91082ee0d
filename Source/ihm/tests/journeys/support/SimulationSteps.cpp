/*
 * Switches a program between edition and simulation by its mode buttons, found by tooltip, and
 * judges each switch by the analogue inputs button: enabled means the simulation started, gone
 * means it stopped.
 */
#include "SimulationSteps.h"

#include <QPointer>
#include <QWidget>

#include "Journey.h"

namespace journey {

QString SimulationModeTip()
{
    return QStringLiteral("Mode simulation");
}

QString EditionModeTip()
{
    return QStringLiteral("Mode édition");
}

QString AnalogInputsTip()
{
    return QStringLiteral("Afficher/cacher les entrées analogiques");
}

bool SimulationStarted(Workshop& workshop)
{
    return Workshop::WaitFor([&] {
        const QWidget* analogInputs = workshop.WithToolTip(AnalogInputsTip());
        return analogInputs && analogInputs->isEnabled();
    });
}

bool StartSimulation(Workshop& workshop)
{
    return ClickWhenEnabled(workshop, workshop.WithToolTip(SimulationModeTip())) && SimulationStarted(workshop);
}

bool StopSimulation(Workshop& workshop)
{
    return ClickWhenEnabled(workshop, workshop.WithToolTip(EditionModeTip())) &&
           Workshop::WaitFor([&] { return workshop.WithToolTip(AnalogInputsTip()) == nullptr; });
}

bool ClickWhenEnabled(Workshop& workshop, QWidget* button)
{
    // A button that goes meanwhile (its bar rebuilt) is never clicked.
    const QPointer<QWidget> alive(button);
    // A null button ends the wait at once and returns false, so a tooltip lookup that found
    // nothing can be passed in unchecked.
    const bool ready = Workshop::WaitFor([&] { return !alive || (alive->isVisible() && alive->isEnabled()); });
    if (!ready || !alive)
        return false;
    workshop.Click(alive);
    return true;
}

}  // namespace journey
