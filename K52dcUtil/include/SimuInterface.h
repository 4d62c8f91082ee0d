// The simulated controller shared by the simulator builds, the loader and the
// plug-in block libraries: the interface record, the user flash image and the
// named data that the interface module K7dc4c_Interf exports.
//
// The record and the flash image are byte images read and written at fixed
// offsets (little-endian), because they receive packed zones made for the
// controller. The original kept 30 entry points of operand access at +0..+119
// and the instruction position at +120 as a machine address; here +0..+119 stay
// reserved, the operations are a separate exported table of native pointers
// (K52dc37_Table_Operations, slot k standing for the original offset 4k) and
// +120 holds the instruction position as a u32 offset from the start of the
// flash image. Plug-in records hold a u32 routine index, never an address.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DllIdentity.h"

namespace simu {

// ---- Sizes -------------------------------------------------------------
inline constexpr std::uint32_t kRecordSize = 32768;
inline constexpr std::uint32_t kFlashSize = 0x1C000;

// ---- User flash image ---------------------------------------------------
inline constexpr std::uint32_t kPluginRecords = 0x800;     // 256 bytes each
inline constexpr std::uint32_t kPluginRecordSize = 256;
inline constexpr std::uint32_t kPluginRecordCount = 272;   // k = 0..271
inline constexpr std::uint32_t kPluginRoutineIndex = 0;    // u32, 0 = none
inline constexpr std::uint32_t kPluginOperandLength = 4;   // u8
inline constexpr std::uint32_t kInitSegment = 0x11800;
inline constexpr std::uint32_t kCyclicSegment = 0x16800;
inline constexpr std::uint32_t kSegmentSize = 20480;

// ---- Interface record: operand areas -------------------------------------
inline constexpr std::uint32_t kInstructionPosition = 120;  // u32 flash offset
inline constexpr std::uint32_t kBitArea = 187;               // bit n at +187 + n/8
inline constexpr std::uint32_t kFirstDataArea = 315;         // 0x6000..0x63FF
inline constexpr std::uint32_t kEdgeArea = 1339;             // edge bit n at +1339 + n/8
inline constexpr std::uint32_t kSecondDataArea = 1467;       // 0xB000..0xB3FF
inline constexpr std::uint32_t kParameterZone = 2491;        // 0x0000..0x3FFF
inline constexpr std::uint32_t kParameterZoneSize = 0x4000;
inline constexpr std::uint32_t kDataAreaSize = 0x400;
inline constexpr std::uint32_t kConfiguration = kParameterZone + kParameterZoneSize;  // 18875

// ---- Interface record: cycle control and panel ---------------------------
inline constexpr std::uint32_t kPanelStatus = 124;        // u32
inline constexpr std::uint32_t kMilliseconds = 128;       // u16
inline constexpr std::uint32_t kStepKeys = 132;           // u8
inline constexpr std::uint32_t kSummerState = 133;        // u32: 0 summer, 1 winter, 2 unknown
inline constexpr std::uint32_t kErrorCode = 137;          // i32
inline constexpr std::uint32_t kBlinkValue = 141;         // u8
inline constexpr std::uint32_t kDisplayRegistration = 142;  // u8
inline constexpr std::uint32_t kPanelSubCycle = 164;      // u8
inline constexpr std::uint32_t kFirstCycle = 166;         // u8
inline constexpr std::uint32_t kSecondCycle = 167;        // u8
inline constexpr std::uint32_t kCycleTimeUsed = 169;      // u8
inline constexpr std::uint32_t kStatus = 173;             // u32
inline constexpr std::uint32_t kLanguageStates = 177;     // 10 × u8

// ---- Interface record: configuration of the loaded program ---------------
inline constexpr std::uint32_t kExpectedBase = 19061;     // identity bytes, see IdentityOffsets
inline constexpr std::uint32_t kCycleTime = 19091;        // u16, milliseconds
inline constexpr std::uint32_t kOverrunReaction = 19093;  // u8: 1 warning, 2 error
inline constexpr std::uint32_t kProgramLoaded = 19125;    // u8 'U'
inline constexpr std::uint8_t kProgramLoadedMark = 0x55;
inline constexpr std::uint32_t kExpectedFirstExtension = 19129;
inline constexpr std::uint32_t kExpectedSecondExtension = 19252;
inline constexpr std::uint32_t kOutputModes = 19410;      // 6 × u32: base, first, second × 2
inline constexpr std::uint32_t kClock = 19722;            // 7 × u8: s, min, h, weekday, day, month, year-2000
inline constexpr std::uint32_t kSummerRules = 19729;      // 6 × u8
inline constexpr std::uint32_t kPresentBase = 19753;
inline constexpr std::uint32_t kBaseFirmware = 19821;     // 3 × u8
inline constexpr std::uint32_t kFirstExtensionName = 19833;   // 18 × u8
inline constexpr std::uint32_t kFirstExtensionVersions = 19865;  // firmware 3 × u8, hardware 3 × u8
inline constexpr std::uint32_t kSecondExtensionName = 19934;  // 18 × u8
inline constexpr std::uint32_t kSecondExtensionVersions = 19966;
inline constexpr std::uint32_t kModuleNameSize = 18;
inline constexpr std::uint32_t kBaseInputs = 19765;       // u8 number of base inputs
inline constexpr std::uint32_t kBaseOutputs = 19766;      // u8
inline constexpr std::uint32_t kBaseAnalogInputs = 19767; // u8
inline constexpr std::uint32_t kPresentFirstExtension = 19851;
inline constexpr std::uint32_t kFirstExtensionInputs = 19871;
inline constexpr std::uint32_t kFirstExtensionOutputs = 19872;
inline constexpr std::uint32_t kPresentSecondExtension = 19952;
inline constexpr std::uint32_t kSecondExtensionInputs = 19972;
inline constexpr std::uint32_t kSecondExtensionOutputs = 19973;
inline constexpr std::uint32_t kFallbackMasks = 20096;    // 3 × u16
inline constexpr std::uint32_t kFallbackValues = 20102;   // 3 × u16
inline constexpr std::uint32_t kBasePercentFallbacks = 20108;      // 3 × u16, percent
inline constexpr std::uint32_t kFirstExtensionAnalogFallbacks = 20140;   // 8 × u16
inline constexpr std::uint32_t kSecondExtensionAnalogFallbacks = 20172;  // 8 × u16

// ---- Interface record: input and output images (18 words a module) -------
inline constexpr std::uint32_t kBaseInputWord = 20204;
inline constexpr std::uint32_t kFirstExtensionInputWord = 20240;   // analog 1..8 follow
inline constexpr std::uint32_t kSecondExtensionInputWord = 20276;  // analog 1..8 follow
inline constexpr std::uint32_t kBaseOutputWord = 20312;            // base analog 1..3 follow
inline constexpr std::uint32_t kFirstExtensionOutputWord = 20348;  // analog 1..8 follow
inline constexpr std::uint32_t kSecondExtensionOutputWord = 20384; // analog 1..8 follow
inline constexpr std::uint32_t kStartCounters[6] = {20520, 20524, 20528, 20636, 20640, 20644};
inline constexpr std::uint32_t kLinkCounters[2] = {21024, 21028};
inline constexpr std::uint32_t kModuleStatusFlag = 21643;  // u8 read by "ETAT_MODULE"

// The nine identity bytes of a module: a seven-byte code and two single bytes.
struct IdentityOffsets {
    std::uint32_t code;    // 7 bytes
    std::uint32_t byte7;
    std::uint32_t byte8;
};
inline constexpr IdentityOffsets kExpectedIdentity[3] = {
    {19061, 19073, 19082}, {19129, 19143, 19146}, {19252, 19266, 19269}};
inline constexpr IdentityOffsets kPresentIdentity[3] = {
    {19753, 19762, 19821}, {19851, 19865, 19868}, {19952, 19966, 19969}};

// ---- Status word (+173) ----------------------------------------------------
inline constexpr std::uint32_t kRun = 0x1;
inline constexpr std::uint32_t kMonitor = 0x2;
inline constexpr std::uint32_t kFault = 0x4;
inline constexpr std::uint32_t kWarmStart = 0x20;
inline constexpr std::uint32_t kPanelEdit = 0x40;
inline constexpr std::uint32_t kInitialised = 0x80;
inline constexpr std::uint32_t kStart = 0x200;

// ---- Forcing ------------------------------------------------------------------
inline constexpr std::uint32_t kForcingWords = 1024;
inline constexpr std::uint32_t kOneShotBytes = 6;

// ---- Every offset a u16 operand can reach stays inside the images ----------
// Data addresses land at most at the first byte past the parameter zone; an
// `*_At` access adds up to 255 bytes and reads up to 4.
static_assert(kConfiguration + 255 + 4 <= kRecordSize);
static_assert(kFirstDataArea + kDataAreaSize + 255 + 4 <= kRecordSize);
static_assert(kSecondDataArea + kDataAreaSize + 255 + 4 <= kRecordSize);
// A bit number is a u16: n / 8 reaches 8191 bytes past either bit area.
static_assert(kEdgeArea + 0xFFFF / 8 < kRecordSize);
static_assert(kBitArea + 0xFFFF / 8 < kRecordSize);
// A forcing target has 13 bits and stores up to 4 bytes from +315.
static_assert(kFirstDataArea + 8191 + 4 <= kRecordSize);
static_assert(kModuleStatusFlag < kRecordSize && kSecondExtensionAnalogFallbacks + 16 <= kRecordSize);
// Operands are read up to 255 bytes (+ a dword) past the last header of a segment.
static_assert(kCyclicSegment + kSegmentSize + 255 + 4 <= kFlashSize);
static_assert(kPluginRecords + kPluginRecordSize * kPluginRecordCount <= kInitSegment);
static_assert(kInitSegment + kSegmentSize <= kCyclicSegment);

}  // namespace simu

