// Which of the edit view's macro commands the edit frame enables, and the
// blocks its block list shows.
#include "views/IhmEditFrame.h"

#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxSelection.h"
#include "views/IhmBaseView.h"
#include "views/IhmBlocBarreFonct.h"

namespace {
// The objects the selection frames of the view watch.
std::vector<CGfxObjet*> SelectedObjects(CIhmBaseView& view)
{
    std::vector<CGfxObjet*> objects;
    // The selection holds selection frames, not the objects themselves. Each frame's direct
    // followers are collected and those that are graphic objects are kept, so one frame can add
    // several entries or none.
    for (CBaseObjet* element : view.Selection().Elements()) {
        auto* frame = dynamic_cast<CGfxSelection*>(element);
        if (!frame)
            continue;
        CBaseGestObjet followers;
        CollectAbonnes(frame, followers, gfx::kDirectFollowers, 0);
        for (CBaseObjet* follower : followers.Elements())
            if (CGfxObjet* graphic = AsGfx(follower))
                objects.push_back(graphic);
        followers.RemoveAll();
    }
    return objects;
}

CFctBase* BlockOf(CGfxObjet* graphic)
{
    // A null graphic, or one that is not a block's picture, gives null, so callers can pass any
    // selected object.
    auto* block = dynamic_cast<CGfxFonction*>(graphic);
    return block ? block->GetGraphicBlock() : nullptr;
}

}  // namespace

bool CIhmEditFrame::CanCreateMacro() const
{
    CIhmProjetDoc* document = GetProjetDoc();
    CIhmBaseView* view = GetFirstPane();
    if (!document || !view || document->AreMacrosLocked() || view->Selection().GetCount() == 0)
        return false;
    // Objects without a block do not stand in the way, but a single unsuitable block refuses the
    // whole selection: of three blocks, one with a physical output is enough for false.
    for (CGfxObjet* object : SelectedObjects(*view))
        if (CFctBase* block = BlockOf(object); block && (block->IsMacroType() || block->HasPhysicalOutput()))
            return false;
    return true;
}

CFctBase* CIhmEditFrame::SelectedSingleMacro() const
{
    CIhmProjetDoc* document = GetProjetDoc();
    CIhmBaseView* view = GetFirstPane();
    // The first pane itself must be the active view, so the answer is null while the parameter
    // list or the second pane is active.
    if (!document || !view || document->AreMacrosLocked() || document->IsImportDocument()
        || GetActiveView() != view || view->Selection().GetCount() != 1)
        return nullptr;
    const std::vector<CGfxObjet*> objects = SelectedObjects(*view);
    // One selection frame may still lead to several objects, hence the second count.
    CFctBase* block = objects.size() == 1 ? BlockOf(objects.front()) : nullptr;
    return block && block->GetFamily() == kFamilyMacro ? block : nullptr;
}

bool CIhmEditFrame::CanShowMacro() const
{
    return SelectedSingleMacro() != nullptr;
}

bool CIhmEditFrame::CanSaveMacro() const
{
    // A null result passes through the cast and ends as false below.
    auto* macro = dynamic_cast<CFctMacro*>(SelectedSingleMacro());
    CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    // The definition needs an identifier that the macro list does not hold yet, so a name already
    // in the list cannot be saved again from here.
    return definition && !definition->GetIdentifier().isEmpty()
           && !CFctMacroList::Instance().HasName(definition->GetIdentifier());
}

std::vector<CFctBase*> CIhmEditFrame::CollectParamBlocks() const
{
    CIhmProjetDoc* document = GetProjetDoc();
    // The leading colons are needed: without them the name would mean this member, which hides the
    // free function.
    return document ? ::CollectParamBlocks(*document) : std::vector<CFctBase*>{};
}
