// Start-up's block palette and block names over the delivered catalogues and
// the real block-model library: the palette is built from the function bar,
// the block-name catalogue names the palette's blocks, and exit frees them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <optional>

#include "K52Entries.h"
#include "app/BlockLibraryRegistration.h"
#include "app/BlockModelsService.h"
#include "app/CatalogueService.h"
#include "app/DevModelLibrary.h"
#include "app/ShellUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevBarrePersonnalisee.h"
#include "dev/DevServices.h"
#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"
#include "fct/FctBase.h"
#include "fct/FctBaseFonction.h"
#include "fct/FctBlockTypes.h"
#include "fct/FctGestModele.h"
#include "fct/FctModelBlock.h"
#include "fct/FctModelList.h"
#include "platform/ProgramFolder.h"
#include "platform/ScriptedMessageHost.h"
#include "shell/ProgramFolders.h"

namespace {

// The first block type that the standard function bar shows.
std::uint16_t FirstBarType()
{
    for (const auto& tab : GetDevBarreFonctions().Onglets())
        for (const auto& button : tab->Boutons())
            if (button->kind == CDevBarreFonctionsOnglet::Bouton::kFunction)
                return static_cast<std::uint16_t>(button->number);
    return 0;
}

TEST(BlockModelsServiceTest, ThePaletteIsBuiltNamedAndFreedInStartUpOrder)
{
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope messages(host);
    CShellUserInteraction texts;
    SetBaseUserInteraction(&texts);
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');

    CDllDC41* models = GetGestDll()->GetDllModele();
    const auto module = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(models->Load(QString::fromStdString(module.string())), 1);
    CBlockLibraryRegistration registration;
    CDevModelLibrary library([] { return GetGestDll()->GetDllModele(); });
    CDevModelLibraryScope libraryScope(library);
    SetDevLanguageIndex(CatalogueLanguageIndex(0, GetCatalogueFolder()));
    CCatalogueService catalogue;
    ASSERT_TRUE(catalogue.Load());
    ASSERT_TRUE(GetDevBarreFonctions().Load(QString()));
    const std::uint16_t type = FirstBarType();
    ASSERT_NE(type, 0);

    {
        CBlockModelsService service;
        ASSERT_TRUE(GetFctModelListLookup()) << "the palette is the model list while the service lives";
        service.LoadWizards();
        EXPECT_EQ(GetFctModelListLookup()(type), nullptr) << "nothing before the palette is built";

        service.BuildPalette();
        CFctBase* block = CFctGestModele::Instance().FindByType(type);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(GetFctModelListLookup()(type), block);
        EXPECT_TRUE(block->GetName().isEmpty()) << "named only by the block-name catalogue";

        CBlockNameCatalogueService names;
        EXPECT_TRUE(names.Load());
        EXPECT_FALSE(block->GetName().isEmpty()) << "the catalogue found the type in the palette";
        for (const auto& shown : host.shown())
            ADD_FAILURE() << shown.text.toStdString() << " type " << shown.type;

        service.ReleaseAtExit();
        EXPECT_EQ(CFctGestModele::Instance().FindByType(type), nullptr);
        EXPECT_EQ(CFctGestModele::Instance().GetWizardCount(), 0);
    }
    EXPECT_FALSE(GetFctModelListLookup()) << "no lookup outlives the service";

    catalogue.Delete();
    DeleteGestDll();
    SetUserDataFolderOverride(QString());
    SetBaseUserInteraction(nullptr);
}

// The user tabs read from the last run's settings hold their blocks as soon
// as the palette is built at start-up, before any program is opened: every
// tab that kept a block's button shows it, and the buttons of macros gone
// from the library go.
TEST(BlockModelsServiceTest, TheUserTabsOfTheLastRunHoldTheirBlocksOnceThePaletteIsBuilt)
{
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope messages(host);
    CShellUserInteraction texts;
    SetBaseUserInteraction(&texts);
    QTemporaryDir data;
    SetUserDataFolderOverride(data.path() + u'/');
    CDllDC41* models = GetGestDll()->GetDllModele();
    const auto module = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(models->Load(QString::fromStdString(module.string())), 1);
    CBlockLibraryRegistration registration;
    CDevModelLibrary library([] { return GetGestDll()->GetDllModele(); });
    CDevModelLibraryScope libraryScope(library);
    SetDevLanguageIndex(CatalogueLanguageIndex(0, GetCatalogueFolder()));
    CCatalogueService catalogue;
    ASSERT_TRUE(catalogue.Load());
    ASSERT_TRUE(GetDevBarreFonctions().Load(QString()));
    const std::uint16_t type = FirstBarType();
    ASSERT_NE(type, 0);

    using Bouton = CDevBarreFonctionsOngletBouton;
    CDevBarrePersonnalisee& user = GetDevBarrePersonnalisee();
    user.DeleteAllOnglets();
    user.modelsAssigned = 0;
    user.CreateDefaultOnglets();
    CDevBarreFonctionsOnglet* first = user.Onglets()[0].get();
    CDevBarreFonctionsOnglet* second = user.Onglets()[1].get();
    CDevBarreFonctionsOnglet* third = user.Onglets()[2].get();
    first->AddBouton(std::make_unique<Bouton>(type, Bouton::kFunction));
    first->AddBouton(std::make_unique<Bouton>(1999, Bouton::kWizard, QStringLiteral("GONE")));
    third->AddBouton(std::make_unique<Bouton>(type, Bouton::kFunction));
    {
        CBlockModelsService service;
        service.LoadWizards();
        service.BuildPalette();
        CFctBase* block = CFctGestModele::Instance().FindByType(type);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(block->HasOwner(first));
        EXPECT_TRUE(block->HasOwner(third));
        EXPECT_FALSE(block->HasOwner(second));
        EXPECT_FALSE(first->HasWizardBouton(QStringLiteral("GONE"), Bouton::kWizard)) << "the macro that is gone";
        EXPECT_EQ(first->Boutons().size(), 1u);
        service.ReleaseAtExit();
    }
    user.DeleteAllOnglets();
    user.modelsAssigned = 0;
    catalogue.Delete();
    DeleteGestDll();
    SetUserDataFolderOverride(QString());
    SetBaseUserInteraction(nullptr);
}

// A type that no block class shows is read in the block-name catalogue by
// its model's pin counts alone: for every type number, those counts are the
// ones a block holding the type's model reports, and a type without a model
// has none, as no such block can be made.
TEST(BlockModelsServiceTest, PinCountsWithoutABlockAreThoseABlockOfTheTypeReports)
{
    k52::platform::ScriptedMessageHost host;
    k52::platform::MessageHostScope messages(host);
    CDllDC41* models = GetGestDll()->GetDllModele();
    const auto module = k52::platform::ProgramFolder() / kDc41ModuleFile;
    ASSERT_EQ(models->Load(QString::fromStdString(module.string())), 1);
    models->SetErrorDisplay(0);  // a type without a model is asked about on purpose
    CBlockLibraryRegistration registration;

    int withModel = 0;
    int withPins = 0;
    for (std::uint32_t type = 1; type <= 0xFFFF; ++type) {
        if (HasStandardBlockClass(static_cast<std::uint16_t>(type)))
            continue;
        CFctModelBlock block(static_cast<std::uint16_t>(type));
        const std::optional<FctPinCounts> expected =
            block.LoadModel() ? std::optional(FctPinCounts{block.GetInputCount(), block.GetOutputCount(), block.GetPsCount()})
                              : std::nullopt;
        const std::optional<FctPinCounts> counts = ReadModelPinCounts(static_cast<std::uint16_t>(type));
        ASSERT_EQ(counts.has_value(), expected.has_value()) << "type " << type;
        if (!expected)
            continue;
        ++withModel;
        withPins += expected->inputs + expected->outputs + expected->ps > 0;
        EXPECT_EQ(counts->inputs, expected->inputs) << "type " << type;
        EXPECT_EQ(counts->outputs, expected->outputs) << "type " << type;
        EXPECT_EQ(counts->ps, expected->ps) << "type " << type;
    }
    // The library's own types without a block class are among them, most with pins.
    EXPECT_GE(withModel, 30);
    EXPECT_GE(withPins, 20);
    for (const auto& shown : host.shown())
        ADD_FAILURE() << shown.text.toStdString() << " type " << shown.type;
    DeleteGestDll();
}

}  // namespace
