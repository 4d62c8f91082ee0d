/*
 * Converts the configuration header between its byte record and a CONFIGURATION element with 136
 * children. One table of names, offsets, sizes and forms drives both directions:
 * WriteConfiguration walks it to emit the first 134 children, and ReadConfigurationElement expects
 * the same sequence. The password attempts and BufRUF follow as separate steps, since the former
 * is a nested element with its own table. On writing, the daughter-board block is masked as a
 * whole when its PIN or password bytes look filled in.
 */
#include "instru/elements/ConfigurationElement.h"

#include "instru/elements/ElementFields.h"
#include "instru/elements/ScenarioReaders.h"

#include <algorithm>
#include <array>

namespace {

constexpr const char* kConfigurationName = "CONFIGURATION";
constexpr const char* kPasswordAttemptsName = "TabIS185Pwd";
// WriteConfiguration recognises the ParamCarteFille row by this offset, so it must equal the one
// in the table. If only one of them changed, the masking test would not be reached for that field
// and its bytes would go through WriteField.
constexpr uint32_t kDaughterBoardOffset = 567;  // ParamCarteFille, 200 bytes

// Children 1 to 134; 135 is the lock-out sub-element, 136 the spare bytes.
// The extensions' version triples are written hardware first: the order of
// the children is not the order of the bytes.
constexpr ElementField kConfigurationFields[] = {
    {"NomFich", 0, 128, FieldForm::Text},
    {"NomProg", 128, 32, FieldForm::Text},
    {"NomProj", 160, 24, FieldForm::Text},
    {"VersProj", 184, 1, FieldForm::Unsigned},
    {"RelProj", 185, 1, FieldForm::Unsigned},
    {"Code8Base", 186, 8, FieldForm::Code8},
    {"Compat", 194, 4, FieldForm::Unsigned},
    {"VersHdProd", 198, 1, FieldForm::Unsigned},
    {"IdceHdProd", 199, 1, FieldForm::Unsigned},
    {"RelHdProd", 200, 1, FieldForm::Unsigned},
    {"VersBootProd", 201, 1, FieldForm::Unsigned},
    {"IdceBootProd", 202, 1, FieldForm::Unsigned},
    {"RelBootProd", 203, 1, FieldForm::Unsigned},
    {"VersBootLoadProd", 204, 1, FieldForm::Unsigned},
    {"IdceBootLoadProd", 205, 1, FieldForm::Unsigned},
    {"RelBootLoadProd", 206, 1, FieldForm::Unsigned},
    {"VersFWProd", 207, 1, FieldForm::Unsigned},
    {"IdceFWProd", 208, 1, FieldForm::Unsigned},
    {"RelFWProd", 209, 1, FieldForm::Unsigned},
    {"ModFonc", 210, 1, FieldForm::Unsigned},
    {"LockIHM", 211, 1, FieldForm::Unsigned},
    {"PwdPar", 212, 2, FieldForm::Unsigned, kFieldSecretNonZero},
    {"PwdMacro", 214, 2, FieldForm::Unsigned, kFieldSecretStoredPassword},
    {"Cycle", 216, 2, FieldForm::Unsigned},
    {"Chien_gde_on", 218, 1, FieldForm::Unsigned},
    {"PwmFreq", 219, 1, FieldForm::Unsigned},
    {"Filter", 220, 1, FieldForm::Unsigned},
    {"TypeEAna", 221, 4, FieldForm::Word32},
    {"TypeEAnaExt1", 225, 4, FieldForm::Word32},
    {"TypeEAnaExt2", 229, 4, FieldForm::Word32},
    {"FmtDate", 233, 1, FieldForm::Unsigned},
    {"TailleProg", 234, 2, FieldForm::Unsigned},
    {"TailleInit", 236, 2, FieldForm::Unsigned},
    {"TailleParam", 238, 2, FieldForm::Unsigned},
    {"TailleBitProg", 240, 2, FieldForm::Unsigned},
    {"TailleMotProg", 242, 2, FieldForm::Unsigned},
    {"TailleBitInt", 244, 2, FieldForm::Unsigned},
    {"TailleMotInt", 246, 2, FieldForm::Unsigned},
    {"ChkUser", 248, 2, FieldForm::Unsigned},
    {"ValBin", 250, 1, FieldForm::Unsigned},
    {"GammeProd", 251, 1, FieldForm::Unsigned},
    {"TypeXCS1", 252, 1, FieldForm::Unsigned},
    {"DescHD1Ext1", 253, 1, FieldForm::Unsigned},
    {"Code8XCS1", 254, 8, FieldForm::Code8},
    {"VersHdXCS1", 271, 1, FieldForm::Unsigned},
    {"IdceHdXCS1", 272, 1, FieldForm::Unsigned},
    {"RelHdXCS1", 273, 1, FieldForm::Unsigned},
    {"VersBootXCS1", 262, 1, FieldForm::Unsigned},
    {"IdceBootXCS1", 263, 1, FieldForm::Unsigned},
    {"RelBootXCS1", 264, 1, FieldForm::Unsigned},
    {"VersBootLoadXCS1", 265, 1, FieldForm::Unsigned},
    {"IdceBootLoadXCS1", 266, 1, FieldForm::Unsigned},
    {"RelBootLoadXCS1", 267, 1, FieldForm::Unsigned},
    {"VersFWXCS1", 268, 1, FieldForm::Unsigned},
    {"IdceFWXCS1", 269, 1, FieldForm::Unsigned},
    {"RelFWXCS1", 270, 1, FieldForm::Unsigned},
    {"InitXTCS1", 274, 60, FieldForm::Hex},
    {"DescHD2Ext1", 334, 1, FieldForm::Unsigned},
    {"DescHD3Ext1", 335, 1, FieldForm::Unsigned},
    {"DescHD4Ext1", 336, 1, FieldForm::Unsigned},
    {"DescHD5Ext1", 337, 1, FieldForm::Unsigned},
    {"DescHD6Ext1", 338, 1, FieldForm::Unsigned},
    {"DescHD7Ext1", 339, 1, FieldForm::Unsigned},
    {"DescHD8Ext1", 340, 1, FieldForm::Unsigned},
    {"DescHD9Ext1", 341, 1, FieldForm::Unsigned},
    {"DescHD10Ext1", 342, 1, FieldForm::Unsigned},
    {"DescHD11Ext1", 343, 1, FieldForm::Unsigned},
    {"DescHD12Ext1", 344, 1, FieldForm::Unsigned},
    {"RUFTCext1", 345, 1, FieldForm::Hex},
    {"RUFTampon", 347, 28, FieldForm::Hex},
    {"TypeXCS2", 375, 1, FieldForm::Unsigned},
    {"DescHD1Ext2", 376, 1, FieldForm::Unsigned},
    {"Code8XCS2", 377, 8, FieldForm::Code8},
    {"VersHdXCS2", 394, 1, FieldForm::Unsigned},
    {"IdceHdXCS2", 395, 1, FieldForm::Unsigned},
    {"RelHdXCS2", 396, 1, FieldForm::Unsigned},
    {"VersBootXCS2", 385, 1, FieldForm::Unsigned},
    {"IdceBootXCS2", 386, 1, FieldForm::Unsigned},
    {"RelBootXCS2", 387, 1, FieldForm::Unsigned},
    {"VersBootLoadXCS2", 388, 1, FieldForm::Unsigned},
    {"IdceBootLoadXCS2", 389, 1, FieldForm::Unsigned},
    {"RelBootLoadXCS2", 390, 1, FieldForm::Unsigned},
    {"VersFWXCS2", 391, 1, FieldForm::Unsigned},
    {"IdceFWXCS2", 392, 1, FieldForm::Unsigned},
    {"RelFWXCS2", 393, 1, FieldForm::Unsigned},
    {"InitXTCS2", 397, 60, FieldForm::Hex},
    {"DescHD2Ext2", 457, 1, FieldForm::Unsigned},
    {"DescHD3Ext2", 458, 1, FieldForm::Unsigned},
    {"DescHD4Ext2", 459, 1, FieldForm::Unsigned},
    {"DescHD5Ext2", 460, 1, FieldForm::Unsigned},
    {"DescHD6Ext2", 461, 1, FieldForm::Unsigned},
    {"DescHD7Ext2", 462, 1, FieldForm::Unsigned},
    {"DescHD8Ext2", 463, 1, FieldForm::Unsigned},
    {"DescHD9Ext2", 464, 1, FieldForm::Unsigned},
    {"DescHD10Ext2", 465, 1, FieldForm::Unsigned},
    {"DescHD11Ext2", 466, 1, FieldForm::Unsigned},
    {"DescHD12Ext2", 467, 1, FieldForm::Unsigned},
    {"RUFTCext2", 468, 1, FieldForm::Hex},
    {"VideoInv", 496, 1, FieldForm::Unsigned},
    {"EcoEnergie", 497, 1, FieldForm::Unsigned},
    {"TypeCF", 498, 1, FieldForm::Unsigned},
    {"VersBootCF", 499, 1, FieldForm::Unsigned},
    {"IdceBootCF", 500, 1, FieldForm::Unsigned},
    {"RelBootCF", 501, 1, FieldForm::Unsigned},
    {"VersBootLoadCF", 502, 1, FieldForm::Unsigned},
    {"IdceBootLoadCF", 503, 1, FieldForm::Unsigned},
    {"RelBootLoadCF", 504, 1, FieldForm::Unsigned},
    {"VersFWCF", 505, 1, FieldForm::Unsigned},
    {"IdceFWCF", 506, 1, FieldForm::Unsigned},
    {"RelFWCF", 507, 1, FieldForm::Unsigned},
    {"VersHdCF", 508, 1, FieldForm::Unsigned},
    {"IdceHdCF", 509, 1, FieldForm::Unsigned},
    {"RelHdCF", 510, 1, FieldForm::Unsigned},
    {"TypeEBasePF", 511, 4, FieldForm::Word32},
    {"TypeEBasePf", 515, 4, FieldForm::Word32},
    {"TypeEExt1PF", 519, 4, FieldForm::Word32},
    {"TypeEExt1Pf", 523, 4, FieldForm::Word32},
    {"TypeEExt2PF", 527, 4, FieldForm::Word32},
    {"TypeEExt2Pf", 531, 4, FieldForm::Word32},
    {"TypeSBasePF", 535, 4, FieldForm::Word32},
    {"TypeSBasePf", 539, 4, FieldForm::Word32},
    {"TypeSExt1PF", 543, 4, FieldForm::Word32},
    {"TypeSExt1Pf", 547, 4, FieldForm::Word32},
    {"TypeSExt2PF", 551, 4, FieldForm::Word32},
    {"TypeSExt2Pf", 555, 4, FieldForm::Word32},
    {"MdbsActif", 559, 1, FieldForm::Unsigned},
    {"MdbsSpd", 560, 1, FieldForm::Unsigned},
    {"MdbsStopBit", 561, 1, FieldForm::Unsigned},
    {"MdbsParite", 562, 1, FieldForm::Unsigned},
    {"MdbsMode", 563, 1, FieldForm::Unsigned},
    {"ChkTable", 564, 2, FieldForm::Unsigned},
    {"MdbsID", 566, 1, FieldForm::Unsigned},
    {"ParamCarteFille", 567, 200, FieldForm::Hex},
    {"InfoReseau", 767, 50, FieldForm::Hex},
};
// Child positions rest on this count: the password attempts are read at index 134 and BufRUF at
// index 135, so a new row shifts both. Offsets cannot be checked by adding up sizes, because some
// bytes belong to no row, such as 346 and 469 to 495, and the version triples are listed out of
// byte order.
static_assert(std::size(kConfigurationFields) == 134);

// InfoReseau ends at byte 816 and this field starts at 823, which leaves 6 bytes between them, the
// size of the password-attempts block. It is kept out of the main table because its child comes
// after that sub-element. A record must hold at least 823 + 24 = 847 bytes.
constexpr ElementField kBufRuf{"BufRUF", 823, 24, FieldForm::Hex};

// Offsets are relative to the block, not to the configuration record. The fields fill it without a
// gap: 1 + 1 + 4 = 6 bytes.
constexpr ElementField kPasswordAttemptsFields[] = {
    {"NBEssaisPwd", 0, 1, FieldForm::Unsigned},
    {"TempoPwd", 1, 1, FieldForm::Unsigned},
    {"StartTimePwd", 2, 4, FieldForm::Unsigned},
};

// PIN and password of the daughter-board parameters (GPRS variants).
constexpr uint32_t kPinOffset = 25, kPinBytes = 4;
// Both ranges count from the start of ParamCarteFille: in the record the PIN takes bytes 592 to
// 595 and the password 612 to 627.
constexpr uint32_t kPasswordOffset = 45, kPasswordBytes = 16;

bool AnySet(const uint8_t* bytes, uint32_t count)
{
    // 0x00 and 0xFF both count as empty, so 00 FF FF 00 gives false while 00 00 31 00 gives true.
    // One other value anywhere in the range is enough.
    return std::any_of(bytes, bytes + count, [](uint8_t b) { return b != 0 && b != 0xFF; });
}

}  // namespace

