// Description records of a controller (DES_K7) and of an extension (DES_X_K5).
//
// Both are stored byte for byte in project files, registered with the
// block-model library (the controller under its catalogue number `Compat`, the
// extension under the low byte of `TypeX` and its reference) and read there by
// the compiler for capacities and cycle figures. Field names are the element
// names of the command trace where it has one. Little-endian, packed; texts are
// 8-bit (Windows-1252), NUL-padded.
#pragma once

#include <cstdint>

#include "K52Layout.h"

inline constexpr int kDesMaxIo = 20;       // inputs, and outputs, of a device
inline constexpr int kDesMaxTypeWords = 8; // type words of one input or output

#pragma pack(push, 1)

// One input or output of a controller or an extension.
struct DES_ES {
    char Nom[32];                       // underscores of the catalogue turned into blanks
    std::uint8_t NbTypes;               // 0..8
    char NomType[kDesMaxTypeWords][32]; // upper-case type words ("PWM", "S16")
};

// Memory capacities: each area's item count with its item width in bytes (1, 2, 4).
struct DES_MEM_K7 {
    std::uint32_t TailleZoneParam;
    std::uint32_t VolAdrZoneParam;
    std::uint32_t TailleZoneVarIntBit;
    std::uint32_t VolAdrZoneVarIntBit;
    std::uint32_t TailleZoneVarIntMot;
    std::uint32_t VolAdrZoneVarIntMot;
    std::uint32_t TailleZoneVarProgBit;
    std::uint32_t VolAdrZoneVarProgBit;
    std::uint32_t TailleZoneVarProgMot;
    std::uint32_t VolAdrZoneVarProgMot;
    std::uint32_t TailleZoneProg;       // program bytes
    std::uint32_t TailleZoneInit;       // program initialisation bytes
    std::uint32_t TaillePageFlash;
    std::uint16_t NbSlots;              // plug-in block library slots
    std::uint8_t reserved[2];
    std::uint32_t Endian;               // 1 little-endian controller
};

// Cycle performances.
struct DES_TEMPS_K7 {
    std::uint32_t IncrementCycleBaseK7; // base cycle in ms; the program's cycle is a multiple of it
    std::uint8_t RatioMinCycle;
    std::uint8_t RatioMaxCycle;
    std::uint8_t RatioDefCycle;
    std::uint8_t reserved;
    std::uint32_t TpsNonDispoApp;       // cycle time not available to the application
    std::uint8_t CategPerfK7;           // key of the block execution-time table
    std::uint8_t reserved2[3];
};

// Controller description record.
struct DES_K7 {
    char NomK7[256];
    std::uint32_t Compat;               // catalogue number: the registration key
    char RefCtlg[8];                    // commercial reference, not NUL-terminated at 8 characters
    std::uint8_t HardwareCode;          // used in firmware binary names
    std::uint8_t Nb_e;                  // 0..20
    std::uint8_t reserved1[2];
    std::uint32_t InputConnectionKind;  // 0 "SEPAREES", 1 "EN_BARETTE"
    std::uint8_t Nb_s;                  // 0..20
    std::uint8_t reserved2[3];
    std::uint32_t OutputConnectionKind;
    std::uint8_t reservedByte284;       // stored and copied, no reader
    std::uint8_t reservedByte285;
    DES_ES TabEK7[kDesMaxIo];
    DES_ES TabSK7[kDesMaxIo];
    std::uint8_t reservedBlock1[5280];  // stored, copied and registered unchanged
    std::uint8_t reservedBlock2[5280];
    std::uint8_t ParallelExtensionsK5;  // "NOMBRE_EXTENSIONS_K5_PARALLELE"
    std::uint8_t ParallelExtensions;    // "NOMBRE_EXTENSIONS_EN_PARALLELE"
    std::uint8_t VersHard, IdceHard, RelHard;
    std::uint8_t VersBoot, IdceBoot, RelBoot;
    std::uint8_t VersBootLoad, IdceBootLoad, RelBootLoad;
    char ModeName[32];                  // written by the applied operating mode
    std::uint8_t VersFW, IdceFW, RelFW;
    std::uint8_t TypeFille;             // daughter (communication) board type
    std::uint8_t VersHardFille, IdceHardFille, RelHardFille;
    std::uint8_t VersBootFille, IdceBootFille, RelBootFille;
    std::uint8_t VersBootLoadFille, IdceBootLoadFille, RelBootLoadFille;
    std::uint8_t VersFWFille, IdceFWFille, RelFWFille;
    std::uint8_t ParticulariteFille[50];
    std::uint8_t reserved3;
    DES_MEM_K7 Memoire;
    DES_TEMPS_K7 Temps;
};

