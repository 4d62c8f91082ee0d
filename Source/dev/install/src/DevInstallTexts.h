// Numbers of the texts the installation of a new catalogue shows.
#pragma once

#include <cstdint>

namespace dev_install {

inline constexpr std::uint32_t kTextUnsupportedCatalogue = 37166;
inline constexpr std::uint32_t kTextInstallFailed = 37171;
inline constexpr std::uint32_t kTextControllersIncompatible = 37172;
inline constexpr std::uint32_t kTextControllersExtended = 37173;
inline constexpr std::uint32_t kTextInstallCatalogueQuestion = 37174;
// Shared by both installers under the extended lists, and under the incompatible binaries;
// incompatible controllers have their own question.
inline constexpr std::uint32_t kTextContinueQuestion = 37175;
inline constexpr std::uint32_t kTextBinariesExtended = 37176;
inline constexpr std::uint32_t kTextIncompatibleTitle = 37177;
inline constexpr std::uint32_t kTextExtendedTitle = 37178;
inline constexpr std::uint32_t kTextBinariesIncompatible = 37181;
// Covers a staging with links or special files and a catalogue load that fails for another reason
// than its version.
inline constexpr std::uint32_t kTextUnknownError = 38051;

}  // namespace dev_install
