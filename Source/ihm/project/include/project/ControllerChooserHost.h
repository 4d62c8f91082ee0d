// What the device descriptions ask of the user: a controller from the whole
// catalogue when a project names one the catalogue does not hold, through
// the mandatory controller choice dialog; none in silent or batch mode.
#pragma once

#include "dev/DevServices.h"

class CControllerChooserHost : public IDevUserHost {
public:
    CDevVexa* ChooseController(CDevCatalogue& catalogue) override;
};
