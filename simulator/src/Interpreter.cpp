#include "Interpreter.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

#include "OpcodeTable.h"
#include "Operands.h"
#include "Predecoded.h"

namespace simu {
namespace {

enum ForcingType : std::uint8_t { kForceBit = 0xE0, kForceByte = 0x20, kForceWord = 0x40, kForceDword = 0x60 };

// A decoded entry: where it writes and what.
struct ForcedItem {
    std::uint16_t offset;  // in the interface record
    std::uint8_t size;     // 0 for a bit
    std::uint8_t mask;     // the bit within its byte
    std::uint8_t bytes[4]; // little-endian value; bytes[0] != 0 sets a bit
};

// At most one entry per four words.
std::array<ForcedItem, kForcingWords / 4> g_forced;
std::size_t g_forcedCount = 0;

// Entry bytes: type and target bits 12-8, target bits 7-0, then the value
// from its most significant byte (2 bytes, or 4 for a double word).
bool DecodeEntry(const std::uint8_t* b, ForcedItem& item)
{
    const std::uint16_t target = std::uint16_t((b[0] & 0x1F) << 8 | b[1]);
    item.offset = std::uint16_t(kFirstDataArea + target);
    item.mask = 0;
    switch (b[0] & 0xE0) {
    case kForceBit:
        item.offset = std::uint16_t(kBitArea + target / 8);
        item.mask = std::uint8_t(1u << (target % 8));
        item.size = 0;
        item.bytes[0] = b[3];
        return true;
    case kForceByte:
        item.size = 1;
        item.bytes[0] = b[3];
        return true;
    case kForceWord:
        item.size = 2;
        item.bytes[0] = b[3];
        item.bytes[1] = b[2];
        return true;
    case kForceDword:
        item.size = 4;
        item.bytes[0] = b[5];
        item.bytes[1] = b[4];
        item.bytes[2] = b[3];
        item.bytes[3] = b[2];
        return true;
    default:
        return false;
    }
}

void Apply(const ForcedItem& item)
{
    std::uint8_t* at = Rec() + item.offset;
    switch (item.size) {
    case 0: *at = item.bytes[0] ? (*at | item.mask) : (*at & ~item.mask); break;
    case 1: at[0] = item.bytes[0]; break;
    case 2: std::memcpy(at, item.bytes, 2); break;
    default: std::memcpy(at, item.bytes, 4); break;
    }
}

void MarkForced(const ForcedItem& item)
{
    for (unsigned i = 0; i < (item.size ? item.size : 1u); ++i)
        Mark_Forced_Byte(item.offset + i);
}

bool DecodeOneShot(ForcedItem& item)
{
    return (IS164_ForcageFuj[0] & 0xE0) != 0 && DecodeEntry(IS164_ForcageFuj, item);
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
    const std::uint32_t after = R32(kInstructionPosition);
    return after >= pos && after <= end;
}

void ApplyForcingIfWritten(bool forcing)
{
    if (forcing && g_forcingDirty) {
        g_forcingDirty = false;
        Forcing_Pass();
    }
}

// The walk of a decoded segment: the same instructions, forcing passes and
// end as the checked walk below. The position reaches the record once, where
// the walk ends: no plug-in routine runs here to read it before, and the
// blocks take it from their instruction. Without forcing the loop holds
// nothing but the calls.
template <bool forcing>
void Run_Decoded(const DecodedSegment& segment)
{
    for (const DecodedInstruction *instruction = segment.First(), *end = segment.End(); instruction != end;) {
        ApplyForcingIfWritten(forcing);
        const DecodedInstruction* next = instruction->Next();  // known before the call returns
        instruction->function(instruction);
        instruction = next;
    }
    if (segment.SetsPosition())
        SetPosition(segment.EndPosition());
    if (segment.EndsBadly())
        Raise(kBadInstruction);
}

// The position reaches the record where the walk ends, and before a plug-in
// routine, which reads and may move it; block functions take it from the
// library's copy.
void Run_Checked(std::uint32_t begin, bool forcing)
{
    const std::uint32_t end = begin + kSegmentSize;
    std::uint32_t pos = begin;
    bool moved = false;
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
        ApplyForcingIfWritten(forcing);
        pos += 4;
        g_position = pos;
        moved = true;
        if (opcode >= 0x8000) {
            SetPosition(pos);
            if (!CallPlugin(opcode - 0x8000u, end)) {
                Raise(kBadInstruction);
                return;  // the record holds the position the routine left
            }
            pos = g_position = R32(kInstructionPosition);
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
        g_position = pos;
    }
    if (moved)
        SetPosition(g_position);
}

}  // namespace

void Decode_Forcing_List()
{
    std::fill(std::begin(g_forcedBits), std::end(g_forcedBits), 0);
    g_anyForcedByte = false;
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
            MarkForced(g_forced[g_forcedCount++]);
        w += size;
    }
}

void Forcing_Pass()
{
    for (std::size_t i = 0; i < g_forcedCount; ++i)
        Apply(g_forced[i]);
    ForcedItem oneShot;
    if (DecodeOneShot(oneShot))
        Apply(oneShot);
}

void Clear_One_Shot_Forcing()
{
    IS164_ForcageFuj[0] = 0;
}

void Execute_Segment(std::uint32_t begin)
{
    const bool forcing = ForcingActive();
    bool anyForced = false;
    if (forcing) {
        ForcedItem oneShot;
        anyForced = g_forcedCount != 0;
        if (DecodeOneShot(oneShot)) {
            MarkForced(oneShot);
            anyForced = true;
        }
        g_forcingDirty = true;
    }
    // With nothing forced no write calls for a pass between instructions (and
    // the first one would apply nothing): the walk looks for none.
    const bool passes = forcing && anyForced;
    if (const DecodedSegment* decoded = Prepared_Segment(begin))
        passes ? Run_Decoded<true>(*decoded) : Run_Decoded<false>(*decoded);
    else
        Run_Checked(begin, passes);
    if (forcing)
        Forcing_Pass();
    if (Donnees_Reseaux_Rafraichies == 1)
        Donnees_Reseaux_Rafraichies = 0;
}

}  // namespace simu
