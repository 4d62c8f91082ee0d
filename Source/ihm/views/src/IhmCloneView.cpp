/*
 * Gives an edit view a second pane that works on the same program. The pane holds almost no state
 * of its own: its getters answer with the master view's objects, so both panes share one
 * selection, one lock, one plot list and one drag source. The grid is the exception, because the
 * pane keeps its own and copies the master's sheet into it at the first update, before each paint
 * and after each sheet change. The first update also changes the source view named in the master's
 * drag source, and the destructor puts it back. Without a master it works as an ordinary edit
 * view.
 */
#include "views/IhmCloneView.h"

#include "fct/FctServices.h"
#include "frame/MenuBuilder.h"
#include "gfx/IhmGrille.h"
#include "platform/ui/Documents.h"

namespace {

// The active document's edit view: the first of its views of the edit kind.
CIhmEditView* ActiveDocumentEditView()
{
    auto* document = dynamic_cast<k52::ui::Document*>(GetActiveProjetDoc());
    if (!document)
        return nullptr;
    // The cast also accepts classes derived from the edit view, the clone pane among them, so the
    // kind has to match as well.
    for (k52::ui::View* view : document->GetViews())
        if (CIhmEditView* edit = AsEditView(view); edit && edit->GetViewKind() == kViewEdit)
            return edit;
    return nullptr;
}

}  // namespace

CIhmCloneView::CIhmCloneView(CIhmEditView* master, QWidget* parent)
    : CIhmEditView(parent), m_master(master ? master : ActiveDocumentEditView())
{
    // The base constructor has already set the edit view's kind, so this call must come after it.
    SetKind(kKind);
}

CIhmCloneView::~CIhmCloneView()
{
    // Records written from the master name it as their source again.
    if (m_master) {
        CIhmDragSource* source = m_master->GetDragSource();
        // The qualified call reaches this pane's own drag source; the plain getter would return
        // the master's. If the record no longer names this pane, it is left alone.
        if (source->GetSourceView() == CIhmDragAndDrop::GetDragSource()->GetSourceView())
            source->SetSourceView(m_masterSourceView);
    }
}

void CIhmCloneView::OnInitialUpdate()
{
    if (IsDrawEnabled())
        return;
    FollowMasterSheet();
    CIhmEditView::OnInitialUpdate();
    // From now on records written from either pane carry this pane's kind.
    if (m_master && m_master != this) {
        CIhmDragSource* shared = m_master->GetDragSource();
        m_masterSourceView = shared->GetSourceView();
        shared->SetSourceView(CIhmDragAndDrop::GetDragSource()->GetSourceView());
    }
    SetDrawEnabled(true);
    UpdateScrollLayout();
}

void CIhmCloneView::FollowMasterSheet()
{
    if (!m_master || m_master == this)
        return;
    const CIhmGrille& shared = *m_master->GetGrille();
    // The qualified call avoids the forwarding getter, which would return the master's grid and
    // make this a copy onto itself.
    CIhmGrille& own = *CIhmBaseView::GetGrille();
    own.SetBackColour(shared.GetBackColour());
    own.SetGridVisible(shared.IsGridVisible());
    const BaseRect& sheet = shared.GetRect();
    const BaseRect& drawn = own.GetRect();
    // This runs on every paint, so the sheet is set only when an edge differs. The base version is
    // called because this class's own SetSheetRect goes to the master and then comes back here.
    if (sheet.left != drawn.left || sheet.top != drawn.top || sheet.right != drawn.right
        || sheet.bottom != drawn.bottom)
        CIhmBaseView::SetSheetRect(sheet, false);
}

void CIhmCloneView::OnPaintViewport(QPaintEvent& event)
{
    // Catches sheet changes made through the master alone, before anything is drawn.
    FollowMasterSheet();
    CIhmEditView::OnPaintViewport(event);
}

void CIhmCloneView::SetSheetRect(const BaseRect& rect, bool scrollToEdge)
{
    // One sheet: the master's changes and this pane follows it.
    if (m_master && m_master != this) {
        m_master->SetSheetRect(rect, scrollToEdge);
        FollowMasterSheet();
        return;
    }
    CIhmEditView::SetSheetRect(rect, scrollToEdge);
}

// --- the master's state; without a master the pane keeps its own ----------------------

#define K52_CLONE_FORWARD(Type, Name, Base)                                  \
    Type CIhmCloneView::Name()                                               \
    {                                                                        \
        return m_master && m_master != this ? m_master->Name() : Base::Name(); \
    }

// The test against this pane in the macro matters: a pane that was its own master would call the
// same getter without end. State that both panes must share needs a line here, otherwise each pane
// answers with its own.
K52_CLONE_FORWARD(CIhmGrille*, GetGrille, CIhmEditView)
K52_CLONE_FORWARD(CIhmBaseView&, StateOwner, CIhmEditView)
K52_CLONE_FORWARD(CIhmFormeView&, ShapeStateOwner, CIhmEditView)
K52_CLONE_FORWARD(CGfxGestObjet*, GetPlotList, CIhmEditView)
K52_CLONE_FORWARD(int*, GetCursorOnPinFlag, CIhmEditView)
K52_CLONE_FORWARD(CGfxGestSelection*, GetDragSelection, CIhmEditView)
K52_CLONE_FORWARD(CGfxGestSelection*, GetSelection, CIhmEditView)
K52_CLONE_FORWARD(CGfxGestVue*, GetViewManager, CIhmEditView)
K52_CLONE_FORWARD(CIhmDragSource*, GetDragSource, CIhmEditView)
K52_CLONE_FORWARD(BasePoint*, GetDragPoint, CIhmEditView)
K52_CLONE_FORWARD(BasePoint*, GetAnchor, CIhmEditView)
K52_CLONE_FORWARD(CIhmDragRect*, GetDragRects, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetContentKind, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetSourceWindow, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetSourceKind, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetSourceMainWindow, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetDropEffect, CIhmEditView)
K52_CLONE_FORWARD(std::uint32_t*, GetKeyState, CIhmEditView)
K52_CLONE_FORWARD(std::recursive_mutex*, GetLock, CIhmEditView)
K52_CLONE_FORWARD(int*, GetDragEntered, CIhmEditView)
K52_CLONE_FORWARD(int*, GetDropAllowed, CIhmEditView)

#undef K52_CLONE_FORWARD
