#include "project/UndoRedoCommand.h"

#include <map>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPoint>
#include <QPointer>

#include "doc/DocCommands.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "frame/EditViewState.h"
#include "frame/IhmMainFrame.h"
#include "frame/MenuBuilder.h"
#include "project/IhmFrameProjetDoc.h"
#include "project/ProgramEditViews.h"
#include "project/ProjectCommandHost.h"
#include "project/WaitCursorScope.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"

namespace {

constexpr std::uint16_t kNoMacro = 0xFFFF;
constexpr std::uint16_t kMacroNumberMask = 0xFF00;

// The active child frame's place, put back after the views were rebuilt.
class ChildPlacement {
public:
    explicit ChildPlacement(CIhmMainFrame* frame)
    {
        auto* area = frame ? frame->findChild<QMdiArea*>() : nullptr;
        m_child = area ? area->activeSubWindow() : nullptr;
        if (m_child) {
            m_geometry = m_child->geometry();
            m_state = m_child->windowState();
        }
    }
    QMdiSubWindow* Child() const { return m_child; }
    void Restore() const
    {
        if (!m_child)
            return;
        // A macro frame that went back to its first view stays hidden; the
        // frame shown in its place (the edit frame) takes its place, as
        // large as it was.
        QMdiSubWindow* child = m_child;
        if (child->isHidden()) {
            QMdiArea* area = child->mdiArea();
            child = nullptr;
            for (QMdiSubWindow* shown : area ? area->subWindowList(QMdiArea::ActivationHistoryOrder)
                                             : QList<QMdiSubWindow*>{})
                if (!shown->isHidden())
                    child = shown;
            if (!child)
                return;
        }
        // A minimised macro frame (its close minimises it) hands the frame
        // shown in its place nothing: that one keeps its own place.
        const bool keepsItsOwnPlace = child != m_child.data() && (m_state & Qt::WindowMinimized);
        if (!keepsItsOwnPlace) {
            child->setWindowState(m_state);
            if (!(m_state & (Qt::WindowMaximized | Qt::WindowMinimized)))
                child->setGeometry(m_geometry);
        }
        if (QMdiArea* area = child->mdiArea())
            area->setActiveSubWindow(child);
    }

private:
    QPointer<QMdiSubWindow> m_child;
    QRect m_geometry;
    Qt::WindowStates m_state;
};

// The zoom and scroll of each macro view, by its definition's key. The step
// reloads the definitions, whose views come back new at 1:1 and scrolled to
// the top: each is put back where the person left it, as the program's view
// stays.
class MacroViewPlaces {
public:
    explicit MacroViewPlaces(const std::vector<CIhmBaseView*>& views)
    {
        for (CIhmBaseView* view : views)
            if (CFctMacroDef* definition = DefinitionOf(view))
                m_places[definition->GetKey()] = {view->GetZoomLevel(), view->GetScrollPosition()};
    }
    void Restore(const std::vector<CIhmBaseView*>& views) const
    {
        for (CIhmBaseView* view : views) {
            CFctMacroDef* definition = DefinitionOf(view);
            const auto place = definition ? m_places.find(definition->GetKey()) : m_places.end();
            if (place == m_places.end())
                continue;
            if (view->GetZoomLevel() != place->second.zoomLevel)
                view->SetZoomLevel(place->second.zoomLevel);
            view->ScrollToPosition(place->second.scroll);
        }
    }

private:
    struct Place {
        int zoomLevel = 0;
        QPoint scroll;
    };
    static CFctMacroDef* DefinitionOf(CIhmBaseView* view)
    {
        CIhmMacroView* macroView = AsMacroView(view);
        return macroView ? macroView->GetMacroDef() : nullptr;
    }
    std::map<std::uint16_t, Place> m_places;
};

// The number of the macro block the macro frame shows, kNoMacro when none.
std::uint16_t ShownMacroNumber(CIhmMacroFrame* frame)
{
    CIhmMacroView* view = frame && frame->isVisible() ? AsMacroView(frame->GetActiveView()) : nullptr;
    CFctMacro* macro = view ? view->GetShownMacro() : nullptr;
    return macro ? macro->GetNumber() : kNoMacro;
}

// After the step the macro view shows its macro again by number; when that
// macro is gone the macro frame goes back to its first view.
void ShowMacroAgain(CIhmFrameProjetDoc& document, std::uint16_t number)
{
    CIhmMacroFrame* frame = document.FindMacroFrame();
    if (!frame || number == kNoMacro)
        return;
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetGraphe());
    auto* macro = graph ? dynamic_cast<CFctMacro*>(graph->FindFonction(number, kMacroNumberMask)) : nullptr;
    if (macro && macro->GetMacroDef())
        ShowMacroInDocument(document, *macro);
    else
        frame->ReturnToMainView(nullptr);
}

