// The controller's memory as the loader uses it: addresses of the base map
// and the extended area, and the configuration table fields it touches.
#pragma once

#include <cstdint>

namespace loader::map {

inline constexpr std::uint32_t kLanguages = 0x0000;
inline constexpr std::uint32_t kFrontPanel = 0x6000;
inline constexpr std::uint32_t kIdentity = 0x8000;
inline constexpr std::uint32_t kIdentityBytes = 361;
inline constexpr std::uint32_t kPasswordGuard = 0xA000;
inline constexpr std::uint32_t kConfigTable = 0x40000;
inline constexpr std::uint32_t kMonitoringData = 0x50000;
inline constexpr std::uint32_t kInitValues = 0x60000;
inline constexpr std::uint32_t kProgram = 0x70000;
inline constexpr std::uint32_t kParameters = 0x80000;
inline constexpr std::uint32_t kSlotTable = 0x90000;
inline constexpr std::uint32_t kDirectory = 0xB0000;

// Extended area: zones and command addresses.
inline constexpr std::uint32_t kContacts = 0x48118000;
inline constexpr std::uint32_t kMessages = 0x4811E000;
inline constexpr std::uint32_t kParamCF = 0x48119000;
inline constexpr std::uint32_t kLabels = 0x48123000;
inline constexpr std::uint32_t kClientModbus = 0x48133000;
inline constexpr std::uint32_t kServerModbus = 0x48143000;
inline constexpr std::uint32_t kExtensionBegin = 0x47000000;
inline constexpr std::uint32_t kExtensionEnd = 0x47000001;
inline constexpr std::uint32_t kPrepareWrite = 0x47000002;

// Configuration table fields (16-bit ones in the request's byte order).
inline constexpr std::uint32_t kEraseCleared1 = 211;
inline constexpr std::uint32_t kAccessCode = 212;
inline constexpr std::uint32_t kEraseFlags = 214;
inline constexpr std::uint32_t kEraseOne = 216;
inline constexpr std::uint32_t kEraseCleared2 = 218;
inline constexpr std::uint32_t kEraseTwo = 220;
inline constexpr std::uint32_t kProgramMarkOffset = 250;
inline constexpr std::uint8_t kProgramMark = 0x55;
inline constexpr std::uint32_t kPassword = 469;

} // namespace loader::map
