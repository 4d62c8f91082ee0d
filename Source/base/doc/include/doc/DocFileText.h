// Numbers and sizes of the project file and its texts.
#pragma once

#include <cstdint>

inline constexpr std::uint8_t kDocFileFamily = 4;
inline constexpr std::uint8_t kDocFileFormatVersion = 71;
// The longest error text shown for a file error.
inline constexpr int kDocErrorTextMax = 2048;

inline constexpr std::uint32_t kDocTextBadFormat = 37014;           // "Le format de fichier n'est pas valide"
inline constexpr std::uint32_t kDocTextIncompatibleVersion = 37015;  // "La version du fichier n'est pas compatible ..."
inline constexpr std::uint32_t kDocTextFileAccess = 37095;          // "Erreur lors de l'accès au fichier : %s"
inline constexpr std::uint32_t kDocTextUnexpectedData = 37201;      // "Données inattendues"
inline constexpr std::uint32_t kDocTextAccessDenied = 37222;        // "L'accès au fichier %s est refusé, ..."
inline constexpr std::uint32_t kDocTextOlderVersion = 37223;        // saved by an earlier version
inline constexpr std::uint32_t kDocTextFromK5 = 37649;              // saved by the earlier product
inline constexpr std::uint32_t kDocTextContinue = 38021;            // "Voulez-vous continuer ?"
inline constexpr std::uint32_t kDocTextSaveChangesTo = 41969;       // "Enregistrer les modifications apportées à %s ?"
inline constexpr std::uint32_t kDocTextSaveChanges = 41970;         // "Enregistrer les modifications ?"
inline constexpr std::uint32_t kDocTextNoDerivedFile = 41978;       // the .xml file of the program was not made
inline constexpr std::uint32_t kDocTextLadder = 41808;              // LADDER programs are not supported

// Commands.
inline constexpr std::uint32_t kDocCmdSave = 57603;
inline constexpr std::uint32_t kDocCmdSaveAs = 57604;
inline constexpr std::uint32_t kDocCmdSimulation = 32812;

// The message routine's yes, no and cancel buttons.
inline constexpr std::uint32_t kDocMbYesNoCancel = 0x00000003;
