// What blocks make of the diagram editor: their block graphic, number label
// and comment, and the view questions about them.
#pragma once

#include "fct/FctGfx.h"

class CGfxFactory : public IFctGfxFactory {
public:
    CBaseAbonne* CreateGfxFonction(CFctBase* block) override;
    // Null until pins have a graphic of their own.
    CBaseAbonne* CreateGfxConnexion(CBaseAbonne* graphic, int group, int index) override;
    CBaseAbonne* CreateGfxNumBlock() override;
    CBaseAbonne* CreateGfxComment() override;
    // Takes the graphic out of its view and deletes it.
    void DeleteGfx(CBaseAbonne* object) override;
    bool IsInView(CBaseAbonne* graphic) override;
    // The graphic's connection points join its view list.
    void AddConnexionsToView(CBaseAbonne* graphic) override;
};

// The factory installed for the blocks.
void InstallGfxFactory();
