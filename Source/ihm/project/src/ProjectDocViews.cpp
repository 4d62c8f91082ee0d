// The diagram views' side of the project document: their records in the
// project file, undo restores, search marks, the refresh timer and the
// working mode.
#include "project/IhmFrameProjetDoc.h"

#include "doc/DocGraph.h"
#include "fct/FctBase.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "project/ProgramEditViews.h"
#include "project/SimulationSettings.h"
#include "project/WorkshopBars.h"
#include "sim/IhmFaceAvantView.h"
#include "views/IhmBaseView.h"
#include "views/IhmEditFrame.h"
#include "views/IhmMacroFrame.h"
#include "views/IhmMacroView.h"

CProjectDocViews::CProjectDocViews(CIhmFrameProjetDoc& document)
    : CEditViewDiagramAutoHost(document), m_document(document)
{
}

std::vector<CIhmBaseView*> CProjectDocViews::DiagramViews() const
{
    return DiagramViewsOf(m_document);
}

void CProjectDocViews::EmptyObjectParts()
{
    for (CIhmBaseView* view : DiagramViews())
        if (view->GetViewKind() != kViewPreview)
            view->ClearView();
}

void CProjectDocViews::StopViewTimer()
{
    for (CIhmBaseView* view : DiagramViews())
        view->StopViewTimer();
}

bool CProjectDocViews::StartViewTimer()
{
    for (CIhmBaseView* view : DiagramViews())
        if (view->IsEditView())
            return view->StartViewTimer();
    return true;
}

void CProjectDocViews::StoreObjectParts(CBaseBuffer& stream)
{
    for (CIhmBaseView* view : DiagramViews()) {
        const std::uint32_t kind = view->GetViewKind();
        if (kind != kViewClone && kind != kViewMacro && kind != kViewPreview)
            view->Serialize(stream);
    }
}

CBaseObjet* CProjectDocViews::GetWindowObjectPart(std::uint32_t kind)
{
    for (CIhmBaseView* view : DiagramViews())
        if (view->GetViewKind() == kind)
            return view;
    return nullptr;
}

IFctBlockList* CProjectDocViews::GetEditedMacroDef()
{
    // Every definition shown once keeps its view in the macro frame: the
    // edited one is the view the frame shows, not the first one made.
    CIhmMacroFrame* frame = m_document.FindMacroFrame();
    CIhmMacroView* view = frame ? AsMacroView(frame->GetActiveView()) : nullptr;
    return view ? view->GetMacroDef() : nullptr;
}

void CProjectDocViews::MacroViewCopyValues()
{
    // A macro view draws its definition's blocks: the macro it shows gives
    // them its running values, or they keep those of the view's opening.
    // The sources of its inputs too: the check of the definitions before the
    // session cleared them, and the view shows its inputs' values through them.
    for (CIhmBaseView* view : DiagramViews())
        if (auto* macroView = dynamic_cast<CIhmMacroView*>(view))
            if (CFctMacro* macro = macroView->GetShownMacro()) {
                macro->CopyInnerInputSources();
                macro->CopyInnerValues();
            }
}

void CProjectDocViews::RedrawBlockLists()
{
    if (CIhmEditFrame* frame = m_document.FindEditFrame())
        frame->RedrawBlockRows();
}

void CProjectDocViews::DropFoundMarks()
{
    for (CIhmBaseView* view : DiagramViews())
        view->RemoveFoundMarks(nullptr);
}

void CProjectDocViews::SetViewsMode(int mode)
{
    for (CIhmBaseView* view : DiagramViews())
        view->UpdateForMode(mode);
    UpdateAnalogInputsForMode(mode);
    // Whatever entered the mode (its button, a write's option, a scenario),
    // the session's monitor thread refreshes at the mode's period.
    if (mode != kDocModeEdition)
        ApplyMonitorRefreshPeriod(m_document);
}

void CProjectDocViews::HighlightFlaggedBlock(CFctMacroDef* definition)
{
    std::vector<CFctBase*> blocks;
    if (definition)
        blocks = BlocksOf(*definition);
    else if (IDocGraph* graph = m_document.GetDocGraph())
        for (IDocBlock* block : graph->GetBlocks())
            if (auto* base = block ? dynamic_cast<CFctBase*>(block->GetObject()) : nullptr)
                blocks.push_back(base);
    for (CIhmBaseView* view : DiagramViews())
        view->HighlightFlaggedBlock(blocks);
}

void CProjectDocViews::ResetAfterSession()
{
    for (CIhmBaseView* view : DiagramViews())
        view->UpdateScrollLayout();
    if (CIhmFaceAvantView* face = GetFrontFaceView())
        face->ClearDisplay();
    // What the session showed in the program's frame goes with it.
    if (CIhmEditFrame* frame = m_document.FindEditFrame())
        frame->UpdateBarsForMode(kDocModeEdition);
}
