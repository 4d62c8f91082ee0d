// Steps that draw the timed program the simulation journeys run, made of
// real gestures only: two inputs on the terminals of I1 and I2 into an AND
// gate, the gate into the timers' wizard's on-delay timer, the timer into an
// output on the terminal of O1; and the timer's delay, read or typed in its
// parameters.
#pragma once

#include <optional>

#include <QString>

#include "SheetSteps.h"

class QWidget;

namespace journey {

class Workshop;

// The program as placed on the sheet.
struct TimedProgram {
    PlacedBlock input1;
    PlacedBlock input2;
    PlacedBlock gate;
    PlacedBlock timer;
    PlacedBlock output;
};

// Draws the program on the sheet from the palette, each link dragged from
// an output pin to an input pin; none when a block or a link could not be
// drawn.
std::optional<TimedProgram> DrawTimedProgram(Workshop& workshop, QWidget& sheet);

// A new program from the wizard, the window widened for the palette, and
// the program drawn on its sheet; none when a step failed.
struct TimedSheet {
    QWidget* sheet = nullptr;
    TimedProgram program;
};
std::optional<TimedSheet> NewTimedProgram(Workshop& workshop);

// The on-delay the timer's parameters show, after typing `typed` into it
// when given; OK keeps what was typed, Cancel leaves it.
QString OnDelay(Workshop& workshop, QWidget& sheet, const PlacedBlock& timer, const QString& typed = {});

// Controller > Check the program, its results window closed: true when the
// results window showed.
bool CheckProgram(Workshop& workshop);

}  // namespace journey
