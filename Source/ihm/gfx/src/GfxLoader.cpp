#include "gfx/GfxLoader.h"

#include "base/BaseLoader.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxForme.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"

void RegisterGfxListCreators()
{

    RegisterObjectCreator(BaseKind::kGfxGestObjet, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
    RegisterObjectCreator(BaseKind::kGfxGestSelection, [](const BaseCreateArgs&) { return new CGfxGestSelection; });
    RegisterObjectCreator(BaseKind::kGfxGestVue, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
}

void RegisterGfxObjectCreators()
{
    RegisterObjectCreator(BaseKind::kGfxSelection, [](const BaseCreateArgs&) { return new CGfxSelection; });
    RegisterObjectCreator(gfxkind::kForme, [](const BaseCreateArgs&) { return new CGfxForme; });
    RegisterObjectCreator(gfxkind::kCarre, [](const BaseCreateArgs&) { return new CGfxCarre; });
    RegisterObjectCreator(gfxkind::kEllipse, [](const BaseCreateArgs&) { return new CGfxEllipse; });
    RegisterObjectCreator(gfxkind::kLigne, [](const BaseCreateArgs&) { return new CGfxLigne; });
    RegisterObjectCreator(gfxkind::kObjFound, [](const BaseCreateArgs&) { return new CGfxObjFound; });
}
