#include "project/IhmFrameProjetDoc.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>

#include "dev/DevVexa.h"
#include "doc/DocFileSections.h"
#include "frame/IhmMainFrame.h"
#include "fct/FctCompileServices.h"
#include "fct/FctServices.h"
#include "frame/MenuBuilder.h"
#include "gfx/GfxDeferredDelete.h"
#include "gfx/GfxFonction.h"
#include "project/ProjectCommands.h"
#include "project/ProgramEditViews.h"
#include "app/QtShellServices.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "project/SimulationWindows.h"

namespace {
constexpr int kStandardBarEdition = 3;
constexpr int kUserCommandClose = 2;  // CLOSE_PROG

// The frames of a closed document are deleted, which leaves no window
// active: the last one used of those still shown takes over, so that the
// menus are again those of a document.
void ActivateAWindowLeft(QMdiArea& area)
{
    if (area.activeSubWindow())
        return;
    const QList<QMdiSubWindow*> windows = area.subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto window = windows.rbegin(); window != windows.rend(); ++window)
        if (!(*window)->isHidden()) {
            area.setActiveSubWindow(*window);
            return;
        }
}

}  // namespace

CIhmFrameProjetDoc::CIhmFrameProjetDoc(std::unique_ptr<IDocGraph> graph, std::unique_ptr<IDocUndo> undo)
    : CIhmProjetDoc(std::move(graph), std::move(undo))
{
    OnCommand(kCmdFileClose, [this] { OnFileClose(); });
    OnCommand(kCmdFileSave, [this] { OnSaveCommand(); });
    OnCommand(kCmdFileSaveAs, [this] { OnSaveAsCommand(); });
    InstallProjectCommands(*this);
    SetViews(&m_projectViews);
}

CIhmFrameProjetDoc::~CIhmFrameProjetDoc()
{
    // The project document's own steps run after this part is gone.
    SetViews(nullptr);
    // The simulated clock must not keep a document that is gone.
    if (CIhmWndMagneto* clock = FindWorkshopClock())
        clock->ForgetDocument(this);
    // The program model no longer works on this document.
    if (IFctDocument* model = dynamic_cast<IFctDocument*>(this); model && GetActiveProjetDoc() == model)
        SetActiveProjetDoc(nullptr);
    if (GetFctCompileHost() == &GetCompileHost())
        SetFctCompileHost(nullptr);
}

ICarteFilleConfig* CIhmFrameProjetDoc::GetBoardImage()
{
    if (!m_boardImage)
        if (CProgCarteFille* board = GetCarteFille())
            m_boardImage = std::make_unique<CDocCarteFilleImage>(*board);
    return m_boardImage.get();
}

bool CIhmFrameProjetDoc::OnSaveDocument(const QString& path)
{
    if (!CIhmProjetDoc::OnSaveDocument(path))
        return false;
    if (k52::ui::RecentFileList* recent = k52::ui::CurrentRecentFiles()) {
        recent->Add(path);
        if (IDocSaveHost* host = GetDocFileServices().save)
            host->WriteRecentFiles();
    }
    return true;
}

void CIhmFrameProjetDoc::OnCloseDocument()
{
    CIhmProjetDoc::OnCloseDocument();
    // Link lists and macro pins left by the closed sheets go now.
    gfx::FlushDeferredDeletes();
    if (CIhmMainFrame* frame = GetMainFrame())
        QTimer::singleShot(0, frame, [frame] {
            ActivateAWindowLeft(*frame->MdiArea());
            frame->BuildMenus();
        });
}

bool CIhmFrameProjetDoc::ReadyToClose()
{
    const CFctUserCommandTrace trace(kUserCommandClose);
    SwitchToEdition();
    return SaveModified();
}

void CIhmFrameProjetDoc::OnFileClose()
{
    // Its own command: the program goes once the command has returned.
    if (ReadyToClose())
        k52::ui::CloseDocumentLater(this);
}

void CIhmFrameProjetDoc::CloseNow()
{
    if (ReadyToClose())
        if (k52::ui::DocTemplate* docTemplate = GetDocTemplate())
            docTemplate->CloseDocument(this);
}

int CIhmFrameProjetDoc::GetCommVariant() const
{
    const CDevVexa* controller = GetController();
    return controller ? controller->GetCommVariant() : -1;
}

void CIhmFrameProjetDoc::RedrawViews(int invalidate, int layout)
{
    CIhmProjetDoc::RedrawViews(invalidate != 0, layout != 0);
}

QWidget* CIhmFrameProjetDoc::FindFrame(std::uint32_t viewKind) const
{
    for (k52::ui::View* view : k52::ui::Document::GetViews())
        if (view->GetViewKind() == viewKind)
            return view->GetParentFrame();
    return nullptr;
}

void CIhmFrameProjetDoc::UpdateFrameTexts()
{
    for (k52::ui::View* view : k52::ui::Document::GetViews()) {
        view->OnInitialUpdate();
        if (auto* frame = qobject_cast<CIhmEditFrame*>(view->GetParentFrame()))
            frame->UpdateFrameTitle();
    }
}

