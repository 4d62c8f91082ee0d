// The front face as a project's session drives it: the screen images the
// monitor thread read, and the cleared face once the session ends.
#include "frame/IhmMainFrame.h"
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

// The sliders of the project's edit frame follow the program's analogue
// inputs while they show.
void CProjectDocViews::RebuildAnalogInputSliders()
{
    CIhmSimuAiWnd* sliders = GetAnalogInputs(m_document);
    if (sliders && sliders->isVisible())
        sliders->FillFromProgram(m_document);
}

// A session refills them, hidden until asked for in simulation; they go with
// the simulation.
void CProjectDocViews::UpdateAnalogInputsForMode(int mode)
{
    CIhmSimuAiWnd* sliders = GetAnalogInputs(m_document);
    if (!sliders)
        return;
    if (mode == kDocModeSimulation || mode == kDocModeDebug)
        sliders->FillFromProgram(m_document);
    if (mode != kDocModeSimulation && sliders->isVisible())
        sliders->hide();
}

bool CProjectCommandHost::IsAnalogInputsShown(CIhmProjetDoc& document)
{
    CIhmSimuAiWnd* sliders = GetAnalogInputs(document);
    return sliders && sliders->isVisible();
}

void CProjectCommandHost::ShowAnalogInputs(CIhmProjetDoc& document, const QString& title)
{
    if (CIhmSimuAiWnd* sliders = GetAnalogInputs(document)) {
        sliders->FillFromProgram(document);
        sliders->setWindowTitle(title);
        const bool opening = !sliders->isVisible();
        sliders->show();
        // It opens near the middle of the program's frame, its own frame
        // measured once shown, beside the diagram where there is room; then
        // it stays where the person puts it.
        CIhmMainFrame* main = GetMainFrame();
        if (opening && main && sliders->parentWidget()) {
            const QWidget& frame = *sliders->parentWidget();
            QRect wanted = sliders->frameGeometry();
            wanted.moveCenter(QRect(frame.mapToGlobal(QPoint(0, 0)), frame.size()).center());
            main->PlaceFloatingWindow(*sliders, wanted.topLeft());
        }
        sliders->raise();
    }
}

void CProjectCommandHost::HideAnalogInputs(CIhmProjetDoc& document)
{
    if (CIhmSimuAiWnd* sliders = GetAnalogInputs(document))
        sliders->hide();
}
