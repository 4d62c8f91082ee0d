// The program table: the program's configuration header and the slots of its
// blocks' instance records, handed as a whole to the compiler.
//
// The 912-byte header keeps its exact bytes: the compiler copies bytes 0 to
// 846 into the header of the code image and a controller returns the same
// layout when its program configuration is read. Field names are those under
// which the command trace writes the configuration. The slots are native
// pointers (the table itself lives only in memory between our own modules):
// null = free, the used slots contiguous from the first.
#pragma once

#include <cstdint>

#include "BlockInstance.h"
#include "K52Layout.h"

inline constexpr int kProgramTableSlots = 2048;

#pragma pack(push, 1)

// Settings of one extension place, as copied from the controller's list.
struct ProgramExtensionBlock {
    std::uint8_t Code8[8];       // reference code; eight spaces without extension
    std::uint8_t VersBoot, IdceBoot, RelBoot;             // third version triple
    std::uint8_t VersBootLoad, IdceBootLoad, RelBootLoad; // 0
    std::uint8_t VersFW, IdceFW, RelFW;                   // software version triple
    std::uint8_t VersHd, IdceHd, RelHd;                   // hardware version triple
    std::uint8_t InitXTCS[60];   // the extension's 37-byte settings block, then zeros
};

struct ProgramTableHeader {
    std::uint8_t Configuration[128]; // program configuration bytes
    char NomProg[32];                // author, 8-bit text, NUL-padded
    char NomProj[24];                // project title
    std::uint8_t VersProj;
    std::uint8_t RelProj;
    std::uint8_t Code8Base[8];       // reference code of the controller
    std::uint32_t Compat;            // catalogue number of the controller
    std::uint8_t VersHdProd, IdceHdProd, RelHdProd;
    std::uint8_t VersBootProd, IdceBootProd, RelBootProd;
    std::uint8_t VersBootLoadProd, IdceBootLoadProd, RelBootLoadProd;
    std::uint8_t VersFWProd, IdceFWProd, RelFWProd;
    std::uint8_t ModFonc;            // operating mode of the program
    std::uint8_t LockIHM;            // low four bits: front-panel "Paramètres" menu restricted
    std::uint16_t PwdPar;            // password protection in the controller
    std::uint16_t PwdMacro;          // macro password, transformed
    std::uint16_t Cycle;             // cycle multiple of the controller's base cycle
    std::uint8_t Chien_gde_on;       // watchdog action
    std::uint8_t PwmFreq;
    std::uint8_t Filter;             // input filtering; 2 in a fresh table
    std::uint32_t InputModes[3];     // I/O banks 0, 2 and 3: sixteen 2-bit fields each
    std::uint8_t FmtDate;
    std::uint16_t TailleProg;        // sizes and check word of the compiled program
    std::uint16_t TailleInit;
    std::uint16_t TailleParam;
    std::uint16_t TailleBitProg;
    std::uint16_t TailleMotProg;
    std::uint16_t TailleBitInt;
    std::uint16_t TailleMotInt;
    std::uint16_t ChkUser;
    std::uint8_t ValBin;
    std::uint8_t reserved251;
    std::uint8_t TypeXCS1;           // family code of the first extension
    std::uint8_t DescHD1Ext1;
    ProgramExtensionBlock Ext1;
    std::uint8_t reserved334[41];
    std::uint8_t TypeXCS2;
    std::uint8_t DescHD1Ext2;        // family code of the second extension
    ProgramExtensionBlock Ext2;
    std::uint8_t reserved457[12];
    std::uint8_t ProtectionPassword[8]; // image only
    std::uint8_t LabelMode;          // 1: the label text below; 2: the controller keeps its own
    char LabelText[18];
    std::uint8_t VideoInv;
    std::uint8_t EcoEnergie;
    std::uint8_t TypeCF;             // daughter-board type
    std::uint8_t VersBootCF, IdceBootCF, RelBootCF;
    std::uint8_t VersBootLoadCF, IdceBootLoadCF, RelBootLoadCF;
    std::uint8_t VersFWCF, IdceFWCF, RelFWCF;
    std::uint8_t VersHdCF, IdceHdCF, RelHdCF;
    std::uint32_t IoKinds[6];        // I/O kinds of standard blocks, 4-bit fields
    std::uint32_t IoKindsExt[6];     // I/O kinds of other blocks
    std::uint8_t MdbsActif;
    std::uint8_t MdbsSpd;
    std::uint8_t MdbsStopBit;
    std::uint8_t MdbsParite;
    std::uint8_t MdbsMode;
    std::uint16_t ChkTable;
    std::uint8_t MdbsID;
    std::uint8_t ParamCarteFille[200]; // daughter-board parameters, by communication variant
    std::uint8_t InfoReseau[50];
    std::uint8_t reserved817[6];
    std::uint8_t BufRUF[24];
    std::uint8_t reserved847;        // not cleared when a table is initialised
    std::uint8_t Reserved[64];
};

