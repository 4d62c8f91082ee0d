// The checks of the macro configuration's OK, without its widgets: the
// identifier text and the step that keeps the macro's help sheet with its
// identifier.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class CFctLienExterne;
class CFctMacroDef;

inline constexpr std::uint32_t kTextIdentifierRequired = 37677;  // "L'identifiant de macro est obligatoire."
inline constexpr std::uint32_t kTextIdentifierTooLong = 37678;   // "Identifiant trop long. ..."
inline constexpr std::uint32_t kTextIdentifierCharacters = 37696;
inline constexpr std::uint32_t kTextFileAccessDenied = 37222;  // "L'accès au fichier %s est refusé, ..."
inline constexpr std::uint32_t kTextUnknownError = 38051;      // "Erreur inconnue"
inline constexpr std::uint32_t kTextIdentifierUsed = 37670;    // "L'identifiant de macro est déjà utilisé."
// Ten characters and the line break the identifier text holds after five.
inline constexpr int kMaxIdentifierText = 12;

// The identifier text as typed (its line break included), trimmed on the
// right: 0 when it may be taken, else the text to show. Control characters
// other than the line break are refused with the forbidden characters: no
// path built from the identifier could hold them.
std::uint32_t CheckMacroIdentifierText(const QString& text);

// The help-file step of OK. `newText` is the identifier text, `oldText` the
// identifier at opening; `chosenFile` a sheet chosen in the dialog (empty
// when none).
struct MacroHelpStep {
    bool custom = false;
    QString chosenFile;
    QString newText;
    QString oldText;
};

struct MacroHelpOutcome {
    std::uint32_t text = 0;  // 0: the step succeeded
    QString argument;        // the path the text names
};

// Custom help: the chosen sheet is copied to the new identifier's sheet, or
// the old identifier's sheet copied to the new name when the identifier
// changed (the old one stays); the destination must then be writable.
// Standard help: the old identifier's sheet is deleted.
MacroHelpOutcome ApplyMacroHelpStep(const MacroHelpStep& step);

// The widths of the pin grids' four columns in a group box of the width:
// "#" hidden, the row number a sixth, block and inner label two sixths less
// 5, the macro pin's name half (integer divisions of the width less the
// scroll bar's).
std::array<int, 4> MacroConfigColumnWidths(int groupWidth, int scrollBarWidth);
// Those widths fitted to what each column's header text needs: a column
// narrower than its header (a language's text wider than the French one)
// takes the difference from the name column, as far as that one keeps what
// its own header needs, so the grid stays as wide and its headers whole.
std::array<int, 4> FitMacroConfigHeaders(std::array<int, 4> widths, const std::array<int, 4>& needed);

// A row of a pin grid: the row number from 1, "B%02d" with the inner
// block's number, a blank and the inner pin's label, and the macro pin's
// name (the editable column).
struct MacroConfigPinRow {
    CFctLienExterne* pin = nullptr;
    QString number;
    QString block;
    QString name;
};

// The rows of the inputs grid, or of the outputs grid (outputs and
// parameter outputs), in the definition's pin order; a pin whose inner
// block is missing gets no row.
std::vector<MacroConfigPinRow> CollectMacroConfigRows(CFctMacroDef& definition, bool outputs);

// TRUE when another macro definition of the definition's program has
// identifier lines equal to the identifier text (exact comparison, line
// break included).
bool IsMacroIdentifierUsedElsewhere(CFctMacroDef& definition, const QString& text);
