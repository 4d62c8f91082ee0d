/*
 * Compares, copies and fills the configuration part of a program's header table. Much of the work
 * is done on raw byte offsets into ProgramTableHeader, so the layout of that structure is part of
 * the contract. Filling goes from the controller and its extensions into the header;
 * SetProgramConfig goes the other way for the extensions, which take their settings from the
 * header it has just copied. The remaining functions write fixed-size text fields, decide which
 * block types the communication settings rule out, and rescale cycle multiples.
 */
#include "doc/DocProgramConfig.h"

#include "dev/DevExtension.h"
#include "dev/DevText.h"
#include "dev/DevVexa.h"
#include "platform/CodePage1252Qt.h"

#include <algorithm>
#include <cstring>

namespace {

// Offsets count bytes from the start of the header and are not checked against its size, so a
// field moved in ProgramTableHeader silently shifts what the tables below compare and copy.
struct Range {
    std::size_t offset;
    std::size_t size;
};

const std::uint8_t* Bytes(const ProgramTableHeader& h)
{
    return reinterpret_cast<const std::uint8_t*>(&h);
}

std::uint8_t* Bytes(ProgramTableHeader& h)
{
    return reinterpret_cast<std::uint8_t*>(&h);
}

bool SameRanges(const ProgramTableHeader& a, const ProgramTableHeader& b, std::initializer_list<Range> ranges)
{
    return std::all_of(ranges.begin(), ranges.end(), [&](const Range& r) {
        return std::memcmp(Bytes(a) + r.offset, Bytes(b) + r.offset, r.size) == 0;
    });
}

void CopyReference(const QString& text, std::uint8_t (&field)[8])
{
    char reference[8];
    // Filled with spaces first, so that any position TextToReference leaves alone holds a space
    // and not a stray byte.
    std::memset(reference, ' ', sizeof reference);
    TextToReference(text, reference);
    std::memcpy(field, reference, sizeof field);
}

void ResetExtensionBlock(ProgramExtensionBlock& block)
{
    std::memset(block.Code8, ' ', sizeof block.Code8);
    // Clears 12 bytes from VersBoot onwards, past that field into the ones that follow it.
    std::memset(&block.VersBoot, 0, 12);
    std::memset(block.InitXTCS, 0, sizeof block.InitXTCS);
}

void FillExtensionBlock(ProgramExtensionBlock& block, const CDevExtension& extension)
{
    const DES_X_K5& r = extension.Record();
    std::memcpy(&block.VersBoot, r.ThirdVersion, 3);
    std::memcpy(&block.VersFW, r.SoftwareVersion, 3);
    std::memcpy(&block.VersHd, r.HardwareVersion, 3);
    const auto& settings = extension.GetCommSettings();
    // The shorter of the two sizes bounds the copy; after ResetExtensionBlock the rest of InitXTCS
    // stays zero.
    std::memcpy(block.InitXTCS, settings.data(), std::min(settings.size(), sizeof block.InitXTCS));
    CopyReference(extension.GetReference(), block.Code8);
}

}  // namespace

// Clears the whole field, then copies as much of the Windows-1252 text as fits. With terminate a
// field of 25 keeps at most 24 bytes and a final zero, so size must be at least 1; without it the
// text may fill the field to its last byte.
void WriteHeaderText(std::uint8_t* field, std::size_t size, const QString& text, bool terminate)
{
    std::memset(field, 0, size);
    const QByteArray bytes = k52::platform::EncodeCp1252(text);
    std::memcpy(field, bytes.constData(), std::min<std::size_t>(bytes.size(), terminate ? size - 1 : size));
}

bool IsCommRuledType(std::uint16_t type)
{
    return (type >= 100 && type <= 103) || (type >= 135 && type <= 142);
}

// Types 100 to 103 and 139 to 142 share MdbsActif and exclude each other through bit 0x80 of
// MdbsMode: with Modbus on and the mode at 0x80, type 100 is ruled out and type 139 is not. Types
// 135 to 138 depend on the TCP flag alone.
bool IsRuledOutByComm(const ProgramTableHeader& header, std::uint16_t type)
{
    constexpr std::uint8_t kSecondModbusFamily = 0x80;
    const bool modbusOff = header.MdbsActif == 0;
    const bool secondFamily = (header.MdbsMode & kSecondModbusFamily) != 0;
    const bool tcpOff = reinterpret_cast<const std::uint8_t*>(&header)[kDocModbusTcpFlagOffset] == 0;
    if (type >= 100 && type <= 103)
        return modbusOff || secondFamily;
    if (type >= 135 && type <= 138)
        return tcpOff;
    if (type >= 139 && type <= 142)
        return modbusOff || !secondFamily;
    return false;
}

int CompareProgramConfig(const ProgramTableHeader& read, const ProgramTableHeader& document)
{
    // Tested before the settings, so a header that differs in both kinds of range is reported as
    // kDocConfigOtherController.
    if (!SameRanges(read, document,
                    {{253, 1}, {271, 1}, {268, 1}, {376, 1}, {394, 1}, {391, 1},
                     {254, 8}, {273, 1}, {270, 1}, {377, 8}, {396, 1}, {393, 1}}))
        return kDocConfigOtherController;
    if (!SameRanges(read, document, {{274, 60}, {397, 60}, {128, 32}, {160, 24}}))
        return kDocConfigOtherSettings;
    if (!SameRanges(read, document,
                    {{184, 1}, {185, 1}, {194, 4}, {210, 1}, {211, 1}, {216, 2}, {218, 1}, {219, 1}, {220, 1},
                     {233, 1}}))
        return kDocConfigOtherSettings;
    return kDocConfigSame;
}