// With gprs false the answer is false whatever the bytes hold. An absent value is handled like
// true, so the bytes decide when the variant is unknown. The pointer must give access to at least
// 45 + 16 = 61 bytes.
bool IsDaughterBoardSecretSet(const uint8_t* paramCarteFille, std::optional<bool> gprs)
{
    if (gprs.has_value() && !*gprs)
        return false;
    return AnySet(paramCarteFille + kPinOffset, kPinBytes) ||
           AnySet(paramCarteFille + kPasswordOffset, kPasswordBytes);
}

void WriteConfiguration(CInstruAcqUnit& unit, int kind, int code, const uint8_t* record, const char* name,
                        std::optional<bool> gprs)
{
    CElementWriter writer(unit, kind, code, name ? name : kConfigurationName);
    if (!writer.IsOpen() || !record)
        return;
    // NextChild is called for masked and plain fields alike, so a masked field keeps its place in
    // the sequence. WriteMasked receives only the name, so none of the 200 bytes of
    // ParamCarteFille are passed to it.
    for (const ElementField& field : kConfigurationFields) {
        writer.NextChild();
        if (field.offset == kDaughterBoardOffset && IsDaughterBoardSecretSet(record + field.offset, gprs))
            unit.WriteMasked(kTraceInside, code, field.name);
        else
            WriteField(unit, code, record, field);
    }
    writer.NextChild();
    WritePasswordAttempts(unit, kTraceInside, code, record + kPasswordAttemptsOffset);
    writer.NextChild();
    WriteField(unit, code, record, kBufRuf);
}

