// The standard block types: for every type number that has a block class,
// the class, the layers it is built on, and the values that all blocks of
// the type share at start (family word, picture and active-picture counts,
// name of the type's record in the block-model library).
//
// The type layers read their initial values from here at compile time; the
// block factory creates the classes registered against these rows
// (RegisterStandardBlocks). Numbers outside the table are macros, plug-ins
// or blocks of an unknown type.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

// Family words of the standard types.
inline constexpr std::uint32_t kFamilyInput = 0x1000;
inline constexpr std::uint32_t kFamilyFunction = 0x1001;
inline constexpr std::uint32_t kFamilySfc = 0x1003;
inline constexpr std::uint32_t kFamilyLogic = 0x1004;
inline constexpr std::uint32_t kFamilyOutput = 0x1006;
inline constexpr std::uint32_t kFamilyTimer = 0x1010;

// Whether a stored family word is one that a block may carry: files are
// outside data, and a stored word changes every block of its type.
constexpr bool IsKnownFamilyWord(std::uint32_t word)
{
    switch (word) {
    case 0x1000: case 0x1001: case 0x1002: case 0x1003:
    case 0x1004: case 0x1006: case 0x1010: case 0x1020:
        return true;
    default:
        return false;
    }
}

struct FctBlockTypeRow {
    std::uint16_t type;
    // A former type made as a block of this type (34 -> 33, 36 -> 35); 0 otherwise.
    std::uint16_t createdAs;
    std::string_view className;
    std::string_view parentLayer;
    std::string_view furtherBases;   // comma-separated, empty when none
    std::uint32_t family;
    std::uint8_t pictures;
    std::uint8_t activePictures;
    std::string_view modelName;      // empty: no record of its own in the library
};

