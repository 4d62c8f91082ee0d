// The function-bar catalogue as the main frame loads it when it is created:
// the process's standard function bar, read from its default file.
#pragma once

#include "frame/FrameNeighbours.h"

class CFunctionBarCatalogue : public IFunctionBarCatalogue {
public:
    // The catalogue folder's file; false with its warnings when it is not
    // valid (the catalogue has already shown a file or syntax error).
    bool LoadDefault(QStringList& warnings) override;
    // The macro tab gets a button per wizard of the model palette.
    void RefillMacroTab() override;
};
