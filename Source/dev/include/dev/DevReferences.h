// Commercial references of the extensions that carry settings of their own.
// The authored controller catalogue uses the same references.
#pragma once

#include <array>
#include <string_view>

namespace DevReferences {

// Serial Modbus extensions of the first extension place (position 2).
inline constexpr std::array<std::string_view, 6> kModbusAt2 = {
    "K52XMB21", "K52XMB22", "K52XMB23", "K52XMB24", "K52XMB25", "K52XMB26",
};
// Serial Modbus extensions of the second extension place (position 3).
inline constexpr std::array<std::string_view, 6> kModbusAt3 = {
    "K52XMB31", "K52XMB32", "K52XMB33", "K52XMB34", "K52XMB35", "K52XMB36",
};
// The analog extension (inputs IP and IQ, outputs OF and OG).
inline constexpr std::string_view kAnalog = "K52XAN31";
// The Ethernet extensions of each place.
inline constexpr std::string_view kEthernetAt2 = "K52XET21";
inline constexpr std::string_view kEthernetAt3 = "K52XET31";

}  // namespace DevReferences
