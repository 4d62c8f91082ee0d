// What the loader order operations share beyond the bridge itself.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace loaderorders {

inline constexpr std::int32_t kUndecodable = 96;

// A 32-bit little-endian word of an answer's bytes (the caller checked the length).
inline std::uint32_t Little32(const std::string& bytes, std::size_t at)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data()) + at;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A data block: the byte, then nine zeros.
inline std::array<std::uint8_t, 10> TenBytes(std::uint8_t value)
{
    std::array<std::uint8_t, 10> data{};
    data[0] = value;
    return data;
}

}  // namespace loaderorders
