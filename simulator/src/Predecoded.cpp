/*
 * Decodes the initialisation and cyclic segments of the flash image into compact instruction
 * streams and lends them out while a PreparedProgram exists. Decode walks a segment into temporary
 * lists, then Lay_Out packs these into one buffer that is read from First() to End(). The flash
 * bytes the walk looked at are kept, so a later preparation decodes again only if they differ. The
 * state is global: g_program holds the streams, and g_prepared decides whether Prepared_Segment
 * hands them out.
 */
#include "Predecoded.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace simu {
namespace {

constexpr std::uint32_t kNoPluginBelow = 0x8000;

// The decoder does not know how the block will read the word, so it works out both places: 0x6005
// gives item kFirstDataArea + 5, and bit byte kBitArea + 3072 with mask 0x20. Only the item
// reading can be refused; a bit number that fails it merely sends the instruction to its checked
// block.
DecodedOperand DecodeOperand(std::uint16_t word, bool& inside)
{
    const ItemPlace place = Item_Place(word);
    inside = place.inside;
    return {std::uint16_t(place.offset), std::uint16_t(kBitArea + word / 8), std::uint8_t(1u << (word % 8))};
}

// An instruction with an operand outside its area runs its checked block,
// kept in place of its operands, from the position the checked walk gives.
void Run_Refused(const DecodedInstruction* instruction)
{
    // Only the library's copy is set, which is where the checked operand readers take the position
    // from; +120 is not written here.
    g_position = instruction->position;
    (*reinterpret_cast<const BlockFunction*>(instruction->Operands()))();
}

struct Program {
    DecodedSegment segments[2];  // initialisation, cyclic
    bool runnable = false;
};
Program g_program;
bool g_enabled = true;
bool g_prepared = false;
PredecodeReport g_report;

bool ProgramUnchanged()
{
    // Before the first decode the saved bytes are empty and would compare equal, so the count must
    // be tested first.
    return g_report.decodes != 0 && g_program.segments[0].Unchanged() && g_program.segments[1].Unchanged();
}

}  // namespace

// An instruction as the walk found it, before the stream is laid out.
struct DecodedSegment::Found {
    DecodedInstruction instruction;
    BlockFunction checked;     // the block of a refused instruction
    // An index rather than a pointer, because the operand list may reallocate while the walk goes
    // on.
    std::uint32_t firstOperand;
    std::uint32_t operands;    // none for a refused instruction
};

bool DecodedSegment::Decode(std::uint32_t begin)
{
    *this = DecodedSegment{};
    begin_ = begin;
    const std::uint32_t end = begin + kSegmentSize;
    const std::uint8_t* flash = Flash();
    // `read` marks the end of the bytes examined so far, which can lie beyond `pos`.
    std::uint32_t pos = begin, read = begin;
    bool walked = false;
    std::vector<Found> found;
    std::vector<DecodedOperand> operands;
    for (;;) {
        if (pos + 4 > end) {
            // No room for a header. The walk still ends well if a last whole word fits and is 0:
            // with the end at 1000, position 998 can hold one and 999 cannot.
            endsBadly_ = pos + 2 > end || Get16(flash + pos) != 0;
            read = std::min(pos + 2, end);
            setsPosition_ = walked;
            endPosition_ = pos;
            break;
        }
        const std::uint16_t opcode = Get16(flash + pos);
        read = pos + 2;
        if (opcode == 0) {
            setsPosition_ = walked;
            endPosition_ = pos;
            break;
        }
        pos += 4;
        read = pos;
        if (opcode >= kNoPluginBelow) {
            // The bytes are kept even on failure, so an unchanged program with plug-ins is not
            // decoded again at each preparation.
            bytes_.assign(flash + begin, flash + read);
            return false;
        }
        // The range test comes first because it guards the table index.
        if (opcode >= kOpcodeCount || pos + kOpcodeTable[opcode].length > end) {
            endsBadly_ = setsPosition_ = true;
            endPosition_ = pos;
            break;
        }
        const OpcodeEntry& entry = kOpcodeTable[opcode];
        walked = true;
        if (entry.function) {
            // Every operand word, including the last byte of an odd length
            // read as a word: the segment ends before the flash image does.
            const unsigned words = (entry.length + 1u) / 2u;
            const auto first = std::uint32_t(operands.size());
            bool refused = false;
            for (unsigned i = 0; i < words; ++i) {
                bool inside = true;
                operands.push_back(DecodeOperand(Get16(flash + pos + 2 * i), inside));
                refused |= !inside;
            }
            // An odd length reads one byte beyond its operands: length 3 at 104 decodes two words
            // up to 108, while the next instruction starts at 107. That byte must be compared
            // later too.
            read = std::max(read, pos + 2 * words);
            refused_ += refused;
            if (refused) {
                operands.resize(first);
                found.push_back({{Run_Refused, pos, 0}, entry.function, first, 0});
            } else {
                found.push_back({{entry.predecoded, pos, 0}, nullptr, first, words});
            }
        }
        pos += entry.length;
        read = std::max(read, pos);
    }
    Lay_Out(found, operands);
    bytes_.assign(flash + begin, flash + read);
    runnable_ = true;
    return true;
}