inline constexpr FctBlockTypeRow kFctBlockTypes[] = {
    {1, 0, "CFctFbdAlt", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ALT"},
    {2, 0, "CFctFbdLogiAND", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "AND4"},
    {3, 0, "CFctFbdBooleen", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "BOOLEAN"},
    {4, 0, "CFctFbdCompare", "CFctStandardFBD<N>", "CFctFbdCompareBase", kFamilyFunction, 1, 0, "COMPARE"},
    {5, 0, "CFctFbdCounter", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "COUNTER"},
    {6, 0, "CFctFbdTimerAc", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "DELAY"},
    {7, 0, "CFctFbdDisplay", "CFctStandardFBD<N>", "CFctFbdDisplayBase", kFamilyFunction, 1, 0, "DISPLAY"},
    {8, 0, "CFctFbdTimerLi", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "FLICKER"},
    {9, 0, "CFctFbdGain", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "GAIN"},
    {10, 0, "CFctFbdHMeter", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "H_METER"},
    {21, 0, "CFctFbdLogiNAND", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "NAND4"},
    {22, 0, "CFctFbdLogiNOR", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "NOR4"},
    {23, 0, "CFctFbdLogiNot", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "NOT"},
    {24, 0, "CFctFbdTimerBh", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "ONE SHOT"},
    {25, 0, "CFctFbdLogiOR", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "OR4"},
    {26, 0, "CFctFbdTimerBw", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "PULSE"},
    {27, 0, "CFctFbdSchmitt", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "SCHMITT"},
    {28, 0, "CFctFbdSetReset", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "SET RESET"},
    {29, 0, "CFctFbdTimeSw", "CFctStandardFBD<N>", "CFctTimeProgBase", kFamilyFunction, 1, 0, "TIME_SW"},
    {30, 0, "CFctFbdUpDownCounter", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "UP/DOWN COUNTER"},
    {31, 0, "CFctFbdLogiXOR", "CFctStandardFBD<N>", "", kFamilyLogic, 1, 0, "XOR"},
    {32, 0, "CFctFbdZoneCmp", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ZONE CMP"},
    {33, 0, "CFctFbdInAnaU", "CFctFbdInAna<N>", "CFctBaseInAna", kFamilyInput, 9, 0, "IN_ANA_F"},
    {34, 33, "CFctFbdInAnaU", "CFctFbdInAna<33>", "CFctBaseInAna", kFamilyInput, 9, 0, ""},
    {35, 0, "CFctFbdInTor", "CFctStandardFBD<N>", "", kFamilyInput, 9, 9, "IN_TOR"},
    {36, 35, "CFctFbdInTor", "CFctStandardFBD<35>", "", kFamilyInput, 9, 9, ""},
    {37, 0, "CFctFbdOutPWM", "CFctStandardFBD<N>", "", kFamilyOutput, 1, 0, "OUT_PWM"},
    {38, 0, "CFctFbdOutTor", "CFctStandardFBD<N>", "", kFamilyOutput, 10, 10, "OUT_TOR"},
    {39, 0, "CFctFbdInCOn", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "IN_C_ON"},
    {40, 0, "CFctFbdInCOff", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_C_OFF"},
    {42, 0, "CFctFbdSfcResetInitStep", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "RESETABLE_INITIAL_STEP"},
    {43, 0, "CFctFbdSfcInitStep", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "INITIAL_STEP"},
    {44, 0, "CFctFbdSfcStep", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "STEP"},
    {45, 0, "CFctFbdSfcStepDivOr", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "STEP_DIVOR_2"},
    {46, 0, "CFctFbdSfcConvOr2", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "CONV_OR_2"},
    {47, 0, "CFctFbdSfcDivAnd2", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "DIV_AND_2"},
    {48, 0, "CFctFbdSfcStepConvAnd", "CFctStandardFBD<N>", "", kFamilySfc, 1, 0, "STEP_CONV_AND_2"},
    {49, 0, "CFctFbdInConst", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "IN_CONST"},
    {50, 0, "CFctFbdIn1Sec", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_1_SEC"},
    {51, 0, "CFctFbdInBtA", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_A"},
    {52, 0, "CFctFbdInBtB", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_B"},
    {53, 0, "CFctFbdBackLight", "CFctStandardFBD<N>", "", kFamilyOutput, 1, 1, "IN_BT_B"},
    {54, 0, "CFctFbdInBtEsc", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_ESC"},
    {55, 0, "CFctFbdInBtOk", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_OK"},
    {56, 0, "CFctFbdInBtPlus", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_PLUS"},
    {57, 0, "CFctFbdInBtMoins", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_BT_MOINS"},
    {58, 0, "CFctFbdMultiplex", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "MULTIPLEXER"},
    {59, 0, "CFctFbdInEteHiver", "CFctStandardFBD<N>", "", kFamilyInput, 1, 1, "IN_ETE_HIVER"},
    {60, 0, "CFctFbdInInteger", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "INTEGER_IN"},
    {61, 0, "CFctFbdOutInteger", "CFctStandardFBD<N>", "", kFamilyOutput, 1, 0, "INTEGER_OUT"},
    {80, 0, "CFctFbdAddSub", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ADD_SUB"},
    {81, 0, "CFctFbdMulDiv", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "MUL_DIV"},
    {82, 0, "CFctFbdCamBloc", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "CAM_BLOC_S"},
    {83, 0, "CFctFbdArchiveS", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ARCHIVE_S"},
    {84, 0, "CFctFbdHSCounter", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "HIGH SPEED COUNTER"},
    {85, 0, "CFctFbdMotBit", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "MOT->BITS"},
    {86, 0, "CFctFbdBitMot", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "BITS->MOT"},
    {87, 0, "CFctFbdQu2Com", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, ""},
    {88, 0, "CFctFbdInAna10Bit", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "IN_ANA_10_BITS"},
    {89, 0, "CFctFbdOutAnaPwm", "CFctStandardFBD<N>", "", kFamilyOutput, 1, 0, "OUT_ANA_10_BITS"},
    {90, 0, "CFctFbdTotalisateur", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "TOTALISATEUR"},
    {91, 0, "CFctFbdTimerAc2", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "TIMER AC 2"},
    {92, 0, "CFctFbdTimerLi2", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "TIMER Li 2"},
    {93, 0, "CFctFbdTimerBh2", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "TIMER BH 2"},
    {94, 0, "CFctFbdTotalisateur2", "CFctStandardFBD<N>", "", kFamilyTimer, 1, 0, "TOTALISATEUR 2"},
    {97, 0, "CFctFbdMinMax", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "MIN MAX"},
    {98, 0, "CFctFbdText", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "FBD_TEXTE"},
    {99, 0, "CFctFbdInAna12Bit", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "IN_ANA_12_BITS"},
    {100, 0, "CFctFbdInResBit", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_IN"},
    {101, 0, "CFctFbdOutResBit", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_OUT"},
    {102, 0, "CFctFbdInResEntier", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_IN"},
    {103, 0, "CFctFbdOutResEntier", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_OUT"},
    {105, 0, "CFctFbdEvent", "CFctFbdReseau<N>", "CFctBaseReseau, CFctMessageFBD", kFamilyFunction, 1, 0, "EVENT"},
    {106, 0, "CFctFbdInAnaI", "CFctFbdInAna<N>", "CFctBaseInAna", kFamilyInput, 7, 0, "IN_ANA_I"},
    {107, 0, "CFctFbdInResBitCom1", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_IN_COM1"},
    {108, 0, "CFctFbdOutResBitCom1", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_OUT_COM1"},
    {109, 0, "CFctFbdInResEntierCom1", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_IN_COM1"},
    {110, 0, "CFctFbdOutResEntierCom1", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_OUT_COM1"},
    {111, 0, "CFctFbdInResBitCom2", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_IN_COM2"},
    {112, 0, "CFctFbdOutResBitCom2", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_OUT_COM2"},
    {113, 0, "CFctFbdInResEntierCom2", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_IN_COM2"},
    {114, 0, "CFctFbdOutResEntierCom2", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_OUT_COM2"},
    {115, 0, "CFctFbdInResBitCom3", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_IN_COM3"},
    {116, 0, "CFctFbdOutResBitCom3", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 3, 0, "XB_OUT_COM3"},
    {117, 0, "CFctFbdInResEntierCom3", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_IN_COM3"},
    {118, 0, "CFctFbdOutResEntierCom3", "CFctFbdReseau<N>", "CFctBaseReseau", kFamilyFunction, 4, 0, "XW_OUT_COM3"},
    {119, 0, "CFctFbdAddSub32", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ADD_SUB_32"},
    {120, 0, "CFctFbdMulDiv32", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "MUL_DIV_32"},
    {121, 0, "CFctFbdConv3216", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "32->16"},
    {122, 0, "CFctFbdConv1632", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "16->32"},
    {123, 0, "CFctFbdInConst32", "CFctStandardFBD<N>", "", kFamilyInput, 1, 0, "IN_CONST_32"},
    {124, 0, "CFctFbdCompare32", "CFctStandardFBD<N>", "CFctFbdCompareBase", kFamilyFunction, 1, 0, "COMPARE_32"},
    {125, 0, "CFctFbdDisplay32", "CFctStandardFBD<N>", "CFctFbdDisplayBase", kFamilyFunction, 1, 0, "DISPLAY32"},
    {133, 0, "CFctFbdCounter32", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "COUNT_32"},
    {135, 0, "CFctFbdInResBitCom3M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "XB_IN_COM3_M"},
    {136, 0, "CFctFbdOutResBitCom3M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "XB_OUT_COM3_M"},
    {137, 0, "CFctFbdInResEntierCom3M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "XW_IN_COM3_M"},
    {138, 0, "CFctFbdOutResEntierCom3M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "XW_OUT_COM3_M"},
    {139, 0, "CFctFbdInResBitCom0M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "MB_IN_COM0_M"},
    {140, 0, "CFctFbdOutResBitCom0M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "MB_OUT_COM0_M"},
    {141, 0, "CFctFbdInResEntierCom0M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "MW_IN_COM0_M"},
    {142, 0, "CFctFbdOutResEntierCom0M", "CFctFbdReseauClientModbus<N>", "CFctBaseReseau", kFamilyFunction, 17, 0, "MW_OUT_COM0_M"},
    {143, 0, "CFctFbdInEtatModule", "CFctStandardFBD<N>", "", kFamilyFunction, 1, 0, "ETAT_MODULE"},
    {144, 0, "CFctFbdDataLogging", "CFctFbdReseau<N>", "CFctBaseReseau, CFctMessageFBD", kFamilyFunction, 4, 0, "DATA_LOGGING"},
};

inline constexpr std::uint16_t kFctTypeFormerAnalogue = 34;
inline constexpr std::uint16_t kFctTypeFormerDigital = 36;
// The three model blocks of the palette.
inline constexpr std::uint16_t kFctFirstModelBlockType = 0xFB80;
inline constexpr std::uint16_t kFctLastModelBlockType = 0xFB82;

// The lookups work on row indices, not pointers: a pointer into the table
// is not usable in a constant expression once the null-pointer checks of the
// undefined-behaviour sanitizer wrap it.
inline constexpr std::size_t kNoFctBlockTypeRow = std::size(kFctBlockTypes);

constexpr std::size_t FindFctBlockTypeIndex(std::uint16_t type)
{
    for (std::size_t i = 0; i < std::size(kFctBlockTypes); ++i) {
        if (kFctBlockTypes[i].type == type)
            return i;
    }
    return kNoFctBlockTypeRow;
}

constexpr const FctBlockTypeRow* FindFctBlockType(std::uint16_t type)
{
    const std::size_t index = FindFctBlockTypeIndex(type);
    return index == kNoFctBlockTypeRow ? nullptr : &kFctBlockTypes[index];
}

constexpr bool IsModelBlockType(std::uint16_t type)
{
    return type >= kFctFirstModelBlockType && type <= kFctLastModelBlockType;
}

// Initial per-type values of a type layer instance. Types outside the table
// are the model blocks (timers' family, no picture choice) and the unknown
// block (type 0: an ordinary function with one picture).
constexpr std::uint32_t InitialFamilyOf(std::uint16_t type)
{
    const std::size_t index = FindFctBlockTypeIndex(type);
    if (index != kNoFctBlockTypeRow)
        return kFctBlockTypes[index].family;
    return IsModelBlockType(type) ? kFamilyTimer : kFamilyFunction;
}

constexpr std::uint32_t PictureCountOf(std::uint16_t type)
{
    const std::size_t index = FindFctBlockTypeIndex(type);
    if (index != kNoFctBlockTypeRow)
        return kFctBlockTypes[index].pictures;
    return IsModelBlockType(type) ? 0 : 1;
}

constexpr std::uint32_t ActivePictureCountOf(std::uint16_t type)
{
    const std::size_t index = FindFctBlockTypeIndex(type);
    return index != kNoFctBlockTypeRow ? kFctBlockTypes[index].activePictures : 0;
}

static_assert(std::size(kFctBlockTypes) == 104);

// Registers the creation function of every block class of the library with
// the block factory (CFctGestFonction::RegisterFonctionClass). Rows whose
// class is not built yet stay unregistered: the factory makes unknown blocks.
void RegisterStandardBlocks();
// Whether the library has a class for the row's type (its own or, for a
// former type, the one it is made as).
bool HasStandardBlockClass(std::uint16_t type);
// Puts the shared data of every type of the library back to its start
// (no model, initial family word, no catalogue texts), for tests.
void ResetStandardBlockTypes();

// After a document has been read and set up: one warning for each former
// type met since the flags were last cleared (36, then 34), each shown once.
void ShowFormerTypeWarnings();
