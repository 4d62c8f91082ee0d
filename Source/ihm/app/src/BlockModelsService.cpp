#include "app/BlockModelsService.h"

#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctCatalogueTextes.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctModelBlock.h"
#include "fct/FctModelList.h"

#include <memory>
#include <vector>

CBlockModelsService::CBlockModelsService()
{
    SetFctModelListLookup([](std::uint16_t type) { return CFctGestModele::Instance().FindByType(type); });
}

CBlockModelsService::~CBlockModelsService()
{
    SetFctModelListLookup(nullptr);
}

void CBlockModelsService::LoadWizards()
{
    CFctGestWizard::Instance().LoadAll();
}

void CBlockModelsService::TakeOverWizards()
{
    CFctGestModele::Instance().SyncWizards();
}

void CBlockModelsService::BuildPalette()
{
    CFctGestModele::Instance().Build();
}

void CBlockModelsService::ReleaseAtExit()
{
    DeleteAllListsAbonne();
    CFctMacroList::Instance().RemoveAll();
    CFctGestModele& palette = CFctGestModele::Instance();
    palette.Clear();
    palette.ClearWizardList();
}

bool CBlockNameCatalogueService::Load()
{
    std::vector<std::unique_ptr<CFctBase>> madeForTheRead;
    // The texts belong to the type, whichever of its blocks takes them: a
    // type the palette does not show takes them through a block made for the
    // time of the read; a type that no block class shows (the compiler's own)
    // reads its entry with its model's pins and keeps no texts.
    CFctCatalogueTextes catalogue([&madeForTheRead](std::uint16_t type) -> CFctBase* {
        if (CFctBase* model = CFctGestModele::Instance().FindByType(type))
            return model;
        std::unique_ptr<CFctBase> made;
        if (HasStandardBlockClass(type))
            made.reset(CFctGestFonction::CreateFonction(type));
        else if (auto model = std::make_unique<CFctModelBlock>(type); model->LoadModel())
            made = std::move(model);
        CFctBase* block = made.get();
        if (made)
            madeForTheRead.push_back(std::move(made));
        return block;
    });
    const bool loaded = catalogue.Load() == 1;
    for (const std::unique_ptr<CFctBase>& block : madeForTheRead)
        block->FreeModel();
    return loaded;
}
