// What the function-block palette reads of the program model: the block
// models and wizards of a function-bar tab with what a button shows of
// them, whether they may be placed, and the graphic a drag carries.
#pragma once

#include "platform/Picture.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBaseObjet;
class CDevBarreFonctionsOnglet;
class CGfxObjet;

struct sPaletteEntry {
    CBaseObjet* object = nullptr;  // the block model or wizard, not owned
    bool wizard = false;
    std::int32_t number = 0;       // type number of a model, identifier of a wizard
    bool hidden = false;           // not offered on the palette
    QString caption;               // the model's name; empty for a wizard
    QString tooltip;
    k52::platform::PictureHandle picture;
};

class IIhmPaletteSource {
public:
    virtual ~IIhmPaletteSource() = default;
    // The tab's block models and wizards, states refreshed for the active
    // document.
    virtual std::vector<sPaletteEntry> EntriesOf(CDevBarreFonctionsOnglet& tab) = 0;
    // Whether one more block of it may be placed now.
    virtual bool IsAvailable(CBaseObjet* object) = 0;
    // A new graphic of the model or wizard for a drag (the caller deletes
    // it); null when it has none.
    virtual CGfxObjet* CreateDragGraphic(CBaseObjet* object) = 0;
    // A macro block model (its buttons are of the wizard kind).
    virtual bool IsMacroModel(CBaseObjet* object) = 0;
    // A wizard's name and macro identifier (empty for other wizards).
    virtual QString NameOf(CBaseObjet* wizard) = 0;
    virtual QString IdentifierOf(CBaseObjet* wizard) = 0;
    // The tab no longer shows the model or wizard.
    virtual void ForgetTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) = 0;
    // Destroys a library macro: its buttons on the user tabs, its folder,
    // and its entries in the palette, the wizard catalogue and the macro
    // list. The object is gone afterwards.
    virtual void DestroyMacro(CBaseObjet* wizard) = 0;
};

// The program model's palette and wizards.
IIhmPaletteSource& GetModelPaletteSource();