#pragma pack(pop)

K52_RECORD_SIZE(ProgramExtensionBlock, 80);
K52_RECORD_SIZE(ProgramTableHeader, 912);
K52_RECORD_OFFSET(ProgramTableHeader, NomProg, 128);
K52_RECORD_OFFSET(ProgramTableHeader, NomProj, 160);
K52_RECORD_OFFSET(ProgramTableHeader, VersProj, 184);
K52_RECORD_OFFSET(ProgramTableHeader, Code8Base, 186);
K52_RECORD_OFFSET(ProgramTableHeader, Compat, 194);
K52_RECORD_OFFSET(ProgramTableHeader, VersHdProd, 198);
K52_RECORD_OFFSET(ProgramTableHeader, VersFWProd, 207);
K52_RECORD_OFFSET(ProgramTableHeader, ModFonc, 210);
K52_RECORD_OFFSET(ProgramTableHeader, LockIHM, 211);
K52_RECORD_OFFSET(ProgramTableHeader, PwdPar, 212);
K52_RECORD_OFFSET(ProgramTableHeader, PwdMacro, 214);
K52_RECORD_OFFSET(ProgramTableHeader, Cycle, 216);
K52_RECORD_OFFSET(ProgramTableHeader, Chien_gde_on, 218);
K52_RECORD_OFFSET(ProgramTableHeader, Filter, 220);
K52_RECORD_OFFSET(ProgramTableHeader, InputModes, 221);
K52_RECORD_OFFSET(ProgramTableHeader, FmtDate, 233);
K52_RECORD_OFFSET(ProgramTableHeader, TailleProg, 234);
K52_RECORD_OFFSET(ProgramTableHeader, ChkUser, 248);
K52_RECORD_OFFSET(ProgramTableHeader, ValBin, 250);
K52_RECORD_OFFSET(ProgramTableHeader, TypeXCS1, 252);
K52_RECORD_OFFSET(ProgramTableHeader, Ext1, 254);
K52_RECORD_OFFSET(ProgramTableHeader, TypeXCS2, 375);
K52_RECORD_OFFSET(ProgramTableHeader, Ext2, 377);
K52_RECORD_OFFSET(ProgramTableHeader, ProtectionPassword, 469);
K52_RECORD_OFFSET(ProgramTableHeader, LabelMode, 477);
K52_RECORD_OFFSET(ProgramTableHeader, LabelText, 478);
K52_RECORD_OFFSET(ProgramTableHeader, VideoInv, 496);
K52_RECORD_OFFSET(ProgramTableHeader, TypeCF, 498);
K52_RECORD_OFFSET(ProgramTableHeader, VersHdCF, 508);
K52_RECORD_OFFSET(ProgramTableHeader, IoKinds, 511);
K52_RECORD_OFFSET(ProgramTableHeader, IoKindsExt, 535);
K52_RECORD_OFFSET(ProgramTableHeader, MdbsActif, 559);
K52_RECORD_OFFSET(ProgramTableHeader, MdbsMode, 563);
K52_RECORD_OFFSET(ProgramTableHeader, ChkTable, 564);
K52_RECORD_OFFSET(ProgramTableHeader, MdbsID, 566);
K52_RECORD_OFFSET(ProgramTableHeader, ParamCarteFille, 567);
K52_RECORD_OFFSET(ProgramTableHeader, InfoReseau, 767);
K52_RECORD_OFFSET(ProgramTableHeader, BufRUF, 823);
K52_RECORD_OFFSET(ProgramTableHeader, reserved847, 847);
K52_RECORD_OFFSET(ProgramTableHeader, Reserved, 848);

struct ProgramTable {
    ProgramTableHeader Header;
    BlockInstance* Instances[kProgramTableSlots];
};

// Native size on this 64-bit platform (9104 bytes in the original 32-bit table).
K52_RECORD_SIZE(ProgramTable, 912 + kProgramTableSlots * 8);
K52_RECORD_OFFSET(ProgramTable, Instances, 912);
