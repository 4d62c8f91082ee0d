#include "gfx/GfxFactory.h"

#include "base/BaseAbonne.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxNumBlock.h"

CBaseAbonne* CGfxFactory::CreateGfxFonction(CFctBase*)
{
    return new CGfxFonction;
}

CBaseAbonne* CGfxFactory::CreateGfxConnexion(CBaseAbonne*, int, int)
{
    return nullptr;
}

CBaseAbonne* CGfxFactory::CreateGfxNumBlock()
{
    return new CGfxNumBlock;
}

CBaseAbonne* CGfxFactory::CreateGfxComment()
{
    return new CGfxComment;
}

void CGfxFactory::DeleteGfx(CBaseAbonne* object)
{
    // A graphic leaves its list (and the list's mask) in its destructor.
    delete object;
}

bool CGfxFactory::IsInView(CBaseAbonne* graphic)
{
    const CGfxObjet* object = AsGfx(graphic);
    return object && object->GetGestVue();
}

void CGfxFactory::AddConnexionsToView(CBaseAbonne* graphic)
{
    CGfxObjet* object = AsGfx(graphic);
    CGfxGestVue* list = object ? object->GetGestVue() : nullptr;
    if (!list)
        return;
    CBaseGestObjet points;
    CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* point : points.Elements())
        if (!list->Find(point))
            list->Add(point);
    list->InvalidateDocRect(object->Rect());
}

void InstallGfxFactory()
{
    static CGfxFactory factory;
    SetFctGfxFactory(&factory);
}
