#include "project/UndoRedoCommand.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include "frame/EditViewState.h"
#include "frame/IhmMainFrame.h"
#include "project/WaitCursorScope.h"
#include "project/IhmFrameProjetDoc.h"

namespace {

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
    void Restore() const
    {
        if (!m_child)
            return;
        m_child->setWindowState(m_state);
        if (!(m_state & (Qt::WindowMaximized | Qt::WindowMinimized)))
            m_child->setGeometry(m_geometry);
        if (QMdiArea* area = m_child->mdiArea())
            area->setActiveSubWindow(m_child);
    }

private:
    QPointer<QMdiSubWindow> m_child;
    QRect m_geometry;
    Qt::WindowStates m_state;
};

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
    if (redo)
        document.Redo();
    else
        document.Undo();
    document.RedrawViews(true, true);
    placement.Restore();
}
