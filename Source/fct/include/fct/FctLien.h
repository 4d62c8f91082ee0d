// A connection named by block numbers and pin indexes: how the connections
// of a set of blocks are written and read back (the blocks themselves hold
// them as cell pointers).
#pragma once

#include "base/BaseObjet.h"

#include <cstdint>

inline constexpr std::uint32_t kKindLien = 0x20000010;
inline constexpr std::uint8_t kLienNoGroup = 255;

class CFctLien : public CBaseObjet {
public:
    CFctLien();
    CFctLien(std::uint16_t sourceNumber, std::uint8_t sourcePin, std::uint8_t sourceGroup,
             std::uint16_t destinationNumber, std::uint8_t destinationPin);

    std::uint16_t m_sourceNumber = 0;       // full number of the source block
    std::uint8_t m_sourcePin = 0;           // output or parameter-output index
    std::uint8_t m_sourceGroup = kLienNoGroup;  // 0 output, 2 parameter output
    std::uint16_t m_destinationNumber = 0;  // full number of the destination block
    std::uint8_t m_destinationPin = 0;      // input index
};
