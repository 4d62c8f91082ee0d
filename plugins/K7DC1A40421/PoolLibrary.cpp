// The pool-filtration block library K7DC1A40421: a daily pump run whose
// length follows the water temperature.
#include "PoolPage.h"
#include "PoolSimulation.h"
#include "metier/MetierLibrary.h"

K52_METIER_EXPORT void K5DC1A_SIMU(void);

namespace {

class CPoolLibrary : public metier::CMetierLibrary {
public:
    CPoolLibrary() : CMetierLibrary(Traits()) {}

private:
    static metier::MetierLibraryTraits Traits()
    {
        metier::MetierLibraryTraits traits;
        traits.shape.type = 40421;
        traits.shape.versionMinor = 0;
        traits.shape.inputKinds = {kKindBit, kKindBit, kKindBit, kKindBit, kKindWord, kKindWord};
        traits.shape.outputKinds = {kKindBit, kKindWord};
        // End day, start day, previous start time, last completed run.
        traits.shape.internalKinds = {kKindByteVar, kKindByteVar, kKindWordVar, kKindByteVar};
        traits.shape.parameterKinds = {kKindByteParam, kKindByteParam, kKindByteParam};
        traits.shape.controllerSlots = 15;
        traits.shape.value = 95;
        traits.index = 0;
        traits.simuSize = 282;
        traits.routine = &K5DC1A_SIMU;
        traits.print = metier::PrintStyle::EmptyGrown;
        traits.resourcePrefix = "K7DC1A40421";
        return traits;
    }

    CParamPage* CreatePage() override { return new CPoolPage(*this); }
};

}  // namespace

K52_METIER_ENTRIES(CPoolLibrary, pool::Simulate)
