// The palette's view of the program model: the palette models and wizards
// of a tab, with the states the active document gives them.
#include "toolbars/IhmPaletteSource.h"

#include "dev/DevBarre.h"
#include "fct/FctBase.h"
#include "fct/FctGestModele.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "gfx/GfxObjet.h"

namespace {

class CModelPaletteSource : public IIhmPaletteSource {
public:
    std::vector<sPaletteEntry> EntriesOf(CDevBarreFonctionsOnglet& tab) override
    {
        CFctGestModele& models = CFctGestModele::Instance();
        CBaseGestObjet blocks;
        CBaseGestObjet wizards;
        models.CollectByBar(blocks, &tab, tab.type != CDevBarreFonctionsOnglet::kUser);
        models.CollectWizardsOfTab(wizards, tab.id);
        // The document takes out what it may not be offered.
        if (IFctDocument* document = GetActiveProjetDoc()) {
            models.UpdatePaletteStates(blocks, document);
            models.UpdateWizardStates(wizards, document);
        }
        std::vector<sPaletteEntry> entries;
        for (CBaseObjet* element : blocks.Elements()) {
            auto* block = dynamic_cast<CFctBase*>(element);
            if (!block)
                continue;
            sPaletteEntry entry;
            entry.object = block;
            entry.number = block->GetType();
            entry.hidden = block->GetRemoved() == 1;
            entry.caption = entry.tooltip = block->GetName();
            entry.picture = block->GetIconBitmap();
            entries.push_back(entry);
        }
        for (CBaseObjet* element : wizards.Elements()) {
            auto* wizard = dynamic_cast<CFctBaseWizard*>(element);
            if (!wizard)
                continue;
            sPaletteEntry entry;
            entry.object = wizard;
            entry.wizard = true;
            entry.number = wizard->GetWizardId();
            entry.hidden = !wizard->IsOffered();
            entry.tooltip = wizard->GetTooltip();
            entry.picture = wizard->GetBitmap();
            entries.push_back(entry);
        }
        return entries;
    }

    bool IsAvailable(CBaseObjet* object) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            return !block->IsUnavailable();
        if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object))
            return wizard->IsOffered();
        return false;
    }

    CGfxObjet* CreateDragGraphic(CBaseObjet* object) override
    {
        // Wizard graphics come with the diagram views.
        auto* block = dynamic_cast<CFctBase*>(object);
        return block ? dynamic_cast<CGfxObjet*>(block->CreateGfxFonction()) : nullptr;
    }
};

}  // namespace

IIhmPaletteSource& GetModelPaletteSource()
{
    static CModelPaletteSource source;
    return source;
}
