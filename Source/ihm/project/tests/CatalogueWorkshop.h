// The workshop's window on the catalogue and the libraries of the program
// folder, as the program loads them at start-up.
#pragma once

#include "WorkshopFixture.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"
#include "dll/DllGestDll.h"
#include "fct/FctBase.h"
#include "fct/FctGestFonction.h"
#include "platform/ProgramFolder.h"

// The libraries of the program folder, loaded once for the process as the
// program does at start-up.
inline bool LibrariesLoaded()
{
    static const bool loaded = [] {
        CDllGestDll* libraries = GetGestDll();
        const QString folder = QString::fromStdString(k52::platform::ProgramFolder().string()) + u'/';
        return libraries && libraries->LoadAll(folder, static_cast<int>(folder.size()), 0) != 0;
    }();
    return loaded;
}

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
        SetDevCatalogue(nullptr);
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
};

