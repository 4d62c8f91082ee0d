// The workshop's simulation windows: the simulated-time control (the
// session clock of a simulating project), one for the main frame, and the
// analogue-input sliders of each edit frame. Each edit frame gives the clock
// a place in its dialog bar 59451 (the frame shown last shows it).
#pragma once

#include <memory>
#include <vector>

#include <QRect>

#include "frame/FreePlace.h"

#include "sim/IhmSimuAiWnd.h"
#include "sim/IhmWndMagneto.h"

class CIhmMainFrame;
class CTargetRunControl;

// The workshop's simulated-time control, made when first asked for: most
// sessions never simulate, and the workshop starts without it.
class CWorkshopClock {
public:
    CWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control);
    ~CWorkshopClock();
    CWorkshopClock(const CWorkshopClock&) = delete;
    CWorkshopClock& operator=(const CWorkshopClock&) = delete;

    // The control, made on the first call.
    CIhmWndMagneto* Get();
    // The control if it was made, else null.
    CIhmWndMagneto* Made() const { return m_clock.get(); }

private:
    CIhmMainFrame& m_frame;
    CTargetRunControl& m_control;
    std::unique_ptr<CIhmWndMagneto> m_clock;
};

std::unique_ptr<CWorkshopClock> MakeWorkshopClock(CIhmMainFrame& frame, CTargetRunControl& control);
// The control of the clock the workshop made last (made now if it was not
// yet), or null.
CIhmWndMagneto* GetWorkshopClock();
// The same control only if it was made: what it must forget it cannot know yet.
CIhmWndMagneto* FindWorkshopClock();
// The clock's place in an edit frame's bar 59451 (child id 438): it holds
// the workshop's clock while shown and gives it back when the frame closes.
QWidget* MakeWorkshopClockPlace();
// The switching times of a project's time-program blocks (macros included).
std::vector<TimeEvent> CollectTimeEvents(CIhmProjetDoc& document);

// The analogue-input sliders of the project's edit frame, or null.
CIhmSimuAiWnd* GetAnalogInputs(CIhmProjetDoc& document);

// The active project's diagram as the screen shows it, cut to the part of
// its view on screen (nothing without one): its terminals, which the windows
// that open by themselves during a simulation never cover, and the sheet
// with them, which they leave in sight where the screen has room.
KeepClear ActiveDiagramOnScreen(CIhmMainFrame& frame);
