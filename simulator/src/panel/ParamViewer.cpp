/*
 * Walks the program in flash to find blocks, then exposes the parameters of one block through a
 * nine-entry variable table. Find_Block chooses the block and leaves its number in g_macro and
 * g_block; Open_Block_Params locates that instruction, picks its description by opcode and selects
 * the table; Next_Param and Previous_Param then move g_number and refill the entries. The
 * description's kind decides where values come from: operands, a time-program event list, or an
 * array of equal-sized records. The query functions read the same shared state, so they follow the
 * last block opened.
 */
#include "ParamViewer.h"

#include <algorithm>
#include <iterator>

#include "OpcodeTable.h"
#include "PanelCore.h"

namespace simu::panel {
namespace {

// Descriptions: {count, kind, title}, then count × {operand offset, byte
// offset (bit 7 a flag), value type, named text}.
constexpr std::uint8_t kEmpty[] = {0, 0xFF, 0};
// Two parameters under title 15: the first through the operand at offset 16 with type 15 and text
// 2, the second through the one at 24 with text 3. Offsets count from the start of the
// instruction, so 4 is the first operand.
constexpr std::uint8_t kCounter[] = {2, 0, 15, 16, 0, 15, 2, 24, 0, 15, 3};
constexpr std::uint8_t kDelay[] = {2, 0, 16, 14, 0, 15, 12, 16, 0, 15, 13};
constexpr std::uint8_t kFlicker[] = {3, 0, 17, 14, 0, 15, 0, 16, 0, 15, 1, 18, 0, 15, 2};
constexpr std::uint8_t kGain[] = {5, 0, 18, 10, 0, 20, 4, 10, 2, 20, 5, 10, 4, 20, 6, 10, 6, 20, 7, 10, 8, 20, 8};
constexpr std::uint8_t kHourMeter[] = {2, 0, 19, 14, 0, 15, 9, 16, 0x80, 4, 10};
constexpr std::uint8_t kOneShot[] = {1, 0, 20, 12, 0, 15, 3};
// No parameter entries follow, since the events are read from the block's data.
constexpr std::uint8_t kTimeProgram[] = {1, 1, 0};
constexpr std::uint8_t kConstant[] = {1, 0, 21, 4, 0, 20, 11};
constexpr std::uint8_t kCam[] = {1, 2, 23, 34, 0, 28, 24};
constexpr std::uint8_t kTotaliser[] = {1, 0, 22, 12, 0, 15, 14};
constexpr std::uint8_t kConstant32[] = {1, 0, 21, 4, 0, 46, 11};

const std::uint8_t* Description_Of(std::uint16_t opcode)
{
    switch (opcode) {
    case 5: return kCounter;
    case 6: return kDelay;
    case 8: return kFlicker;
    case 9: return kGain;
    case 10: return kHourMeter;
    case 24: return kOneShot;
    case 29: return kTimeProgram;
    case 49: return kConstant;
    case 82: return kCam;
    case 90: return kTotaliser;
    case 123: return kConstant32;
    default: return kEmpty;
    }
}

struct Viewer {
    std::uint32_t instruction = 0;  // flash offset of the open block's instruction
    const std::uint8_t* description = nullptr;
    const std::uint8_t* param = nullptr;
    // 0 stands for no data; kinds 1 and 2 test it before reading.
    std::uint32_t dataAt = 0;  // record offset of the block's parameter data
    bool open = false;
} g_viewer;

std::uint8_t g_number = 0;  // No_Par
std::uint8_t g_block = 0, g_macro = 0x80;
std::uint8_t g_timeEvent[6];
// Entries 0, 1 and 8 are the block, parameter and macro numbers; 2 to 7 point at the current
// parameter's values and may be null.
std::uint8_t* g_entries[9];

// Blocks of the cyclic segment, in program order: `visit(offset, key)`; the
// scan ends at opcode 0, at the end of the segment or at an instruction that
// would run past it.
template <typename Visit>
void For_Each_Block(Visit visit)
{
    std::uint32_t at = kCyclicSegment;
    const std::uint32_t end = kCyclicSegment + kSegmentSize;
    while (at + 4 <= end) {
        const std::uint16_t opcode = Get16(Flash() + at);
        if (opcode == 0)
            return;
        const std::uint8_t block = Flash()[at + 2], macro = Flash()[at + 3];
        // Instructions with bit 7 set in the macro byte carry no block and are stepped over. Macro
        // 2, block 5 gives key 0x0205, so keys sort by macro first.
        if (!(macro & 0x80) && !visit(at, std::uint16_t((macro & 0x7F) << 8 | block)))
            return;
        at += 4 + Operand_Length(opcode);
    }
}

std::uint32_t Data_Offset(std::uint8_t* p) { return p ? std::uint32_t(p - Rec()) : 0; }

std::uint8_t* Operand_Data(std::uint32_t instruction, std::uint32_t operandOffset)
{
    const std::uint32_t at = instruction + operandOffset;
    if (at + 2 > kFlashSize)
        return nullptr;
    return Data_Pointer(Get16(Flash() + at));
}

void Select_Param()
{
    // Cleared first, so that any early exit below leaves null entries rather than pointers to the
    // previous parameter.
    std::fill(std::begin(g_entries) + 2, std::begin(g_entries) + 8, nullptr);
    std::fill(std::begin(g_timeEvent), std::end(g_timeEvent), 0);
    const std::uint8_t* d = g_viewer.description;
    if (!g_viewer.open || !d)
        return;
    const std::uint32_t data = g_viewer.dataAt;
    switch (d[1] & 0xF) {
    case 0:
        if (g_number < d[0]) {
            g_viewer.param = d + 3 + 4 * g_number;
            std::uint8_t* base = Operand_Data(g_viewer.instruction, g_viewer.param[0]);
            // Bit 7 of the byte offset is a flag and must be masked off: the hour meter's 0x80
            // means offset 0.
            const std::uint32_t offset = Data_Offset(base) + (g_viewer.param[1] & 0x7F);
            g_entries[2] = base && offset + 4 <= kRecordSize ? Rec() + offset : nullptr;
        }
        break;
    case 1: {
        if (!data || data + 2 > kConfiguration)
            break;
        const unsigned c6 = R8(data + 1);
        const std::uint32_t c5At = data + 2 + 6 * c6;
        const unsigned c5 = c5At < kConfiguration ? R8(c5At) : 0;
        // The list is a count byte at data + 1, that many 6-byte events, a second count, then
        // 5-byte events. With c6 = 2 the second count is at data + 14, and event 3 starts at data
        // + 15 + 5 = data + 20.
        const std::uint32_t event = g_number < c6 ? data + 2 + 6 * g_number : c5At + 1 + 5 * (g_number - c6);
        if (g_number >= c6 + c5 || event + 6 > kConfiguration)
            break;
        // The copy must precede the switch, because Event_Kind reads g_timeEvent.
        std::copy_n(Rec() + event, 6, g_timeEvent);
        g_viewer.param = g_timeEvent;
        const std::uint8_t order = std::min<std::uint8_t>(R8(kDateOrder), 2);
        const std::uint8_t* offsets = Tab_TSWI_Hebdo;
        switch (Event_Kind()) {
        case 1: offsets = Tab_TSWI_Unique[order]; break;
        case 2: offsets = Tab_TSWI_Annuel[order]; break;
        case 3: offsets = Tab_TSWI_Mensuel; break;
        default: break;
        }
        // The entries point into the record, not at the copy, in the order given by the table for
        // this event kind and date order.
        for (unsigned i = 0; i < 6; ++i)
            g_entries[2 + i] = Rec() + event + offsets[i];
        break;
    }
    case 2: {
        g_viewer.param = d + 3;
        const std::uint32_t at = data + 2 + g_number * Storage_Size(g_viewer.param[2]);
        g_entries[2] = data && at + 4 <= kConfiguration ? Rec() + at : nullptr;
        break;
    }
    default: break;
    }
}

}  // namespace

void Reset_Viewer()
{
    g_viewer = {};
    g_number = 0;
    g_block = 0;
    g_macro = 0x80;
}

bool No_Block() { return (g_macro & 0x80) != 0; }

void Find_Block(std::uint8_t mode)
{
    if (!ProgramLoaded()) {
        g_macro = g_block = Variable[0] = 0xFF;
        return;
    }
    // Bit 7 of g_macro is dropped, so after Reset_Viewer the search starts from key 0.
    const std::uint16_t current = std::uint16_t((g_macro & 0x7F) << 8 | g_block);
    bool any = false, found = false;
    std::uint16_t smallest = 0xFFFF, largest = 0, above = 0xFFFF, below = 0;
    bool hasAbove = false, hasBelow = false;
    // Program order need not be key order, so the whole segment is scanned for the nearest
    // neighbours and both extremes. With keys 7, 3 and 0x105 and current 7, mode 1 gives 0x105,
    // then wraps to 3; mode 2 gives 3, then wraps to 0x105.
    For_Each_Block([&](std::uint32_t, std::uint16_t key) {
        any = true;
        smallest = std::min(smallest, key);
        largest = std::max(largest, key);
        if (key > current && key <= above)
            above = key, hasAbove = true;
        if (key < current && key >= below)
            below = key, hasBelow = true;
        if (mode == 0 && key == current) {
            found = true;
            return false;
        }
        return true;
    });
    std::uint16_t result = current;
    // Bit 15 lands in bit 7 of g_macro, which is what No_Block tests.
    if (!any)
        result = current | 0x8000;
    else if (mode == 2)
        result = hasBelow ? below : largest;
    else if (!found)
        result = hasAbove ? above : smallest;
    g_macro = std::uint8_t(result >> 8);
    g_block = Variable[0] = std::uint8_t(result);
}

void Open_Block_Params()
{
    SetStatusBits(kPanelEdit);
    g_viewer = {};
    const std::uint16_t wanted = std::uint16_t((g_macro & 0x7F) << 8 | g_block);
    For_Each_Block([&](std::uint32_t at, std::uint16_t key) {
        if (key != wanted)
            return true;
        const std::uint16_t opcode = Get16(Flash() + at);
        const std::uint8_t length = Operand_Length(opcode);
        g_viewer.open = true;
        g_viewer.instruction = at;
        g_viewer.description = opcode < 0x8000 ? Description_Of(opcode) : kEmpty;
        // The last two operand bytes hold the address of the parameter data; shorter instructions
        // have none.
        g_viewer.dataAt = length >= 2 ? Data_Offset(Operand_Data(at, 4 + length - 2)) : 0;
        return false;
    });
    if (!g_viewer.open)
        g_viewer.description = kEmpty;
    g_entries[0] = &g_block;
    g_entries[1] = &g_number;
    g_entries[8] = &g_macro;
    // Selected once: Select_Param later changes the pointers inside the same array.
    Select_Table({g_entries, std::uint8_t(std::size(g_entries))});
    g_number = 0;
    Select_Param();
    Cursor_Mode(0);
}

std::uint8_t Param_Count()
{
    const std::uint8_t* d = g_viewer.description;
    if (!g_viewer.open || !d)
        return 0;
    const std::uint32_t data = g_viewer.dataAt;
    switch (d[1] & 0xF) {
    case 0: return d[0];
    case 1: {
        if (!data || data + 2 > kConfiguration)
            return 0;
        const unsigned c6 = R8(data + 1);
        const std::uint32_t c5At = data + 2 + 6 * c6;
        return std::uint8_t(c6 + (c5At < kConfiguration ? R8(c5At) : 0));
    }
    case 2: return data && data + 2 <= kConfiguration ? R8(data + 1) : 0;
    default: return 0;
    }
}

void Next_Param()
{
    const std::uint8_t count = Param_Count();
    // Wraps to 0 after the last parameter, and also when g_number is already beyond the count.
    g_number = count == 0 || g_number + 1 >= count ? 0 : std::uint8_t(g_number + 1);
    Select_Param();
}

void Previous_Param()
{
    const std::uint8_t count = Param_Count();
    // With 5 parameters, 0 and any number from 5 up go to 4.
    g_number = count == 0 ? 0 : g_number == 0 || g_number >= count ? std::uint8_t(count - 1) : std::uint8_t(g_number - 1);
    Select_Param();
}

// Points into the constant description for kinds 0 and 2, but at the RAM copy of the event for
// kind 1, which the next selection overwrites.
const std::uint8_t* Current_Param_Record() { return g_viewer.open ? g_viewer.param : nullptr; }
const std::uint8_t* Current_Description() { return g_viewer.description; }
bool One_Param() { return g_viewer.description && g_viewer.description[0] == 1; }
// A block without a description entry uses kEmpty and yields 15; 0xFF appears only before any
// block has been opened or after a reset.
std::uint8_t Params_Kind() { return g_viewer.description ? g_viewer.description[1] & 0xF : 0xFF; }

int Event_Kind()
{
    const std::uint8_t* e = g_timeEvent;
    // Bit 7 of the first byte decides alone; otherwise bytes 1 and 2 tell the kinds apart, a zero
    // byte 1 with byte 2 set meaning yearly.
    if (e[0] & 0x80)
        return 0;
    if (e[1] && e[2])
        return 1;
    if (!e[1] && e[2])
        return 2;
    return 3;
}

}  // namespace simu::panel
