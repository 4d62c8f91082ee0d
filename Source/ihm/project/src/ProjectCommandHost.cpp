#include "project/ProjectCommandHost.h"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "base/ProgCarteFille.h"
#include "fct/FctBase.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "config/ProgramConfiguration.h"
#include "dev/DevVexa.h"
#include "doc/IhmPrintInfo.h"
#include "frame/IhmMainFrame.h"
#include "platform/ui/ControlBar.h"
#include "project/AppFileCommands.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProgramEditViews.h"
#include "views/IhmBlocBarreFonct.h"
#include "views/IhmEditFrame.h"
#include "views/IhmEditPanes.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"
#include "doc/DocFctGraph.h"

namespace {

CIhmFrameProjetDoc* WindowDocument(CIhmProjetDoc& document)
{
    return dynamic_cast<CIhmFrameProjetDoc*>(&document);
}

QWidget* EditFrame(CIhmProjetDoc& document)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    return project ? project->FindFrame(kViewEdit) : nullptr;
}

// The function bar of the edit frame, null when it has none.
CIhmBlocBarreFonct* FunctionBar(QWidget& frame)
{
    IIhmEditPanes* panes = FindEditPanes(&frame);
    return panes ? panes->GetFunctionBar() : nullptr;
}

void Activate(QWidget* frame)
{
    if (auto* child = qobject_cast<QMdiSubWindow*>(frame); child && child->mdiArea())
        child->mdiArea()->setActiveSubWindow(child);
}

}  // namespace

bool CProjectCommandHost::IsActiveEditFrameVisible(CIhmProjetDoc& document)
{
    CIhmMainFrame* frame = GetMainFrame();
    QWidget* edit = EditFrame(document);
    if (!frame || !edit || !edit->isVisibleTo(frame))
        return false;
    const ActiveChild child = frame->GetActiveChild();
    return child.document == WindowDocument(document) && child.viewKind == kViewEdit;
}

void CProjectCommandHost::LayoutEditFrame(CIhmProjetDoc& document)
{
    if (QWidget* edit = EditFrame(document)) {
        // A new controller or new extensions: the title block names them.
        if (auto* frame = dynamic_cast<CIhmEditFrame*>(edit))
            frame->UpdateInfoBarTexts(document.GetController());
        edit->updateGeometry();
        edit->update();
    }
}

void CProjectCommandHost::ShowFramesAfterChange(CIhmProjetDoc& document, bool maximized,
                                                const std::function<void()>& afterEachView)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    if (!project)
        return;
    if (QWidget* edit = project->FindFrame(kViewEdit)) {
        if (maximized)
            edit->showMaximized();
        else
            edit->showNormal();
        edit->update();
        Activate(edit);
        if (afterEachView)
            afterEachView();
    }
    if (QWidget* macro = project->FindFrame(kViewMacro); macro && !document.AreMacrosLocked()) {
        macro->show();
        macro->update();
        if (afterEachView)
            afterEachView();
    }
}

void CProjectCommandHost::FillSummaryBlockList(CIhmProjetDoc& document)
{
    QWidget* edit = EditFrame(document);
    if (CIhmBlocBarreFonct* bar = edit ? FunctionBar(*edit) : nullptr)
        bar->FillBlockList(CollectParamBlocks(document));
}

void CProjectCommandHost::UpdateFrameTitles(CIhmProjetDoc& document)
{
    if (CIhmFrameProjetDoc* project = WindowDocument(document))
        project->UpdateFrameTexts();
}

void CProjectCommandHost::RefreshIoPlots(CIhmProjetDoc& document)
{
    if (CIhmFrameProjetDoc* project = WindowDocument(document))
        UpdateProgramPlots(*project, true);
}

void CProjectCommandHost::RefreshEditFrame(CIhmProjetDoc& document)
{
    if (CIhmFrameProjetDoc* project = WindowDocument(document)) {
        UpdateProgramPlots(*project, false);
        // The block lists name blocks the restore has just replaced.
        if (CIhmEditFrame* edit = project->FindEditFrame()) {
            edit->RefreshParamView();
            FillSummaryBlockList(document);
            // The restored program may stand on another controller: the
            // title block names it, and the menus are those of its kind.
            edit->UpdateInfoBarTexts(document.GetController());
            edit->UpdateProgramHeaderTexts();
            edit->RefreshModeBars();
        }
    }
    document.RedrawViews(true, false);
}

void CProjectCommandHost::SetPrintTexts(CIhmProjetDoc& document, const QStringList& texts)
{
    if (CIhmPrintInfo* info = document.GetPrintInfo())
        info->SetHeaderFooter(texts);
}

// The print information keeps no printer reference of its own: its margins,
// sections and texts are the person's choices and outlive a change of
// controller.
void CProjectCommandHost::ResetPrintRefSettings(CIhmProjetDoc&) {}

bool CProjectCommandHost::RunProperties(CIhmProjetDoc& document, DocProperties& data, DocPropertiesPage first)
{
    return RunProgramConfiguration(data, first, &document);
}

void CProjectCommandHost::RunModuleChoiceSheet(bool flag)
{
    if (CAppFileCommands* commands = CAppFileCommands::Current())
        commands->RunChoixModuleSheet(flag ? 1 : 0, 0);
}

