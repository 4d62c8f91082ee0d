// Cycle control of the simulated controller: initialisation, the simulation
// step with its blank and accelerated cycles, and one program cycle.
#pragma once

#include <cstdint>

namespace simu {

// The few values the library keeps itself (the panel reads them).
struct LibraryState {
    bool keysPending = false;
    std::uint8_t extensionMarkers[2] = {0, 0};  // 0xAA when the extension is there
    std::uint8_t powerUpMarker = 2;             // 5 after the first cycle of a start
};
LibraryState& Library_State();

inline constexpr std::uint8_t kExtensionPresent = 0xAA;
// One call runs at most this many program cycles, however large the factor.
inline constexpr std::uint32_t kMaxProgramCyclesPerCall = 1'000'000;

void Initialise();          // command 1
std::int32_t Step();        // command 2
void Take_Over_Clock();     // command 3

// Program cycles of a step before the final one: cycles × factor − 1, or
// 0xFFFFFFFF when the product does not fit in 32 bits.
std::uint32_t Sub_Cycle_Count(std::uint8_t cyclesPerStep, std::uint32_t factor);

void Run_Cycle();
// Takes the step's key code once per simulator step (later calls do nothing).
void Latch_Keys();
void Reset_Panel();

}  // namespace simu
