// The emulated controller takes the software loaded into it: each image a
// load writes where that part of the controller's software lives begins
// with a version head laid out as a package section's, and from then on the
// controller reports that version for the part. Over Ethernet the image is
// the whole section, its own head first; over a serial link only the
// section's data goes, so the packages made for this controller begin their
// data with the section's head again. A new base software starts under the
// controller's factory name: the maker's prefix, a space and its
// identification, as the workshop looks for it after the update.
#pragma once

#include "ControllerState.h"

#include <string>

namespace k52emu {

// Where the loads write their images, in the extended area.
inline constexpr std::uint32_t kBaseFirmwareImage = 0x08000000;
inline constexpr std::uint32_t kBaseFirmwareImageEthernet = 0x58000000;
inline constexpr std::uint32_t kBaseBootLoaderImage = 0x08110000;
inline constexpr std::uint32_t kBoardBootLoaderImage = 0x48000000;
inline constexpr std::uint32_t kBoardFirmwareImage = 0x48018000;

inline constexpr char kFactoryLabelPrefix[] = "VXA";

// Installs the write hook that does it.
void AcceptFirmwareLoads(ControllerState& state);

// The factory name, and whether the controller goes by it.
std::string FactoryLabel(const ControllerState& state);
bool UnderFactoryLabel(const ControllerState& state);

} // namespace k52emu
