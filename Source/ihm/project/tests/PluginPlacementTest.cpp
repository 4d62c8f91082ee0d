// The blocks of the plug-in libraries the program ships, placed in a new
// program of every controller of the catalogue that takes plug-in blocks:
// each library's block takes the controller slots its library declares, and
// the three libraries fit one program together.
#include "CatalogueWorkshop.h"

#include <optional>
#include <string>

#include "app/BlockLibraryRegistration.h"
#include "app/PluginBlocksService.h"
#include "dev/DevVexa.h"
#include "dll/DllGestMetier.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMetier.h"
#include "fct/FctServices.h"
#include "platform/ProgramFolder.h"

namespace {

constexpr std::uint16_t kShippedLibraries[] = {40422, 40415, 40421};

struct PluginPlacement : CatalogueWorkshop {
    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(LibrariesLoaded());
        registration.emplace();
        plugins.emplace(QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/', [] { return 1; });
        plugins->LoadAll(1);
        installed = GetGestDll()->GetInstalledMetiers();
        ASSERT_TRUE(installed);
        for (std::uint16_t type : kShippedLibraries)
            ASSERT_TRUE(installed->FindMetier(type)) << type;
    }
    ~PluginPlacement() override
    {
        // The programs' plug-in blocks go before their libraries; a library
        // is loaded once in a process.
        for (k52::ui::Document* document : Documents())
            document->SetModifiedFlag(false);
        if (workshop)
            workshop->FileCommands().CloseDocumentsForOpen();
        if (installed) {
            SetFctPluginManager(nullptr);
            for (CDllMetier* metier : installed->Metiers())
                installed->RemoveMetier(metier);
        }
        plugins.reset();
    }

    // The catalogue's controllers that offer slots to plug-in blocks.
    std::vector<CDevVexa*> PluginControllers()
    {
        std::vector<CDevVexa*> controllers;
        for (CBaseObjet* object : catalogue.Elements())
            if (auto* controller = dynamic_cast<CDevVexa*>(object); controller && controller->GetNbSlotsMetier() > 0)
                controllers.push_back(controller);
        return controllers;
    }

    // A new program on that controller, closing the one before.
    CIhmFrameProjetDoc* NewProgramOn(const CDevVexa& controller)
    {
        for (k52::ui::Document* document : Documents())
            document->SetModifiedFlag(false);
        if (!Documents().empty() && !workshop->FileCommands().CloseDocumentsForOpen())
            return nullptr;
        CIhmFrameProjetDoc* project = NewProject();
        return project && project->ApplyController(controller, false) ? project : nullptr;
    }

    // Places a block of the library as the palette does; what the block was
    // refused, empty when it was placed.
    static std::string Place(CIhmFrameProjetDoc& project, std::uint16_t type)
    {
        CFctBase* block = PlaceBlock(project, type);
        if (!block)
            return "no block";
        auto* plugin = dynamic_cast<CFctMetier*>(block);
        if (!plugin)
            return "not a plug-in block";
        if (block->HasPendingError())
            return block->GetPendingError().toStdString();
        return plugin->HoldsSlots() ? std::string() : "holds no slot";
    }

    std::optional<CBlockLibraryRegistration> registration;
    std::optional<CPluginBlocksService> plugins;
    CDllGestMetier* installed = nullptr;
};

TEST_F(PluginPlacement, EachShippedBlockAndAllThreeFitEveryControllerThatTakesPluginBlocks)
{
    const std::vector<CDevVexa*> controllers = PluginControllers();
    ASSERT_GE(controllers.size(), 3u) << "every controller of the catalogue takes plug-in blocks";
    for (CDevVexa* controller : controllers) {
        SCOPED_TRACE(controller->GetReference().toStdString());
        for (std::uint16_t type : kShippedLibraries) {
            SCOPED_TRACE(type);
            CIhmFrameProjetDoc* project = NewProgramOn(*controller);
            ASSERT_TRUE(project);
            const int free = project->GetFreeSlotsMetier();
            EXPECT_EQ(Place(*project, type), "");
            auto* block = dynamic_cast<CFctMetier*>(
                static_cast<CFctGestFonction*>(project->GetBlockList())->Elements().back());
            ASSERT_TRUE(block);
            EXPECT_GT(block->GetSlotCount(project->GetPerfCategory()), 0);
            EXPECT_EQ(project->GetFreeSlotsMetier(), free - block->GetSlotCount(project->GetPerfCategory()));
        }

        CIhmFrameProjetDoc* project = NewProgramOn(*controller);
        ASSERT_TRUE(project);
        for (std::uint16_t type : kShippedLibraries)
            EXPECT_EQ(Place(*project, type), "") << "the three libraries in one program, " << type;
        EXPECT_GE(project->GetFreeSlotsMetier(), 0);
    }
}

}  // namespace
