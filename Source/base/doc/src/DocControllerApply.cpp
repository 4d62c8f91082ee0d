// A new controller applied to the document and the refresh helpers of its
// frames, bars and macro views.
#include "doc/IhmProjetDoc.h"

#include "base/BaseAppState.h"

namespace {

constexpr int kStandardBarEdition = 3;
constexpr int kMacroFrameHasMacros = 8;

}  // namespace

// The steps run left to right and the first one that fails ends the chain. A false from
// RefreshLayout or a later step comes after ChangeController has succeeded, so a caller must not
// read false as "nothing changed".
bool CIhmProjetDoc::ApplyController(const CDevVexa& description, bool withExtensions)
{
    if (!ChangeController(description, withExtensions) || !RefreshLayout() || !ShowViewsAfterChange() ||
        !ResetPrintTexts())
        return false;
    const IBaseAppState* state = GetBaseAppState();
    // The host is optional here: without one the language is not sent and the call still succeeds.
    // Without an application state the language index falls back to 0.
    if (IDocCommandHost* host = GetDocCommandHost())
        host->SetDaughterBoardLanguage(*this, state ? state->GetLanguageIndex() : 0);
    return true;
}

bool CIhmProjetDoc::ShowViewsAfterChange()
{
    IDocMainFrame* frame = GetDocServices().mainFrame;
    if (frame && m_programType == kDocProgramFbd)
        frame->ShowFunctionBars(true);
    if (IDocCommandHost* host = GetDocCommandHost()) {
        // The callback holds its own copy of the frame pointer, so it does not depend on this
        // function's locals when the host runs it.
        host->ShowFramesAfterChange(*this, !m_import, [frame] {
            if (frame)
                frame->PostCommand(kDocCmdViewShown);
        });
    }
    if (frame)
        frame->UpdateStandardBarMode(kStandardBarEdition);
    UpdateMacroState();
    return true;
}

bool CIhmProjetDoc::RefreshLayout()
{
    IDocCommandHost* host = GetDocCommandHost();
    // A missing host or a hidden edit frame counts as failure, which makes ApplyController stop
    // before the views are shown.
    if (!host || !host->IsActiveEditFrameVisible(*this))
        return false;
    UpdateHeaderTexts();
    ShowSlotsMetier();
    RefreshFunctionBars();
    host->LayoutEditFrame(*this);
    return true;
}

void CIhmProjetDoc::RefreshFunctionBars()
{
    if (m_toolbarFrozen)
        return;
    if (IDocMainFrame* frame = GetDocServices().mainFrame)
        frame->RefreshFunctionBars();
}

void CIhmProjetDoc::UpdateHeaderTexts()
{
    if (m_views)
        m_views->UpdateHeaderTexts();
}

void CIhmProjetDoc::UpdateTitle()
{
    // The header reads the title that FormatTitle gives.
    UpdateHeaderTexts();
}

void CIhmProjetDoc::UpdateFrameTitles()
{
    if (IDocCommandHost* host = GetDocCommandHost())
        host->UpdateFrameTitles(*this);
}

void CIhmProjetDoc::UpdateMacroState()
{
    IDocCommandHost* host = GetDocCommandHost();
    // Locked macros leave the macro frame in the state it had; they do not reset it to 0.
    if (m_macrosLocked || !host)
        return;
    const bool hasMacros = m_graph && m_graph->HasMacroBlocks();
    // The && binds tighter than the ?:, so 8 needs both macros in the graph and no import running.
    // A graph with macros during an import gives 0.
    host->SetMacroFrameState(*this, hasMacros && !m_import ? kMacroFrameHasMacros : 0);
}

void CIhmProjetDoc::ShowMacroView(IDocMacroView* view, IDocBlock* macroBlock)
{
    IDocCommandHost* host = GetDocCommandHost();
    if (m_macrosLocked || m_import || !host || !view)
        return;
    host->ShowMacroView(*this, view, macroBlock);
}

// Returns true even without a host, so this step cannot make ApplyController fail.
bool CIhmProjetDoc::ResetPrintTexts()
{
    const IBaseAppState* state = GetBaseAppState();
    if (IDocCommandHost* host = GetDocCommandHost())
        host->SetPrintTexts(*this, state ? state->GetDefaultPrintTexts() : QStringList());
    return true;
}

void CIhmProjetDoc::ResetPrintRefSettings()
{
    if (IDocCommandHost* host = GetDocCommandHost())
        host->ResetPrintRefSettings(*this);
}
