// What the function-block palette reads of the program model: the block
// models and wizards of a function-bar tab with what a button shows of
// them, whether they may be placed, and the graphic a drag carries.
#pragma once

#include "base/BaseTypes.h"
#include "platform/Picture.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class CBaseBuffer;
class CBaseObjet;
class CDevBarreFonctionsOnglet;
class CGfxObjet;
class CFctMacroDef;
class CIhmDragSource;
class IFctDocument;

struct sPaletteEntry {
    CBaseObjet* object = nullptr;  // the block model or wizard, not owned
    bool wizard = false;
    std::int32_t number = 0;       // type number of a model, identifier of a wizard
    bool hidden = false;           // not offered on the palette
    QString caption;               // the model's name; empty for a wizard
    QString tooltip;
    k52::platform::PictureHandle picture;
};

// What a drop onto the palette held, once loaded and classified: of each
// kind the last one found counts.
struct sPaletteDrop {
    int blocks = 0;                  // block graphics (with their block) loaded
    CBaseObjet* model = nullptr;     // the palette model of a dropped block's type
    std::int32_t modelNumber = 0;    // that type
    CBaseObjet* wizard = nullptr;    // the wizard of a dropped wizard graphic
    std::int32_t wizardNumber = 0;
    bool macro = false;              // a macro block with its definition
    QString macroIdentifier;
    BasePoint anchor{};              // of the dropped selection
    std::uint32_t contentKind = 0;
    // With an exporter: the identifier was empty or taken (nothing written),
    // or the export's outcome.
    bool identifierRefused = false;
    bool exported = false;
    QString exportError;
};

// A macro of the workshop's library, by identifier.
struct sLibraryMacro {
    CBaseObjet* wizard = nullptr;  // null when the library has none
    std::uint16_t key = 0;
    bool enabled = false;          // the entry's library flag
    QString identifier;
};

// A library macro's body, loaded for a reconfiguration and released with
// this object.
class IIhmMacroBody {
public:
    virtual ~IIhmMacroBody() = default;
    // The macro configuration dialog on its definition, shown or, when
    // silent, only validated; false unless it ended with OK.
    virtual bool Configure(bool silent) = 0;
    // The definition's identifier now.
    virtual QString Identifier() = 0;
    // Writes the macro into the library under its definition; false with
    // the reason in `error`.
    virtual bool Export(QString& error) = 0;
};

// A copy of a library macro's folder, made before the macro is removed to
// be written again; dropped with this object.
class IIhmKeptMacro {
public:
    virtual ~IIhmKeptMacro() = default;
    // Puts the folder back and offers the macro again, as the macro list
    // had it; the macro offered, without wizard when it could not be.
    virtual sLibraryMacro PutBack() = 0;
};

// The macro configuration dialog in reconfiguration mode, on the active
// document and a library macro's definition: shown, or with `silent` its
// fields only validated; true on OK.
using MacroReconfigurationDialog = std::function<bool(IFctDocument* document, CFctMacroDef& definition, bool silent)>;
void SetMacroReconfigurationDialog(MacroReconfigurationDialog dialog);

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

    // Loads the objects of a drop record for the active document (the
    // stream stands after the drag rectangles), classifies them and
    // releases them all. With `exporter`, a drop of exactly one macro block
    // first writes that macro into the library through it. A stream failure
    // releases what was loaded and passes the exception on.
    virtual sPaletteDrop LoadDrop(CBaseBuffer& stream, CIhmDragSource* exporter) = 0;
    // Whether the tab shows the model or wizard; making it do so.
    virtual bool BelongsTo(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) = 0;
    virtual void JoinTab(CBaseObjet* object, CDevBarreFonctionsOnglet& tab) = 0;
    virtual sLibraryMacro LibraryMacro(const QString& identifier) = 0;
    // Whether library macros can be reconfigured (a configuration dialog
    // is there), and the body of one, written back through `writer`; null
    // when it cannot be read. A silent reconfiguration, which the person did
    // not ask for, does not show again a damaged body already shown.
    virtual bool CanReconfigure() = 0;
    // The format its body was stored in; -1 when unknown.
    virtual int StoredFormat(CBaseObjet* wizard) = 0;
    virtual std::unique_ptr<IIhmMacroBody> LoadMacroBody(CBaseObjet* wizard, CIhmDragSource& writer,
                                                         bool silent) = 0;
    // A copy of a library macro to put back; null when it cannot be made.
    virtual std::unique_ptr<IIhmKeptMacro> KeepMacro(CBaseObjet* wizard) = 0;
};

// The program model's palette and wizards.
IIhmPaletteSource& GetModelPaletteSource();