// The views leave any gesture: the objects they point at may not survive
// the step.
void PrepareViews(const std::vector<CIhmBaseView*>& views)
{
    for (CIhmBaseView* view : views) {
        view->ResetEditState();
        view->SetFoundObject(nullptr);
    }
}

// Junction dots, the scroll extent from the sheet, and a full repaint; the
// front face draws its own.
void RefreshView(CIhmBaseView& view)
{
    if (view.GetViewKind() == kViewFrontFace)
        return;
    view.UpdateJunctionPoints();
    view.UpdateScrollSizes();
    view.Viewport()->update();
}

// The macro frame that was active before the step is again, unless its
// macro went.
void ActivateMacroFrameAgain(CIhmFrameProjetDoc& document, CIhmMacroFrame& macroFrame, bool redo)
{
    QMdiArea* area = macroFrame.mdiArea();
    auto* graph = dynamic_cast<CFctGraphe*>(document.GetGraphe());
    if (macroFrame.isHidden()) {
        // Its macro went: the program's edit frame takes its place.
        if (CIhmEditFrame* edit = document.FindEditFrame(); edit && area)
            area->setActiveSubWindow(edit);
    } else if (!redo && graph && !graph->MacroDefs().empty()) {
        if (macroFrame.isMinimized())
            macroFrame.showNormal();
        if (area)
            area->setActiveSubWindow(&macroFrame);
    }
}

}  // namespace

void RunUndoRedo(CIhmFrameProjetDoc& document, bool redo)
{
    WaitCursorScope wait;
    if (document.GetMode() != kDocModeEdition)
        return;
    CIhmMainFrame* frame = GetMainFrame();
    if (frame) {
        auto* view = dynamic_cast<const IEditViewState*>(frame->GetActiveChild().viewCommands);
        if (view && view->HasInPlaceEditor()) {
            // The editor's typing is undone, not a step of the diagram.
            if (!redo)
                const_cast<IEditViewState*>(view)->UndoInPlaceEdit();
            return;
        }
    }
    const ChildPlacement placement(frame);
    CIhmMacroFrame* macroFrame = document.FindMacroFrame();
    const bool macroFrameActive = macroFrame && placement.Child() == macroFrame;
    const std::vector<CIhmBaseView*> before = DiagramViewsOf(document);
    std::vector<QPointer<CIhmBaseView>> noted;
    for (CIhmBaseView* view : before)
        noted.emplace_back(view);
    PrepareViews(before);
    const MacroViewPlaces macroPlaces(before);
    const std::uint16_t shownMacro = ShownMacroNumber(macroFrame);

    if (redo)
        document.Redo();
    else
        document.Undo();

    if (redo) {
        // Undo's restore refreshed the edit frame itself; redo's did not.
        if (IDocCommandHost* host = GetDocCommandHost())
            host->RefreshEditFrame(document);
        // The views there were before the step, less the macro views of an
        // imported program.
        for (const QPointer<CIhmBaseView>& view : noted)
            if (view && !(document.IsImportDocument() && view->GetViewKind() == kViewMacro))
                RefreshView(*view);
    } else {
        for (CIhmBaseView* view : DiagramViewsOf(document))
            RefreshView(*view);
    }
    ShowMacroAgain(document, shownMacro);
    document.UpdateMacroState();
    // The program restored may stand on another controller, whose blocks
    // the palette offers.
    document.RefreshFunctionBars();

    placement.Restore();
    if (macroFrameActive && macroFrame)
        ActivateMacroFrameAgain(document, *macroFrame, redo);
    macroPlaces.Restore(DiagramViewsOf(document));
}
