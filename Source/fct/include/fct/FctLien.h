// A connection named by block numbers and pin indexes: how the connections
// of a set of blocks are written and read back (the blocks themselves hold
// them as cell pointers).
#pragma once

#include "base/BaseObjet.h"

#include <QString>

#include <compare>
#include <cstdint>

class CBaseBuffer;

inline constexpr std::uint32_t kKindLien = 0x20000010;
inline constexpr std::uint32_t kKindLienExterne = 0x20000019;
inline constexpr std::uint8_t kLienNoGroup = 255;

// A connection by its ends alone, in the order links sort by: source
// number, pin and group, destination number and input.
struct FctLinkEnds {
    std::uint16_t sourceNumber = 0;
    std::uint8_t sourcePin = 0;
    std::uint8_t sourceGroup = kLienNoGroup;
    std::uint16_t destinationNumber = 0;
    std::uint8_t destinationPin = 0;
    auto operator<=>(const FctLinkEnds&) const = default;

    // Both ends keep their low byte and take the given high byte (a macro's
    // number, or that of a definition's blocks).
    FctLinkEnds Under(std::uint16_t high) const
    {
        FctLinkEnds moved = *this;
        moved.sourceNumber = static_cast<std::uint16_t>((high & 0xFF00) | (sourceNumber & 0x00FF));
        moved.destinationNumber = static_cast<std::uint16_t>((high & 0xFF00) | (destinationNumber & 0x00FF));
        return moved;
    }
};

class CFctLien : public CBaseObjet {
public:
    CFctLien();
    CFctLien(std::uint16_t sourceNumber, std::uint8_t sourcePin, std::uint8_t sourceGroup,
             std::uint16_t destinationNumber, std::uint8_t destinationPin);

    // The object header, then source number, pin and group, destination
    // number and input: 7 bytes.
    bool Serialize(CBaseBuffer& stream) override;
    // Both ends keep their low byte and take the given high byte (a macro's
    // number, or that of a definition's blocks).
    void MoveUnder(std::uint16_t high);
    FctLinkEnds Ends() const
    {
        return {m_sourceNumber, m_sourcePin, m_sourceGroup, m_destinationNumber, m_destinationPin};
    }

    std::uint16_t m_sourceNumber = 0;       // full number of the source block
    std::uint8_t m_sourcePin = 0;           // output or parameter-output index
    std::uint8_t m_sourceGroup = kLienNoGroup;  // 0 output, 2 parameter output
    std::uint16_t m_destinationNumber = 0;  // full number of the destination block
    std::uint8_t m_destinationPin = 0;      // input index
};

// Which pin of which inner block a macro pin stands for. Its owner (the
// macro definition) writes it inline, without an object header.
class CFctLienExterne : public CBaseObjet {
public:
    // The definition is the owner's, never written.
    explicit CFctLienExterne(CBaseObjet* definition = nullptr);

    bool Serialize(CBaseBuffer& stream) override;
    CBaseObjet* GetDefinition() const { return m_definition; }

    std::uint16_t m_innerNumber = 0;
    std::uint8_t m_innerPin = 0;
    std::uint8_t m_pinGroup = kLienNoGroup;  // 0 output, 1 input, 2 parameter output
    std::uint8_t m_macroPin = 0;
    QString m_label;

private:
    CBaseObjet* m_definition;
};
