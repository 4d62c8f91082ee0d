// What a macro definition and its macro blocks ask of the definition's own
// view (the editor's macro view): which macro it shows, its connection
// points, its persistent part. The program model knows no widget.
#pragma once

#include <compare>
#include <cstdint>
#include <vector>

class CBaseObjet;
class CFctBase;
class CFctMacro;
class CFctMacroDef;

// A link drawn between two inner blocks in a macro view, as definitions
// compare them: block types and low bytes, pins.
struct MacroViewLink {
    std::uint16_t sourceType = 0;
    std::uint16_t sourceLow = 0;
    std::uint8_t sourcePin = 0;
    std::uint16_t destinationType = 0;
    std::uint16_t destinationLow = 0;
    std::uint8_t destinationPin = 0;
    auto operator<=>(const MacroViewLink&) const = default;
};

class IFctMacroView {
public:
    virtual ~IFctMacroView() = default;
    // The macro block whose contents the view shows, or null.
    virtual CFctMacro* GetShownMacro() const = 0;
    // The view's persistent part (its graphic list), written in the
    // definition's record; null while the view cannot store itself.
    virtual CBaseObjet* GetStorablePart() = 0;
    // A read gave the definition this view: it shows the macro (or none).
    virtual void SetShownMacro(CFctMacroDef& definition, CFctMacro* macro) = 0;
    // The connection points of the macro's pins take a notice (code, argument).
    virtual void NotifyConnexionPoints(int code, int argument) = 0;
    // A pin was added or removed: the points follow the definition's pins.
    virtual void RefreshConnexionPoints() = 0;
    // The view's window is redrawn at once.
    virtual void RedrawNow() = 0;
    // The definition goes: the view forgets it and shows nothing.
    virtual void ForgetDefinition() = 0;
    // After a macro was made from a selection: the contents move clear of
    // the sheet's edges and the pins get their connection points.
    virtual void EnsureContentVisible() = 0;
    virtual void UpdatePinConnexions() = 0;
    // The links drawn between blocks (not those to the macro's pins).
    virtual std::vector<MacroViewLink> CollectBlockLinks() = 0;
    // The blocks that the view's block graphics show, in the view's order.
    virtual std::vector<CFctBase*> CollectShownBlocks() = 0;
    // The links drawn between blocks bind the blocks they join now; binding
    // a bound link again changes nothing.
    virtual void BindBlockLinks() = 0;
};
