// The plug-in libraries a controller reports (the loader's listing): a count
// in byte 0, then from byte 4 one 8-byte entry per library: u16 block type,
// two bytes, version major and minor, two bytes. The count is only believed
// as far as the bytes given hold whole entries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

inline constexpr std::size_t kControllerMetierFirstEntry = 4;
inline constexpr std::size_t kControllerMetierEntryBytes = 8;

// How many whole entries the table holds.
std::size_t ControllerMetierCount(std::span<const std::uint8_t> table);
// Entry `index` (below the count): its first byte.
std::uint8_t* ControllerMetierEntry(std::span<std::uint8_t> table, std::size_t index);
const std::uint8_t* ControllerMetierEntry(std::span<const std::uint8_t> table, std::size_t index);
std::uint16_t ControllerMetierType(const std::uint8_t* entry);
void ClearControllerMetierType(std::uint8_t* entry);
inline std::uint8_t ControllerMetierMajor(const std::uint8_t* entry) { return entry[4]; }
inline std::uint8_t ControllerMetierMinor(const std::uint8_t* entry) { return entry[5]; }
