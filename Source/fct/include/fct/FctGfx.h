// The graphics of a block as the block places them: its block graphic, the
// connection points of its pins, its number label and its comment. They
// belong to the diagram editor, which creates them through IFctGfxFactory;
// each is a subscriber (CBaseAbonne) that also answers IFctGfxObject.
#pragma once

#include "platform/DrawSurface.h"

#include <cstdint>

class CBaseAbonne;
class CBaseObjet;
class CFctBase;

class IFctGfxObject {
public:
    virtual ~IFctGfxObject() = default;
    virtual k52::platform::SurfaceRect GetRect() const = 0;
    // Moves the object, keeping its size, so that its top-left is (x, y).
    virtual void MoveTo(int x, int y) = 0;
    virtual void SetSize(int width, int height) = 0;
    virtual void SetVisible(bool visible) = 0;
};

// A connection point (kind 0x40000100, fct/FctConnexionPoint.h) of one pin of
// a block graphic, as its block places it.
class IFctGfxConnexion : public virtual IFctGfxObject {
public:
    virtual int GetPinGroup() const = 0;
    virtual int GetPinIndex() const = 0;
    // Turns the point upright (pins above and below the block).
    virtual void SetVertical() = 0;
    virtual void SetSequenceNumber(int number) = 0;
    // Redraws the point and what follows it to the depth (the value is
    // passed to the followers).
    virtual void RedrawConnexion(int /*depth*/, std::uint32_t /*value*/) {}
};

class IFctGfxFactory {
public:
    virtual ~IFctGfxFactory() = default;
    // The block graphic (kind 0x40000020) at the origin; null on failure.
    virtual CBaseAbonne* CreateGfxFonction(CFctBase* block) = 0;
    // A connection point for (group, pin index).
    virtual CBaseAbonne* CreateGfxConnexion(CBaseAbonne* graphic, int group, int index) = 0;
    // Number label (kind 0x40000200) and comment (kind 0x40000080) at (0, 0).
    virtual CBaseAbonne* CreateGfxNumBlock() = 0;
    virtual CBaseAbonne* CreateGfxComment() = 0;
    // Removes a graphic object from its view and deletes it.
    virtual void DeleteGfx(CBaseAbonne* object) = 0;
    // Whether the graphic is placed in a view.
    virtual bool IsInView(CBaseAbonne* graphic) = 0;
    // Adds the graphic's connection points to its view's list and refreshes it.
    virtual void AddConnexionsToView(CBaseAbonne* graphic) = 0;
    // The kind of the view the graphic is placed in, 0 when none.
    virtual std::uint32_t GetViewKind(CBaseAbonne* /*graphic*/) { return 0; }
};

void SetFctGfxFactory(IFctGfxFactory* factory);
IFctGfxFactory* GetFctGfxFactory();
