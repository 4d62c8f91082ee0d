#include "gfx/GfxLoader.h"

#include "base/BaseLoader.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxSelection.h"

void RegisterGfxListCreators()
{

    RegisterObjectCreator(BaseKind::kGfxGestObjet, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
    RegisterObjectCreator(BaseKind::kGfxGestSelection, [](const BaseCreateArgs&) { return new CGfxGestSelection; });
    RegisterObjectCreator(BaseKind::kGfxGestVue, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
}

void RegisterGfxObjectCreators()
{
    RegisterObjectCreator(BaseKind::kGfxSelection, [](const BaseCreateArgs&) { return new CGfxSelection; });
}
