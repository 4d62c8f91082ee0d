#include "gfx/GfxLinkCrossing.h"

#include "gfx/GfxGestVue.h"

bool AnyForeignLinkCrosses(CGfxGestVue&, const BaseRect&, uint32_t)
{
    // No link graphic exists on a sheet yet: nothing can cross.
    return false;
}
