// Communication information, PIN code, Ethernet addresses, label and Modbus
// slave number.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "Menus.h"
#include "PanelCore.h"

namespace simu::panel {
namespace {

// Moves communication settings between the device records and small digit or character buffers
// that the menu screens show and edit. A load step splits the current value into a buffer and
// notes the choice in TypeAdresseSelection; the edit or view step then selects a table of pointers
// into that buffer. Once Address_Digits_Valid has passed, Apply_Address packs the buffer into the
// parameter record and raises DemandeParametrageCf. Reset_Comm_Tables must run first, since it
// fills the pointer tables.
constexpr std::int32_t kSelLabel = 3;  // TypeAdresseSelection: 0 IPv4, 1 mask, 2 gateway, 3 label
constexpr std::uint32_t kMaxSignedBytes = kConfigurationTableLength - 2;

// Digit buffers: MAC (hexadecimal characters), then IPv4, mask and gateway
// (three decimal digits per byte, first byte first); the label.
std::uint8_t g_digits[4][12];
std::uint8_t g_label[kLabelSize];
// Entry 0 points to the last digit and entry 11 to the first, so table entries count from the
// right.
std::uint8_t* g_digitTables[4][12];
std::uint8_t* g_labelTable[kLabelSize];
std::uint8_t* g_stringTable[1];
std::uint8_t* g_signalTable[1];
std::uint8_t* g_pinTable[4];
std::uint8_t* g_modbusTable[1];
constexpr int kMacBuffer = 0;

std::uint32_t Variant() { return DescHard1 & kSimuVariantMask; }
bool Gprs() { return Variant() == kSimuGprs; }
bool Ethernet() { return Variant() == kSimuEthernet; }

std::uint8_t* Label_Record()
{
    return Ethernet() ? ParamEth : Gprs() ? ParamGPRS + 92 : LabelUtilise;
}

// Lays out Tampon_Chaine as a count byte followed by n characters, the form that value type 29
// reads.
void Set_String(const std::uint8_t* from, unsigned n)
{
    Tampon_Chaine[0] = std::uint8_t(n);
    std::memcpy(Tampon_Chaine + 1, from, n);
}

void Copy_Eth_Info()
{
    ParamEth[20] = std::uint8_t(Address_Mode());
    std::memcpy(ParamEth + 21, InfoReseauEth, 12);
}

// The label choice, 3, is clamped to 2 and gives buffer 3, so the index stays inside g_digits.
int Selection_Buffer()
{
    return std::clamp<std::int32_t>(TypeAdresseSelection, 0, 2) + 1;
}

}  // namespace

void Reset_Comm_Tables()
{
    for (int b = 0; b < 4; ++b)
        for (int i = 0; i < 12; ++i)
            g_digitTables[b][i] = &g_digits[b][11 - i];
    std::fill(std::begin(g_label), std::end(g_label), ' ');
    for (unsigned i = 0; i < kLabelSize; ++i)
        g_labelTable[i] = &g_label[kLabelSize - 1 - i];
    g_stringTable[0] = Tampon_Chaine;
    g_signalTable[0] = InfoReseauGPRS + 23;
    for (int i = 0; i < 4; ++i)
        g_pinTable[i] = &Masque_Code_Pin[i];
    // This entry points straight into the record, so storing the edited value changes the slave
    // number without a separate apply step.
    g_modbusTable[0] = Rec() + kModbusSlave;
    std::memset(g_digits, 0, sizeof g_digits);
}

void Show_Comm_Info(std::uint8_t action)
{
    switch (action) {
    case 65: Set_String(InfoReseauGPRS, 8); break;
    case 68: Set_String(InfoReseauGPRS + 8, 15); break;
    case 67: Set_String(IdentifiantGPRS + 13, 18); break;
    case 70: {
        // The source text stops at a zero byte or after 20 characters; the blank-filled copy keeps
        // whatever follows the zero off the screen.
        std::uint8_t apn[20];
        std::fill(std::begin(apn), std::end(apn), ' ');
        for (unsigned i = 0; i < 20 && ParamGPRS[i] != 0; ++i)
            apn[i] = ParamGPRS[i];
        Set_String(apn, 20);
        break;
    }
    default: break;
    }
    // Action 66 sets no string: its value is the single byte after the two texts, 8 + 15 = 23.
    if (action == 66)
        Select_Table({g_signalTable, 1});
    else
        Select_Table({g_stringTable, 1});
    Cursor_Mode(0);
}

void Pin_Edit_Start()
{
    Select_Table({g_pinTable, 4});
    Set_Cursor(3, 0, 2);
}

void Goto_Pin_Digit_Editor()
{
    // Makes Store_Value write the next edited digit to Masque_Code_Pin instead of the selected
    // table entry.
    ModifCodePin = 1;
}

void Store_Pin()
{
    // The order is reversed: digit 3, where Pin_Edit_Start puts the cursor, goes to ParamGPRS[25],
    // and digit 0 to ParamGPRS[28].
    for (int i = 0; i < 4; ++i)
        ParamGPRS[28 - i] = Masque_Code_Pin[i];
    // Must follow the copy, or the record would receive 0xFF bytes instead of the digits.
    Clear_Pin();
    DemandeParametrageCf = 1;
}

void Clear_Pin()
{
    std::fill(std::begin(Masque_Code_Pin), std::end(Masque_Code_Pin), 0xFF);
}

void Modbus_Edit_Start()
{
    Select_Table({g_modbusTable, 1});
    Set_Cursor(0, 0, 2);
}

std::int32_t Address_Mode()
{
    return std::int32_t(Get32(InfoReseauEth + 12));
}

void Toggle_Address_Mode()
{
    Copy_Eth_Info();
    // A mode other than 1 becomes 1, so an unexpected value such as 7 also ends up in a known
    // mode.
    const std::int32_t mode = Address_Mode() == 1 ? 0 : 1;
    Put32(InfoReseauEth + 12, std::uint32_t(mode));
    ParamEth[20] = std::uint8_t(mode);
    ParamEth[39] = 1;
    DemandeParametrageCf = 1;
}

void Load_Address_Digits(std::int32_t selection)
{
    List_Mode();
    // Must be set before the refresh, which picks its buffer from this choice.
    TypeAdresseSelection = selection;
    Refresh_Address_Digits();
}

void Refresh_Address_Digits()
{
    const int buffer = Selection_Buffer();
    const std::uint8_t* bytes = InfoReseauEth + 4 * (buffer - 1);
    for (int i = 0; i < 4; ++i) {
        // A byte of 192 becomes 1, 9, 2 and a byte of 7 becomes 0, 0, 7.
        g_digits[buffer][3 * i] = bytes[i] / 100;
        g_digits[buffer][3 * i + 1] = bytes[i] / 10 % 10;
        g_digits[buffer][3 * i + 2] = bytes[i] % 10;
    }
}

void Load_Label()
{
    List_Mode();
    std::fill(std::begin(g_label), std::end(g_label), ' ');
    const std::uint8_t* label = Label_Record();
    for (unsigned i = 0; i < kLabelSize && label[i] != 0; ++i)
        g_label[i] = label[i];
    TypeAdresseSelection = kSelLabel;
}

void Address_Edit_Start()
{
    if (TypeAdresseSelection == kSelLabel) {
        Select_Table({g_labelTable, std::uint8_t(kLabelSize)});
        Set_Cursor(17, 0, 2);
    } else {
        Select_Table({g_digitTables[Selection_Buffer()], 12});
        Set_Cursor(0, 0, 2);
    }
}

void Address_View_Start()
{
    if (TypeAdresseSelection == kSelLabel)
        Select_Table({g_labelTable, std::uint8_t(kLabelSize)});
    else
        Select_Table({g_digitTables[Selection_Buffer()], 12});
    Cursor_Mode(0);
}

void Select_Address_Validate()
{
    std::uint8_t record = 17;
    if (TypeAdresseSelection == 1)
        record = 16;
    else if (TypeAdresseSelection == kSelLabel)
        record = 20;
    Set_Cursor(record, 0, 1);
}

bool Address_Digits_Valid()
{
    if (TypeAdresseSelection == kSelLabel)
        return true;
    // Digits are edited one by one, so a group can reach 299; 255 is the highest that passes.
    const std::uint8_t* d = g_digits[Selection_Buffer()];
    for (int i = 0; i < 4; ++i)
        if (100 * d[3 * i] + 10 * d[3 * i + 1] + d[3 * i + 2] >= 256)
            return false;
    return true;
}

void Apply_Address()
{
    // Copies the mode and all three addresses first, so the two that were not edited keep their
    // values; done later, it would overwrite the new one.
    if (Ethernet())
        Copy_Eth_Info();
    if (TypeAdresseSelection == kSelLabel) {
        if (!StatusHas(kRun)) {
            std::memcpy(Label_Record(), g_label, kLabelSize);
            std::fill(std::begin(g_label), std::end(g_label), ' ');
            W8(kConfigurationChanged, 2);
            // The table's length comes from shared memory: never read past it.
            const std::uint32_t length = std::uint32_t(
                std::clamp<std::int32_t>(Nb_Donnees_Tab_De_Conf_Crc - 2, 0, std::int32_t(kMaxSignedBytes)));
            // Computed after the label is copied, so label bytes inside the configuration are
            // covered. A count of 1 gives -1, clamped to a length of 0.
            W16(kConfigurationCrc, Crc16_Modbus(Rec() + kConfiguration, length));
            if (Ethernet())
                ParamEth[39] = 0, ParamEth[40] = 1;
            else if (Gprs())
                ParamGPRS[110] = 1;
        }
    } else {
        const int buffer = Selection_Buffer();
        std::uint8_t* d = g_digits[buffer];
        // Relies on Address_Digits_Valid: the cast would turn 256 into 0.
        for (int i = 0; i < 4; ++i)
            ParamEth[21 + 4 * (buffer - 1) + i] = std::uint8_t(100 * d[3 * i] + 10 * d[3 * i + 1] + d[3 * i + 2]);
        std::fill(d, d + 12, 0);
        ParamEth[39] = 1;
    }
    DemandeParametrageCf = 1;
}

void Show_Mac()
{
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t b = IdentifiantEth[13 + i];
        // This buffer holds characters, high half of the byte first, while the address buffers
        // hold plain values from 0 to 9.
        g_digits[kMacBuffer][2 * i] = Hex_Char(b >> 4);
        g_digits[kMacBuffer][2 * i + 1] = Hex_Char(b & 0xF);
    }
    Select_Table({g_digitTables[kMacBuffer], 12});
    Cursor_Mode(0);
}

}  // namespace simu::panel
