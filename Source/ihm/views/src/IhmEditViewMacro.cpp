// The edit view's commands: the selected macro shown or saved into the
// workshop's macro folder, the wiring mode of new links, and zoom with Ctrl
// and the wheel.
#include "views/IhmEditView.h"

#include "base/BaseUserInteraction.h"
#include "dnd/IhmDragSource.h"
#include "doc/DocCommands.h"
#include "doc/DocFctGraph.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "frame/IhmMainFrame.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxSelection.h"
#include "platform/ui/Documents.h"

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

void CIhmEditView::InstallEditViewCommands()
{
    using k52::ui::CommandState;
    for (unsigned command : {editcmd::kWiringTextual, editcmd::kWiringWired}) {
        OnCommand(command, [this, command] { OnWiringMode(command); });
        OnUpdate(command, [this, command](CommandState& state) {
            state.enabled = IsWiringCommandEnabled();
            state.checked = IsWiringCommandChecked(command);
        });
    }
    OnCommand(editcmd::kShowMacro, [this] { OnShowMacro(); });
    OnCommand(editcmd::kSaveMacro, [this] { OnSaveMacro(); });
}

CFctBase* CIhmEditView::GetSelectedMacroBlock()
{
    CIhmProjetDoc* document = GetProjetDoc();
    if (!document || document->AreMacrosLocked() || Selection().GetCount() != 1)
        return nullptr;
    auto* frame = dynamic_cast<CGfxSelection*>(Selection().GetHead());
    auto* graphic = frame ? dynamic_cast<CGfxFonction*>(frame->GetFollower()) : nullptr;
    CFctBase* block = graphic ? graphic->GetGraphicBlock() : nullptr;
    return block && block->GetFamily() == kFamilyMacro ? block : nullptr;
}

void CIhmEditView::OnShowMacro()
{
    CFctBase* block = GetSelectedMacroBlock();
    CIhmProjetDoc* document = GetProjetDoc();
    IDocCommandHost* host = GetDocCommandHost();
    if (!block || !document || !host)
        return;
    // As every other way of showing a macro: in its definition's own view,
    // its frame coming up as this one is.
    CDocFctBlock macroBlock(*block);
    host->ShowMacro(*document, &macroBlock);
}

namespace {

// The export writes the macro block as a drag writes it: the view's
// selection, which holds that one block (the command's state asks for it).
class SelectedMacroBody : public IFctDragSource {
public:
    SelectedMacroBody(CIhmDragSource& source, CGfxGestSelection& selection) : m_source(source), m_selection(selection)
    {
    }
    bool WriteDragData(CBaseBuffer& stream, CBaseObjet*, std::uint32_t totalSize, std::uint8_t purpose) override
    {
        return m_source.WriteDragData(stream, &m_selection, totalSize, purpose);
    }

private:
    CIhmDragSource& m_source;
    CGfxGestSelection& m_selection;
};

}  // namespace

void CIhmEditView::OnSaveMacro()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto* macro = dynamic_cast<CFctMacro*>(GetSelectedMacroBlock());
    CIhmProjetDoc* document = GetProjetDoc();
    if (macro && macro->GetMacroDef() && document) {
        // Blocks ignore the disconnections of the export meanwhile.
        document->SetBuildingMacro(true);
        QString error;
        SelectedMacroBody body(*GetDragSource(), Selection());
        const bool written = macro->GetMacroDef()->ExportToWizardFolder(macro, body, error);
        document->SetBuildingMacro(false);
        if (written) {
            if (CIhmMainFrame* frame = GetMainFrame())
                frame->RefreshFunctionBars();
        } else {
            QApplication::restoreOverrideCursor();
            MessageBoxText(error, kBaseMbOk | kBaseMbIconWarning);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
        document->RefreshFunctionBars();
    }
    QApplication::restoreOverrideCursor();
}

bool CIhmEditView::OnMouseWheel(Qt::KeyboardModifiers modifiers, int delta)
{
    if (!(modifiers & Qt::ControlModifier)) {
        // The platform's scrolling: three lines a notch.
        const int lines = QApplication::wheelScrollLines();
        const int step = VerticalBar()->singleStep() * lines * delta / QWheelEvent::DefaultDeltasPerStep;
        ScrollToPosition(GetScrollPosition() - QPoint(0, step));
        return true;
    }
    if (CIhmMainFrame* frame = GetMainFrame()) {
        // Turned towards the user the sheet goes away.
        if (delta <= 0)
            frame->ZoomOutActiveView();
        else
            frame->ZoomInActiveView();
    }
    return true;
}

bool CIhmEditView::eventFilter(QObject* watched, QEvent* event)
{
    // The frame of the block under the pointer goes with the pointer.
    if (watched == Viewport() && event->type() == QEvent::Leave)
        m_feedback->OnPointerLeft();
    // The wheel over the sheet zooms or scrolls here.
    if (watched == Viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        OnMouseWheel(wheel->modifiers(), wheel->angleDelta().y());
        wheel->accept();
        return true;
    }
    return CIhmFormeView::eventFilter(watched, event);
}
