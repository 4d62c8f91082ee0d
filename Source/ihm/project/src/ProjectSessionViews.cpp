// The front face as a project's session drives it: the screen images the
// monitor thread read, and the cleared face once the session ends.
#include "project/IhmFrameProjetDoc.h"
#include "project/ProjectCommandHost.h"
#include "project/WorkshopBars.h"
#include "project/SimulationWindows.h"
#include "sim/IhmFaceAvantView.h"

bool CProjectDocViews::FrontFaceWantsEveryRefresh()
{
    CIhmFaceAvantView* face = GetFrontFaceView();
    return face && face->IsRepaintNeeded();
}

void CProjectDocViews::ShowFrontFaceStatus(const std::vector<std::uint8_t>& status)
{
    CIhmFaceAvantView* face = GetFrontFaceView();
    if (!face)
        return;
    face->SetDisplayContents(status.data(), status.size());
    face->RedrawView();
}

// The simulated clock follows the project's simulation.
void CProjectDocViews::ResetClockPeriod(CIhmProjetDoc& document)
{
    if (CIhmWndMagneto* clock = GetWorkshopClock()) {
        clock->SetSimulatedDocument(&document);
        clock->ResetPeriod();
    }
}

void CProjectDocViews::ClockAction(int action)
{
    CIhmWndMagneto* clock = GetWorkshopClock();
    if (!clock)
        return;
    clock->DoAction(action);
    // After the last action of a simulation the document may go away.
    if (action == CIhmWndMagneto::kStopAll)
        clock->SetSimulatedDocument(nullptr);
}

void CProjectDocViews::SetClockDateFormat(int format)
{
    if (CIhmWndMagneto* clock = GetWorkshopClock())
        clock->SetDateFormat(format);
}

// The sliders follow the program's analogue inputs while they show.
void CProjectDocViews::RebuildAnalogInputSliders()
{
    CIhmSimuAiWnd* sliders = GetWorkshopAnalogInputs();
    if (sliders && sliders->isVisible())
        sliders->FillFromProgram(m_document);
}

bool CProjectCommandHost::IsAnalogInputsShown(CIhmProjetDoc&)
{
    CIhmSimuAiWnd* sliders = GetWorkshopAnalogInputs();
    return sliders && sliders->isVisible();
}

void CProjectCommandHost::ShowAnalogInputs(CIhmProjetDoc& document, const QString& title)
{
    if (CIhmSimuAiWnd* sliders = GetWorkshopAnalogInputs()) {
        sliders->FillFromProgram(document);
        sliders->setWindowTitle(title);
        sliders->show();
    }
}

void CProjectCommandHost::HideAnalogInputs(CIhmProjetDoc&)
{
    if (CIhmSimuAiWnd* sliders = GetWorkshopAnalogInputs())
        sliders->hide();
}