// The frame's title is set again whatever changed: the project's own steps
// name the document and clear its flag behind these setters (a path names
// the document after its file; a save clears the flag before the path is
// set), so comparing with the state before would miss the change.
void CIhmFrameProjetDoc::SetPathName(const QString& path)
{
    DocumentBase::SetPathName(path);
    UpdateWindowTitles();
}

void CIhmFrameProjetDoc::SetTitle(const QString& title)
{
    DocumentBase::SetTitle(title);
    UpdateWindowTitles();
}

void CIhmFrameProjetDoc::SetModifiedFlag(bool modified)
{
    DocumentBase::SetModifiedFlag(modified);
    UpdateWindowTitles();
}

// Both frames name the program: a save under another name renames both.
void CIhmFrameProjetDoc::UpdateWindowTitles()
{
    if (CIhmEditFrame* frame = FindEditFrame())
        frame->UpdateFrameTitle();
    if (CIhmMacroFrame* frame = FindMacroFrame())
        frame->UpdateMacroTitle(frame->GetShownMacro());
}

CIhmEditFrame* CIhmFrameProjetDoc::FindEditFrame() const
{
    return qobject_cast<CIhmEditFrame*>(FindFrame(kViewEdit));
}

CIhmMacroFrame* CIhmFrameProjetDoc::FindMacroFrame() const
{
    return qobject_cast<CIhmMacroFrame*>(FindFrame(kViewMacro));
}

void CProjectDocViews::PostEditFrameMessage(std::uint32_t message, int value)
{
    // A posted message: the frame takes it once the caller has returned.
    QPointer<CIhmEditFrame> frame = m_document.FindEditFrame();
    if (frame)
        QTimer::singleShot(0, frame, [frame, message, value] { frame->OnFrameMessage(message, value); });
}

void CProjectDocViews::SetCrossedOut(CBaseObjet* blockGraphic, bool on)
{
    if (auto* graphic = dynamic_cast<CGfxFonction*>(blockGraphic))
        graphic->SetCrossedOut(on);
}

void CProjectDocViews::RedrawViews(bool invalidate, bool)
{
    if (!invalidate)
        return;
    for (k52::ui::View* view : static_cast<k52::ui::Document&>(m_document).GetViews())
        view->update();
}

void CProjectDocViews::UpdateHeaderTexts()
{
    m_document.UpdateFrameTexts();
}

bool CProjectDocViews::RestoreAfterOpen(bool)
{
    // The terminals follow the controller the file names.
    UpdateProgramPlots(m_document, true);
    for (CIhmBaseView* view : DiagramViews()) {
        view->UpdateScrollLayout();
        if (const WindowPlacement* placement = view->GetSavedPlacement(); placement && view->GetParentFrame())
            ApplyWindowPlacement(*view->GetParentFrame(), *placement);
    }
    m_document.ShowFrames();
    // The junction dots are not in the file: they follow the links read,
    // once the terminals have taken their places.
    for (CIhmBaseView* view : DiagramViews())
        view->UpdateJunctionPoints();
    return true;
}

void CProjectDocViews::RefreshAfterSave()
{
    for (CIhmBaseView* view : DiagramViews())
        view->UpdateScrollLayout();
    m_document.UpdateFrameTexts();
}

namespace {
bool g_arrangeFrames = true;
}  // namespace

void CIhmFrameProjetDoc::SetFrameArrangement(bool on)
{
    g_arrangeFrames = on;
}

bool CIhmFrameProjetDoc::IsFrameArrangement()
{
    return g_arrangeFrames;
}

void CIhmFrameProjetDoc::ShowFrames()
{
    if (CIhmEditFrame* frame = FindEditFrame(); frame && frame->EnsureTitleBlockBar() == 1) {
        frame->UpdateProgramHeaderTexts();
        frame->UpdateInfoBarTexts(GetController());
    }
    UpdateFrameTexts();
    if (QWidget* macro = FindFrame(kViewMacro); macro && !AreMacrosLocked())
        macro->show();
    if (QWidget* edit = FindFrame(kViewEdit)) {
        if (!g_arrangeFrames)
            edit->show();
        else if (IsImportDocument())
            edit->showNormal();
        else
            edit->showMaximized();
        if (auto* child = qobject_cast<QMdiSubWindow*>(edit); child && child->mdiArea())
            child->mdiArea()->setActiveSubWindow(child);
    }
    IDocMainFrame* frame = GetDocServices().mainFrame;
    if (!frame)
        return;
    frame->SetCurrentDoc(this);
    if (CIhmProjetDoc::GetProgramType() == kDocProgramFbd)
        frame->ShowFunctionBars(true);
    frame->UpdateStandardBarMode(kStandardBarEdition);
    frame->BuildMenus(0, 0);
}

CIhmFrameProjetDoc* ActiveFrameProject(const CIhmMainFrame* frame)
{
    if (!frame)
        frame = GetMainFrame();
    return frame ? dynamic_cast<CIhmFrameProjetDoc*>(frame->GetActiveDocument()) : nullptr;
}