// An operand operation as plug-in routines call it: every argument and the
// result travel as 32-bit values (operand offset, byte index, value).
typedef std::uint32_t (*SimuOperation)(std::uint32_t, std::uint32_t, std::uint32_t);
// The simulation routine of a plug-in block: no arguments, no result.
typedef void (*SimuRoutine)(void);

inline constexpr std::size_t kSimuOperationSlots = 30;
// Slots used by the plug-in routines; the others do nothing.
enum SimuOperationSlot : std::uint32_t {
    kSlotReadBit = 1,
    kSlotWriteBit = 2,
    kSlotReadBitVar = 3,
    kSlotWriteBitVar = 4,
    kSlotReadByteVar = 5,
    kSlotReadWordVar = 6,
    kSlotReadNumber = 9,
    kSlotWriteByteVar = 11,
    kSlotWriteWordVar = 12,
    kSlotWriteNumber = 15,
    kSlotReadParamByte = 17,
    kSlotReadParamWord = 21,
    kSlotWriteParamWord = 27,
    kSlotSkipOperands = 29,
};

// The simulated hardware that DC37_Lecture_Identite_Hard copies into the
// record. With `fromProgram` set, the identities present are those that the
// loaded program expects, so a program always matches, and an extension's
// name is its identity code. The identity's single bytes are also the first
// bytes of the versions (base firmware, extension firmware and hardware).
struct SimuHardwareProfile {
    std::uint8_t fromProgram;
    std::uint8_t identity[3][9];   // base, first and second extension
    std::uint8_t extensionNames[2][18];
    std::uint8_t baseFirmware[3];
    std::uint8_t extensionVersions[2][6];  // firmware 3 bytes, hardware 3 bytes
    std::uint8_t baseInputs, baseOutputs, baseAnalogInputs;
    std::uint8_t firstExtensionInputs, firstExtensionOutputs;
    std::uint8_t secondExtensionInputs, secondExtensionOutputs;
    std::uint32_t descHard;
};

