// Turning a selection of a program view into a macro: the selected blocks
// move into a new macro definition, a macro block takes their place, and
// every link that crossed the selection's edge is drawn again between the
// outside block and a pin of the macro block. The whole creation is one
// undo step; a refusal changes nothing.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CFctMacroDef;
class CGfxObjet;
class CIhmBaseView;

namespace macrotext {
inline constexpr std::uint32_t kUndoCreateMacro = 41647;  // "Créer MACRO"
inline constexpr std::uint32_t kTooManyBlocks = 37685;    // "... plus de %d blocs."
inline constexpr std::uint32_t kTooManyMacros = 37669;
inline constexpr std::uint32_t kIncompleteSfc = 37668;
inline constexpr std::uint32_t kTooManyInputs = 37679;
inline constexpr std::uint32_t kTooManyOutputs = 37680;
}  // namespace macrotext

inline constexpr int kMacroMaxBlockGraphics = 255;
inline constexpr int kMacroMaxExistingMacros = 126;
inline constexpr int kMacroMaxPinsPerSide = 20;
inline constexpr unsigned kCommandUndo = 57643;

// The macro's configuration dialog on a new definition: true on OK. Without
// one installed the definition keeps its defaults, as after OK.
using MacroConfigDialogEntry = std::function<bool(CFctMacroDef& definition)>;
void SetMacroConfigDialogEntry(MacroConfigDialogEntry entry);

// Makes a macro of the view's selection (macro number 0: the first free
// one), without the configuration dialog when silent. The macro block's
// graphic in the view, or null when refused or cancelled.
CGfxObjet* CreateMacroFromSelection(CIhmBaseView& view, bool silent, std::uint16_t number);

// The creation over the given objects (block graphics, their pins and
// links); the caller marks the document as building a macro meanwhile.
CGfxObjet* BuildMacroFromObjects(CIhmBaseView& view, std::vector<CGfxObjet*> objects, bool silent,
                                 std::uint16_t number);
