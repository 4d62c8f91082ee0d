// The active project document as the device descriptions see it: its
// controller and the program settings of its program table.
#pragma once

#include "dev/DevServices.h"

class CIhmProjetDoc;

// The main frame's current document, or null.
CIhmProjetDoc* GetActiveDoc();

class CDocDevHost : public IDevDocumentHost {
public:
    CDevVexa* GetActiveController() override;
    bool GetProgramSettings(DevProgramSettings& settings) override;
};
