// Records exchanged with the monitoring library K7dc43_Monitoring: the target
// data tables that a data read fills, the parameter block that a parameter
// write sends, the raw screen that a screen read returns and the decoded
// screen record.
//
// Addresses are those the compiler writes into the instance records: data
// bit addresses (outputs of kinds 1 to 3), data byte addresses (outputs of
// kinds 4 to 11) and parameter-area addresses (parameter outputs and
// parameters). A table entry is valid when its byte in the paired table is
// not zero.
#pragma once

#include <cstdint>

#include "K52Layout.h"

inline constexpr int kTargetBitEntries = 1024;
inline constexpr int kTargetWordEntries = 1024;
inline constexpr int kTargetParamEntries = 16384;

#pragma pack(push, 1)

// 92160 bytes, little-endian.
struct TargetData {
    std::uint32_t Bit[kTargetBitEntries];        // value of data bit address i
    std::uint8_t ValBit[kTargetBitEntries];
    std::uint32_t Mot[kTargetWordEntries];       // value stored at data byte address i
    std::uint8_t ValMot[kTargetWordEntries];
    std::uint32_t Param[kTargetParamEntries];    // value stored at parameter address i
    std::uint8_t ValParam[kTargetParamEntries];
};

// One entry of the parameter block of a parameter write: the form of the
// compiler's parameter table. A kind of 0 ends the list.
struct MonitorParamEntry {
    std::int32_t Kind;
    std::uint16_t Address;
    std::uint16_t Padding;
    std::int32_t Value;
};

// The screen answer of a screen read (153 bytes).
struct RawScreen {
    std::uint8_t Cells[72][2];   // bank byte, then character byte
    std::uint8_t Cursor;         // cursor cell, 0xFF: no cursor
    std::uint32_t ScreenWord;
    std::uint32_t Status;        // bit 0 running, bit 1 monitoring
};

// The decoded screen (156 bytes): 72 cells of the 4 x 18 screen, row by row.
struct ScreenRecord {
    std::uint16_t Ecran[72];     // bank in the high byte, character in the low byte
    std::uint8_t Curseur;
    std::uint8_t RunSegt;        // 1 while the program runs
    std::uint8_t reserved146[2];
    std::uint32_t Icones;
    std::uint8_t Etat;           // low byte of the status flags
    std::uint8_t reserved153[3];
};

#pragma pack(pop)

inline constexpr std::uint32_t kTargetDataSize = 92160;
inline constexpr std::uint32_t kMonitorParamBlockSize = 196608;
inline constexpr int kMonitorParamEntries = kMonitorParamBlockSize / 12;
inline constexpr std::uint32_t kRawScreenSize = 153;
inline constexpr std::uint32_t kScreenRecordSize = 156;

K52_RECORD_SIZE(TargetData, kTargetDataSize);
K52_RECORD_OFFSET(TargetData, ValBit, 4096);
K52_RECORD_OFFSET(TargetData, Mot, 5120);
K52_RECORD_OFFSET(TargetData, ValMot, 9216);
K52_RECORD_OFFSET(TargetData, Param, 10240);
K52_RECORD_OFFSET(TargetData, ValParam, 75776);
K52_RECORD_SIZE(MonitorParamEntry, 12);
K52_RECORD_OFFSET(MonitorParamEntry, Value, 8);
K52_RECORD_SIZE(RawScreen, kRawScreenSize);
K52_RECORD_OFFSET(RawScreen, ScreenWord, 145);
K52_RECORD_OFFSET(RawScreen, Status, 149);
K52_RECORD_SIZE(ScreenRecord, kScreenRecordSize);
K52_RECORD_OFFSET(ScreenRecord, Curseur, 144);
K52_RECORD_OFFSET(ScreenRecord, RunSegt, 145);
K52_RECORD_OFFSET(ScreenRecord, Icones, 148);
K52_RECORD_OFFSET(ScreenRecord, Etat, 152);
