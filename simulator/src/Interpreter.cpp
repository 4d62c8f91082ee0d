#include "Interpreter.h"

#include <array>

#include "OpcodeTable.h"
#include "Operands.h"

namespace simu {
namespace {

enum ForcingType : std::uint8_t { kForceBit = 0xE0, kForceByte = 0x20, kForceWord = 0x40, kForceDword = 0x60 };

struct ForcedItem {
    std::uint8_t type;
    std::uint16_t target;  // bit number, or byte offset from the first data area
    std::uint32_t value;
};

// At most one entry per four words.
std::array<ForcedItem, kForcingWords / 4> g_forced;
std::size_t g_forcedCount = 0;

// Entry bytes: type and target bits 12-8, target bits 7-0, then the value
// from its most significant byte (2 bytes, or 4 for a double word).
bool DecodeEntry(const std::uint8_t* b, ForcedItem& item)
{
    item.type = b[0] & 0xE0;
    item.target = std::uint16_t((b[0] & 0x1F) << 8 | b[1]);
    switch (item.type) {
    case kForceBit:
    case kForceByte:
        item.value = b[3];
        return true;
    case kForceWord:
        item.value = std::uint32_t(b[2]) << 8 | b[3];
        return true;
    case kForceDword:
        item.value = std::uint32_t(b[2]) << 24 | std::uint32_t(b[3]) << 16 |
                     std::uint32_t(b[4]) << 8 | b[5];
        return true;
    default:
        return false;
    }
}

void Apply(const ForcedItem& item)
{
    switch (item.type) {
    case kForceBit:
        WriteBitAt(kBitArea, item.target, item.value != 0);
        break;
    case kForceByte:
        W8(kFirstDataArea + item.target, item.value);
        break;
    case kForceWord:
        W16(kFirstDataArea + item.target, item.value);
        break;
    default:
        W32(kFirstDataArea + item.target, item.value);
        break;
    }
}

bool ForcingActive()
{
    const std::uint32_t status = Status();
    return (status & kMonitor) && !(status & kStart);
}

// Plug-in record k holds the index of its routine and its operand length.
bool CallPlugin(std::uint32_t k, std::uint32_t end)
{
    if (k >= kPluginRecordCount)
        return false;
    const std::uint8_t* record = Flash() + kPluginRecords + kPluginRecordSize * k;
    const SimuRoutine routine = K52dc37_Routine(Get32(record + kPluginRoutineIndex));
    const std::uint32_t pos = Position();
    if (!routine || pos + record[kPluginOperandLength] > end)
        return false;
    routine();
    const std::uint32_t after = Position();
    return after >= pos && after <= end;
}

}  // namespace

void Decode_Forcing_List()
{
    g_forcedCount = 0;
    std::uint32_t w = 0;
    while (w < kForcingWords) {
        const std::uint32_t size = (IS164_ForcageVerrou[w] & 0xE0) == kForceDword ? 6 : 4;
        if (w + size > kForcingWords)
            break;
        std::uint8_t bytes[6] = {};
        for (std::uint32_t i = 0; i < size; ++i)
            bytes[i] = std::uint8_t(IS164_ForcageVerrou[w + i]);
        if (DecodeEntry(bytes, g_forced[g_forcedCount]))
            ++g_forcedCount;
        w += size;
    }
}

void Forcing_Pass()
{
    for (std::size_t i = 0; i < g_forcedCount; ++i)
        Apply(g_forced[i]);
    ForcedItem oneShot;
    if (DecodeEntry(IS164_ForcageFuj, oneShot))
        Apply(oneShot);
}

void Clear_One_Shot_Forcing()
{
    IS164_ForcageFuj[0] = 0;
}

void Execute_Segment(std::uint32_t begin)
{
    const std::uint32_t end = begin + kSegmentSize;
    const bool forcing = ForcingActive();
    std::uint32_t pos = begin;
    for (;;) {
        if (pos + 4 > end) {
            // Either no opcode 0 before the end, or a header cut by it.
            if (pos + 2 > end || Get16(Flash() + pos) != 0)
                Raise(kBadInstruction);
            break;
        }
        const std::uint16_t opcode = Get16(Flash() + pos);
        if (opcode == 0)
            break;
        if (forcing)
            Forcing_Pass();
        pos += 4;
        SetPosition(pos);
        if (opcode >= 0x8000) {
            if (!CallPlugin(opcode - 0x8000u, end)) {
                Raise(kBadInstruction);
                break;
            }
            pos = Position();
            continue;
        }
        if (opcode >= kOpcodeCount) {
            Raise(kBadInstruction);
            break;
        }
        const OpcodeEntry& entry = kOpcodeTable[opcode];
        if (pos + entry.length > end) {
            Raise(kBadInstruction);
            break;
        }
        if (entry.function)
            entry.function();
        pos += entry.length;
        SetPosition(pos);
    }
    if (forcing)
        Forcing_Pass();
    if (Donnees_Reseaux_Rafraichies == 1)
        Donnees_Reseaux_Rafraichies = 0;
}

}  // namespace simu
