// The workshop's window on the catalogue and the libraries of the program
// folder, as the program loads them at start-up.
#pragma once

#include "ProgramLibraries.h"
#include "WorkshopFixture.h"

#include <optional>

#include "app/BlockLibraryRegistration.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dll/DllGestDll.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "fct/FctGestModele.h"
#include "platform/ProgramFolder.h"

struct CatalogueWorkshop : WorkshopFixture {
    CatalogueWorkshop()
    {
        loaded = catalogue.Load(QString(), false);
        SetDevCatalogue(&catalogue);
    }
    ~CatalogueWorkshop() override
    {
        if (workshop)
            workshop->DocTemplate()->Delete();
        if (paletteBuilt) {
            CFctGestModele& palette = CFctGestModele::Instance();
            palette.Clear();
            palette.ClearWizardList();
        }
        SetDevCatalogue(nullptr);
    }
    // The palette's block models of the function bar's tabs, made as the
    // program makes them: over the block classes and models it registers
    // first, once the frame has read the tabs (a palette built before holds
    // models of tabs the frame replaced). Without them every tab of the
    // function-block palette stays empty. For fixtures without their own
    // registration.
    bool BuildPalette()
    {
        if (!loaded || !LibrariesLoaded() || (!workshop->Frame() && !workshop->Create()))
            return false;
        blockLibrary.emplace();
        paletteBuilt = true;
        // As at start-up, its answer (the template blocks' models) is not
        // what the palette needs.
        CFctGestModele::Instance().Build();
        return true;
    }
    // The save-as command with `path` chosen in its file chooser.
    bool SaveAs(const QString& path)
    {
        k52::ui::SetFileChooser([path](k52::ui::FileChoice& choice) {
            choice.fileName = path;
            return true;
        });
        return Run(CIhmFrameProjetDoc::kCmdFileSaveAs);
    }
    // A new block of the type in the project's program, as the palette
    // places it: the model of the library, then an instance. Null for an
    // unknown type.
    static CFctBase* PlaceBlock(CIhmFrameProjetDoc& project, std::uint16_t type)
    {
        auto* graph = static_cast<CFctGestFonction*>(project.GetBlockList());
        CFctBase* block = CFctGestFonction::CreateFonction(type);
        if (!block)
            return nullptr;
        block->LoadModel();
        block->TryCreateInstance();
        graph->InsertFonction(block, true, 0);
        return block;
    }

    CDevCatalogueK52 catalogue;
    bool loaded = false;
    bool paletteBuilt = false;
    std::optional<CBlockLibraryRegistration> blockLibrary;
};

