// Texts by number and the message routine as the bridges use them.
#pragma once

#include <cstdint>

#include <QString>

#include "shell/ShellMessages.h"

// The text of a number in the interface language (empty when unknown).
QString DllText(std::uint32_t number);
// The formatted boxes of the shell, with texts in the interface language.
CShellMessages& DllMessages();

// Text numbers the bridges share.
namespace dlltext {
inline constexpr std::uint32_t kLoadFailed = 37001;     // "Erreur lors du chargement de la DLL %s"
inline constexpr std::uint32_t kModuleEntry = 37078;    // "Module %s : %s."
inline constexpr std::uint32_t kDllLoadError = 37054;   // "Erreur lors du chargement d'une DLL"
inline constexpr std::uint32_t kUnknownError = 38051;   // "Erreur inconnue"
inline constexpr std::uint32_t kContinueQuestion = 38021;  // "Voulez-vous continuer ?"
}  // namespace dlltext
