// Block models as the block library asks for them: from the library holder's
// model-library bridge, nothing while the holder has none. The plug-in
// libraries' models are added to it, so that the compiler, the code packer
// and the decompiler know their blocks.
#pragma once

#include "fct/FctServices.h"

class CModelLibrarySource : public IFctModelSource {
public:
    int GetModele(std::uint16_t type, BlockModelRecord* buffer) override;
    int AddModele(const BlockModelRecord* record) override;
};
