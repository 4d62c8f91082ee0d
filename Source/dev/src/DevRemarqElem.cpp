/*
 * Writes the individual settings of an operating mode into a device record. In the Apply methods
 * the element's index selects the target, and an index without one leaves the record as it was.
 */
#include "dev/DevRemarqElem.h"

#include <cstring>

void CDevRemarqMem::Apply(DES_K7& record) const
{
    DES_MEM_K7& memory = record.Memoire;
    const auto zone = [&](std::uint32_t& size, std::uint32_t& width) {
        size = m_value;
        width = m_width;
    };
    switch (m_index) {
    case kParametres: zone(memory.TailleZoneParam, memory.VolAdrZoneParam); break;
    case kSortiesSurBit: zone(memory.TailleZoneVarProgBit, memory.VolAdrZoneVarProgBit); break;
    case kSortiesSurByte: zone(memory.TailleZoneVarProgMot, memory.VolAdrZoneVarProgMot); break;
    case kViBit: zone(memory.TailleZoneVarIntBit, memory.VolAdrZoneVarIntBit); break;
    case kViByte: zone(memory.TailleZoneVarIntMot, memory.VolAdrZoneVarIntMot); break;
    case kProgramme: memory.TailleZoneProg = m_value; break;
    case kProgrammeInit: memory.TailleZoneInit = m_value; break;
    // The field takes 16 bits, so a larger value loses its upper part: 65537 would store 1.
    case kSlotsMetier: memory.NbSlots = static_cast<std::uint16_t>(m_value); break;
    case kLittleEndian: memory.Endian = m_value; break;
    default: break;  // "TAILLE_FLASH" and unknown indexes change nothing
    }
}

void CDevRemarqPerf::Apply(DES_K7& record) const
{
    DES_TEMPS_K7& times = record.Temps;
    switch (m_index) {
    case kCycleTotal: times.IncrementCycleBaseK7 = m_value; break;
    // Narrowed to eight bits, so 300 would store 44.
    case kCoefMax: times.RatioMaxCycle = static_cast<std::uint8_t>(m_value); break;
    case kCycleNonDispo: times.TpsNonDispoApp = m_value; break;
    case kCategPerf: times.CategPerfK7 = static_cast<std::uint8_t>(m_value); break;
    default: break;  // "COEF_MIN" and "COEF_DEFAULT" are kept but change nothing
    }
}

void CDevRemarqES::Apply(DES_K7& record) const
{
    // Keeps the index inside the input and output tables of the record.
    if (m_index >= kDesMaxIo)
        return;
    DES_ES& target = m_input ? record.TabEK7[m_index] : record.TabSK7[m_index];
    // The type count and the names are replaced together; this method writes nothing else in the
    // row.
    target.NbTypes = m_entry.NbTypes;
    std::memcpy(target.NomType, m_entry.NomType, sizeof target.NomType);
}

// The first condition of the wanted kind wins. Without one, family is set to 0, so the return
// value is what tells a missing condition from a stored 0.
bool CDevRemarqBloc::GetExtensionRef(std::int32_t& family) const
{
    for (const SPropVal& condition : m_conditions) {
        if (condition.kind == kPropExtensionFamily) {
            family = condition.value;
            return true;
        }
    }
    family = 0;
    return false;
}
