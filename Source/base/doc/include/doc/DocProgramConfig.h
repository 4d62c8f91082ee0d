// The project configuration in the header of the program table: comparing a
// configuration read from a controller, taking it over, filling the
// controller's identification and the macro password's stored form.
#pragma once

#include "ProgramTable.h"

#include <QString>

#include <cstdint>

class CDevVexa;

// Results of CompareProgramConfig.
inline constexpr int kDocConfigSame = 1;
inline constexpr int kDocConfigOtherController = 2;
inline constexpr int kDocConfigOtherSettings = 3;

// 1 identical, 2 the controller or extension identification differs, 3
// another compared setting differs. Bytes outside the compared fields do not
// count.
int CompareProgramConfig(const ProgramTableHeader& read, const ProgramTableHeader& document);

// Copies a configuration read from a controller into the document's header
// (the ranges a controller gives back), then hands each extension of the
// controller the settings block of its family.
void SetProgramConfig(ProgramTableHeader& document, const ProgramTableHeader& read, CDevVexa& controller);

// The controller's identification, its first two extensions and its
// daughter board into the header; with `setServerTimeout`, the u16 at 604
// becomes 1 for a controller with the Ethernet variant, else 0.
void FillProgramTableFromController(ProgramTableHeader& header, const CDevVexa& controller, bool setServerTimeout);

// The cycle multiple that keeps the cycle time (rounded up) when the base
// cycle changes from oldBase to newBase ms.
std::uint16_t RescaleCycleMultiple(std::uint16_t multiple, std::uint32_t oldBase, std::uint32_t newBase);

// The stored form of the macro password and back: the same operation both
// ways (disjoint swaps of bit positions, then a mask that the swaps leave
// unchanged). This only keeps the number from being read at a glance in the
// file; it protects nothing.
constexpr std::uint16_t ScrambleProgramPassword(std::uint32_t value)
{
    constexpr int kSwaps[][2] = {{0, 11}, {1, 6}, {2, 14}, {3, 9}, {4, 13}, {5, 8}, {7, 15}, {10, 12}};
    constexpr std::uint16_t kMask = 0x5D25;  // bits 0, 11, 2, 14, 5, 8, 10, 12: whole pairs
    const auto v = static_cast<std::uint16_t>(value);
    std::uint16_t permuted = 0;
    for (const auto& swap : kSwaps) {
        permuted |= static_cast<std::uint16_t>(((v >> swap[0]) & 1u) << swap[1]);
        permuted |= static_cast<std::uint16_t>(((v >> swap[1]) & 1u) << swap[0]);
    }
    return static_cast<std::uint16_t>(permuted ^ kMask);
}
// What a fresh program table stores: no password.
inline constexpr std::uint16_t kDocNoMacroPassword = ScrambleProgramPassword(0);
// A macro password is set when the stored form reads back as a number
// other than 0; the stored form of "no password" is itself not 0. A table
// left all zeros reads back as no number one could type: no password either.
constexpr bool IsMacroPasswordSet(std::uint16_t stored)
{
    return stored != 0 && ScrambleProgramPassword(stored) != 0;
}

// GPRS settings written by ApplyGprsDefaults (empty unless configured).
struct DocGprsDefaults {
    QString pin;
    QString accessPoint;
    QString user;
    QString password;
};
void ApplyGprsSettings(ProgramTableHeader& header, const DocGprsDefaults& defaults);

// Blocks that the communication settings rule out: types 100 to 103 when
// Modbus is off or its mode chooses the second family (bit 7), 139 to 142
// when Modbus is off or the mode chooses the first family, 135 to 138 when
// byte 585 is 0.
bool IsRuledOutByComm(const ProgramTableHeader& header, std::uint16_t type);
// The types of those three groups.
bool IsCommRuledType(std::uint16_t type);

// 8-bit text into a field of that size, zero-padded; with terminate the
// text keeps a zero inside the field.
void WriteHeaderText(std::uint8_t* field, std::size_t size, const QString& text, bool terminate);

// Offsets in the header that other parts write by number.
inline constexpr std::size_t kDocServerTimeoutOffset = 604;     // ParamCarteFille + 37
inline constexpr std::size_t kDocModbusTcpFlagOffset = 585;     // ParamCarteFille + 18
