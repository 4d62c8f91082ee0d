/*
 * Registers, for the kinds of graphic objects and their lists, a function that makes a new object
 * when asked for that kind. The lists are registered by one function and the graphics by the
 * other, and both feed the same registry, so a kind can be created by number once the function
 * covering it has run. The lambdas capture nothing and ignore their arguments: what comes back is
 * a default-constructed object on the heap, which the caller has to fill in and own.
 */
#include "gfx/GfxLoader.h"

#include "base/BaseLoader.h"
#include "gfx/GfxGestObjet.h"
#include "gfx/GfxGestSelection.h"
#include "gfx/GfxBitmap.h"
#include "gfx/GfxComment.h"
#include "gfx/GfxConnexion.h"
#include "gfx/GfxGestLien.h"
#include "gfx/GfxLien.h"
#include "gfx/GfxMacroConnexion.h"
#include "gfx/GfxFonction.h"
#include "gfx/GfxForme.h"
#include "gfx/GfxNote.h"
#include "gfx/GfxNumBlock.h"
#include "gfx/GfxKinds.h"
#include "gfx/GfxObjFound.h"
#include "gfx/GfxPlotES.h"
#include "gfx/GfxSelection.h"
#include "gfx/GfxShapes.h"
#include "gfx/GfxWizard.h"

void RegisterGfxListCreators()
{

    RegisterObjectCreator(BaseKind::kGfxGestObjet, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
    RegisterObjectCreator(BaseKind::kGfxGestSelection, [](const BaseCreateArgs&) { return new CGfxGestSelection; });
    RegisterObjectCreator(BaseKind::kGfxGestVue, [](const BaseCreateArgs&) { return new CGfxGestObjet; });
    RegisterObjectCreator(BaseKind::kGestLien, [](const BaseCreateArgs&) { return new CGfxGestLien; });
}

void RegisterGfxObjectCreators()
{
    // Kinds come from two sets of constants, BaseKind and gfxkind. They share one registry, so a
    // new value must differ from those of both sets.
    RegisterObjectCreator(BaseKind::kGfxSelection, [](const BaseCreateArgs&) { return new CGfxSelection; });
    RegisterObjectCreator(gfxkind::kForme, [](const BaseCreateArgs&) { return new CGfxForme; });
    RegisterObjectCreator(gfxkind::kCarre, [](const BaseCreateArgs&) { return new CGfxCarre; });
    RegisterObjectCreator(gfxkind::kEllipse, [](const BaseCreateArgs&) { return new CGfxEllipse; });
    RegisterObjectCreator(gfxkind::kLigne, [](const BaseCreateArgs&) { return new CGfxLigne; });
    RegisterObjectCreator(gfxkind::kObjFound, [](const BaseCreateArgs&) { return new CGfxObjFound; });
    RegisterObjectCreator(BaseKind::kGfxFonction, [](const BaseCreateArgs&) { return new CGfxFonction; });
    RegisterObjectCreator(gfxkind::kPlotES, [](const BaseCreateArgs&) { return new CGfxPlotES; });
    RegisterObjectCreator(gfxkind::kWizard, [](const BaseCreateArgs&) { return new CGfxWizard; });
    RegisterObjectCreator(gfxkind::kBitmap, [](const BaseCreateArgs&) { return new CGfxBitmap; });
    RegisterObjectCreator(gfxkind::kBitmapRes, [](const BaseCreateArgs&) { return new CGfxBitmapRes; });
    RegisterObjectCreator(gfxkind::kNote, [](const BaseCreateArgs&) { return new CGfxNote; });
    RegisterObjectCreator(gfxkind::kTexte, [](const BaseCreateArgs&) { return new CGfxTexte; });
    RegisterObjectCreator(BaseKind::kGfxConnexion, [](const BaseCreateArgs&) { return new CGfxConnexion; });
    RegisterObjectCreator(BaseKind::kGfxLien, [](const BaseCreateArgs&) { return new CGfxLien; });
    // The constructor leaves this pin unbound. Serialize then reads its group and index, and
    // PostLoad uses them to find its description in the macro definition.
    RegisterObjectCreator(BaseKind::kGfxMacroConnexion, [](const BaseCreateArgs&) { return new CGfxMacroConnexion; });
    RegisterObjectCreator(BaseKind::kGfxNumBlock, [](const BaseCreateArgs&) { return new CGfxNumBlock; });
    // A comment starts at the origin with no size: its block places it.
    RegisterObjectCreator(BaseKind::kGfxComment, [](const BaseCreateArgs&) { return new CGfxComment; });
}
