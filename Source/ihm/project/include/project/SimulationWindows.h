// The workshop's simulation windows: the simulated-time control (the
// session clock of a simulating project), made with the main frame, and the
// analogue-input sliders of each edit frame. Each edit frame gives the clock
// a place in its dialog bar 59451 (the frame shown last shows it).
#pragma once

#include <memory>

#include "sim/IhmSimuAiWnd.h"
#include "sim/IhmWndMagneto.h"

class CIhmMainFrame;
class CTargetRunControl;

std::unique_ptr<CIhmWndMagneto> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control);
// The control the workshop made last, or null.
CIhmWndMagneto* GetWorkshopClock();
// The clock's place in an edit frame's bar 59451 (child id 438): it holds
// the workshop's clock while shown and gives it back when the frame closes.
QWidget* MakeWorkshopClockPlace();
// The switching times of a project's time-program blocks (macros included).
std::vector<TimeEvent> CollectTimeEvents(CIhmProjetDoc& document);

// The analogue-input sliders of the project's edit frame, or null.
CIhmSimuAiWnd* GetAnalogInputs(CIhmProjetDoc& document);
