// Start-up's block palette and block names over the delivered catalogues and
// the real block-model library: the palette is built from the function bar,
// the block-name catalogue names the palette's blocks, and exit frees them.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "K52Entries.h"
#include "app/BlockLibraryRegistration.h"
#include "app/BlockModelsService.h"
#include "app/CatalogueService.h"
#include "app/DevModelLibrary.h"
#include "app/ShellUserInteraction.h"
#include "dev/DevBarreFonctions.h"
#include "dev/DevServices.h"
#include "dll/DllDC41.h"
#include "dll/DllGestDll.h"
#include "fct/FctBase.h"
#include "fct/FctGestModele.h"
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

}  // namespace
