#include "fct/FctLien.h"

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
