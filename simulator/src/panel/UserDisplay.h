// The display blocks of the program that registered in this panel pass, and
// the walk over their item lists.
#pragma once

#include <cstdint>

namespace simu::panel {

// One item of a registered block's list.
struct DisplayItem {
    bool isText;
    std::uint16_t flags;
    std::uint16_t cell;
    std::uint16_t type;
    std::uint8_t decimals, digits;
    std::int32_t min, max;       // with flag bit 2 (types 45-48)
    std::uint32_t textAt;        // record offset of the {bank, code} pairs
    std::uint16_t textCount;
    std::uint8_t* value;         // the value's place; null when none
    bool editable() const { return !isText && (flags & 1) && cell != 255 && value; }
};

void Reset_Display_Blocks();
bool Register_Display(std::uint32_t operand);
bool Register_Text(std::uint32_t operand, std::uint8_t blockNumber);
void Open_Registration();
void Build_User_Display();
unsigned Registered_Blocks();

}  // namespace simu::panel
