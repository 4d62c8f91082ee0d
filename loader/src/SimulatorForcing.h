// The simulator's forcing list and one-shot entry, as a forcing request of the
// workshop changes them. Shared by the loader's simulated controller and the
// controller emulator, which runs the written program in a simulator of its own.
#pragma once

#include <cstdint>

namespace loader {

// A forcing request: width code, mode, the target's auxiliary word (most
// significant byte first), then the value's bytes.
inline constexpr std::uint32_t kForceRecordBytes = 8;

enum class ForcingResult { Applied, ListFull, UnknownMode };

// Once: the one-shot entry; held: into the forcing list in place of the
// target's entry; released: out of it; all released: the list emptied.
// `list` holds simu::kForcingWords words, `oneShot` simu::kOneShotBytes bytes.
ForcingResult ApplyForcing(const std::uint8_t* request, std::uint16_t* list, std::uint8_t* oneShot);

} // namespace loader
