// Description records of a controller (DES_K7) and of an extension (DES_X_K5).
//
// Both are stored byte for byte in project files, registered with the block-model
// library and read by the compiler, so their layouts are fixed to the byte
// (little-endian, packed). 8-bit texts are Windows-1252. Field names that the XML
// trace uses as element names keep those names.
#pragma once

#include <cstdint>

#include "K52Layout.h"

#pragma pack(push, 1)

// One input or output of a controller or an extension.
struct DES_ES {
    char Nom[32];           // NUL-terminated
    std::uint8_t NbTypes;   // number of type words, 0 to 8
    char NomType[8][32];    // upper-case type words such as "PWM" or "S16"
};

// Memory capacities; each zone size comes with its item width (1, 2 or 4 bytes).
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
    std::uint32_t TailleZoneProg;
    std::uint32_t TailleZoneInit;
    std::uint32_t TaillePageFlash;
    std::uint16_t NbSlots;          // plug-in block library slots
    std::uint8_t padding54[2];
    std::uint32_t Endian;           // 1 little-endian, 0 big-endian
};

// Cycle performances.
struct DES_TEMPS_K7 {
    std::uint32_t IncrementCycleBaseK7;  // base cycle in milliseconds
    std::uint8_t RatioMinCycle;
    std::uint8_t RatioMaxCycle;
    std::uint8_t RatioDefCycle;
    std::uint8_t padding7;
    std::uint32_t TpsNonDispoApp;
    std::uint8_t CategPerfK7;            // key of the block execution-time table
    std::uint8_t padding13[3];
};

inline constexpr int kDesMaxIo = 20;
inline constexpr int kDesReservedEntries = 20;
inline constexpr int kDesReservedEntrySize = 264;

// Controller description record, 22592 bytes.
struct DES_K7 {
    char NomK7[256];                     // NUL-terminated; written at registration
    std::uint32_t Compat;                // catalogue number, the registration key
    char RefCtlg[8];                     // NUL-padded, unterminated at 8 characters
    std::uint8_t CodeMateriel;           // hardware code (firmware binary names)
    std::uint8_t Nb_e;
    std::uint8_t padding270[2];
    std::uint32_t ConnexionEntrees;      // 0 "SEPAREES", 1 "EN_BARETTE"
    std::uint8_t Nb_s;
    std::uint8_t padding277[3];
    std::uint32_t ConnexionSorties;
    std::uint8_t Reserve284;
    std::uint8_t Reserve285;
    DES_ES TabEK7[kDesMaxIo];
    DES_ES TabSK7[kDesMaxIo];
    std::uint8_t ReserveBloc1[kDesReservedEntries][kDesReservedEntrySize];
    std::uint8_t ReserveBloc2[kDesReservedEntries][kDesReservedEntrySize];
    std::uint8_t NbExtK5Parallele;
    std::uint8_t NbExtParallele;
    std::uint8_t VersHard, IdceHard, RelHard;
    std::uint8_t VersBoot, IdceBoot, RelBoot;
    std::uint8_t VersBootLoad, IdceBootLoad, RelBootLoad;
    char NomMode[32];                    // written by the applied operating mode
    std::uint8_t VersFW, IdceFW, RelFW;
    std::uint8_t TypeFille;
    std::uint8_t VersHardFille, IdceHardFille, RelHardFille;
    std::uint8_t VersBootFille, IdceBootFille, RelBootFille;
    std::uint8_t VersBootLoadFille, IdceBootLoadFille, RelBootLoadFille;
    std::uint8_t VersFWFille, IdceFWFille, RelFWFille;
    std::uint8_t ParticulariteFille[50];
    std::uint8_t padding22515;
    DES_MEM_K7 Memoire;
    DES_TEMPS_K7 Temps;
};

// Extension description record, 11864 bytes.
struct DES_X_K5 {
    char NomX[256];                      // NUL-terminated; written at registration
    std::uint32_t TypeX;                 // family: 1 "XCS1", 2 "XCS2", 3 "XNCONT"
    std::uint8_t NumX;                   // catalogue number
    std::uint8_t padding261;
    std::uint16_t NumGene;               // generic number, the block number of its block
    char RefCtlg[8];
    std::uint8_t Nb_e;
    std::uint8_t padding273[3];
    std::uint32_t ConnexionEntrees;
    std::uint8_t Nb_s;
    std::uint8_t padding281[3];
    std::uint32_t ConnexionSorties;
    DES_ES TabE[kDesMaxIo];
    DES_ES TabS[kDesMaxIo];
    std::uint8_t Version1[3];            // hardware version, index, release
    std::uint8_t Version2[3];            // software version
    std::uint8_t Version3[3];
    std::uint8_t padding11857[3];
    std::uint32_t TpsNonDispoApp;        // cycle time taken from the controller
};

#pragma pack(pop)

K52_RECORD_SIZE(DES_ES, 289);
K52_RECORD_OFFSET(DES_ES, NbTypes, 32);
K52_RECORD_OFFSET(DES_ES, NomType, 33);

K52_RECORD_SIZE(DES_MEM_K7, 60);
K52_RECORD_OFFSET(DES_MEM_K7, VolAdrZoneParam, 4);
K52_RECORD_OFFSET(DES_MEM_K7, TailleZoneVarIntBit, 8);
K52_RECORD_OFFSET(DES_MEM_K7, TailleZoneVarProgBit, 24);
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
K52_RECORD_OFFSET(DES_K7, CodeMateriel, 268);
K52_RECORD_OFFSET(DES_K7, Nb_e, 269);
K52_RECORD_OFFSET(DES_K7, ConnexionEntrees, 272);
K52_RECORD_OFFSET(DES_K7, Nb_s, 276);
K52_RECORD_OFFSET(DES_K7, ConnexionSorties, 280);
K52_RECORD_OFFSET(DES_K7, Reserve284, 284);
K52_RECORD_OFFSET(DES_K7, TabEK7, 286);
K52_RECORD_OFFSET(DES_K7, TabSK7, 6066);
K52_RECORD_OFFSET(DES_K7, ReserveBloc1, 11846);
K52_RECORD_OFFSET(DES_K7, ReserveBloc2, 17126);
K52_RECORD_OFFSET(DES_K7, NbExtK5Parallele, 22406);
K52_RECORD_OFFSET(DES_K7, NbExtParallele, 22407);
K52_RECORD_OFFSET(DES_K7, VersHard, 22408);
K52_RECORD_OFFSET(DES_K7, VersBoot, 22411);
K52_RECORD_OFFSET(DES_K7, VersBootLoad, 22414);
K52_RECORD_OFFSET(DES_K7, NomMode, 22417);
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
K52_RECORD_OFFSET(DES_X_K5, RefCtlg, 264);
K52_RECORD_OFFSET(DES_X_K5, Nb_e, 272);
K52_RECORD_OFFSET(DES_X_K5, ConnexionEntrees, 276);
K52_RECORD_OFFSET(DES_X_K5, Nb_s, 280);
K52_RECORD_OFFSET(DES_X_K5, ConnexionSorties, 284);
K52_RECORD_OFFSET(DES_X_K5, TabE, 288);
K52_RECORD_OFFSET(DES_X_K5, TabS, 6068);
K52_RECORD_OFFSET(DES_X_K5, Version1, 11848);
K52_RECORD_OFFSET(DES_X_K5, Version2, 11851);
K52_RECORD_OFFSET(DES_X_K5, Version3, 11854);
K52_RECORD_OFFSET(DES_X_K5, TpsNonDispoApp, 11860);
