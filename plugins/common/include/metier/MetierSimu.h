// What a plug-in block's simulation routine reaches of the simulated
// controller: its operands through the shared interface's operation table,
// and the simulated clock. A routine keeps no state of its own.
#pragma once

#include <cstdint>

#include "SimuInterface.h"

namespace metier::simu_ops {

inline std::uint32_t Call(SimuOperationSlot slot, std::uint32_t a, std::uint32_t b = 0, std::uint32_t c = 0)
{
    return K52dc37_Table_Operations[slot](a, b, c);
}

inline std::uint8_t ReadBit(std::uint32_t offset) { return static_cast<std::uint8_t>(Call(kSlotReadBit, offset)); }
inline void WriteBit(std::uint32_t offset, std::uint32_t value) { Call(kSlotWriteBit, offset, value); }
inline std::uint8_t ReadBitVar(std::uint32_t offset) { return static_cast<std::uint8_t>(Call(kSlotReadBitVar, offset)); }
inline void WriteBitVar(std::uint32_t offset, std::uint32_t value) { Call(kSlotWriteBitVar, offset, value); }
inline std::uint8_t ReadByteVar(std::uint32_t offset) { return static_cast<std::uint8_t>(Call(kSlotReadByteVar, offset)); }
inline std::uint16_t ReadWordVar(std::uint32_t offset) { return static_cast<std::uint16_t>(Call(kSlotReadWordVar, offset)); }
inline std::uint16_t ReadNumber(std::uint32_t offset) { return static_cast<std::uint16_t>(Call(kSlotReadNumber, offset)); }
inline void WriteByteVar(std::uint32_t offset, std::uint32_t value) { Call(kSlotWriteByteVar, offset, value & 0xFF); }
inline void WriteWordVar(std::uint32_t offset, std::uint32_t value) { Call(kSlotWriteWordVar, offset, value & 0xFFFF); }
inline void WriteNumber(std::uint32_t offset, std::uint32_t value) { Call(kSlotWriteNumber, offset, value & 0xFFFF); }
inline std::uint8_t ReadParamByte(std::uint32_t offset, std::uint32_t index)
{
    return static_cast<std::uint8_t>(Call(kSlotReadParamByte, offset, index));
}
inline std::uint16_t ReadParamWord(std::uint32_t offset, std::uint32_t index)
{
    return static_cast<std::uint16_t>(Call(kSlotReadParamWord, offset, index));
}
inline void WriteParamWord(std::uint32_t offset, std::uint32_t index, std::uint32_t value)
{
    Call(kSlotWriteParamWord, offset, index, value & 0xFFFF);
}
inline void SkipOperands(std::uint32_t bytes) { Call(kSlotSkipOperands, bytes); }

// The simulated clock as the routines read it.
struct Clock {
    std::uint8_t minute = 0;
    std::uint8_t hour = 0;
    std::uint8_t weekday = 0;  // 0..6
    std::uint8_t day = 0;
    std::uint8_t month = 0;
    std::uint8_t year = 0;     // minus 2000

    // 1 January of year 1 is a clock that has not been set.
    bool IsSet() const { return !(day == 1 && month == 1 && year == 1); }
};

inline Clock ReadClock()
{
    const std::uint8_t* at = K52dc37_Interface + simu::kClock;
    return Clock{at[1], at[2], at[3], at[4], at[5], at[6]};
}

}  // namespace metier::simu_ops
