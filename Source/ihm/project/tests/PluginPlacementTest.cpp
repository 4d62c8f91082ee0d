// The blocks of the plug-in libraries the program ships, placed in a new
// program of every controller of the catalogue that takes plug-in blocks:
// each library's block takes the controller slots its library declares, and
// the three libraries fit one program together.
#include "ShippedPluginsWorkshop.h"

#include <string>

#include "dev/DevVexa.h"
#include "fct/FctGestFonction.h"
#include "fct/FctMetier.h"

namespace {

struct PluginPlacement : ShippedPluginsWorkshop {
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
