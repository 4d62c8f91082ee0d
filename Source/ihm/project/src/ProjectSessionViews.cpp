// The front face as a project's session drives it: the screen images the
// monitor thread read, and the cleared face once the session ends.
#include "project/IhmFrameProjetDoc.h"
#include "project/WorkshopBars.h"
#include "sim/IhmFaceAvantView.h"

void CProjectDocViews::ResetAfterSession()
{
    if (CIhmFaceAvantView* face = GetFrontFaceView())
        face->ClearDisplay();
}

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
