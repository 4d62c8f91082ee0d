/*
 * Connects the print and print preview commands of the main frame to the edit view of the active
 * project's program. The view is looked up each time a command fires, so it follows the active
 * document, and without a suitable view the command does nothing.
 */
#include "project/PrintCommands.h"

#include "frame/IhmMainFrame.h"
#include "project/IhmFrameProjetDoc.h"
#include "views/IhmBaseView.h"

namespace {

constexpr unsigned kCmdPrint = 57607;
constexpr unsigned kCmdPrintPreview = 57609;

// The program's edit view of the active project, or null.
CIhmBaseView* ActiveProgramView(CIhmMainFrame& frame)
{
    auto* document = dynamic_cast<CIhmFrameProjetDoc*>(frame.GetActiveDocument());
    if (!document || document->IsFrontPanelDocument())
        return nullptr;
    // The first diagram view that reports itself as an edit view wins.
    for (k52::ui::View* view : static_cast<k52::ui::Document&>(*document).GetViews())
        if (auto* diagram = dynamic_cast<CIhmBaseView*>(view); diagram && diagram->IsEditView())
            return diagram;
    return nullptr;
}

}  // namespace

void InstallPrintCommands(CIhmMainFrame& frame)
{
    frame.OnCommand(kCmdPrint, [&frame] {
        if (CIhmBaseView* view = ActiveProgramView(frame))
            view->OnFilePrint();
    });
    frame.OnCommand(kCmdPrintPreview, [&frame] {
        if (CIhmBaseView* view = ActiveProgramView(frame))
            view->OnPrintPreview();
    });
}
