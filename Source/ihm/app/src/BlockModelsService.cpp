#include "app/BlockModelsService.h"

#include "base/BaseAbonne.h"
#include "dev/DevBarrePersonnalisee.h"
#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctBlocksOf.h"
#include "fct/FctCatalogueTextes.h"
#include "fct/FctGestModele.h"
#include "fct/FctGestWizard.h"
#include "fct/FctMacroList.h"
#include "fct/FctModelList.h"

#include <memory>
#include <optional>
#include <unordered_map>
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
    // No window to stand over yet: a damaged folder is told over the main
    // window once it shows.
    CFctGestWizard& library = CFctGestWizard::Instance();
    library.HoldReports();
    library.LoadAll();
}

void CBlockModelsService::ShowWizardReports()
{
    CFctGestWizard::Instance().ShowHeldReports();
}

void CBlockModelsService::TakeOverWizards()
{
    CFctGestModele::Instance().SyncWizards();
}

void CBlockModelsService::BuildPalette()
{
    CFctGestModele::Instance().Build();
    // The user tabs read from the last run's settings show their blocks and
    // macros from the start, before any program is opened or created; the
    // buttons of macros gone from the library go.
    CDevBarrePersonnalisee& userTabs = GetDevBarrePersonnalisee();
    userTabs.RemoveMissingWizards();
    userTabs.AssignOngletsToModels();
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
    // keeps no texts, and only its model's pin counts are read for its entry.
    // Every entry looks its type up: the model list is indexed once, the first
    // model of a type kept as the list's own search finds it.
    std::unordered_map<std::uint16_t, CFctBase*> models;
    for (CFctBase* model : BlocksOf(CFctGestModele::Instance()))
        models.emplace(model->GetType(), model);
    const auto takesTheTexts = [&madeForTheRead, &models](std::uint16_t type) -> CFctBase* {
        if (const auto found = models.find(type); found != models.end())
            return found->second;
        if (!HasStandardBlockClass(type))
            return nullptr;
        std::unique_ptr<CFctBase> made(CFctGestFonction::CreateFonction(type));
        CFctBase* block = made.get();
        if (made)
            madeForTheRead.push_back(std::move(made));
        return block;
    };
    const auto withoutClass = [](std::uint16_t type) -> std::optional<FctPinCounts> {
        return HasStandardBlockClass(type) ? std::nullopt : ReadModelPinCounts(type);
    };
    CFctCatalogueTextes catalogue(takesTheTexts, withoutClass);
    const bool loaded = catalogue.Load() == 1;
    for (const std::unique_ptr<CFctBase>& block : madeForTheRead)
        block->FreeModel();
    return loaded;
}
