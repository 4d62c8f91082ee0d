// What blocks make of the diagram editor: their block graphic, number label
// and comment, and the view questions about them.
#pragma once

#include "fct/FctGfx.h"
#include "fct/FctServices.h"

class CGfxGestVue;
class CGfxLien;

class CGfxFactory : public IFctGfxFactory {
public:
    CBaseAbonne* CreateGfxFonction(CFctBase* block) override;
    // A side pin (6 x 11) at the origin; the block places it.
    CBaseAbonne* CreateGfxConnexion(CBaseAbonne* graphic, int group, int index) override;
    CBaseAbonne* CreateGfxNumBlock() override;
    CBaseAbonne* CreateGfxComment() override;
    // Takes the graphic out of its view and deletes it.
    void DeleteGfx(CBaseAbonne* object) override;
    bool IsInView(CBaseAbonne* graphic) override;
    // The graphic's connection points join its view list.
    void AddConnexionsToView(CBaseAbonne* graphic) override;
    uint32_t GetViewKind(CBaseAbonne* graphic) override;
};

// The block graphics as blocks reach them: notices and link questions.
class CGfxBlockGraphics : public IFctGraphics {
public:
    // Every block graphic of the block redraws to the depth `code` with the
    // value `argument`.
    void NotifyBlockViews(CFctBase* block, int code, int argument) override;
    bool PinHasLinks(CFctBase* block, int group, int index) override;
    void DeletePinConnexions(CFctBase* block, int group, int index) override;
};

// The factory and the block graphics installed for the blocks.
void InstallGfxFactory();

// The link a view draws between the connection points of a source pin
// (output or parameter output) and a destination input, in the block
// graphics of the two blocks in that view list; null when a point is
// missing. The program model is not bound again: the blocks already are.
CGfxLien* AddLinkBetweenBlocks(CGfxGestVue& list, CFctBase* source, int group, int pin, CFctBase* destination,
                               int input);