// Extension description record.
struct DES_X_K5 {
    char NomX[256];
    std::uint32_t TypeX;                // family: 1 "XCS1", 2 "XCS2", 3 "XNCONT", 0 other
    std::uint8_t NumX;                  // catalogue number
    std::uint8_t reserved1;
    std::uint16_t NumGene;              // generic number, also the extension block's number
    char Reference[8];                  // commercial reference, not NUL-terminated at 8 characters
    std::uint8_t Nb_e;
    std::uint8_t reserved2[3];
    std::uint32_t InputConnectionKind;
    std::uint8_t Nb_s;
    std::uint8_t reserved3[3];
    std::uint32_t OutputConnectionKind;
    DES_ES TabE[kDesMaxIo];
    DES_ES TabS[kDesMaxIo];
    std::uint8_t HardwareVersion[3];    // version, index, release
    std::uint8_t SoftwareVersion[3];
    std::uint8_t ThirdVersion[3];
    std::uint8_t reserved4[3];
    std::uint32_t TpsNonDispoApp;       // time the extension takes from the controller's cycle
};

#pragma pack(pop)

K52_RECORD_SIZE(DES_ES, 289);
K52_RECORD_OFFSET(DES_ES, NbTypes, 32);
K52_RECORD_OFFSET(DES_ES, NomType, 33);

K52_RECORD_SIZE(DES_MEM_K7, 60);
K52_RECORD_OFFSET(DES_MEM_K7, TailleZoneProg, 40);
K52_RECORD_OFFSET(DES_MEM_K7, TaillePageFlash, 48);
K52_RECORD_OFFSET(DES_MEM_K7, NbSlots, 52);
K52_RECORD_OFFSET(DES_MEM_K7, Endian, 56);

K52_RECORD_SIZE(DES_TEMPS_K7, 16);
K52_RECORD_OFFSET(DES_TEMPS_K7, RatioMinCycle, 4);
K52_RECORD_OFFSET(DES_TEMPS_K7, RatioDefCycle, 6);
K52_RECORD_OFFSET(DES_TEMPS_K7, TpsNonDispoApp, 8);
K52_RECORD_OFFSET(DES_TEMPS_K7, CategPerfK7, 12);

K52_RECORD_SIZE(DES_K7, 22592);
K52_RECORD_OFFSET(DES_K7, Compat, 256);
K52_RECORD_OFFSET(DES_K7, RefCtlg, 260);
K52_RECORD_OFFSET(DES_K7, HardwareCode, 268);
K52_RECORD_OFFSET(DES_K7, Nb_e, 269);
K52_RECORD_OFFSET(DES_K7, InputConnectionKind, 272);
K52_RECORD_OFFSET(DES_K7, Nb_s, 276);
K52_RECORD_OFFSET(DES_K7, OutputConnectionKind, 280);
K52_RECORD_OFFSET(DES_K7, reservedByte284, 284);
K52_RECORD_OFFSET(DES_K7, TabEK7, 286);
K52_RECORD_OFFSET(DES_K7, TabSK7, 6066);
K52_RECORD_OFFSET(DES_K7, reservedBlock1, 11846);
K52_RECORD_OFFSET(DES_K7, reservedBlock2, 17126);
K52_RECORD_OFFSET(DES_K7, ParallelExtensionsK5, 22406);
K52_RECORD_OFFSET(DES_K7, ParallelExtensions, 22407);
K52_RECORD_OFFSET(DES_K7, VersHard, 22408);
K52_RECORD_OFFSET(DES_K7, VersBoot, 22411);
K52_RECORD_OFFSET(DES_K7, VersBootLoad, 22414);
K52_RECORD_OFFSET(DES_K7, ModeName, 22417);
K52_RECORD_OFFSET(DES_K7, VersFW, 22449);
K52_RECORD_OFFSET(DES_K7, TypeFille, 22452);
K52_RECORD_OFFSET(DES_K7, VersHardFille, 22453);
K52_RECORD_OFFSET(DES_K7, VersBootFille, 22456);
K52_RECORD_OFFSET(DES_K7, VersBootLoadFille, 22459);
K52_RECORD_OFFSET(DES_K7, VersFWFille, 22462);
K52_RECORD_OFFSET(DES_K7, ParticulariteFille, 22465);
K52_RECORD_OFFSET(DES_K7, Memoire, 22516);
K52_RECORD_OFFSET(DES_K7, Temps, 22576);

K52_RECORD_SIZE(DES_X_K5, 11864);
K52_RECORD_OFFSET(DES_X_K5, TypeX, 256);
K52_RECORD_OFFSET(DES_X_K5, NumX, 260);
K52_RECORD_OFFSET(DES_X_K5, NumGene, 262);
K52_RECORD_OFFSET(DES_X_K5, Reference, 264);
K52_RECORD_OFFSET(DES_X_K5, Nb_e, 272);
K52_RECORD_OFFSET(DES_X_K5, InputConnectionKind, 276);
K52_RECORD_OFFSET(DES_X_K5, Nb_s, 280);
K52_RECORD_OFFSET(DES_X_K5, OutputConnectionKind, 284);
K52_RECORD_OFFSET(DES_X_K5, TabE, 288);
K52_RECORD_OFFSET(DES_X_K5, TabS, 6068);
K52_RECORD_OFFSET(DES_X_K5, HardwareVersion, 11848);
K52_RECORD_OFFSET(DES_X_K5, SoftwareVersion, 11851);
K52_RECORD_OFFSET(DES_X_K5, ThirdVersion, 11854);
K52_RECORD_OFFSET(DES_X_K5, TpsNonDispoApp, 11860);
