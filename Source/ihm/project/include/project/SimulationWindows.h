// The workshop's simulation windows, made with the frame: the simulated-time
// control (the session clock of a simulating project) and the analogue-input
// sliders. Each edit frame gives the clock a place in its dialog bar 59451
// (the frame shown last shows it); the sliders stand alone.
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

std::unique_ptr<CIhmSimuAiWnd> MakeWorkshopAnalogInputs();
// The sliders the workshop made last, or null.
CIhmSimuAiWnd* GetWorkshopAnalogInputs();