void SetProgramConfig(ProgramTableHeader& document, const ProgramTableHeader& read, CDevVexa& controller)
{
    static const Range kCopied[] = {
        {128, 32},  {160, 24},  {184, 2},   {186, 8},  {198, 14}, {212, 2}, {216, 5}, {233, 1},
        {234, 17},  {252, 82},  {375, 82},  {498, 13}, {559, 288},
    };
    for (const Range& r : kCopied)
        std::memcpy(Bytes(document) + r.offset, Bytes(read) + r.offset, r.size);
    // Runs after the copy, because the extensions load their settings from the document's header.
    // The first index without an extension ends the loop.
    for (int i = 0;; ++i) {
        CDevExtension* extension = controller.GetExtensionByIndex(i);
        if (!extension)
            break;
        if (extension->GetFamily() == kDevFamilyXcs1)
            extension->SetCommSettings(document.Ext1.InitXTCS);
        else if (extension->GetFamily() == kDevFamilyXcs2)
            extension->SetCommSettings(document.Ext2.InitXTCS);
    }
}

void FillProgramTableFromController(ProgramTableHeader& header, const CDevVexa& controller, bool setServerTimeout)
{
    const DES_K7& r = controller.Record();
    CopyReference(controller.GetReference(), header.Code8Base);
    header.Compat = r.Compat;
    const std::uint8_t identification[12] = {
        r.VersHard, r.IdceHard, r.RelHard, r.VersBoot, r.IdceBoot, r.RelBoot,
        r.VersBootLoad, r.IdceBootLoad, r.RelBootLoad, r.VersFW, r.IdceFW, r.RelFW,
    };
    // One copy fills 12 consecutive bytes from VersHdProd, so the array must keep the order of the
    // header's fields.
    std::memcpy(&header.VersHdProd, identification, sizeof identification);

    // Both extensions are reset first, so one that is no longer fitted leaves nothing behind in
    // the header.
    header.TypeXCS1 = header.DescHD1Ext1 = 0;
    header.TypeXCS2 = header.DescHD1Ext2 = 0;
    ResetExtensionBlock(header.Ext1);
    ResetExtensionBlock(header.Ext2);
    if (const CDevExtension* first = controller.GetExtensionByIndex(0)) {
        header.TypeXCS1 = static_cast<std::uint8_t>(first->GetFamily());
        FillExtensionBlock(header.Ext1, *first);
        // The second extension's family goes into the byte after TypeXCS2.
        if (const CDevExtension* second = controller.GetExtensionByIndex(1)) {
            header.DescHD1Ext2 = static_cast<std::uint8_t>(second->GetFamily());
            FillExtensionBlock(header.Ext2, *second);
        }
    }

    header.ModFonc = 2;
    const std::uint8_t board[13] = {
        r.TypeFille,
        r.VersBootFille, r.IdceBootFille, r.RelBootFille,
        r.VersBootLoadFille, r.IdceBootLoadFille, r.RelBootLoadFille,
        r.VersFWFille, r.IdceFWFille, r.RelFWFille,
        r.VersHardFille, r.IdceHardFille, r.RelHardFille,
    };
    // One type byte and four groups of three make 13 bytes; here the hardware group comes last,
    // not first as above.
    std::memcpy(&header.TypeCF, board, sizeof board);
    // Zero means no cycle has been set; a cycle already in the header is kept.
    if (header.Cycle == 0)
        header.Cycle = r.Temps.RatioDefCycle;
    if (setServerTimeout) {
        const std::uint16_t value = controller.IsEthernetVariant() ? 1 : 0;
        std::memcpy(Bytes(header) + kDocServerTimeoutOffset, &value, sizeof value);
    }
}

std::uint16_t RescaleCycleMultiple(std::uint16_t multiple, std::uint32_t oldBase, std::uint32_t newBase)
{
    if (newBase == 0)
        return multiple;
    const std::uint64_t product = std::uint64_t{multiple} * oldBase;
    // Rounds up, so the new duration is not shorter than the old one unless the cap of 0xFFFF
    // applies: 3 times 10 on a base of 20 gives (30 + 19) / 20 = 2. The 64-bit product cannot
    // overflow.
    const std::uint64_t rescaled = (product + newBase - 1) / newBase;
    return static_cast<std::uint16_t>(std::min<std::uint64_t>(rescaled, 0xFFFF));
}

void ApplyGprsSettings(ProgramTableHeader& header, const DocGprsDefaults& defaults)
{
    // The four fields lie end to end over 61 bytes, 25 + 4 + 16 + 16, so a longer one would run
    // into its neighbour.
    std::uint8_t* board = header.ParamCarteFille;
    WriteHeaderText(board + 25, 4, defaults.pin, false);          // PIN at 592, no terminator
    WriteHeaderText(board + 0, 25, defaults.accessPoint, true);   // access point at 567
    WriteHeaderText(board + 29, 16, defaults.user, true);         // user at 596
    WriteHeaderText(board + 45, 16, defaults.password, true);     // password at 612
}
