// The palette's view of the program model: the palette models and wizards
// of a tab, with the states the active document gives them.
#include "toolbars/IhmPaletteSource.h"

#include "dev/DevBarre.h"
#include "fct/FctBase.h"
#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctGestModele.h"
#include "fct/FctMacroList.h"
#include "fct/FctWizardFolder.h"
#include "fct/FctServices.h"
#include "fct/FctWizard.h"
#include "gfx/GfxObjet.h"

namespace {

constexpr std::int32_t kButtonWizard = 2;

class CModelPaletteSource : public IIhmPaletteSource {
public:
    std::vector<sPaletteEntry> EntriesOf(CDevBarreFonctionsOnglet& tab) override
    {
        CFctGestModele& models = CFctGestModele::Instance();
        CBaseGestObjet blocks;
        CBaseGestObjet wizards;
        models.CollectByBar(blocks, &tab, tab.type != CDevBarreFonctionsOnglet::kUser);
        // The wizards that this tab owns, user tabs included.
        for (CBaseObjet* element : models.GetWizardList().Elements())
            if (auto* wizard = dynamic_cast<CFctBaseWizard*>(element); wizard && wizard->HasOwner(&tab))
                wizards.Add(wizard);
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

    bool IsMacroModel(CBaseObjet* object) override
    {
        auto* block = dynamic_cast<CFctBase*>(object);
        return block && block->GetFamily() == kFamilyMacro;
    }

    QString NameOf(CBaseObjet* object) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(object);
        QString name;
        if (macro)
            macro->GetTitle(name);
        return name;
    }

    QString IdentifierOf(CBaseObjet* object) override
    {
        auto* wizard = dynamic_cast<CFctBaseWizard*>(object);
        return wizard ? GetWizardSortName(*wizard) : QString();
    }

    void ForgetTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) override
    {
        if (auto* block = dynamic_cast<CFctBase*>(object))
            block->RemoveOwner(&tab);
        else if (auto* wizard = dynamic_cast<CFctBaseWizard*>(object))
            wizard->RemoveOwner(&tab);
    }

    void DestroyMacro(CBaseObjet* object) override
    {
        auto* macro = dynamic_cast<CFctWizardMacro*>(object);
        if (!macro)
            return;
        const std::uint16_t number = macro->GetWizardId();
        const QString identifier = GetWizardSortName(*macro);
        // Its buttons on the user tabs go first.
        for (const auto& tab : GetDevBarrePersonnalisee().Onglets()) {
            if (tab->HasWizardBouton(identifier, kButtonWizard) || tab->HasBouton(number, kButtonWizard)) {
                macro->RemoveOwner(tab.get());
                tab->RemoveWizardBouton(identifier, kButtonWizard);
                tab->RemoveBouton(number, kButtonWizard);
            }
        }
        // Only a real macro folder of the library is ever deleted.
        QString folder = macro->GetFolder();
        while (folder.endsWith(u'/') || folder.endsWith(u'\\'))
            folder.chop(1);
        if (IsValidMacroIdentifier(identifier))
            RemoveWizardFolder(folder);
        CFctMacroList::Instance().Remove(CFctMacroList::Instance().FindKeyByName(identifier));
        CFctGestModele::Instance().RemoveWizard(macro);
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
