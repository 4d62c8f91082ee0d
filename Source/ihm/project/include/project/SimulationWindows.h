// The workshop's simulation windows, made with the frame: the simulated-time
// control (the session clock of a simulating project) and the analogue-input
// sliders. The edit frame hosts them (its dialog bar 59451 and its window of
// template 359) once it exists; until then the clock runs unseen and the
// sliders stand alone.
#pragma once

#include <memory>

#include "sim/IhmSimuAiWnd.h"
#include "sim/IhmWndMagneto.h"

class CIhmMainFrame;
class CTargetRunControl;

std::unique_ptr<CIhmWndMagneto> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control);
// The control the workshop made last, or null.
CIhmWndMagneto* GetWorkshopClock();
// The switching times of a project's time-program blocks (macros included).
std::vector<TimeEvent> CollectTimeEvents(CIhmProjetDoc& document);

std::unique_ptr<CIhmSimuAiWnd> MakeWorkshopAnalogInputs();
// The sliders the workshop made last, or null.
CIhmSimuAiWnd* GetWorkshopAnalogInputs();