void WritePasswordAttempts(CInstruAcqUnit& unit, int kind, int code, const uint8_t* block, const char* name)
{
    CElementWriter writer(unit, kind, code, name ? name : kPasswordAttemptsName);
    if (!writer.IsOpen() || !block)
        return;
    // When this returns true the three fields are not written, so it must come before WriteFields.
    // The 6 is the block size given by the field table and has to follow any change there.
    if (writer.WriteRepeatedIfSame(kTagPasswordAttempts, block, 6))
        return;
    WriteFields(writer, block, kPasswordAttemptsFields);
}

// Stops at the first mismatch, when earlier fields may already be in record, so the caller should
// use record only after a true result.
bool ReadConfigurationElement(const pugi::xml_node& node, uint8_t* record)
{
    const std::vector<pugi::xml_node> children = ChildNodes(node);
    constexpr size_t fields = std::size(kConfigurationFields);
    // Exactly 134 + 2 = 136 children are required. The count is tested first, so that indexes 134
    // and 135 used below exist.
    if (children.size() != fields + 2 || !ReadFields(children, 0, record, kConfigurationFields))
        return false;
    const pugi::xml_node& attempts = children[fields];
    if (!IsElementNamed(attempts, kPasswordAttemptsName) ||
        !ReadPasswordAttemptsElement(attempts, record + kPasswordAttemptsOffset))
        return false;
    // The one-element span lets ReadFields handle a single field, starting at child 135; its
    // offset 823 still counts from the start of record.
    return ReadFields(children, fields + 1, record, std::span(&kBufRuf, 1));
}

// Uses the same table as WritePasswordAttempts, so a change to the fields reaches both directions.
bool ReadPasswordAttemptsElement(const pugi::xml_node& node, uint8_t* block)
{
    return ReadFieldElement(node, block, kPasswordAttemptsFields);
}