// Sizes are summed first so that the buffer is allocated once and the instructions placed in it
// never move.
void DecodedSegment::Lay_Out(std::vector<Found>& found, const std::vector<DecodedOperand>& operands)
{
    constexpr std::size_t kUnit = sizeof(std::uint64_t);
    static_assert(sizeof(DecodedInstruction) % kUnit == 0 && alignof(DecodedInstruction) <= kUnit);
    static_assert(alignof(DecodedOperand) <= kUnit && alignof(BlockFunction) <= kUnit);
    std::size_t units = 0;
    for (Found& f : found) {
        const std::size_t bytes = sizeof(DecodedInstruction) +
                                  (f.checked ? sizeof(BlockFunction) : f.operands * sizeof(DecodedOperand));
        // Rounded up so that the next instruction is aligned. With 8-byte pointers, five operands
        // take 16 + 30 = 46 bytes, stored as 48.
        f.instruction.size = std::uint32_t((bytes + kUnit - 1) / kUnit * kUnit);
        units += f.instruction.size / kUnit;
    }
    stream_.assign(units, 0);
    std::uint64_t* at = stream_.data();
    for (const Found& f : found) {
        auto* instruction = new (at) DecodedInstruction(f.instruction);
        // Run_Refused reads the pointer back from this place; such an instruction has no operands
        // to lay out.
        if (f.checked)
            new (instruction + 1) BlockFunction(f.checked);
        auto* operand = reinterpret_cast<DecodedOperand*>(instruction + 1);
        for (std::uint32_t w = 0; w < f.operands; ++w)
            new (operand + w) DecodedOperand(operands[f.firstOperand + w]);
        at += f.instruction.size / kUnit;
    }
}

const DecodedInstruction* DecodedSegment::First() const
{
    return reinterpret_cast<const DecodedInstruction*>(stream_.data());
}

const DecodedInstruction* DecodedSegment::End() const
{
    return reinterpret_cast<const DecodedInstruction*>(stream_.data() + stream_.size());
}

bool DecodedSegment::Unchanged() const
{
    return std::memcmp(Flash() + begin_, bytes_.data(), bytes_.size()) == 0;
}

void Set_Predecoding(bool on)
{
    g_enabled = on;
}

bool Predecoding()
{
    return g_enabled;
}

const PredecodeReport& Predecode_Report()
{
    return g_report;
}

PreparedProgram::PreparedProgram()
{
    if (!g_enabled)
        return;
    if (!ProgramUnchanged()) {
        // Both results are taken before they are combined: a short-circuit would leave the second
        // segment undecoded and its saved bytes stale.
        const bool init = g_program.segments[0].Decode(kInitSegment);
        const bool cyclic = g_program.segments[1].Decode(kCyclicSegment);
        g_program.runnable = init && cyclic;
        ++g_report.decodes;
        g_report.refused = g_program.segments[0].Refused() + g_program.segments[1].Refused();
        g_report.runnable = g_program.runnable;
    }
    g_prepared = g_program.runnable;
}

PreparedProgram::~PreparedProgram()
{
    // Only the lending ends. The streams stay in g_program for the next preparation to reuse.
    g_prepared = false;
}

// Null means the caller must use the checked walk. The result points into g_program, so its
// contents change at the next decode.
const DecodedSegment* Prepared_Segment(std::uint32_t begin)
{
    if (!g_prepared)
        return nullptr;
    for (const DecodedSegment& segment : g_program.segments)
        if (segment.Begin() == begin)
            return &segment;
    return nullptr;
}

}  // namespace simu
