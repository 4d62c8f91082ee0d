/*
 * Lets the block model create, find and delete its graphics without knowing their classes.
 * InstallGfxFactory registers the two objects through which those calls arrive. A block can have
 * several graphics, and a graphic has its pins as followers; the searches collect the followers of
 * one kind into a local list and walk that. A view is reached through the list that holds the
 * graphic, so a graphic in no list has no view here.
 */
#include "gfx/GfxFactory.h"

#include "base/BaseAbonne.h"
#include "fct/FctBase.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxDiagramView.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxGestVue.h"
#include "gfx/GfxNumBlock.h"

// The block is not used: the graphic learns of it later, from the event sent when it subscribes.
CBaseAbonne* CGfxFactory::CreateGfxFonction(CFctBase*)
{
    return new CGfxFonction;
}

CBaseAbonne* CGfxFactory::CreateGfxConnexion(CBaseAbonne*, int group, int index)
{
    // The leading :: is needed: inside the class the plain name would find this method again.
    return ::CreateGfxConnexion(group, index, -1, {gfxpin::kSideWidth, gfxpin::kSideHeight}, {0, 0});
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
    // Pins already in the list are skipped, so the call can be repeated each time a block gains
    // pins.
    for (CBaseObjet* point : points.Elements())
        if (!list->Find(point))
            list->Add(point);
    list->InvalidateDocRect(object->Rect());
    // A block whose pins changed may have changed its size with them.
    if (IGfxDiagramView* view = list->GetView())
        view->RefitFrameOf(*object);
}

uint32_t CGfxFactory::GetViewKind(CBaseAbonne* graphic)
{
    const CGfxObjet* object = AsGfx(graphic);
    const IGfxDiagramView* view = object ? object->GetView() : nullptr;
    return view ? view->GetViewKind() : 0;
}

// Reaches the block's graphics whatever list or view they are in.
void CGfxBlockGraphics::NotifyBlockViews(CFctBase* block, int code, int argument)
{
    CBaseGestObjet graphics;
    CollectAbonnes(block, graphics, 1, BaseKind::kGfxFonction);
    for (CBaseObjet* object : graphics.Elements())
        if (CGfxObjet* graphic = AsGfx(object))
            graphic->NotifyChanged(code, static_cast<uint32_t>(argument));
}

namespace {

CGfxConnexion* PinOf(CGfxObjet* graphic, int group, int index)
{
    CBaseGestObjet points;
    CollectAbonnes(graphic, points, 1, BaseKind::kGfxConnexion);
    for (CBaseObjet* object : points.Elements()) {
        CGfxConnexion* pin = AsConnexion(object);
        if (pin && pin->GetGroup() == group && pin->GetIndex() == index)
            return pin;
    }
    return nullptr;
}

// With a null list the first graphic found will do, whichever view shows it; otherwise it must
// belong to that very list.
CGfxObjet* GraphicInList(CFctBase* block, const CGfxGestVue* list)
{
    CBaseGestObjet graphics;
    CollectAbonnes(block, graphics, 1, BaseKind::kGfxFonction);
    for (CBaseObjet* object : graphics.Elements()) {
        CGfxObjet* graphic = AsGfx(object);
        if (graphic && (!list || graphic->GetGestVue() == list))
            return graphic;
    }
    return nullptr;
}

}  // namespace

// Looks at the first graphic of the block only, and answers false when the block has no graphic or
// no such pin.
bool CGfxBlockGraphics::PinHasLinks(CFctBase* block, int group, int index)
{
    CGfxObjet* graphic = block ? GraphicInList(block, nullptr) : nullptr;
    const CGfxConnexion* pin = graphic ? PinOf(graphic, group, index) : nullptr;
    return pin && pin->GetFirstLink();
}

// Removes one pin from every graphic of the block and closes the gap in the numbering: with pins 0
// to 4 and index 2, pin 2 goes and pins 3 and 4 become 2 and 3. Pins of other groups keep their
// index.
void CGfxBlockGraphics::DeletePinConnexions(CFctBase* block, int group, int index)
{
    if (!block || group < 0 || group > 2)
        return;
    CBaseGestObjet graphics;
    CollectAbonnes(block, graphics, 1, BaseKind::kGfxFonction);
    for (CBaseObjet* object : graphics.Elements()) {
        CBaseGestObjet points;
        CollectAbonnes(object, points, 1, BaseKind::kGfxConnexion);
        for (CBaseObjet* element : points.Elements()) {
            CGfxConnexion* pin = AsConnexion(element);
            if (!pin || pin->GetGroup() != group)
                continue;
            if (pin->GetIndex() == index) {
                // Followers are told while the pin still exists; after the delete it must not be
                // used.
                pin->NotifyChanged(0, 0);
                delete pin;
            } else if (pin->GetIndex() > index) {
                pin->SetIndex(pin->GetIndex() - 1);
            }
        }
    }
}

// Both blocks need a graphic in the given list and both pins must exist, otherwise no link is made
// and null is returned.
CGfxLien* AddLinkBetweenBlocks(CGfxGestVue& list, CFctBase* source, int group, int pin, CFctBase* destination,
                               int input)
{
    CGfxObjet* from = source ? GraphicInList(source, &list) : nullptr;
    CGfxObjet* to = destination ? GraphicInList(destination, &list) : nullptr;
    CGfxConnexion* output = from ? PinOf(from, group, pin) : nullptr;
    CGfxConnexion* entry = to ? PinOf(to, kPinGroupInput, input) : nullptr;
    if (!output || !entry)
        return nullptr;
    CGfxLien* link = CreateGfxLien(output, entry, false);
    if (!link)
        return nullptr;
    // The link joins the list before it is routed.
    list.Add(link);
    if (CGfxGestLien* links = output->GetLinkList())
        links->SetOwner(&list);
    link->Route(1);
    return link;
}

// The two objects are static because their addresses stay registered after the return; a second
// call registers the same ones.
void InstallGfxFactory()
{
    static CGfxFactory factory;
    static CGfxBlockGraphics graphics;
    SetFctGfxFactory(&factory);
    SetFctGraphics(&graphics);
}
