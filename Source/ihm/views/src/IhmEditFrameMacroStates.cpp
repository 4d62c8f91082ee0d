// Which of the edit view's macro commands the edit frame enables, and the
// blocks its block list shows.
#include "views/IhmEditFrame.h"

#include <cstring>

#include "app/BaseRessources.h"
#include "base/BaseAbonne.h"
#include "doc/IhmProjetDoc.h"
#include "fct/FctBase.h"
#include "fct/FctGraphe.h"
#include "fct/FctMacro.h"
#include "fct/FctMacroDef.h"
#include "fct/FctMacroList.h"
#include "gfx/GfxEvents.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxSelection.h"
#include "views/IhmBaseView.h"

namespace {
constexpr std::uint32_t kTextNoParameters = 38129;
// The model word that hides an inner block while the macros are locked.
constexpr std::size_t kHiddenInLockedMacroOffset = 36848;

// The objects the selection frames of the view watch.
std::vector<CGfxObjet*> SelectedObjects(CIhmBaseView& view)
{
    std::vector<CGfxObjet*> objects;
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
    auto* block = dynamic_cast<CGfxFonction*>(graphic);
    return block ? block->GetGraphicBlock() : nullptr;
}

bool IsHiddenInLockedMacro(CFctBase& block)
{
    const BlockModelRecord* model = block.GetModel();
    if (!model || !block.IsInMacro())
        return false;
    std::uint32_t word = 0;
    std::memcpy(&word, reinterpret_cast<const std::uint8_t*>(model) + kHiddenInLockedMacroOffset, sizeof word);
    return word == 1;
}
}  // namespace

bool CIhmEditFrame::CanCreateMacro() const
{
    CIhmProjetDoc* document = GetProjetDoc();
    auto* view = dynamic_cast<CIhmBaseView*>(GetFirstPane());
    if (!document || !view || document->AreMacrosLocked() || view->Selection().GetCount() == 0)
        return false;
    for (CGfxObjet* object : SelectedObjects(*view))
        if (CFctBase* block = BlockOf(object); block && (block->IsMacroType() || block->HasPhysicalOutput()))
            return false;
    return true;
}

CFctBase* CIhmEditFrame::SelectedSingleMacro() const
{
    CIhmProjetDoc* document = GetProjetDoc();
    auto* view = dynamic_cast<CIhmBaseView*>(GetFirstPane());
    if (!document || !view || document->AreMacrosLocked() || document->IsImportDocument()
        || GetActiveView() != view || view->Selection().GetCount() != 1)
        return nullptr;
    const std::vector<CGfxObjet*> objects = SelectedObjects(*view);
    CFctBase* block = objects.size() == 1 ? BlockOf(objects.front()) : nullptr;
    return block && block->GetFamily() == kFamilyMacro ? block : nullptr;
}

bool CIhmEditFrame::CanShowMacro() const
{
    return SelectedSingleMacro() != nullptr;
}

bool CIhmEditFrame::CanSaveMacro() const
{
    auto* macro = dynamic_cast<CFctMacro*>(SelectedSingleMacro());
    CFctMacroDef* definition = macro ? macro->GetMacroDef() : nullptr;
    return definition && !definition->GetIdentifier().isEmpty()
           && !CFctMacroList::Instance().HasName(definition->GetIdentifier());
}

std::vector<CFctBase*> CIhmEditFrame::CollectParamBlocks() const
{
    std::vector<CFctBase*> blocks;
    CIhmProjetDoc* document = GetProjetDoc();
    auto* graph = document ? dynamic_cast<CFctGraphe*>(document->GetGraphe()) : nullptr;
    if (!graph)
        return blocks;
    CBaseGestObjet found;
    graph->CollectByFamily(found, 0);
    const QString noParameters = LoadShellString(kTextNoParameters);
    for (CBaseObjet* element : found.Elements()) {
        auto* block = dynamic_cast<CFctBase*>(element);
        if (!block)
            continue;
        if (block->GetParamSummary() == noParameters && block->IsCommentTextEmpty())
            continue;
        if (document->AreMacrosLocked() && IsHiddenInLockedMacro(*block))
            continue;
        blocks.push_back(block);
    }
    found.RemoveAll();
    return blocks;
}
