// The controller catalogue as start-up and shut-down see it: the process's
// catalogue of the current controller range and the function bar's version.
#pragma once

#include "app/ShellNeighbours.h"

class CDevCatalogue;

// The language index of the catalogues' texts: the interface language when
// the catalogue folder holds its texts catalogues, else English (1), the
// fallback of every language rule.
unsigned CatalogueLanguageIndex(int interfaceLanguage, const QString& catalogueFolder);

class CCatalogueService : public ICatalogue {
public:
    // Registers the description creators with the object factory.
    CCatalogueService();

    // Reads the catalogue folder's catalogue and registers its descriptions
    // with the block-model library; the catalogue shows its own errors.
    bool Load() override;
    void GetVersion(int& major, int& minor) override;
    void GetFunctionBarVersion(int& major, int& minor) override;
    // Deletes the catalogue; nothing when it was never created.
    void Delete() override;

private:
    CDevCatalogue* m_catalogue = nullptr;
};
