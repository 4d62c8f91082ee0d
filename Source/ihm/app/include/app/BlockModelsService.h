// The block palette, its wizards and the block-name catalogue as start-up
// and shut-down drive them: the wizard catalogue read from the macro
// library, the palette built over the function bar once the catalogues are
// read and the user's tabs of the last run given their blocks and macros,
// the block names given to the palette's blocks, and everything freed
// at exit. While the service exists, the palette is the model list that
// blocks and the block-name catalogue look their type up in.
#pragma once

#include "app/ShellNeighbours.h"

class CBlockModelsService : public IBlockModels {
public:
    CBlockModelsService();
    ~CBlockModelsService() override;
    CBlockModelsService(const CBlockModelsService&) = delete;
    CBlockModelsService& operator=(const CBlockModelsService&) = delete;

    void LoadWizards() override;
    void ShowWizardReports() override;
    void TakeOverWizards() override;
    void BuildPalette() override;
    void ReleaseAtExit() override;
};

class CBlockNameCatalogueService : public IBlockNameCatalogue {
public:
    // The current language's catalogue; its errors are shown by the reader.
    // A type that the palette does not show is read through a block made
    // for the time of the read, or, when no block class shows it, through
    // its model's pin counts alone.
    bool Load() override;
};
