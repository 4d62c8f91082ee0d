// The checks of the macro configuration's OK, without its widgets: the
// identifier text and the step that keeps the macro's help sheet with its
// identifier.
#pragma once

#include <QString>

#include <cstdint>

inline constexpr std::uint32_t kTextIdentifierRequired = 37677;  // "L'identifiant de macro est obligatoire."
inline constexpr std::uint32_t kTextIdentifierTooLong = 37678;   // "Identifiant trop long. ..."
inline constexpr std::uint32_t kTextIdentifierCharacters = 37696;
inline constexpr std::uint32_t kTextFileAccessDenied = 37222;  // "L'accès au fichier %s est refusé, ..."
inline constexpr std::uint32_t kTextUnknownError = 38051;      // "Erreur inconnue"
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
// the old identifier's sheet moved to the new name when the identifier
// changed (a failed move keeps it); the destination must then be writable.
// Standard help: the old identifier's sheet is deleted.
MacroHelpOutcome ApplyMacroHelpStep(const MacroHelpStep& step);
