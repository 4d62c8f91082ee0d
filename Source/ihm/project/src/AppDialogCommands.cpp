// The application's commands that run one dialog: the print configuration
// of the active document and the About box.
#include "base/BaseAppState.h"
#include "dialogs/AboutDlg.h"
#include "frame/IhmMainFrame.h"
#include "print/ProjectPrinting.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"

void CAppFileCommands::OnFilePrintSetup()
{
    CIhmMainFrame* frame = GetMainFrame();
    auto* document = frame ? dynamic_cast<CIhmFrameProjetDoc*>(frame->GetActiveDocument()) : nullptr;
    if (!document)
        return;
    // The header and footer dialog restores the application's templates.
    PrintCells defaults;
    if (IBaseAppState* state = GetBaseAppState()) {
        const QStringList texts = state->GetDefaultPrintTexts();
        for (int i = 0; i < kPrintCellCount && i < texts.size(); ++i)
            defaults[static_cast<std::size_t>(i)] = texts[i];
    }
    RunPrintConfiguration(*document, frame, defaults);
}

void CAppFileCommands::OnAppAbout()
{
    CAboutDlg dialog(GetMainFrame());
    dialog.DoModal();
}
