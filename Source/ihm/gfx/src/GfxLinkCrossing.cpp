#include "gfx/GfxLinkCrossing.h"

#include "gfx/GfxGestVue.h"
#include "gfx/GfxLien.h"

bool AnyForeignLinkCrosses(CGfxGestVue& list, const BaseRect& rect, uint32_t owner)
{
    // The id names the moved graphic only while it lives in this process;
    // the link compares it with its ends and never uses it otherwise.
    CBaseObjet* moved = CBaseObjet::FindById(owner);
    for (CBaseObjet* element : list.Elements()) {
        if (element->GetKind() != BaseKind::kGfxLien)
            continue;
        auto* link = dynamic_cast<CGfxLien*>(element);
        if (link && link->CrossesRect({rect.left, rect.top}, {rect.right, rect.bottom}, moved))
            return true;
    }
    return false;
}