// Network variants of the simulated base: bits 26-31 of DescHard1 (the
// profile's descHard chooses one; its network records follow).
enum SimuNetworkVariant : std::uint32_t {
    kSimuNoNetwork = 0,
    kSimuGprs = 0x04000000,
    kSimuEthernet = 0x08000000,
};
inline constexpr std::uint32_t kSimuVariantMask = 0xFC000000;

namespace simu {
// Sizes of the network records (the fields the panel reads lie inside them).
inline constexpr std::uint32_t kIdentityRecordSize = 32;  // name 0-17, hardware version 27-29
inline constexpr std::uint32_t kInfoGprsSize = 24;
inline constexpr std::uint32_t kIdentifiantGprsSize = 31;
inline constexpr std::uint32_t kParamGprsSize = 111;
inline constexpr std::uint32_t kInfoEthSize = 16;
inline constexpr std::uint32_t kIdentifiantEthSize = 19;
inline constexpr std::uint32_t kParamEthSize = 41;
inline constexpr std::uint32_t kLabelSize = 18;
// The configuration table signed by its CRC.
inline constexpr std::uint32_t kConfigurationChanged = 19352;  // u8, 2 when the panel changed it
inline constexpr std::uint32_t kConfigurationCrc = 19439;      // u16
inline constexpr std::uint32_t kModbusSlave = 19441;           // u8
inline constexpr std::uint32_t kConfigurationTableLength = 566;  // with its 2-byte check
}  // namespace simu

