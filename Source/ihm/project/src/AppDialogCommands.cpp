// The application's commands that run one dialog: the print configuration
// of the active document and the About box.
#include "dialogs/AboutDlg.h"
#include "doc/IhmPrintInfo.h"
#include "frame/IhmMainFrame.h"
#include "print/IhmDlgPrintConfig.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"

void CAppFileCommands::OnFilePrintSetup()
{
    CIhmMainFrame* frame = GetMainFrame();
    auto* document = frame ? dynamic_cast<CIhmFrameProjetDoc*>(frame->GetActiveDocument()) : nullptr;
    if (!document)
        return;
    CIhmDlgPrintConfig dialog(frame);
    dialog.SetMacrosLocked(document->AreMacrosLocked());
    dialog.LoadFromPrintInfo(document->GetPrintInfo());
    dialog.DoModal();
}

void CAppFileCommands::OnAppAbout()
{
    CAboutDlg dialog(GetMainFrame());
    dialog.DoModal();
}
