/*
 * Stores links between blocks as numbers and pins rather than pointers. CFctLien joins a source
 * pin to a destination pin; CFctLienExterne ties a macro pin to a pin of an inner block. Each
 * reads its fields in exactly the order it writes them.
 */
#include "fct/FctLien.h"

#include "base/BaseBuffer.h"

CFctLien::CFctLien()
{
    SetKind(kKindLien);
}

CFctLien::CFctLien(std::uint16_t sourceNumber, std::uint8_t sourcePin, std::uint8_t sourceGroup,
                   std::uint16_t destinationNumber, std::uint8_t destinationPin)
    : m_sourceNumber(sourceNumber),
      m_sourcePin(sourcePin),
      m_sourceGroup(sourceGroup),
      m_destinationNumber(destinationNumber),
      m_destinationPin(destinationPin)
{
    SetKind(kKindLien);
}

bool CFctLien::Serialize(CBaseBuffer& stream)
{
    CBaseObjet::Serialize(stream);
    if (stream.IsStoring()) {
        stream.WriteWord(m_sourceNumber);
        stream.WriteByte(m_sourcePin);
        stream.WriteByte(m_sourceGroup);
        stream.WriteWord(m_destinationNumber);
        stream.WriteByte(m_destinationPin);
    } else {
        // Seven bytes are the fixed fields: 2 + 1 + 1 + 2 + 1.
        stream.RequireBytes(7);
        stream.ReadWord(m_sourceNumber);
        stream.ReadByte(m_sourcePin);
        stream.ReadByte(m_sourceGroup);
        stream.ReadWord(m_destinationNumber);
        stream.ReadByte(m_destinationPin);
    }
    return true;
}

void CFctLien::MoveUnder(std::uint16_t high)
{
    // Both ends move together, so the link stays within one macro; pins and group are unchanged.
    const FctLinkEnds moved = Ends().Under(high);
    m_sourceNumber = moved.sourceNumber;
    m_destinationNumber = moved.destinationNumber;
}

CFctLienExterne::CFctLienExterne(CBaseObjet* definition) : m_definition(definition)
{
    SetKind(kKindLienExterne);
}

bool CFctLienExterne::Serialize(CBaseBuffer& stream)
{
    // Unlike CFctLien, no base object data is written or read here.
    if (stream.IsStoring()) {
        stream.WriteWord(m_innerNumber);
        stream.WriteByte(m_innerPin);
        stream.WriteByte(m_pinGroup);
        stream.WriteByte(m_macroPin);
        stream.WriteString(m_label);
    } else {
        // Covers the fixed part only, 2 + 1 + 1 + 1 bytes; the label after it varies in length.
        stream.RequireBytes(5);
        stream.ReadWord(m_innerNumber);
        stream.ReadByte(m_innerPin);
        stream.ReadByte(m_pinGroup);
        stream.ReadByte(m_macroPin);
        stream.ReadString(m_label);
    }
    return true;
}
