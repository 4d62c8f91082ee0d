// The texts that differ between the builds: each build links one definition
// of Build_Language().
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "TextIds.h"

namespace simu::panel {

// A text in bank 17, but for the one cell `bank18At` (counted from 1, 0 for
// none) in the second character bank.
struct PanelText {
    std::string_view codes;
    std::uint8_t bank18At = 0;
};

struct ColonCell {
    std::uint8_t screen;
    std::uint8_t cell;
};

inline constexpr std::size_t kNamedTextCount = 25;

struct Language {
    const PanelText* screenTexts;  // kScreenTextCount entries
    const PanelText* namedTexts;   // kNamedTextCount entries
    const char* const* weekdays;   // 7 × 10 codes
    const char* const* months;     // 12 × 9 codes
    const char* weekdayLetters;    // 7 codes
    const char* yes;               // 3 codes
    const char* no;                // 3 codes
    const char* const* dstModes;   // 4 names
    std::span<const ColonCell> colonCells;
};

const Language& Build_Language();

}  // namespace simu::panel
