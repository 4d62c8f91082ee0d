// The user display: the display and text blocks that the program enabled in
// this panel pass, and the screen built from their item lists.
#include "UserDisplay.h"

#include <algorithm>

#include "PanelCore.h"

namespace simu::panel {
namespace {

struct Registered {
    std::uint32_t listAt;    // record offset of the item list
    std::uint32_t valuesAt;  // flash offset of the value operand words
    std::uint8_t valueWords;
};
Registered g_blocks[kSimuDisplayBlocks];
unsigned g_count = 0;

constexpr std::uint32_t kZoneEnd = kParameterZone + kParameterZoneSize;
constexpr std::uint8_t kDisplayValueWords = 1;
constexpr std::uint8_t kTextValueWords = 4;

void Publish()
{
    Compteur_FBD_Display = std::uint8_t(g_count);
    for (unsigned i = 0; i < kSimuDisplayBlocks; ++i) {
        Parametre_Display[i] = i < g_count ? Rec() + g_blocks[i].listAt : nullptr;
        Adresse_Dep_Entree_Ana_Display[i] = i < g_count ? Flash() + g_blocks[i].valuesAt : nullptr;
    }
}

std::uint8_t* System_Value(unsigned type)
{
    switch (type) {
    case 1:
    case 6: return Rec() + kClock + 4;
    case 2:
    case 4: return Rec() + kClock + 1;
    case 3: return Rec() + kClock + 2;
    case 5: return Rec() + kClock + 3;
    case 7: return Rec() + kClock + 5;
    case 8: return Rec() + kClock + 6;
    case 30: return Rec() + kCalibration;
    default: return nullptr;
    }
}

bool Is_Digits_Type(unsigned type) { return type >= 45 && type <= 48; }

// Every item of every registered block in order. A walk stops at the end of
// the parameter zone, at an item kind it cannot step over, and a value item
// beyond the block's value operand words has no place (it is not shown).
template <typename Visit>
void For_Each_Item(Visit visit)
{
    for (unsigned b = 0; b < g_count; ++b) {
        const Registered& block = g_blocks[b];
        std::uint32_t at = block.listAt;
        unsigned k = 0;
        while (at + 6 <= kZoneEnd) {
            DisplayItem item{};
            item.flags = R16(at);
            item.cell = R16(at + 2);
            const bool text = item.flags & 0x40, value = item.flags & 0x80;
            if (text == value)
                break;
            if (text) {
                item.isText = true;
                item.textAt = at + 6;
                const std::uint32_t room = (kZoneEnd - item.textAt) / 2;
                item.textCount = std::uint16_t(std::min<std::uint32_t>(R16(at + 4), room));
                visit(item);
                at = item.textAt + 2u * item.textCount;
                continue;
            }
            item.type = R16(at + 4);
            std::uint32_t size = 6;
            if (Is_Digits_Type(item.type)) {
                if (at + 8 > kZoneEnd)
                    break;
                item.decimals = R8(at + 6);
                item.digits = R8(at + 7);
                size = 8;
            }
            if (item.flags & 4) {
                if (!Is_Digits_Type(item.type))
                    break;
                const bool wide = item.type <= 46;
                if (at + size + (wide ? 8 : 4) > kZoneEnd)
                    break;
                item.min = wide ? std::int32_t(R32(at + size)) : std::int16_t(R16(at + size));
                item.max = wide ? std::int32_t(R32(at + size + 4)) : std::int16_t(R16(at + size + 2));
                size += wide ? 8 : 4;
            }
            if (item.flags & 2) {
                item.value = System_Value(item.type);
            } else if (k < block.valueWords) {
                item.value = Data_Pointer(Get16(Flash() + block.valuesAt + 2 * k));
            }
            if (k >= block.valueWords)
                item.cell = 255;
            ++k;
            visit(item);
            at += size;
        }
    }
}

}  // namespace

unsigned Registered_Blocks()
{
    return g_count;
}

void Reset_Display_Blocks()
{
    g_count = 0;
    Flag_BlocText = 0;
    Max_Num_Texte = 0;
    Publish();
}

bool Register_Display(std::uint32_t operand)
{
    if (R8(kDisplayRegistration) == 0 || g_count >= kSimuDisplayBlocks || Flag_BlocText != 0)
        return false;
    if (operand < 2 || operand + 2 > kFlashSize)
        return false;
    g_blocks[g_count++] = {kParameterZone + Get16(Flash() + operand), operand - 2, kDisplayValueWords};
    Publish();
    return true;
}

bool Register_Text(std::uint32_t operand, std::uint8_t blockNumber)
{
    if (R8(kDisplayRegistration) != 1 || (g_count != 0 && blockNumber < Max_Num_Texte))
        return false;
    if (operand < 8 || operand + 2 > kFlashSize)
        return false;
    g_blocks[0] = {kParameterZone + Get16(Flash() + operand), operand - 8, kTextValueWords};
    g_count = 1;
    Max_Num_Texte = blockNumber;
    Flag_BlocText = 1;
    Publish();
    return true;
}

void Open_Registration()
{
    if (DC65_Curseur[2] == 3)
        return;  // the list stays while a value is edited
    W8(kDisplayRegistration, 1);
    Reset_Display_Blocks();
}

unsigned Count_Editable_Fields()
{
    unsigned n = 0;
    For_Each_Item([&](const DisplayItem& item) { n += item.editable(); });
    return n;
}

void Build_User_Display()
{
    Display_donc_FF_pour_S16 = 0xFF;
    Select_Table({Ptr_Variable, std::uint8_t(kSimuFieldPointers)});
    unsigned f = 0;
    For_Each_Item([&](const DisplayItem& item) {
        if (DC65_Curseur[0] == f && (item.flags & 5) == 5) {
            if (item.type == 45 || item.type == 46)
                Display_Min_Max_32 = {item.min, item.max, 1};
            else
                Display_Min_Max_16 = {std::int16_t(item.min), std::int16_t(item.max), 1};
        }
        if (item.isText) {
            for (unsigned i = 0; i < item.textCount; ++i)
                Put_Cell(item.cell + i, R8(item.textAt + 2 * i + 1), R8(item.textAt + 2 * i));
            return;
        }
        // A system value (time, date) carries no limits of its own, and one
        // shown after the field being edited must not drop that field's: the
        // screen's build already clears them for a field without limits.
        if (item.cell == 255 || !item.value)
            return;
        const Field field{item.cell, item.type, item.value, item.digits, item.decimals};
        if (!item.editable()) {
            Show_Value(field);
            return;
        }
        if (f < kSimuFieldPointers)
            Ptr_Variable[f] = item.value;
        Type_Var_Temp = item.type;
        Show_Field(field, f);
        ++f;
    });
}

}  // namespace simu::panel
