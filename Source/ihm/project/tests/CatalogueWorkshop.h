// The workshop against the catalogue of the program folder: a new program's
// controller is one the catalogue knows.
#pragma once

#include "WorkshopFixture.h"

#include "dev/DevCatalogueK52.h"
#include "dev/DevServices.h"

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
    CDevCatalogueK52 catalogue;
    bool loaded = false;
};
