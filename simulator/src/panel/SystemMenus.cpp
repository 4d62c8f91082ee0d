// Versions, fault, clock and summer-time menus.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "Clock.h"
#include "Menus.h"
#include "PanelCore.h"

namespace simu::panel {
namespace {

// Each row holds bytes 1 to 4 of the rule, and its index is the mode in byte 0. Row 3 is not a
// preset to recognise but the starting values of a manual rule.
constexpr std::uint8_t kDstPresets[4][4] = {{0, 0, 0, 0}, {3, 5, 10, 5}, {4, 1, 10, 5}, {1, 1, 1, 1}};
constexpr std::uint8_t kManual = 3;

std::uint8_t* g_clockTable[2];
std::uint8_t* g_versionTables[3][7];
std::uint8_t* g_dateTables[3][8];
std::uint8_t* g_dstTable[5];
std::uint8_t* g_faultTable[1];

// Derives the mode from the four rule bytes: {4, 1, 10, 5} gives 2, and bytes that match none of
// rows 0 to 2 give kManual.
void Identify_Dst_Preset()
{
    Var_Temp[0] = kManual;
    for (std::uint8_t preset = 0; preset < kManual; ++preset)
        if (std::equal(Var_Temp + 1, Var_Temp + 5, kDstPresets[preset])) {
            Var_Temp[0] = preset;
            return;
        }
}

}  // namespace

// Fills the pointer tables that the menu routines below select, so it has to run before them;
// until then their entries are null. It leaves the hour and minute table selected.
void Reset_System_Tables()
{
    std::uint8_t* clock = Rec() + kClock;  // s, min, h, weekday, day, month, year
    g_clockTable[0] = clock + 2;
    g_clockTable[1] = clock + 1;
    Select_Table({g_clockTable, 2});
    std::uint8_t* const ext[2][2] = {{Rec() + kFirstExtensionVersions + 3, Rec() + kFirstExtensionVersions},
                                     {Rec() + kSecondExtensionVersions + 3, Rec() + kSecondExtensionVersions}};
    for (int module = 0; module < 3; ++module) {
        std::uint8_t* hardware = module == 0 ? IS131_IdentiteBase + 27 : ext[module - 1][0];
        std::uint8_t* firmware = module == 0 ? Rec() + kBaseFirmware : ext[module - 1][1];
        // The three modules share this one name buffer, which is why Show_Version refills it each
        // time. Slots 1 to 3 point at the hardware version, 4 to 6 at the firmware version.
        g_versionTables[module][0] = Tampon_Chaine;
        for (int i = 0; i < 3; ++i) {
            g_versionTables[module][1 + i] = hardware + i;
            g_versionTables[module][4 + i] = firmware + i;
        }
    }
    // Date parts by order: {day, month, year}, {month, day, year}, {year, month, day}.
    static constexpr std::uint8_t kParts[3][3] = {{4, 5, 6}, {5, 4, 6}, {6, 5, 4}};
    for (int order = 0; order < 3; ++order) {
        std::uint8_t** table = g_dateTables[order];
        table[0] = clock;
        table[1] = Rec() + kCalibration;
        for (int i = 0; i < 3; ++i)
            table[2 + i] = clock + kParts[order][i];
        table[5] = clock + 2;
        table[6] = clock + 1;
        table[7] = clock + 3;
    }
    // The fields do not follow byte order: within each pair of rule bytes the second comes first.
    g_dstTable[0] = &Var_Temp[0];
    g_dstTable[1] = &Var_Temp[2];
    g_dstTable[2] = &Var_Temp[1];
    g_dstTable[3] = &Var_Temp[4];
    g_dstTable[4] = &Var_Temp[3];
    g_faultTable[0] = reinterpret_cast<std::uint8_t*>(&VAR_Temp_U16);
}

// Accepts modules 0 (base) to 2 without a check. The name is stored behind a length byte, so the
// buffer needs kModuleNameSize + 1 bytes.
void Show_Version(int module)
{
    static constexpr std::uint32_t kNames[2] = {kFirstExtensionName, kSecondExtensionName};
    const std::uint8_t* name = module == 0 ? IS131_IdentiteBase : Rec() + kNames[module - 1];
    Tampon_Chaine[0] = kModuleNameSize;
    std::memcpy(Tampon_Chaine + 1, name, kModuleNameSize);
    Select_Table({g_versionTables[module], 7});
    Cursor_Mode(0);
}

void Show_Fault_Code()
{
    // Only a code with one of the two marker bits is shown, cut to its low 16 bits: 0x04000C31
    // gives 0x0C31. Other codes show 0.
    const std::uint32_t code = ErrorCode();
    if (code & 0x04000000)
        VAR_Temp_U16 = std::uint16_t(code & ~0x04000000u);
    else if (code & 0x40000000)
        VAR_Temp_U16 = std::uint16_t(code & ~0x40000000u);
    else
        VAR_Temp_U16 = 0;
    Select_Table({g_faultTable, 1});
    Cursor_Mode(0);
}

void Clear_Fault()
{
    SetErrorCode(0);
    W32(kFaultWord, 0);
}

void Clock_Order(int order)
{
    Select_Table({g_dateTables[order], 8});
    Set_Cursor(0, 0, 2);
}

// Editing works on a copy in Var_Temp, and the record changes only in Store_Dst_Rule. A stored
// mode 0 is kept, while a non-zero one is worked out again from the four bytes.
void Load_Dst_Rule()
{
    Var_Temp[0] = R8(kDstMode);
    std::copy_n(Rec() + kDstMode + 1, 4, Var_Temp + 1);
    if (Var_Temp[0] != 0)
        Identify_Dst_Preset();
    Select_Table({g_dstTable, 5});
}

void Dst_Edit_Mode()
{
    Set_Cursor(0, 0, 2);
    // A preset overwrites the four rule bytes; in manual mode they stay as edited.
    if (Var_Temp[0] < kManual)
        std::copy_n(kDstPresets[Var_Temp[0]], 4, Var_Temp + 1);
}

// Identifies the mode again, so that it follows the rule bytes as they are edited.
void Dst_Edit_Field(std::uint8_t field)
{
    Set_Cursor(field, 0, 2);
    Identify_Dst_Preset();
}

void Dst_Load_Manual_Default()
{
    std::copy_n(kDstPresets[kManual], 4, Var_Temp + 1);
}

void Store_Dst_Rule()
{
    // The five bytes are in the record before the summer-time state is updated.
    std::copy_n(Var_Temp, 5, Rec() + kDstMode);
    Update_Summer_Time();
}

}  // namespace simu::panel

namespace simu::panel {

void Select_Clock_Table()
{
    Select_Table({g_clockTable, 2});
}

}  // namespace simu::panel
