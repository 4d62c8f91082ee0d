// The workshop's simulated-time control, made with the frame: the session
// clock of a simulating project. The edit frame's dialog bar 59451 hosts it
// once that frame exists; until then it runs unseen.
#pragma once

#include <memory>

#include "sim/IhmWndMagneto.h"

class CIhmMainFrame;
class CTargetRunControl;

std::unique_ptr<CIhmWndMagneto> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control);
// The control the workshop made last, or null.
CIhmWndMagneto* GetWorkshopClock();
// The switching times of a project's time-program blocks (macros included).
std::vector<TimeEvent> CollectTimeEvents(CIhmProjetDoc& document);
