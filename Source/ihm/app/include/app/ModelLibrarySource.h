// Block models as the block library asks for them: from the library holder's
// model-library bridge, nothing while the holder has none.
#pragma once

#include "fct/FctServices.h"

class CModelLibrarySource : public IFctModelSource {
public:
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override;
};
