// Little-endian access to the interface record and the user flash image, and
// the error and warning codes that the simulated controller raises.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "SimuInterface.h"

namespace simu {

// The interface module's images never move: the library keeps their
// addresses (taken when it is loaded) rather than reading the exported
// pointers on every access.
struct Images {
    std::uint8_t* record;
    std::uint8_t* flash;
};
inline Images g_images{nullptr, nullptr};
inline void Bind_Images() { g_images = {K52dc37_Interface, K52dc37_Flash_Utilisateur}; }
inline std::uint8_t* Rec() { return g_images.record; }
inline std::uint8_t* Flash() { return g_images.flash; }

inline std::uint8_t Get8(const std::uint8_t* at) { return *at; }
inline std::uint16_t Get16(const std::uint8_t* at) { return std::uint16_t(at[0] | at[1] << 8); }
inline std::uint32_t Get32(const std::uint8_t* at)
{
    return std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 | std::uint32_t(at[2]) << 16 |
           std::uint32_t(at[3]) << 24;
}
inline void Put8(std::uint8_t* at, std::uint32_t v) { *at = std::uint8_t(v); }
// One store on a little-endian host; byte by byte elsewhere.
inline void Put16(std::uint8_t* at, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        const auto w = std::uint16_t(v);
        std::memcpy(at, &w, 2);
    } else {
        at[0] = std::uint8_t(v);
        at[1] = std::uint8_t(v >> 8);
    }
}
inline void Put32(std::uint8_t* at, std::uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(at, &v, 4);
    } else {
        Put16(at, v);
        Put16(at + 2, v >> 16);
    }
}

inline std::uint8_t R8(std::uint32_t off) { return Rec()[off]; }
inline std::uint16_t R16(std::uint32_t off) { return Get16(Rec() + off); }
inline std::uint32_t R32(std::uint32_t off) { return Get32(Rec() + off); }
inline void W8(std::uint32_t off, std::uint32_t v) { Put8(Rec() + off, v); }
inline void W16(std::uint32_t off, std::uint32_t v) { Put16(Rec() + off, v); }
inline void W32(std::uint32_t off, std::uint32_t v) { Put32(Rec() + off, v); }

inline std::uint32_t Status() { return R32(kStatus); }
inline void SetStatus(std::uint32_t v) { W32(kStatus, v); }
inline bool StatusHas(std::uint32_t bits) { return (Status() & bits) != 0; }
inline void SetStatusBits(std::uint32_t bits) { SetStatus(Status() | bits); }
inline void ClearStatusBits(std::uint32_t bits) { SetStatus(Status() & ~bits); }

// When `flag` is 0: the bit area, the first data area, the edge area and the
// second data area cleared; the parameter zone is not touched.
inline void Clear_Data_Areas(std::uint8_t flag)
{
    static_assert(kFirstDataArea == kBitArea + 128 && kEdgeArea == kFirstDataArea + kDataAreaSize &&
                  kSecondDataArea == kEdgeArea + 128 && kParameterZone == kSecondDataArea + kDataAreaSize);
    if (flag == 0)
        std::memset(Rec() + kBitArea, 0, kParameterZone - kBitArea);
}

inline std::uint16_t CycleTime() { return R16(kCycleTime); }
inline bool ProgramLoaded() { return R8(kProgramLoaded) == kProgramLoadedMark; }
inline bool FirstCycle() { return R8(kFirstCycle) == 1; }

// ---- Codes at +137 -------------------------------------------------------------
enum Code : std::uint32_t {
    kNoCode = 0,
    kOverrunWarning = 0x04000001,
    kLinkWarning = 0x04000C31,
    kBadAddress = 0x400001F7,
    kOverrunError = 0x400001F9,
    kBadInstruction = 0x400001FA,
    kBaseMismatch = 0x400001FB,
    kFirstExtensionMismatch = 0x400001FC,
    kSecondExtensionMismatch = 0x400001FD,
};

inline std::uint32_t ErrorCode() { return R32(kErrorCode); }
inline void SetErrorCode(std::uint32_t code) { W32(kErrorCode, code); }
inline bool Is_Error_Code(std::uint32_t code) { return (code >> 24) == 0x40; }
inline bool Is_Warning_Code(std::uint32_t code) { return (code >> 24) == 0x04; }
// A warning never replaces a pending error.
inline bool May_Raise(std::uint32_t code)
{
    return !(Is_Error_Code(ErrorCode()) && Is_Warning_Code(code));
}
inline void Raise(std::uint32_t code)
{
    if (May_Raise(code))
        SetErrorCode(code);
}

}  // namespace simu