bool CProjectCommandHost::RunCommunicationTarget(CIhmProjetDoc& document, DocCommTarget& data)
{
    return m_communication.Run(document, data);
}

bool CProjectCommandHost::StoreDaughterBoardSettings(CIhmProjetDoc& document)
{
    return m_communication.StoreBoardSettings(document);
}

void CProjectCommandHost::UpdateMessageModes(CIhmProjetDoc& document)
{
    const CDevVexa* controller = document.GetController();
    if (CProgCarteFille* image = document.GetCarteFille(); image && controller && controller->IsGprsOrEthernetVariant())
        image->UpdateMessageModes();
}

void CProjectCommandHost::ToggleEditFrameBar(CIhmProjetDoc& document, std::uint32_t bar)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    CIhmEditFrame* frame = project ? project->FindEditFrame() : nullptr;
    if (!frame)
        return;
    frame->ToggleBar(bar);
    CIhmMainFrame* main = GetMainFrame();
    if (!main)
        return;
    const auto opened = [bar](const k52::ui::ControlBar* window) {
        return window && static_cast<std::uint32_t>(window->BarId()) == bar && window->isVisible();
    };
    // The time-program window opens whole, beside the simulation bar that
    // opened it, on the screen.
    if (k52::ui::ControlBar* clock = frame->GetMagnetoBar(); opened(clock)) {
        clock->adjustSize();
        const k52::ui::ControlBar* simulation = main->Bar(BarKind::Simulation);
        main->PlaceFloatingWindow(*clock, simulation && simulation->isVisible() ? CIhmMainFrame::Beside(*simulation)
                                                                                : main->frameGeometry().center());
    }
    // The summary table opens near the middle of the program's frame, beside
    // the diagram where there is room.
    if (k52::ui::ControlBar* summary = frame->GetFunctionDialogBar(); opened(summary)) {
        QRect wanted = summary->frameGeometry();
        wanted.moveCenter(QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size()).center());
        main->PlaceFloatingWindow(*summary, wanted.topLeft());
    }
}

void CProjectCommandHost::FillMacroCombo(CIhmProjetDoc& document)
{
    if (CIhmFrameProjetDoc* project = WindowDocument(document))
        if (CIhmMacroFrame* frame = project->FindMacroFrame())
            frame->FillMacroCombo();
}

IDocMacroView* CProjectCommandHost::CreateMacroView(CIhmProjetDoc& document, std::uint32_t windowId)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    CIhmMacroFrame* frame = project ? project->FindMacroFrame() : nullptr;
    if (!frame)
        return nullptr;
    auto* view = new CIhmMacroView(nullptr, windowId);
    view->SetDocument(project);
    frame->AddView(view);
    view->OnInitialUpdate();
    return view;
}

void CProjectCommandHost::DestroyMacroView(CIhmProjetDoc&, IDocMacroView* view)
{
    delete dynamic_cast<CIhmMacroView*>(view);
}

void CProjectCommandHost::ShowMacroView(CIhmProjetDoc& document, IDocMacroView* view, IDocBlock* macroBlock)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    CIhmMacroFrame* frame = project ? project->FindMacroFrame() : nullptr;
    if (!frame)
        return;
    CBaseObjet* block = macroBlock ? macroBlock->GetObject() : nullptr;
    // The macro frame comes up as the window the user was working in:
    // maximised when that one was, restored otherwise. That window is the
    // area's current one even while the main window is not the active one
    // (a dialog or a menu of the desktop in front), when the area reports no
    // active window.
    QMdiArea* area = frame->mdiArea();
    QMdiSubWindow* active = area ? area->currentSubWindow() : nullptr;
    const bool maximized = active && active != frame && active->isMaximized();
    frame->ShowMacro(dynamic_cast<k52::ui::View*>(view), dynamic_cast<CFctBase*>(block));
    if (active && active != frame && frame->isVisible()) {
        if (maximized)
            frame->showMaximized();
        else
            frame->showNormal();
    }
}

void CProjectCommandHost::ShowMacro(CIhmProjetDoc& document, IDocBlock* macroBlock)
{
    CIhmFrameProjetDoc* project = WindowDocument(document);
    auto* macro = macroBlock ? dynamic_cast<CFctBase*>(macroBlock->GetObject()) : nullptr;
    if (project && macro)
        ShowMacroInDocument(*project, *macro);
}

void ShowMacroInDocument(CIhmFrameProjetDoc& document, CFctBase& macro)
{
    // A macro shows in its definition's own view, which holds the graphics
    // of that definition's blocks (another definition's view would take it
    // over); a view is made for a definition that has none yet.
    auto* fctMacro = dynamic_cast<CFctMacro*>(&macro);
    CFctMacroDef* definition = fctMacro ? fctMacro->GetMacroDef() : nullptr;
    IDocMacroView* view = definition ? dynamic_cast<IDocMacroView*>(definition->GetMacroView()) : nullptr;
    if (!view)
        if (IDocCommandHost* host = GetDocCommandHost())
            view = host->CreateMacroView(document, kDocMacroViewFirstId + (macro.GetNumber() >> 8));
    CDocFctBlock block(macro);
    document.ShowMacroView(view, &block);
}