#if defined(K7DC4C_INTERF_BUILD)
#define K7DC4C_API __attribute__((visibility("default")))
#else
#define K7DC4C_API
#endif

// Named data of the interface module (widths as the simulator and the loader use them).
extern "C" {
K7DC4C_API extern std::uint8_t* K52dc37_Interface;          // the interface record
K7DC4C_API extern std::uint8_t* K52dc37_Flash_Utilisateur;  // the user flash image
K7DC4C_API extern SimuOperation K52dc37_Table_Operations[kSimuOperationSlots];

K7DC4C_API extern std::uint8_t Nb_Sous_Cycle;
K7DC4C_API extern std::uint8_t SimuTime;
K7DC4C_API extern std::uint8_t NbrCycleSimu;
K7DC4C_API extern std::uint32_t Coeff_Acceleration;
K7DC4C_API extern std::uint8_t FlagSimuRunABlanc;
K7DC4C_API extern std::uint16_t Nbre_Appels_RUN_SIMU;
K7DC4C_API extern std::uint64_t NanoHeureLocale;
K7DC4C_API extern std::uint8_t IS133_HorlogeSave[7];
K7DC4C_API extern std::uint32_t DC51_Timer;
K7DC4C_API extern std::uint32_t DescHard1;

K7DC4C_API extern std::uint16_t AnaInBase[16];
K7DC4C_API extern std::uint16_t AnaOutBase[10];
K7DC4C_API extern std::uint32_t DC53_TypeSortie[2];
K7DC4C_API extern std::uint16_t IS164_ForcageVerrou[simu::kForcingWords];
K7DC4C_API extern std::uint8_t IS164_ForcageFuj[simu::kOneShotBytes];

K7DC4C_API extern std::uint8_t TabNbrJour[13];        // index 1..12
K7DC4C_API extern std::uint8_t TabNbrJourBissex[13];  // index 1..12

K7DC4C_API extern std::uint8_t IS144_Ecran[72];
K7DC4C_API extern std::uint8_t IS144_Ecran_Old[72];
K7DC4C_API extern std::uint8_t IS144_Bank[72];
K7DC4C_API extern std::uint8_t IS144_Bank_Old[72];
K7DC4C_API extern std::uint8_t IS144_PosCur[2];
K7DC4C_API extern std::uint8_t IS144_LenCur;
K7DC4C_API extern std::uint8_t IS144_Ecran_Ready;
K7DC4C_API extern std::uint8_t DC65_Curseur[3];
K7DC4C_API extern std::uint8_t Touches;
K7DC4C_API extern std::uint8_t Combi_touche;
K7DC4C_API extern std::uint16_t Auto_repeat;
K7DC4C_API extern std::uint8_t IS147_ToucheSim;
K7DC4C_API extern std::uint8_t IS204_Backlight[4];
K7DC4C_API extern std::uint16_t Alternance_Clignotement;
K7DC4C_API extern std::uint8_t Donnees_Reseaux_Rafraichies;
K7DC4C_API extern std::uint8_t Nb_Char_Affi_Cycle;
K7DC4C_API extern std::uint8_t Nb_Ligne_Affiche;
K7DC4C_API extern std::uint16_t Etat_courant;  // panel state; the key blocks read it

// ---- Front panel: menu engine -------------------------------------------------
struct SimuMenuRecord {  // one saved menu level
    std::uint16_t state;
    std::uint8_t line, scroll, cursorLine, unused;
};
static_assert(sizeof(SimuMenuRecord) == 6);
K7DC4C_API extern std::uint16_t Etat_depart;
K7DC4C_API extern std::uint16_t Etat_Display;
K7DC4C_API extern SimuMenuRecord Etat_Menu_Precedent[5];
K7DC4C_API extern std::uint8_t Nb_Menu_Sauve;
K7DC4C_API extern std::uint8_t Position_Ligne;
K7DC4C_API extern std::uint8_t Position_Ecran;
K7DC4C_API extern std::uint8_t Nb_Ligne;
K7DC4C_API extern std::uint8_t* const* Ptr_Ptr_Variable;
K7DC4C_API extern std::uint8_t affichage_precedent;
K7DC4C_API extern std::uint8_t Variable[4];
K7DC4C_API extern std::uint8_t Type_Var;
K7DC4C_API extern std::int32_t TypeAdresseSelection;

// ---- Front panel: screen and user display ---------------------------------------
struct SimuLimits32 {
    std::int32_t minimum, maximum;
    std::uint8_t flag;
};
struct SimuLimits16 {
    std::int16_t minimum, maximum;
    std::uint8_t flag;
};
inline constexpr std::size_t kSimuDisplayBlocks = 16;
inline constexpr std::size_t kSimuFieldPointers = 32;
inline constexpr std::size_t kSimuStringBuffer = 1 + 20;
K7DC4C_API extern std::uint8_t Position_Char;
K7DC4C_API extern std::uint8_t Display_donc_FF_pour_S16;
K7DC4C_API extern std::uint8_t Compteur_FBD_Display;
K7DC4C_API extern std::uint8_t* Parametre_Display[kSimuDisplayBlocks];
K7DC4C_API extern std::uint8_t* Adresse_Dep_Entree_Ana_Display[kSimuDisplayBlocks];
K7DC4C_API extern std::uint8_t Flag_BlocText;
K7DC4C_API extern std::uint8_t Max_Num_Texte;
K7DC4C_API extern SimuLimits32 Display_Min_Max_32;
K7DC4C_API extern SimuLimits16 Display_Min_Max_16;
K7DC4C_API extern std::uint8_t* Ptr_Variable[kSimuFieldPointers];
K7DC4C_API extern std::uint8_t Tampon_Chaine[kSimuStringBuffer];
K7DC4C_API extern std::uint8_t RevDisplay;
// Advanced by the interface module's time: the busy wheel turns every 1666.
K7DC4C_API extern std::uint32_t GestionRoueTourne;

// ---- Front panel: system menus ----------------------------------------------------
K7DC4C_API extern std::uint8_t Var_Temp[5];
K7DC4C_API extern std::uint16_t VAR_Temp_U16;

// ---- Front panel: communication, PIN and label ------------------------------------
K7DC4C_API extern std::uint8_t Masque_Code_Pin[4];
K7DC4C_API extern std::uint8_t ModifCodePin;
K7DC4C_API extern std::uint8_t DemandeParametrageCf;
K7DC4C_API extern std::int32_t Nb_Donnees_Tab_De_Conf_Crc;
// Offsets of the six values shown for a time-program event, by event kind.
K7DC4C_API extern const std::uint8_t Tab_TSWI_Unique[3][6];
K7DC4C_API extern const std::uint8_t Tab_TSWI_Annuel[3][6];
K7DC4C_API extern const std::uint8_t Tab_TSWI_Mensuel[6];
K7DC4C_API extern const std::uint8_t Tab_TSWI_Hebdo[6];
// Records of the simulated base and its network (sizes below).
K7DC4C_API extern std::uint8_t* IS131_IdentiteBase;
K7DC4C_API extern std::uint8_t* InfoReseauGPRS;
K7DC4C_API extern std::uint8_t* IdentifiantGPRS;
K7DC4C_API extern std::uint8_t* ParamGPRS;
K7DC4C_API extern std::uint8_t* InfoReseauEth;
K7DC4C_API extern std::uint8_t* IdentifiantEth;
K7DC4C_API extern std::uint8_t* ParamEth;
K7DC4C_API extern std::uint8_t* LabelUtilise;

// Plug-in routines: a library registers its routine and the loader writes the
// index it got into bytes 0-3 of the block's plug-in record. 0 = refused.
K7DC4C_API std::uint32_t K52dc37_Enregistrer_Routine(SimuRoutine routine);
// The routine registered under `index`, or null.
K7DC4C_API SimuRoutine K52dc37_Routine(std::uint32_t index);
// Forgets the routine (a library about to be unloaded); its index is free again.
K7DC4C_API void K52dc37_Retirer_Routine(SimuRoutine routine);
// The hardware that the next DC37_Lecture_Identite_Hard copies (tests, loader).
K7DC4C_API void K52dc37_Profil_Materiel(const SimuHardwareProfile* profile);
// The base's counts of inputs, outputs and analogue inputs (the last inputs)
// and its network (a SimuNetworkVariant) in that hardware: the controller a
// program is written for (the workshop, before it writes a program into the
// simulated controller).
K7DC4C_API void K52dc37_Profil_Base(std::uint8_t inputs, std::uint8_t outputs, std::uint8_t analogInputs,
                                    std::uint32_t network);
// The counts of inputs and outputs of the first (1) or second (2) extension
// in that hardware, when one is present.
K7DC4C_API void K52dc37_Profil_Extension(std::uint8_t extension, std::uint8_t inputs, std::uint8_t outputs);
}
